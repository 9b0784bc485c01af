#pragma once
// Which files the window lists and searches by size and date ("Opciones" >
// "Tamaño y fecha..."): sizes in bytes and days of the last modification as
// the user chose them, each bound optional and inclusive. Days stay days in
// local time, so that a remembered range names the same days at the next
// start; the walk is given instants (ForWalk).

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "walk/FileLimits.h"

struct SizeDateLimits {
    std::optional<qint64> minSize;  // bytes
    std::optional<qint64> maxSize;  // bytes
    QDate from;                     // null: no bound
    QDate to;                       // null: no bound; the whole day counts

    bool Any() const { return minSize || maxSize || from.isValid() || to.isValid(); }
    // The same bounds as the search's worker and the file list judge a file by.
    walk::FileLimits ForWalk() const;
    bool operator==(const SizeDateLimits&) const = default;
};

// The sizes a limit is written in: powers of 1024, as "Tamaño y fecha..." offers them.
inline constexpr const char* SizeUnits[] = {"bytes", "KB", "MB", "GB"};

// "10 KB", "1536 bytes": in the largest unit that holds the size whole.
QString SizeText(qint64 bytes);
// "tamaño de 10 KB a 2 MB; modificados del 1/12/26 al 18/12/26", with the bounds
// that are set, dates in the locale's short form; empty when none is.
QString DescribeLimits(const SizeDateLimits& limits);
