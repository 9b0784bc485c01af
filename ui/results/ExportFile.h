#pragma once
// What the exports of the results share. A file is written beside its name
// and renamed into place at the end, so a failure or a cancel leaves no
// partial file under the chosen name; a FIFO or a character device is
// written into as it is, and other special files are refused; text is gathered in one buffer and
// written in large pieces; every match row gives one line, in the table's
// order, between calls of a step callback; and a failure says its cause, in
// Spanish where the cause is a common one. The table is only read.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>

#include "ui/results/ResultsModel.h"

// Match rows between two calls of the step callback.
inline constexpr qint64 kExportStepRows = 100000;

// Told how many match rows are written and how many there are in all, the
// caller can update its progress and dispatch window events; the table must
// not change meanwhile. Returning false cancels the export.
using ExportStep = std::function<bool(qint64 written, qint64 total)>;

enum class ExportOutcome { Saved, Canceled, Failed };

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Saved;
    QString message;  // on failure: "No se pudo guardar <path>: <reason>"
};

// A file format: its first lines, then one line a match row, appended to out.
class ExportLines {
  public:
    virtual ~ExportLines() = default;
    virtual void AppendHeader(std::string& out) = 0;
    virtual void AppendRow(std::string& out, qint64 gridRow, const ResultsModel::Match& match) = 0;
    // Whether the format's own reading (the matches' lines) was told to stop.
    virtual bool Stopped() const { return false; }
};

ExportResult WriteExport(const ResultsModel& model, const QString& path, ExportLines& lines,
                         const ExportStep& step);

// Why a file could not be written, from the error text Qt gave for it: the
// cause in Spanish where it is a common one ("no queda espacio en el
// dispositivo"), the text itself otherwise.
QString FileErrorReason(const QString& errorText);
