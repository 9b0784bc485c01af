#pragma once
// Where a key moves the current cell: to the nearest cell in the key's
// direction that the select rule accepts, stepping over the cells it refuses
// (the separator row between two files, the empty path and size cells of a
// file's later rows). The rule is asked a bounded number of times, and runs
// of empty cells are jumped over with the help of the model, so a move costs
// the same in a table of ten rows or of fifty million.

#include <functional>
#include <optional>

#include "ui/results/GridCells.h"

enum class GridMove { Up, Down, PageUp, PageDown, Top, Bottom, Left, Right, RowStart, RowEnd };

class GridNavigator {
  public:
    // Whether the select rule accepts a cell.
    using Accepts = std::function<bool(GridCell cell)>;
    // The nearest row from row on, going by step (1 or -1), whose cell in col
    // may be accepted; -1 when there is none. Returning row itself is always
    // right, only slower over long runs of empty cells.
    using NextCandidate = std::function<qint64(int col, qint64 row, int step)>;

    // How many cells one move may ask the select rule about, each way.
    static constexpr int kMaxAsks = 32;

    struct Table {
        qint64 lastRow;  // grid rows 1..lastRow hold cells
        int columnCount;
        qint64 pageRows;  // rows that one page moves
    };

    GridNavigator(Table table, Accepts accepts, NextCandidate nextCandidate);

    // The cell a move from `from` lands on, or nothing when no cell in that
    // direction is accepted.
    std::optional<GridCell> Target(GridCell from, GridMove move) const;
    // Where a move starts when there is no current cell: the first accepted
    // cell of the first column.
    std::optional<GridCell> First() const;

  private:
    // The first accepted row of col from `from` to `limit` (both included),
    // going by step.
    std::optional<qint64> FindRow(int col, qint64 from, qint64 limit, int step) const;
    // The first accepted column of row from `from` to `limit`, going by step.
    std::optional<int> FindCol(qint64 row, int from, int limit, int step) const;
    // A row target, and if nothing is accepted from there on, back towards
    // the current row.
    std::optional<GridCell> RowNear(GridCell from, qint64 target, int step) const;

    Table table_;
    Accepts accepts_;
    NextCandidate nextCandidate_;
};
