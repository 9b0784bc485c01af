#pragma once
// The results as a CSV file for spreadsheets: RFC 4180, UTF-8 with a
// byte-order mark (so spreadsheets read accents right), the header
// "Ruta,Posición,Línea,Columna,Cita,Tamaño", then one line per match row
// with its own file's path and size. Line and column are MatchLines' (empty
// without them, or where the file cannot be read). Text is as the table shows it: quotes decoded as
// displayed, a path's invalid bytes as U+FFFD, what the user typed as typed.
// A text cell that a spreadsheet would take for a formula (it starts with
// "=", "+", "-", "@", a tab or a carriage return) gets a leading "'", as
// OWASP advises against formula injection. Written as ExportFile.h says.
// Fields are separated as the user's spreadsheet expects (CsvSeparator).

#include <QString>

#include "ui/results/ExportFile.h"
#include "ui/results/MatchLines.h"

class QLocale;
class ResultsModel;

// ';' where the locale writes decimals with a comma (Spanish, most of
// Europe), since its spreadsheets then split fields at ';'; ',' elsewhere.
char CsvSeparator(const QLocale& locale);

ExportResult ExportCsv(const ResultsModel& model, const QString& path, const ExportStep& step = {},
                       MatchLines* matchLines = nullptr);
