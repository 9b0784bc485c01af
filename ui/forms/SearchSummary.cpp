#include "ui/forms/SearchSummary.h"

#include "ui/common/DisplayText.h"

namespace {

QString Counted(qint64 count, const char* one, const char* many) {
    return CountText(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

QString Seconds(qint64 elapsedMs) {
    const int decimals = elapsedMs < 9995 ? 2 : 1;
    QString seconds = QString::number(double(elapsedMs) / 1000.0, 'f', decimals);
    return seconds.replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" s");
}

}  // namespace

namespace {

QString FoundText(qint64 matches, qint64 files) {
    return Counted(matches, "coincidencia", "coincidencias") + QStringLiteral(" en ") +
           Counted(files, "archivo", "archivos");
}

QString EndingText(const SearchOutcome& outcome) {
    const QString found = FoundText(outcome.matches, outcome.files);
    if (outcome.stopped) {
        return QStringLiteral("Detenida: ") + found;
    }
    if (outcome.matches == 0) {
        return QStringLiteral("Sin coincidencias · ") + Seconds(outcome.elapsedMs);
    }
    return found + QStringLiteral(" · ") + Seconds(outcome.elapsedMs);
}

}  // namespace

QString SearchProgressText(qint64 matches, qint64 files) {
    return QStringLiteral("Buscando: ") + FoundText(matches, files);
}

QString SearchSummaryText(const SearchOutcome& outcome) {
    QString text = EndingText(outcome);
    if (outcome.unread > 0) {
        text += QStringLiteral(" · ") + CountText(outcome.unread) + QStringLiteral(" sin leer");
    }
    return text;
}

QString FinalStatusText(bool resultsFull, qint64 filesFound,
                        const std::optional<QByteArray>& partlySearched,
                        const std::optional<QByteArray>& matchesCut) {
    if (resultsFull) {
        return "Búsqueda detenida: memoria insuficiente para más resultados";
    }
    QString status = filesFound == 0 ? QString() : "Archivos encontrados: " + CountText(filesFound);
    if (partlySearched) {
        status += QString(status.isEmpty() ? "" : "  ") +
                  "No se pudo revisar todo el texto (primer archivo: " +
                  PathDisplayText(*partlySearched) + ")";
    }
    if (matchesCut) {
        status +=
            QString(status.isEmpty() ? "" : "  ") +
            "Coincidencias cortadas a 64 KiB (primer archivo: " + PathDisplayText(*matchesCut) +
            ")";
    }
    return status;
}
