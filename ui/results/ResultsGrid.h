#pragma once
// The results table's view: a scroll area that paints only the rows in sight
// and keeps nothing per row, so that tens of millions of rows cost no memory
// beyond the model's and announcing new rows costs the same at any size. The
// vertical scroll bar counts rows; rows are 64-bit everywhere else.
//
// Every move of the current cell asks the select handler first (clicks, drags,
// keys, and moves the view makes on its own when rows go away); a refused move
// leaves the current cell where it was. There is no current cell until the
// user picks one the handler accepts, and none after a reset. The selection is
// the rectangle between an anchor cell and the current cell, or every cell
// after Ctrl+A.
//
// The cells are read, not edited: Enter or a double click activates the
// current cell's row, typing jumps to a file whose name starts with what is
// typed, and only F2 opens an editor over the current cell. Long paths are
// elided in the middle. "Citas" takes the width the other columns leave.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/results/GridCells.h"
#include "ui/results/GridNavigator.h"

class CellEditor;
class QAbstractItemModel;
class QHeaderView;
class QHelpEvent;
class QModelIndex;
class QPainter;
class ResultsModel;

class ResultsGrid final : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit ResultsGrid(QWidget* parent = nullptr);
    ~ResultsGrid() override;

    // col and gridRow in grid coordinates: gridRow 0 is the header row, so a
    // model row r is gridRow r + 1. Returning false refuses the move.
    using SelectCellHandler = std::function<bool(int col, qint64 gridRow)>;
    void SetSelectCellHandler(SelectCellHandler handler);
    // More lines for a cell's tooltip, below the model's; "" adds none.
    using ToolTipAddition = std::function<QString(GridCell cell)>;
    void SetToolTipAddition(ToolTipAddition addition) { toolTipAddition_ = std::move(addition); }

    // The view does not own the model. A ResultsModel also tells the view
    // where the runs of empty cells end, for keyboard moves.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    QHeaderView* Header() const { return header_; }

    int RowHeight() const;
    int ColumnWidth(int col) const;
    // Whether the user gave the column its width (fitting then leaves it be).
    bool ColumnSizedByUser(int col) const;
    // The grid row shown at the top of the cells' area.
    qint64 TopRow() const;
    // Invalid when there is none.
    GridCell CurrentCell() const { return current_; }
    // Anchor to current cell; empty when there is no current cell.
    CellRange SelectedRange() const;
    // A cell's place in the viewport; an empty rectangle for a cell far out
    // of view.
    QRect CellRect(GridCell cell) const;
    // The cell at a point of the viewport; invalid outside every cell.
    GridCell CellAt(QPoint point) const;

    // "Ruta" and "Citas" widen to fit the rows in view, up to half the grid's
    // width each; a column the user has sized keeps its width. From then on
    // "Ruta" follows the grid's width the same way.
    void FitColumnsToContents();
    // Ctrl+A: every cell.
    void SelectAll();
    // What the cell shows; "" outside the table.
    QString DisplayText(GridCell cell) const;
    // A path cell left empty on a file's later rows: the file's path, which
    // the grid draws there in a lighter colour and screen readers read as the
    // cell's name; "" for any other cell.
    QString RepeatedPath(GridCell cell) const;
    // The same as drawn in the cell's width: a path elided in its middle.
    // A line no wider than the cell: a pixel shows at most one character.
    QString PaintedText(GridCell cell) const;

  signals:
    // Enter or Return with a current cell, or a double click on the current
    // cell, for that cell's row.
    void RowActivated(qint64 gridRow);
    // The current cell moved, or went.
    void CurrentCellChanged();

  protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    // Model and header.
    void Reset();
    void RowsInserted(const QModelIndex& parent, int first, int last);
    void RowsRemoved(const QModelIndex& parent, int first, int last);
    void DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void SectionResized(int col);
    void FitColumnToView(int col);
    void ResizeColumnByCode(int col, int width);
    // Gives "Citas" the width the other columns leave, or its own width where
    // that is more.
    void FillQuoteColumn();
    void FitPathColumnToWidth();
    void UpdateGeometries();
    void UpdateScrollRanges();

    // Cells.
    qint64 LastRow() const;
    int ColumnCount() const;
    int FullRowsInView() const;
    qint64 LastRowInView() const;
    QModelIndex Index(GridCell cell) const;
    int TextMargin() const;
    // The widest of the rows in view and the header, margins included.
    int FittedWidth(int col) const;
    void PaintCell(QPainter& painter, GridCell cell, bool selected) const;
    void PaintFocusFrame(QPainter& painter) const;
    bool ShowToolTip(QHelpEvent* event);

    // Current cell and selection.
    bool Accepts(GridCell cell) const;
    void SetCurrent(GridCell cell, bool extend);
    void MoveCurrent(GridMove move, bool extend);
    GridNavigator Navigator() const;
    void EnsureVisible(GridCell cell);
    void DragTo(QPoint point);
    void JumpToFileNamed(const QString& typed);

    // Editing.
    void OpenEditor();
    void CloseEditor(bool keep);
    void PlaceEditor();

    QPointer<QAbstractItemModel> model_;
    const ResultsModel* results_ = nullptr;  // the same model when it is one
    QHeaderView* header_ = nullptr;
    SelectCellHandler handler_;
    ToolTipAddition toolTipAddition_;
    GridCell current_;
    GridCell anchor_;
    QPointer<CellEditor> editor_;
    GridCell editorCell_;
    std::vector<bool> sizedByUser_;
    int quoteWidth_ = 0;  // "Citas" by its own measure, before it fills
    bool resizingByCode_ = false;
    bool pathFitted_ = false;
    bool allSelected_ = false;
    QString typed_;
    QElapsedTimer typedTimer_;
    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer autoScroll_;
};
