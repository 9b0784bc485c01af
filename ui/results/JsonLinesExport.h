#pragma once
// The results as JSON Lines for scripts: one object a line per match row, in
// the table's order, with the exact bytes where the CSV shows text:
//
//   {"path":{"text":"/d/a.txt"},"position":5,"line":1,"column":5,"size":700,
//    "encoding":"UTF-8",
//    "quote":{"text":"say hola."},"match_start":4,"match_length":4}
//
// Bytes are written as ripgrep writes arbitrary data: {"text":"..."} where
// they are valid UTF-8, {"bytes":"<base64>"} otherwise. "quote" is the file's
// bytes around the match, without the table's brackets; the match is its
// bytes [match_start, match_start + match_length). "position" is 1-based, as
// the table shows it; "line" and "column" are MatchLines' (1-based, the
// column in bytes), left out without them or where the file cannot be read; "encoding" is the one
// the match was found in. Text the user typed into the table is not written, and nothing is
// guarded: the data stays exact. A row without a file has "path" and "size" null. Written as
// ExportFile.h says.

#include <QString>

#include "ui/results/ExportFile.h"
#include "ui/results/MatchLines.h"

class ResultsModel;

ExportResult ExportJsonLines(const ResultsModel& model, const QString& path,
                             const ExportStep& step = {}, MatchLines* matchLines = nullptr);
