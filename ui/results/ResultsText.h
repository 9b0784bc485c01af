#pragma once
// The results as tab-separated text for the clipboard: one line per match
// row, each ended by a newline, cells as the table shows them. Every match
// row carries its own file's path and size, also where the table shows them
// only on the file's first row; the header, separator rows and the empty
// last row are left out.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <limits>
#include <string>

#include "ui/results/GridCells.h"
#include "ui/results/ResultsModel.h"

// The cells of a range as UTF-8, built a batch of rows at a time, so that a
// long copy can show its progress, stop, and see how large it grows. Throws
// std::bad_alloc, keeping what it has, when memory runs out.
class RangeTextWriter {
  public:
    RangeTextWriter(const ResultsModel& model, CellRange range);

    // Goes through up to `rows` more grid rows, and stops early once the
    // text is longer than maxBytes; false once the range's last row is done
    // or the text that long.
    bool AppendRows(qint64 rows, qsizetype maxBytes = std::numeric_limits<qsizetype>::max());
    qint64 RowsDone() const { return next_ - first_; }
    qint64 RowCount() const { return last_ - first_ + 1; }
    const QByteArray& Text() const { return text_; }
    QByteArray TakeText() { return std::move(text_); }

  private:
    void AppendCell(int col);

    const ResultsModel& model_;
    int firstCol_;
    int lastCol_;
    qint64 first_;
    qint64 last_;
    qint64 next_;
    ResultsModel::Match match_;
    qint64 shownPathRow_ = -1;
    QByteArray shownPath_;
    std::string line_;
    QByteArray text_;
};

// The cells of columns firstCol..lastCol in grid rows firstRow..lastRow.
QString RangeText(const ResultsModel& model, int firstCol, int lastCol, qint64 firstRow,
                  qint64 lastRow);

// The range of every match row, all four columns.
CellRange AllMatchesRange(const ResultsModel& model);
// Every match row as "path\tposition\tquote\tsize".
QString AllMatchesText(const ResultsModel& model);
