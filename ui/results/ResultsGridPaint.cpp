// The results grid's painting, tooltips and focus.
#include "ui/results/ResultsGrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/common/LongText.h"
#include "ui/results/ResultsGridAccessible.h"

// Paints the visible cells and the focus frame, and answers tooltip requests. Each reading of the
// model goes through Index, which maps grid row 1 to model row 0 and gives an invalid index
// without a model, for an invalid cell or past the last row. A path cell with no text of its own
// falls back to RepeatedPath, and painting and tooltips both rely on that. Focus changes repaint
// the viewport, because the frame is drawn only while the grid has the focus.
QModelIndex ResultsGrid::Index(GridCell cell) const {
    if (!model_ || !cell.IsValid() || cell.row > LastRow()) {
        return {};
    }
    return model_->index(static_cast<int>(cell.row - 1), cell.col);
}

QString ResultsGrid::DisplayText(GridCell cell) const {
    const QModelIndex index = Index(cell);
    return index.isValid() ? model_->data(index, Qt::DisplayRole).toString() : QString();
}

// Not empty only for a path cell that shows nothing itself, so callers can use the result as the
// test for a repeated path.
QString ResultsGrid::RepeatedPath(GridCell cell) const {
    if (cell.col != kPathColumn || !DisplayText(cell).isEmpty()) {
        return {};
    }
    const QModelIndex index = Index(cell);
    return index.isValid() ? model_->data(index, kFilePathRole).toString() : QString();
}

QString ResultsGrid::PaintedText(GridCell cell) const {
    const int width = header_->sectionSize(cell.col);
    QString text = DisplayText(cell);
    if (cell.col == kPathColumn && text.isEmpty()) {
        text = RepeatedPath(cell);
    }
    if (cell.col != kPathColumn || text.isEmpty()) {
        return LeadingText(text, width);
    }
    // Both the folder and the file's name stay in sight; the tooltip has it
    // whole.
    return fontMetrics().elidedText(ElidedInMiddle(text, width), Qt::ElideMiddle,
                                    width - 2 * TextMargin());
}

void ResultsGrid::paintEvent(QPaintEvent* event) {
    if (!model_) {
        return;
    }
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    // Only rows touching the dirty area are visited: with rows 20 high and TopRow() 10, a dirty
    // top of 45 starts at row 10 + 2 = 12.
    const qint64 first = TopRow() + std::max(0, dirty.top()) / RowHeight();
    const qint64 last = std::min(LastRow(), TopRow() + std::max(0, dirty.bottom()) / RowHeight());
    const CellRange selected = SelectedRange();
    for (qint64 row = first; row <= last; ++row) {
        for (int col = 0; col < ColumnCount(); ++col) {
            const GridCell cell{col, row};
            if (CellRect(cell).intersects(dirty)) {
                PaintCell(painter, cell, selected.Contains(col, row));
            }
        }
    }
    // Drawn after the cells, whose highlight would otherwise cover the frame.
    if (hasFocus()) {
        PaintFocusFrame(painter);
    }
}

void ResultsGrid::PaintCell(QPainter& painter, GridCell cell, bool selected) const {
    const QRect rect = CellRect(cell);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    if (selected) {
        // Filled before the check for text, so that empty cells in the selection are highlighted
        // too.
        painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
    }
    const QString text = PaintedText(cell);
    if (text.isEmpty()) {
        return;
    }
    QColor pen = palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    if (cell.col == kPathColumn && DisplayText(cell).isEmpty()) {
        // The file's path again: half as strong, so that each file's first
        // row still stands out.
        pen.setAlphaF(pen.alphaF() * 0.5f);
    }
    painter.setPen(pen);
    // Takes off the same margins that PaintedText allows for when it shortens a path: a column 200
    // wide with a margin of 4 leaves 192.
    const QRect area = rect.adjusted(TextMargin(), 0, -TextMargin(), 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// The current cell always lies in the selection, so its frame takes the
// selection's text colour.
void ResultsGrid::PaintFocusFrame(QPainter& painter) const {
    const QRect rect = CellRect(current_);
    if (rect.isEmpty()) {
        // No current cell yet: the grid itself shows that it has the focus.
        painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines one pixel past the rectangle's size, so
        // without the -1 they would fall outside the viewport.
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
        return;
    }
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.setPen(palette().color(group, QPalette::HighlightedText));
    painter.setBrush(Qt::NoBrush);
    // Leaves one pixel of highlight around the frame: in a cell 100 wide the lines lie at pixels 1
    // and 98.
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
}

bool ResultsGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        return ShowToolTip(static_cast<QHelpEvent*>(event));
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The model's tooltip for the cell under the mouse; nothing for an empty cell.
bool ResultsGrid::ShowToolTip(QHelpEvent* event) {
    const GridCell cell = CellAt(event->pos());
    QString tip;
    if (cell.IsValid() && !RepeatedPath(cell).isEmpty()) {
        tip = RepeatedPath(cell);
    } else if (cell.IsValid() && !DisplayText(cell).isEmpty()) {
        tip = model_->data(Index(cell), Qt::ToolTipRole).toString();
        // The addition only follows a tip from the model; it is never shown alone, nor with a
        // repeated path.
        const QString more =
            toolTipAddition_ && !tip.isEmpty() ? toolTipAddition_(cell) : QString();
        if (!more.isEmpty()) {
            tip += QLatin1Char('\n') + more;
        }
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        // The event is ignored but still reported as handled, so the base class does not see it.
        event->ignore();
        return true;
    }
    // Given the cell's rectangle, Qt hides the tip once the mouse leaves that cell.
    QToolTip::showText(event->globalPos(), tip, viewport(), CellRect(cell));
    return true;
}

void ResultsGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);  // gaining the focus picks no cell
    viewport()->update();
    // The cell has not changed, but a screen reader coming to the grid needs to hear where it is.
    NotifyAccessibleCurrentCell(*this);
}

void ResultsGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
