/*
 * Turns the limits the user chose into the form the walk takes, and into text for showing. ForWalk
 * fills missing sizes with open values, turns days into instants and leaves an unset day at the
 * walk's own default. DescribeLimits builds on SizeText and leaves out bounds that are not set.
 */
#include "ui/filesel/SizeDateLimits.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <iterator>

namespace {

// The start of the day in local time, in ns since the Unix epoch.
std::int64_t StartOfDay(const QDate& day) {
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch() * 1000000;
}

QString DayText(const QDate& day) {
    return QLocale().toString(day, QLocale::ShortFormat);
}

}  // namespace

walk::FileLimits SizeDateLimits::ForWalk() const {
    walk::FileLimits limits;
    limits.minSize = minSize.value_or(0);
    limits.maxSize = maxSize.value_or(walk::FileLimits::None);
    if (from.isValid()) {
        limits.modifiedFrom = StartOfDay(from);
    }
    if (to.isValid()) {
        // The last day counts whole, so the limit is the start of the day after it. Stepping by a
        // calendar day instead of 24 hours stays right when the clocks change.
        limits.modifiedBefore = StartOfDay(to.addDays(1));
    }
    return limits;
}

QString SizeText(qint64 bytes) {
    int unit = 0;
    // 10240 gives "10 KB", while 1536 does not divide evenly and stays in bytes. Zero divides
    // evenly without end, so it is kept out and reads "0 bytes".
    while (bytes != 0 && unit + 1 < int(std::size(SizeUnits)) && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return QString::number(bytes) + u' ' + QString::fromLatin1(SizeUnits[unit]);
}

QString DescribeLimits(const SizeDateLimits& limits) {
    QStringList parts;
    if (limits.minSize && limits.maxSize) {
        parts << "tamaño de " + SizeText(*limits.minSize) + " a " + SizeText(*limits.maxSize);
    } else if (limits.minSize) {
        parts << "tamaño desde " + SizeText(*limits.minSize);
    } else if (limits.maxSize) {
        parts << "tamaño hasta " + SizeText(*limits.maxSize);
    }
    // Tested before the general range, so that a single day is not written as a range from itself
    // to itself.
    if (limits.from.isValid() && limits.from == limits.to) {
        parts << "modificados el " + DayText(limits.from);
    } else if (limits.from.isValid() && limits.to.isValid()) {
        parts << "modificados del " + DayText(limits.from) + " al " + DayText(limits.to);
    } else if (limits.from.isValid()) {
        parts << "modificados desde el " + DayText(limits.from);
    } else if (limits.to.isValid()) {
        parts << "modificados hasta el " + DayText(limits.to);
    }
    return parts.join(QStringLiteral("; "));
}
