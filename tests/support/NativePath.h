#pragma once
// A path as the program's bytes (NativeBytes) with the system's own separator:
// the lists and the window show "C:\users\..." on Windows, where Qt's paths
// and the tests' names use '/'. Names that are not UTF-8 keep their bytes.
#include <QByteArray>
#include <QString>

#include "ui/common/NativeBytes.h"
#include "walk/JoinPath.h"

inline QByteArray NativePath(const QByteArray& bytes) {
#ifdef _WIN32
    QByteArray path = bytes;
    return path.replace('/', walk::NativeSeparator);
#else
    return bytes;
#endif
}

inline QByteArray NativePath(const QString& path) {
    return NativePath(NativeBytes(path));
}
