/*
 * Presents the results grid to screen readers as a table whose cells become objects when first
 * asked for. The factory installed here wraps a ResultsGrid in a table interface, which makes cell
 * interfaces, remembers them by id and hands out the same ones again; they hold a position and
 * read their text from the grid at each question. Changes in the grid are sent as events that Qt
 * also passes back to the table interface, which then drops its cells unless rows were inserted.
 * Grid rows count the header as 0, while table rows start at 0 below it.
 */
#include "ui/results/ResultsGridAccessible.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <algorithm>
#include <climits>

#include "ui/results/ResultsGrid.h"

namespace {

// Lists of selected cells, rows or columns stop at this many: Ctrl+A selects
// every cell of a table that may hold millions.
constexpr int kMaxListed = 10000;

class GridAccessible;

// One cell, or one column header where row is 0 (grid rows: the header is row 0).
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    CellAccessible(ResultsGrid* grid, int col, qint64 row) : grid_(grid), col_(col), row_(row) {}

    // Grid rows start at 1 for data, so the row count itself is still a valid row, and the header
    // row 0 is valid in an empty table. The other answers that need the grid check this first,
    // since a cell can be asked after its rows or its grid are gone.
    bool isValid() const override {
        return grid_ && grid_->model() && col_ < grid_->model()->columnCount() &&
               row_ <= grid_->model()->rowCount();
    }
    // A cell has no QObject behind it, so window() has to ask the table instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) {
            return {};
        }
        if (row_ == 0) {
            return grid_->model()->headerData(col_, Qt::Horizontal).toString();
        }
        // Paths are shown on a file's first row; the later rows would otherwise be read as blank
        // cells.
        const QString shown = grid_->DisplayText({col_, row_});
        return shown.isEmpty() ? grid_->RepeatedPath({col_, row_}) : shown;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override {
        return row_ == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override;
    // A column header offers no cell interface, which is why indexOfChild looks for headers in
    // another way. The cast adjusts the pointer to the second base class before it becomes a void
    // pointer.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface && row_ > 0
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // QAccessibleTableCellInterface: rows and columns counted from 0 below the header.
    bool isSelected() const override {
        return isValid() && grid_->SelectedRange().Contains(col_, row_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return col_; }
    // Grid row 5 is table row 4. A header would give -1, but it does not offer this interface.
    int rowIndex() const override { return static_cast<int>(std::min<qint64>(row_ - 1, INT_MAX)); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    // Becomes null when the grid is destroyed, which isValid then reports.
    QPointer<ResultsGrid> grid_;
    int col_;
    qint64 row_;
};

// The table interface of one grid. Child indexes, the keys of cells_ and the table's own row
// numbers are three views of the same grid rows, and Cell is where they meet: the methods that
// return a cell go through it, so its range check covers them.
class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit GridAccessible(ResultsGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // Qt's registry holds the cell interfaces, and would go on holding them after the table
    // interface is gone.
    ~GridAccessible() override { ForgetCells(); }

    // The cast relies on GridFactory, which makes this interface for objects of the class
    // ResultsGrid.
    ResultsGrid* Grid() const { return static_cast<ResultsGrid*>(widget()); }
    int Columns() const { return Grid()->model() ? Grid()->model()->columnCount() : 0; }
    qint64 Rows() const { return Grid()->model() ? Grid()->model()->rowCount() : 0; }

    // The cell of grid row `row` (0: the header), made once and kept until the
    // rows change.
    QAccessibleInterface* Cell(int col, qint64 row) const {
        if (col < 0 || col >= Columns() || row < 0 || row > Rows()) {
            return nullptr;
        }
        // With 5 columns, row 3 and column 2 give 17. The key depends on the column count, so kept
        // cells have to be forgotten when the columns change; the grid reports such a change as a
        // reset.
        const qint64 key = row * Columns() + col;
        auto found = cells_.constFind(key);
        if (found != cells_.cend()) {
            return QAccessible::accessibleInterface(found.value());
        }
        auto* cell = new CellAccessible(Grid(), col, row);
        // Registering hands the new interface to Qt, which deletes it when ForgetCells gives back
        // its id.
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // Numbers the cells as child() does, or gives -1 where the index does not fit an int. With 5
    // columns, row 429,496,729 and column 2 give exactly INT_MAX; column 3 of that row gives -1.
    int ChildIndex(int col, qint64 row) const {
        const qint64 index = row * Columns() + col;
        return index <= INT_MAX ? static_cast<int>(index) : -1;
    }
    void ForgetCells() {
        for (const QAccessible::Id id : std::as_const(cells_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
        cells_.clear();
    }

    // QAccessibleInterface: the header row, then every row, column by column.
    int childCount() const override {
        // The header adds a row: 10 rows of 3 columns make 33 children. Multiplied in 64 bits
        // before the cap.
        return static_cast<int>(std::min<qint64>((Rows() + 1) * Columns(), INT_MAX));
    }
    QAccessibleInterface* child(int index) const override {
        const int columns = Columns();
        // Undoes ChildIndex: with 5 columns, index 17 is column 2 of row 3. The test for no
        // columns also prevents a division by zero.
        return index < 0 || columns == 0 ? nullptr : Cell(index % columns, index / columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || child->parent() != this) {
            return -1;
        }
        // A header has no cell interface to give its column, so it is found by comparing pointers.
        // That works because Cell returns the same object for as long as it is kept.
        if (child->role() == QAccessible::ColumnHeader) {
            for (int col = 0; col < Columns(); ++col) {
                if (Cell(col, 0) == child) {
                    return col;
                }
            }
            return -1;
        }
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        // Table rows count from 0 below the header, so one is added to get back to grid rows.
        return cell ? ChildIndex(cell->columnIndex(), qint64{cell->rowIndex()} + 1) : -1;
    }
    // The point is in screen coordinates and is tried against the cells first, then against the
    // header, as the header lies outside the viewport.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const GridCell cell = Grid()->CellAt(point);
        if (cell.IsValid()) {
            return Cell(cell.col, cell.row);
        }
        const QPoint inHeader = Grid()->Header()->mapFromGlobal(QPoint(x, y));
        if (Grid()->Header()->rect().contains(inHeader)) {
            // Past the last column the header answers -1, which Cell turns into null.
            return Cell(Grid()->Header()->logicalIndexAt(inHeader.x()), 0);
        }
        return nullptr;
    }
    // Null without keyboard focus, even though the grid keeps its current cell then.
    QAccessibleInterface* focusChild() const override {
        const GridCell current = Grid()->CurrentCell();
        return Grid()->hasFocus() && current.IsValid() ? Cell(current.col, current.row) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // A row of -1 would become 0 and return a header, so negative rows are refused here; rows
        // past the end are refused by Cell.
        return row < 0 ? nullptr : Cell(column, qint64{row} + 1);
    }
    int columnCount() const override { return Columns(); }
    // An empty table (its one empty row, ready for typing) has no rows to read.
    int rowCount() const override {
        return IsEmpty() ? 0 : static_cast<int>(std::min<qint64>(Rows(), INT_MAX));
    }
    // The row count is tested first, so at most one row's texts are read, whatever the size of the
    // table.
    bool IsEmpty() const {
        if (Rows() != 1) {
            return false;
        }
        for (int col = 0; col < Columns(); ++col) {
            if (!Grid()->DisplayText({col, 1}).isEmpty()) {
                return false;
            }
        }
        return true;
    }
    QString columnDescription(int column) const override {
        return Grid()->model() ? Grid()->model()->headerData(column, Qt::Horizontal).toString()
                               : QString();
    }
    QString rowDescription(int) const override { return {}; }
    // Computed from the corners of the range, so it is not held to kMaxListed: a million rows of 5
    // columns count as 5,000,000, while selectedCells stops at 10,000.
    int selectedCellCount() const override {
        const CellRange range = Grid()->SelectedRange();
        if (range.IsEmpty()) {
            return 0;
        }
        const qint64 count =
            (range.lastRow - range.firstRow + 1) * (range.lastCol - range.firstCol + 1);
        return static_cast<int>(std::min<qint64>(count, INT_MAX));
    }
    QList<QAccessibleInterface*> selectedCells() const override {
        const CellRange range = Grid()->SelectedRange();
        QList<QAccessibleInterface*> cells;
        for (qint64 row = range.firstRow; row <= range.lastRow; ++row) {
            for (int col = range.firstCol; col <= range.lastCol; ++col) {
                if (cells.size() == kMaxListed) {
                    return cells;
                }
                // Listing a cell also makes and keeps its interface, so the limit bounds memory as
                // well as time.
                cells << Cell(col, row);
            }
        }
        return cells;
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    // Counts the list, so it reports no more than kMaxListed rows.
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override {
        QList<int> columns;
        for (int col = 0; col < Columns(); ++col) {
            if (isColumnSelected(col)) {
                columns << col;
            }
        }
        return columns;
    }
    QList<int> selectedRows() const override {
        const CellRange range = Grid()->SelectedRange();
        QList<int> rows;
        for (qint64 row = range.firstRow; row <= range.lastRow && rows.size() < kMaxListed; ++row) {
            if (isRowSelected(static_cast<int>(row - 1))) {
                rows << static_cast<int>(row - 1);
            }
        }
        return rows;
    }
    // A column counts as selected when the range runs from the first row to the last, not when
    // just some of its cells are in it.
    bool isColumnSelected(int column) const override {
        const CellRange range = Grid()->SelectedRange();
        return !range.IsEmpty() && range.firstRow == 1 && range.lastRow >= Rows() &&
               column >= range.firstCol && column <= range.lastCol;
    }
    // The range has to span all the columns. The row comes counted from 0, so table row 0 is
    // looked up as grid row 1.
    bool isRowSelected(int row) const override {
        const CellRange range = Grid()->SelectedRange();
        return !range.IsEmpty() && range.firstCol == 0 && range.lastCol == Columns() - 1 &&
               range.Contains(0, qint64{row} + 1);
    }
    // Selection cannot be changed through this interface; false tells the caller that nothing was
    // done.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt calls this from updateAccessibility, with the events SendModelChange sends. A cell's row
    // is fixed when it is made, so a kept cell is right just as long as nothing above it moves.
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        // Rows only ever grow at the bottom; anything else makes every cell anew.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::RowsInserted) {
            ForgetCells();
        }
    }

  private:
    // Mutable because const queries make cells on demand. It holds ids rather than pointers, and
    // Qt looks up the interface for an id.
    mutable QHash<qint64, QAccessible::Id> cells_;
};

QWindow* CellAccessible::window() const {
    QAccessibleInterface* table = parent();
    return table ? table->window() : nullptr;
}

// In screen coordinates, as screen readers expect. The header row is measured in the header
// widget, the others in the viewport.
QRect CellAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    if (row_ == 0) {
        QHeaderView* header = grid_->Header();
        const QRect section(header->sectionViewportPosition(col_), 0, header->sectionSize(col_),
                            header->height());
        return {header->mapToGlobal(section.topLeft()), section.size()};
    }
    const QRect cell = grid_->CellRect({col_, row_});
    return {grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
}

QAccessible::State CellAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect cell = row_ == 0 ? QRect() : grid_->CellRect({col_, row_});
    // CellRect gives an empty rectangle for a row far out of view, and that intersects nothing, so
    // such a cell counts as invisible too. A header is not marked either way.
    state.invisible = row_ > 0 && !cell.intersects(grid_->viewport()->rect());
    state.offscreen = state.invisible;
    if (row_ > 0) {
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = grid_->hasFocus() && grid_->CurrentCell() == GridCell{col_, row_};
    }
    return state;
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
    auto* table = static_cast<GridAccessible*>(parent());
    // Asks the table instead of making a header here, so that the caller gets the kept object,
    // which indexOfChild can recognise by its pointer.
    QAccessibleInterface* header = table ? table->Cell(col_, 0) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

// Qt tries the names of an object's class and its base classes; null lets it go on to other
// factories. It takes over the interface returned.
QAccessibleInterface* GridFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ResultsGrid") && object && object->isWidgetType()) {
        return new GridAccessible(static_cast<ResultsGrid*>(object));
    }
    return nullptr;
}

void SendModelChange(ResultsGrid& grid, QAccessibleTableModelChangeEvent::ModelChangeType type,
                     int firstRow, int lastRow) {
    // With no assistive technology listening, a change costs no more than this test.
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleTableModelChangeEvent event(&grid, type);
    event.setFirstRow(firstRow);
    event.setLastRow(lastRow);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

// The static's initializer runs once per process, however many grids call this from their
// constructors.
void InstallResultsGridAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(GridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void NotifyAccessibleCurrentCell(ResultsGrid& grid) {
    // Without keyboard focus, a focus event would draw the screen reader to a table the user is
    // not in.
    if (!QAccessible::isActive() || !grid.hasFocus() || !grid.CurrentCell().IsValid()) {
        return;
    }
    auto* table = static_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(&grid));
    const GridCell current = grid.CurrentCell();
    const int index = table ? table->ChildIndex(current.col, current.row) : -1;
    // A child index of -1 stands for the table itself in an event, so a cell too far down to
    // number sends none.
    if (index >= 0) {
        QAccessibleEvent event(&grid, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

// Rows come as the model counts them, from 0. Cells already made are kept for this kind of change.
void NotifyAccessibleRowsInserted(ResultsGrid& grid, int firstRow, int lastRow) {
    SendModelChange(grid, QAccessibleTableModelChangeEvent::RowsInserted, firstRow, lastRow);
}

void NotifyAccessibleRowsRemoved(ResultsGrid& grid, int firstRow, int lastRow) {
    SendModelChange(grid, QAccessibleTableModelChangeEvent::RowsRemoved, firstRow, lastRow);
}

// A reset concerns no particular rows, hence -1 for both.
void NotifyAccessibleReset(ResultsGrid& grid) {
    SendModelChange(grid, QAccessibleTableModelChangeEvent::ModelReset, -1, -1);
}
