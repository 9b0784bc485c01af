#pragma once
// Paths and names inside the program are the bytes the engine and the walk
// take: on POSIX the system's own bytes (QFile's encoding of a name); on
// Windows UTF-8, which engine/WindowsSystem turns into the system's UTF-16 at
// its edge. These convert between them and the texts Qt shows and takes.
#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray NativeBytes(const QString& path) {
#ifdef _WIN32
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

inline QString FromNativeBytes(const QByteArray& path) {
#ifdef _WIN32
    return QString::fromUtf8(path);
#else
    return QFile::decodeName(path);
#endif
}
