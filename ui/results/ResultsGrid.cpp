#include "ui/results/ResultsGrid.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "ui/common/DesignScale.h"

ResultsGrid::ResultsGrid(QWidget* parent) : QTableView(parent) {
    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setDefaultSectionSize(DesignPx(110));
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    columns->setSectionsClickable(false);  // a header click must not select a column
    columns->setHighlightSections(false);
    columns->setVisible(true);

    // Fixed row heights: the view never asks a row for its size, which with
    // millions of rows would be far too slow.
    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(DesignPx(18));
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setVisible(false);

    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);  // Tab leaves the grid for the next control
}

void ResultsGrid::SetSelectCellHandler(SelectCellHandler handler) {
    handler_ = std::move(handler);
}

// Typing with no current cell would otherwise jump to a matching cell.
void ResultsGrid::keyboardSearch(const QString&) {}

bool ResultsGrid::Allows(const QModelIndex& index) {
    if (handler_ && !handler_(index.column(), static_cast<qint64>(index.row()) + 1)) {
        return false;
    }
    approved_ = index;
    return true;
}

bool ResultsGrid::MayMoveTo(const QModelIndex& index) {
    return !index.isValid() || index == currentIndex() || Allows(index);
}

QModelIndex ResultsGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (focusing_) {
        return {};  // gaining the focus picks no cell
    }
    const QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    return MayMoveTo(target) ? target : currentIndex();
}

void ResultsGrid::focusInEvent(QFocusEvent* event) {
    focusing_ = true;
    QTableView::focusInEvent(event);
    focusing_ = false;
}

// A press outside every cell or on a refused cell changes nothing.
bool ResultsGrid::RefusesMoveAt(const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    return !index.isValid() || !MayMoveTo(index);
}

void ResultsGrid::mousePressEvent(QMouseEvent* event) {
    pressRefused_ = RefusesMoveAt(event->position().toPoint());
    if (pressRefused_) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ResultsGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton &&
        (pressRefused_ || RefusesMoveAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ResultsGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (pressRefused_) {
        pressRefused_ = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void ResultsGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    pressRefused_ = RefusesMoveAt(event->position().toPoint());
    if (pressRefused_) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// Moves that bypass the paths above, such as the selection model's own move
// when rows under the current cell are removed, are checked here; a refused
// one goes back to the previous cell, or to none if that cell is gone.
void ResultsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    const bool approved = current == approved_;
    approved_ = QPersistentModelIndex();
    if (current.isValid() && !approved && !Allows(current)) {
        approved_ = previous;  // going back needs no second question
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        return;
    }
    QTableView::currentChanged(current, previous);
}
