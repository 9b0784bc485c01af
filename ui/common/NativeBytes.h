#pragma once
// Paths and names inside the program are the bytes the engine and the walk
// take: on POSIX the system's own bytes (QFile's encoding of a name); on
// Windows UTF-8, which engine/WindowsSystem turns into the system's UTF-16 at
// its edge. These convert between them and the texts Qt shows and takes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <string>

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

// A path's last part, its file's own name: Windows paths separate their parts
// with '\\' and also take '/'.
inline QByteArray PathLastPart(const QByteArray& path) {
#ifdef _WIN32
    const qsizetype separator = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
#else
    const qsizetype separator = path.lastIndexOf('/');
#endif
    return path.mid(separator + 1);
}

// The path as the standard library's file system calls name files, and back.
// On Windows a std::string there is in the ANSI code page, not the program's
// UTF-8, so the path goes as UTF-16 (which, unlike the library's own
// conversion from char8_t, throws on no stray byte).
inline std::filesystem::path FileSystemPath(const QByteArray& path) {
#ifdef _WIN32
    return std::filesystem::path(QString::fromUtf8(path).toStdWString());
#else
    return std::filesystem::path(path.toStdString());
#endif
}

inline QByteArray FromFileSystemPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native()).toUtf8();
#else
    return QByteArray::fromStdString(path.native());
#endif
}
