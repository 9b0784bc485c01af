/*
 * Shows one match's file name, a header line and the text or dump around the match. ShowMatch has
 * BuildPreview read the bytes, then fills in the line and column from the locator: at once where
 * Quick can, otherwise through Locate, whose answer reaches Counted later. ticket_ and counting_
 * together tell whether such an answer still belongs to what is shown. The request is kept so that
 * a resize can read again with more or fewer lines.
 */
#include "ui/preview/PreviewPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/DisplayText.h"
#include "ui/common/NativeBytes.h"
#include "ui/preview/PreviewView.h"

using preview::PreviewContent;

// Uses the locator it is given, or makes one of its own as a child. Both answers of the locator
// are connected here, once, and are told apart by ticket.
PreviewPanel::PreviewPanel(preview::LineLocator* locator, QWidget* parent)
    : QWidget(parent),
      locator_(locator != nullptr ? locator : new preview::LineLocator(this)),
      file_(new QLabel(this)),
      header_(new QLabel(this)),
      view_(new PreviewView(this)) {
    file_->setObjectName(QStringLiteral("PreviewFile"));
    file_->setTextFormat(Qt::PlainText);
    // A long file name must not widen the window either.
    file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = file_->font();
    bold.setBold(true);
    file_->setFont(bold);
    setObjectName(QStringLiteral("PreviewPanel"));
    header_->setObjectName(QStringLiteral("PreviewHeader"));
    header_->setTextFormat(Qt::PlainText);
    // A long header must not widen the window.
    header_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    view_->setObjectName(QStringLiteral("PreviewView"));
    view_->setAccessibleName(QStringLiteral("Vista previa"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(file_, 1);
    headerRow->addWidget(header_, 2);
    layout->addLayout(headerRow);
    layout->addWidget(view_, 1);
    connect(locator_, &preview::LineLocator::Located, this, &PreviewPanel::Counted);
    connect(locator_, &preview::LineLocator::Failed, this, [this](quint64 ticket) {
        // After a failure the header drops "Contando las líneas..." and the text stays, without
        // line numbers.
        if (ticket == ticket_ && counting_) {
            counting_ = false;
            ShowHeader();
        }
    });
}

void PreviewPanel::ShowMatch(const preview::PreviewRequest& request) {
    // The count under way is for the match before; its answer would put wrong numbers beside the
    // new lines.
    if (counting_) {
        locator_->Cancel();
        counting_ = false;
    }
    request_ = request;
    // Changes the kept copy, not the caller's request, and gives resizeEvent a value to compare
    // with.
    request_->contextLines = ContextLinesThatFit();
    content_ = preview::BuildPreview(*request_);
    encoding_ = request.encoding;
    ShowFile(request.path);
    // The header needs both numbers, so the locator is asked even when BuildPreview has already
    // found the line.
    if (content_.kind == PreviewContent::Kind::Text &&
        (content_.lineNumber == 0 || content_.column == 0)) {
        // Uses the offset the preview stands on, not the requested position: for position 900 in a
        // UTF-8 file that shrank to 500 bytes, that is 500.
        if (const auto where = locator_->Quick(request.path, content_.offset, encoding_)) {
            content_.lineNumber = where->line;
            content_.column = where->column;
        } else {
            // The answer is queued for this thread, so it cannot come before ticket_ and counting_
            // are both set.
            ticket_ = locator_->Locate(request.path, content_.offset, encoding_);
            counting_ = true;
        }
    }
    view_->Show(content_);
    // Comes after counting_ is settled, since the header's text depends on it.
    ShowHeader();
}

void PreviewPanel::Clear() {
    if (counting_) {
        locator_->Cancel();
        counting_ = false;
    }
    request_.reset();
    content_ = PreviewContent{};
    view_->Show(content_);
    ShowHeader();
    ShowFile(QByteArray());
}

int PreviewPanel::ContextLinesThatFit() const {
    // At least 1, so that the division below cannot be by zero. A view 300 pixels high with lines
    // of 15 asks for 20 lines on each side of the match.
    const int lineHeight = std::max(view_->fontMetrics().lineSpacing(), 1);
    return std::max(preview::ContextLines, view_->contentsRect().height() / lineHeight);
}

// Reading again costs a few reads of the bytes around the match, only when the
// number of lines changes, not on every pixel of a drag.
void PreviewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (request_ && request_->contextLines != ContextLinesThatFit()) {
        // Passes a copy because ShowMatch writes request_ while it still reads its argument.
        ShowMatch(preview::PreviewRequest(*request_));
    }
}

QString PreviewPanel::FileText() const {
    return file_->text();
}

// The name in sight, the whole path in the tooltip and for screen readers.
void PreviewPanel::ShowFile(const QByteArray& path) {
    const QString whole = PathDisplayText(path);
    file_->setText(PathDisplayText(PathLastPart(path)));
    file_->setToolTip(whole);
    file_->setAccessibleName(whole.isEmpty() ? QString() : "Archivo: " + whole);
}

void PreviewPanel::ShowPreparing() {
    // Comes first because it resets content_, notice included. The kind is then Unreadable, so the
    // header shows the notice alone.
    Clear();
    content_.notice = QStringLiteral("Preparando el texto...");
    ShowHeader();
}

QString PreviewPanel::HeaderText() const {
    return header_->text();
}

void PreviewPanel::ShowHeader() {
    QStringList parts;
    switch (content_.kind) {
        case PreviewContent::Kind::Text:
            // A line without its column is not shown: until both are known, the header says that
            // it is counting, or gives only the encoding.
            if (content_.lineNumber > 0 && content_.column > 0) {
                parts.append(preview::LineColumnText({content_.lineNumber, content_.column}));
            } else if (counting_) {
                parts.append(QStringLiteral("Contando las líneas..."));
            }
            parts.append(QString::fromLatin1(engine::EncodingName(encoding_)));
            break;
        case PreviewContent::Kind::Binary:
            parts.append(QStringLiteral("Contenido binario"));
            break;
        case PreviewContent::Kind::Unreadable:
            break;
    }
    if (!content_.notice.isEmpty()) {
        parts.append(content_.notice);
    }
    header_->setText(parts.join(QStringLiteral(" · ")));
}

void PreviewPanel::Counted(quint64 ticket, preview::LineColumn where) {
    // Clear and ShowMatch lower counting_ without touching ticket_, so the ticket alone would let
    // a cancelled count's answer through.
    if (ticket != ticket_ || !counting_) {
        return;
    }
    counting_ = false;
    content_.lineNumber = where.line;
    content_.column = where.column;
    view_->SetFirstLineNumber(content_.FirstLineNumber());
    ShowHeader();
    emit LineCounted();
}
