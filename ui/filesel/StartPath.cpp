#include "ui/filesel/StartPath.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/FileAccess.h"
#include "ui/common/NativeBytes.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/NativePath.h"
#include "walk/Directory.h"

namespace {

struct FolderAndName {
    QByteArray folder;  // empty for the current directory
    QByteArray name;
};

// Split by the text alone, so that the name keeps its bytes; the directory list
// cleans the folder (doubled or trailing separators, "." and "..").
FolderAndName Split(const QByteArray& path) {
    qsizetype cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) {
        --cut;
    }
    return {path.left(cut), path.mid(cut)};
}

// A regular file (a link to one included) that opens for reading. Looked up
// relative to its folder, so that a path of any length is reached.
bool CanReadFile(const FolderAndName& parts) {
    if (parts.name.isEmpty()) {
        return false;
    }
    const walk::Directory folder =
        walk::Directory::Open(parts.folder.isEmpty() ? "." : parts.folder.toStdString());
    engine::ScanHandle file;
    return folder.IsOpen() && file.OpenAt(folder.Native(), parts.name.toStdString());
}

// Shows nothing and returns false for a path that cannot be shown: every check comes
// before the lists change, and DirectoryListBox::SetDirectory throws before it changes
// anything. The one exception is a file that goes away between the check and the
// reading of its folder: the folder stays shown, and the status line says it.
bool TryShowPath(DirectoryListBox& directories, FileListBox& files, const QByteArray& path) {
    if (walk::Directory::Open(path.toStdString()).IsOpen()) {
        directories.SetDirectory(path);
        return true;
    }
    // The file list holds regular files only, links to them included.
    const FolderAndName parts = Split(path);
    if (!CanReadFile(parts)) {
        return false;
    }
    directories.SetDirectory(parts.folder);
    return files.SelectName(parts.name);
}

}  // namespace

bool ShowPathInLists(DirectoryListBox& directories, FileListBox& files, const QByteArray& path) {
    try {
        return TryShowPath(directories, files, path);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Whether the nearest part above a missing path that exists is not a folder.
// Windows tells only that such a path is not found, where POSIX tells that a
// part of it is not a folder.
bool BelowAFile(const std::filesystem::path& missing) {
    std::error_code error;
    for (std::filesystem::path above = missing.parent_path();
         !above.empty() && above != above.parent_path(); above = above.parent_path()) {
        const std::filesystem::file_status status = std::filesystem::status(above, error);
        if (exists(status)) {
            return !is_directory(status);
        }
    }
    return false;
}

}  // namespace

std::string WhyPathNotShown(const QByteArray& path) {
    std::error_code error;
    const std::filesystem::path named = FileSystemPath(path);
    const std::filesystem::file_status status = std::filesystem::status(named, error);
    // Not found is an error for the standard library as built for some systems.
    if (status.type() == std::filesystem::file_type::not_found) {
        return WhyNotReadable(std::make_error_code(
            BelowAFile(named) ? std::errc::not_a_directory : std::errc::no_such_file_or_directory));
    }
    if (!error && !is_directory(status) && !is_regular_file(status)) {
        return "no es una carpeta ni un archivo";
    }
    return WhyNotReadable(error);
}

void ShowFolderIfReadable(DirectoryListBox& directories, const QByteArray& folder) {
    if (!folder.isEmpty() && walk::Directory::Open(folder.toStdString()).IsOpen()) {
        try {
            directories.SetDirectory(folder);
        } catch (const std::exception&) {
            // Gone or unreadable since the check.
        }
    }
}

void ShowWorkingFolder(DirectoryListBox& directories, DriveComboBox& volumes) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    QByteArray folder = error ? QByteArray("/") : FromFileSystemPath(current);
    try {
        directories.SetDirectory(folder);
    } catch (const std::exception&) {
        folder = NativeBytes(QDir::rootPath());
        directories.SetDirectory(folder);
    }
    volumes.ShowVolumeOf(folder);
}
