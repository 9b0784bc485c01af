#pragma once
// The Qt Test counterpart of SystemOnly.h: a test, or a data row, whose subject
// exists on POSIX systems only (names that are not UTF-8, symbolic links that
// Wine cannot make, FIFOs, /proc, permission bits, shell scripts as programs)
// says so first thing; elsewhere it is skipped with the tag that
// scripts/test-windows.sh counts, so that none is silently lost. A data row
// that only POSIX has names why in a column, and the test skips it when the
// text is not empty.
#include <QTest>

#ifdef _WIN32
#define TIVOZA_QT_POSIX_ONLY(what) QSKIP(qPrintable(QStringLiteral("[POSIX only] ") + (what)))
#else
#define TIVOZA_QT_POSIX_ONLY(what) static_cast<void>(what)
#endif
