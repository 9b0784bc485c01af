/*
 * Shows decoded preview text in a plain text edit and paints its line numbers in a child widget at
 * the left. Show loads the text, marks the highlights, moves the caret to the first one and passes
 * the first line's number on. That number and the block count set the margin's width, so
 * UpdateMargin runs when the number or the view's size changes. The strip's paint event goes back
 * to PaintMargin, as the view knows where its blocks stand.
 */
#include "ui/preview/PreviewView.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>

// The strip at the view's left where the line numbers are painted.
class PreviewView::Margin final : public QWidget {
  public:
    explicit Margin(PreviewView* view) : QWidget(view), view_(view) {}

  protected:
    void paintEvent(QPaintEvent* event) override { view_->PaintMargin(event); }

  private:
    PreviewView* view_;
};

PreviewView::PreviewView(QWidget* parent) : QPlainTextEdit(parent), margin_(new Margin(this)) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A vertical scroll shifts the pixels already painted in the strip by the same dy; otherwise
    // the strip is repainted at the height of the changed rectangle.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0) {
            margin_->scroll(0, dy);
        } else {
            margin_->update(0, rect.y(), margin_->width(), rect.height());
        }
    });
    UpdateMargin();
}

void PreviewView::Show(const preview::PreviewContent& content) {
    setPlainText(content.text);
    QList<QTextEdit::ExtraSelection> selections;
    for (const preview::TextRange& range : content.highlights) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(range.start);
        selection.cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(selection);
    }
    setExtraSelections(selections);
    // The caret stands at the match, for the keyboard and for screen readers.
    QTextCursor caret(document());
    caret.setPosition(content.highlights.isEmpty() ? 0 : content.highlights.first().start);
    setTextCursor(caret);
    SetFirstLineNumber(
        content.kind == preview::PreviewContent::Kind::Text ? content.FirstLineNumber() : 0);
    centerCursor();
}

void PreviewView::SetFirstLineNumber(std::int64_t number) {
    firstLineNumber_ = number;
    UpdateMargin();
}

int PreviewView::MarginWidth() const {
    if (firstLineNumber_ <= 0) {
        return 0;
    }
    // Sized for the last number: 98 with five blocks ends at 102, so three digits plus one for the
    // gaps, four digit widths.
    const std::int64_t last = firstLineNumber_ + std::max(blockCount(), 1) - 1;
    const int digits = int(QString::number(last).size());
    return fontMetrics().horizontalAdvance(u'9') * (digits + 1);
}

void PreviewView::UpdateMargin() {
    // This can resize the viewport and come back through resizeEvent; the width does not depend on
    // the view's size, so the second pass settles.
    setViewportMargins(MarginWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    margin_->setGeometry(area.left(), area.top(), MarginWidth(), area.height());
    margin_->update();
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    UpdateMargin();
}

void PreviewView::PaintMargin(QPaintEvent* event) {
    QPainter painter(margin_);
    painter.fillRect(event->rect(), palette().brush(QPalette::AlternateBase));
    if (firstLineNumber_ <= 0) {
        return;
    }
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Half a digit stays free on the right: three digits in a strip four wide end at 3.5.
    const int right = margin_->width() - fontMetrics().horizontalAdvance(u'9') / 2;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        // contentOffset turns document coordinates into the viewport's, whose vertical origin the
        // strip shares.
        const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
        if (box.top() > event->rect().bottom()) {
            break;
        }
        if (block.isVisible() && box.bottom() >= event->rect().top()) {
            painter.drawText(0, int(box.top()), right, fontMetrics().height(), Qt::AlignRight,
                             QString::number(firstLineNumber_ + block.blockNumber()));
        }
    }
}
