#pragma once
// The results as tab-separated text for the clipboard: one line per match
// row, each ended by a newline, cells as the table shows them. Every match
// row carries its own file's path and size, also where the table shows them
// only on the file's first row; the header, separator rows and the empty
// last row are left out.

#include <QString>
#include <QtGlobal>

class ResultsModel;

// The cells of columns firstCol..lastCol in grid rows firstRow..lastRow.
QString RangeText(const ResultsModel& model, int firstCol, int lastCol, qint64 firstRow,
                  qint64 lastRow);

// Every match row as "path\tposition\tquote\tsize".
QString AllMatchesText(const ResultsModel& model);
