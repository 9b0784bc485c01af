/*
 * Finds the cell a move lands on by walking from a start towards an inclusive limit until the
 * select rule accepts one. Target turns each move into start, limit and direction; row moves go
 * through FindRow, which lets the model's callback jump ahead before each question, and column
 * moves through FindCol, cell by cell. No search state outlives a call.
 */
#include "ui/results/GridNavigator.h"

#include <algorithm>
#include <utility>

namespace {

// The limit itself still counts, so Top from row 1 searches from 1 to limit 0 and finds nothing.
bool Beyond(qint64 row, qint64 limit, int step) {
    return step > 0 ? row > limit : row < limit;
}

}  // namespace

GridNavigator::GridNavigator(Table table, Accepts accepts, NextCandidate nextCandidate)
    : table_(table), accepts_(std::move(accepts)), nextCandidate_(std::move(nextCandidate)) {}

std::optional<GridCell> GridNavigator::Target(GridCell from, GridMove move) const {
    const qint64 row = from.row;
    const int col = from.col;
    const auto inCol = [col](std::optional<qint64> found) -> std::optional<GridCell> {
        return found ? std::optional(GridCell{col, *found}) : std::nullopt;
    };
    const auto inRow = [row](std::optional<int> found) -> std::optional<GridCell> {
        return found ? std::optional(GridCell{*found, row}) : std::nullopt;
    };
    switch (move) {
        case GridMove::Down:
            return inCol(FindRow(col, row + 1, table_.lastRow, 1));
        case GridMove::Up:
            return inCol(FindRow(col, row - 1, 1, -1));
        case GridMove::PageDown:
            return RowNear(from, std::min(row + table_.pageRows, table_.lastRow), 1);
        case GridMove::PageUp:
            return RowNear(from, std::max<qint64>(row - table_.pageRows, 1), -1);
        case GridMove::Top:
            return inCol(FindRow(col, 1, row - 1, 1));
        case GridMove::Bottom:
            return inCol(FindRow(col, table_.lastRow, row + 1, -1));
        case GridMove::Left:
            return inRow(FindCol(row, col - 1, 0, -1));
        case GridMove::Right:
            return inRow(FindCol(row, col + 1, table_.columnCount - 1, 1));
        case GridMove::RowStart:
            return inRow(FindCol(row, 0, col - 1, 1));
        case GridMove::RowEnd:
            return inRow(FindCol(row, table_.columnCount - 1, col + 1, -1));
    }
    return std::nullopt;
}

std::optional<GridCell> GridNavigator::First() const {
    if (table_.columnCount <= 0) {
        return std::nullopt;
    }
    const std::optional<qint64> row = FindRow(0, 1, table_.lastRow, 1);
    return row ? std::optional(GridCell{0, *row}) : std::nullopt;
}

std::optional<GridCell> GridNavigator::RowNear(GridCell from, qint64 target, int step) const {
    std::optional<qint64> found = FindRow(from.col, target, step > 0 ? table_.lastRow : 1, step);
    if (!found) {
        // The way back skips the target, already asked, and stops short of the current row: with
        // row 95, pages of 20 and last row 100, it tries 99 down to 96.
        found = FindRow(from.col, target - step, from.row + step, -step);
    }
    return found ? std::optional(GridCell{from.col, *found}) : std::nullopt;
}

std::optional<qint64> GridNavigator::FindRow(int col, qint64 from, qint64 limit, int step) const {
    if (from < 1 || from > table_.lastRow) {
        return std::nullopt;
    }
    qint64 row = from;
    for (int asked = 0; asked < kMaxAsks; ++asked) {
        row = nextCandidate_(col, row, step);
        // The negative test is needed going down, where -1 is not beyond the limit.
        if (row < 0 || Beyond(row, limit, step)) {
            return std::nullopt;
        }
        if (accepts_({col, row})) {
            return row;
        }
        // After a refusal at the table's edge, the callback is asked about row 0 or lastRow + 1.
        row += step;
    }
    return std::nullopt;
}

std::optional<int> GridNavigator::FindCol(qint64 row, int from, int limit, int step) const {
    // The bounds matter beside the limit when the current column lies outside the table: from
    // column 9 of 3, RowStart's limit is 8, yet the walk ends after column 2.
    for (int col = from; !Beyond(col, limit, step) && col >= 0 && col < table_.columnCount;
         col += step) {
        if (accepts_({col, row})) {
            return col;
        }
    }
    return std::nullopt;
}
