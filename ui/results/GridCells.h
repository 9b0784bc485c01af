#pragma once
// Cells and cell ranges of the results grid, in grid coordinates: grid row 0
// is the header row, so model row r is grid row r + 1.

#include <QtCore/qnamespace.h>
#include <QtGlobal>
#include <algorithm>

// The grid's columns of paths and of quotes.
inline constexpr int kPathColumn = 0;   // "Ruta"
inline constexpr int kQuoteColumn = 2;  // "Citas"
// The model's role for a match row's file path, on every row of the file;
// the path cell itself shows it on the file's first row only.
inline constexpr int kFilePathRole = Qt::UserRole + 1;

struct GridCell {
    int col = -1;
    qint64 row = -1;

    bool IsValid() const { return col >= 0 && row >= 1; }
    bool operator==(const GridCell&) const = default;
};

// Inclusive bounds; the default range is empty.
struct CellRange {
    int firstCol = 0, lastCol = -1;
    qint64 firstRow = 0, lastRow = -1;

    bool IsEmpty() const { return lastCol < firstCol || lastRow < firstRow; }
    bool Contains(int col, qint64 row) const {
        return col >= firstCol && col <= lastCol && row >= firstRow && row <= lastRow;
    }
    bool operator==(const CellRange&) const = default;

    // The rectangle that two cells span, whichever corners they are.
    static CellRange Spanning(GridCell a, GridCell b) {
        return {std::min(a.col, b.col), std::max(a.col, b.col), std::min(a.row, b.row),
                std::max(a.row, b.row)};
    }
};
