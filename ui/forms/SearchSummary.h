#pragma once
// The text of the status bar's second panel: how the last search ended.
//   "<M> coincidencias en <N> archivos · <t> s"  (singular "1 coincidencia", "1 archivo")
//   "Sin coincidencias · <t> s"
//   "Detenida: <M> coincidencias en <N> archivos"  (stopped before its end)
// each followed by " · <U> sin leer" when places were left unread.
// Counts group their digits as the locale does (CountText); t has two decimals under 10 s and one
// from there on, with a decimal comma.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

struct SearchOutcome {
    qint64 matches = 0;
    qint64 files = 0;
    qint64 elapsedMs = 0;
    bool stopped = false;
    qint64 unread = 0;  // places the search could not read
};

QString SearchSummaryText(const SearchOutcome& outcome);

// The same panel while a search runs: "Buscando: <M> coincidencias en <N>
// archivos", counted as SearchSummaryText counts.
QString SearchProgressText(qint64 matches, qint64 files);

// The same panel after a refused search text, when the table still holds an
// earlier search's rows.
inline constexpr const char* EarlierResultsText = "Resultados de la búsqueda anterior";

// The status line once a search command has ended: "Búsqueda detenida:
// memoria insuficiente para más resultados" when the results filled up;
// otherwise "Archivos encontrados: <N>" (nothing when none was found), then,
// two spaces apart, "No se pudo revisar todo el texto (primer archivo:
// <path>)" when a file was searched only in part, and "Coincidencias cortadas
// a 64 KiB (primer archivo: <path>)" when a match may have been cut.
QString FinalStatusText(bool resultsFull, qint64 filesFound,
                        const std::optional<QByteArray>& partlySearched,
                        const std::optional<QByteArray>& matchesCut);
