#pragma once
// The results as a CSV file for spreadsheets and scripts: RFC 4180, UTF-8
// with a byte-order mark (so spreadsheets read accents right), the header
// "Ruta,Posición,Cita,Tamaño", then one line per match row with its own
// file's path and size. Text is as the table shows it: quotes decoded as
// displayed, a path's invalid bytes as U+FFFD, what the user typed as typed.
//
// The file is written beside its name and renamed into place at the end, so
// a failure or a cancel leaves no partial file under the chosen name. The
// table is only read.

#include <QString>
#include <QtGlobal>
#include <functional>

class ResultsModel;

// Match rows between two calls of the step callback.
inline constexpr qint64 kCsvExportStepRows = 100000;

// Told how many match rows are written and how many there are in all, the
// caller can update its progress and dispatch window events; the table must
// not change meanwhile. Returning false cancels the export.
using CsvExportStep = std::function<bool(qint64 written, qint64 total)>;

enum class CsvExportOutcome { Saved, Canceled, Failed };

struct CsvExportResult {
    CsvExportOutcome outcome = CsvExportOutcome::Saved;
    QString message;  // on failure: "No se pudo guardar <path>: <reason>"
};

CsvExportResult ExportCsv(const ResultsModel& model, const QString& path,
                          const CsvExportStep& step = {});
