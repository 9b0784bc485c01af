// The results grid's current cell and selection, keys, mouse and editor.
#include "ui/results/ResultsGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "ui/results/CellEditor.h"
#include "ui/results/ResultsModel.h"

namespace {

// Turns keys, the mouse and the in-place editor into changes of the grid's current cell and
// selection. Movement keys go through a navigator built afresh for each move, and presses and
// drags go through CellAt; both end in SetCurrent, which does not ask the select rule itself. The
// selection is not stored as a range: SelectedRange derives it from anchor_, current_ and
// allSelected_. A drag that leaves the viewport starts a timer that scrolls and repeats the drag
// at its last point. The editor remembers its own cell, so its text goes there even if the current
// cell has moved meanwhile.
constexpr int kAutoScrollMs = 50;

// Control matters only for Home and End: Ctrl+Home gives Top, Home alone RowStart, and Ctrl+Up is
// plain Up. Shift and Alt are left to keyPressEvent.
std::optional<GridMove> MoveFor(const QKeyEvent& event) {
    const bool control = event.modifiers() & Qt::ControlModifier;
    switch (event.key()) {
        case Qt::Key_Up:
            return GridMove::Up;
        case Qt::Key_Down:
            return GridMove::Down;
        case Qt::Key_PageUp:
            return GridMove::PageUp;
        case Qt::Key_PageDown:
            return GridMove::PageDown;
        case Qt::Key_Left:
            return GridMove::Left;
        case Qt::Key_Right:
            return GridMove::Right;
        case Qt::Key_Home:
            return control ? GridMove::Top : GridMove::RowStart;
        case Qt::Key_End:
            return control ? GridMove::Bottom : GridMove::RowEnd;
        default:
            return std::nullopt;
    }
}

// A key that types a character; keys with Ctrl or Alt are commands (Ctrl+C
// belongs to the window).
bool TypesText(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = event.text();
    // A modifier pressed alone has no text, and Backspace or Escape give control characters, which
    // are not printable.
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

// ----- Current cell and selection -----

CellRange ResultsGrid::SelectedRange() const {
    if (!current_.IsValid()) {
        return {};
    }
    // Grid rows count from 1 and columns from 0, so 4 columns and 10 rows give {0, 3, 1, 10}. The
    // range is worked out on each call and so takes in rows added later.
    if (allSelected_) {
        return {0, ColumnCount() - 1, 1, LastRow()};
    }
    return CellRange::Spanning(anchor_.IsValid() ? anchor_ : current_, current_);
}

// Every cell, the current cell staying where it is (or, without one, the
// first the select rule accepts).
void ResultsGrid::SelectAll() {
    if (!current_.IsValid()) {
        const std::optional<GridCell> first = Navigator().First();
        if (!first) {
            return;
        }
        // Must come before allSelected_ is set, because SetCurrent clears it.
        SetCurrent(*first, false);
    }
    allSelected_ = true;
    viewport()->update();
}

bool ResultsGrid::Accepts(GridCell cell) const {
    return !handler_ || handler_(cell.col, cell.row);
}

// cell has been accepted already.
void ResultsGrid::SetCurrent(GridCell cell, bool extend) {
    allSelected_ = false;
    const bool moved = cell != current_;
    current_ = cell;
    // Extending keeps the anchor: with it on row 3, going to row 7 selects rows 3 to 7, and then
    // going to row 2 selects 2 to 3.
    if (!extend || !anchor_.IsValid()) {
        anchor_ = cell;
    }
    viewport()->update();
    // Pressing the current cell again can shrink the selection to that cell without this signal.
    if (moved) {
        emit CurrentCellChanged();
    }
}

GridNavigator ResultsGrid::Navigator() const {
    // Without a results model every row is a candidate.
    GridNavigator::NextCandidate next = [](int, qint64 row, int) { return row; };
    if (results_) {
        next = [model = results_](int col, qint64 row, int step) {
            return model->NextFilledRow(col, row, step);
        };
    }
    // The rule passed in refers to this grid, so the navigator must not outlive it; the row counts
    // are those of this moment.
    return GridNavigator(
        {LastRow(), ColumnCount(), FullRowsInView()},
        [this](GridCell cell) { return Accepts(cell); }, std::move(next));
}

void ResultsGrid::MoveCurrent(GridMove move, bool extend) {
    const GridNavigator navigator = Navigator();
    // Without a current cell, any movement key goes to the first accepted cell, whatever its
    // direction.
    const std::optional<GridCell> target =
        current_.IsValid() ? navigator.Target(current_, move) : navigator.First();
    if (target) {
        SetCurrent(*target, extend);
        EnsureVisible(*target);
    }
}

void ResultsGrid::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers() & (Qt::AltModifier | Qt::MetaModifier);
    if (const std::optional<GridMove> move = MoveFor(*event); move && !alt) {
        MoveCurrent(*move, event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_F2:
            OpenEditor();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current_.IsValid()) {
                emit RowActivated(current_.row);
                event->accept();
                return;
            }
            // Without a current cell, Enter is left to the base class.
            break;
        default:
            if (TypesText(*event)) {
                JumpToFileNamed(event->text());
                event->accept();
                return;
            }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// As lists do: what is typed within the keyboard's input interval adds up,
// and the current cell goes to the next file whose name starts with it; one
// character typed again moves on to the next such file.
void ResultsGrid::JumpToFileNamed(const QString& typed) {
    const bool continues =
        typedTimer_.isValid() && typedTimer_.elapsed() < QApplication::keyboardInputInterval();
    typedTimer_.start();
    // "a" then "a" keeps "a" and searches on; "a" then "b" searches for "ab".
    const bool repeated = continues && typed_.size() == 1 && typed_ == typed;
    typed_ = continues && !repeated ? typed_ + typed : typed;
    if (!results_) {
        return;
    }
    const qint64 here = current_.IsValid() ? current_.row : 0;
    // A single character starts below the current row, so that it moves on; a longer text starts
    // at the current row, which may still match it.
    const qint64 row = results_->NextFileNamed(typed_, typed_.size() == 1 ? here + 1 : here);
    const GridCell cell{0, row};
    if (row > 0 && row <= LastRow() && Accepts(cell)) {
        SetCurrent(cell, false);
        EnsureVisible(cell);
    }
}

// ----- Mouse -----

// A press outside every cell or on a refused cell changes nothing. A right
// press inside the selection keeps it, for the context menu to act on.
void ResultsGrid::mousePressEvent(QMouseEvent* event) {
    const GridCell cell = CellAt(event->position().toPoint());
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // The current cell can be pressed even if the rule would refuse it now. A press elsewhere
        // on a refused cell starts no drag.
        dragging_ = cell.IsValid() && (cell == current_ || Accepts(cell));
        if (dragging_) {
            SetCurrent(cell, event->modifiers() & Qt::ShiftModifier);
            EnsureVisible(cell);
            dragPoint_ = event->position().toPoint();
        }
    } else if (event->button() == Qt::RightButton && cell.IsValid() &&
               !SelectedRange().Contains(cell.col, cell.row) && Accepts(cell)) {
        SetCurrent(cell, false);
    }
}

void ResultsGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    dragPoint_ = event->position().toPoint();
    DragTo(dragPoint_);
    if (viewport()->rect().contains(dragPoint_)) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        // Started only when idle, since restarting it on each move would keep putting off the next
        // tick.
        autoScroll_.start(kAutoScrollMs, this);
    }
}

void ResultsGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    dragging_ = false;
    autoScroll_.stop();
}

void ResultsGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // The click before made the cell current if the select rule let it.
    const GridCell cell = CellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && cell.IsValid() && cell == current_) {
        emit RowActivated(cell.row);
    }
}

// Extends the selection to the cell under a point, or under the nearest point
// inside the cells' area when the mouse has left it.
void ResultsGrid::DragTo(QPoint point) {
    const QRect area = viewport()->rect();
    // The inner max keeps the upper bound from falling below 0 when the viewport is empty, which
    // std::clamp does not allow.
    const QPoint inside(std::clamp(point.x(), 0, std::max(0, area.width() - 1)),
                        std::clamp(point.y(), 0, std::max(0, area.height() - 1)));
    GridCell cell = CellAt(inside);
    // Below the last row the drag counts as being on it: with rows 20 high, TopRow() 95 and
    // LastRow() 100, y = 150 gives 7 + 95 = 102, so row 100 is taken.
    if (!cell.IsValid() && inside.y() / RowHeight() + TopRow() > LastRow()) {
        cell = {header_->logicalIndexAt(inside.x()), LastRow()};
    }
    // logicalIndexAt gives -1 beside the last column, hence the check of col.
    if (cell.IsValid() && cell.col >= 0 && cell != current_ && Accepts(cell)) {
        SetCurrent(cell, true);
    }
}

void ResultsGrid::timerEvent(QTimerEvent* event) {
    if (event->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const QRect area = viewport()->rect();
    // One row per tick however far out the mouse is; y equal to the height is already outside.
    const int dy = dragPoint_.y() < 0 ? -1 : dragPoint_.y() >= area.height() ? 1 : 0;
    const int dx = dragPoint_.x() < 0 ? -1 : dragPoint_.x() >= area.width() ? 1 : 0;
    QScrollBar* rows = verticalScrollBar();
    QScrollBar* columns = horizontalScrollBar();
    rows->setValue(rows->value() + dy);
    columns->setValue(columns->value() + dx * columns->singleStep());
    // After scrolling, the same point lies over another cell, so the selection grows though the
    // mouse rests.
    DragTo(dragPoint_);
}

// ----- Editing -----

void ResultsGrid::OpenEditor() {
    const QModelIndex index = Index(current_);
    if (editor_ || !index.isValid() || !(model_->flags(index) & Qt::ItemIsEditable)) {
        return;
    }
    // Scrolls first, because PlaceEditor takes the cell's rectangle as it is then.
    EnsureVisible(current_);
    editorCell_ = current_;
    editor_ = new CellEditor(viewport());
    editor_->setText(model_->data(index, Qt::EditRole).toString());
    editor_->selectAll();  // typing replaces the cell's text
    connect(editor_, &CellEditor::Finished, this, &ResultsGrid::CloseEditor);
    PlaceEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void ResultsGrid::CloseEditor(bool keep) {
    CellEditor* editor = editor_;
    // Cleared before anything else, so that a second Finished, raised while the steps below move
    // the focus or write the model, finds no editor and returns.
    editor_ = nullptr;
    if (!editor) {
        return;
    }
    if (keep) {
        // Looked up again, since the rows may have gone since the editor opened; then the text is
        // dropped.
        const QModelIndex index = Index(editorCell_);
        if (index.isValid()) {
            model_->setData(index, editor->text(), Qt::EditRole);
        }
    }
    // If the focus has already gone elsewhere, it is left there.
    if (editor->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    editor->hide();
    // This runs inside the editor's own signal, so the editor must not be deleted until control is
    // back in the event loop.
    editor->deleteLater();
    editorCell_ = {};
}

void ResultsGrid::PlaceEditor() {
    if (editor_) {
        editor_->setGeometry(CellRect(editorCell_));
    }
}
