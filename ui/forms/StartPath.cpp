#include "ui/forms/StartPath.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/NativePath.h"
#include "ui/forms/Unit1.h"

namespace fs = std::filesystem;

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

bool CanRead(const fs::path& file) {
    const std::ifstream stream(file, std::ios::binary);
    return stream.is_open();
}

// Shows nothing and returns false for a path that cannot be shown: every check comes
// before the lists change, and DirectoryListBox::SetDirectory throws before it changes
// anything. The one exception is a file that goes away between the check and the
// reading of its folder: the folder stays shown, and the status line says it.
bool TryShowStartPath(TForm1& window, const QByteArray& path) {
    // On POSIX systems a path made from a std::string holds its bytes unchanged.
    const fs::path native(path.toStdString());
    std::error_code error;
    const fs::file_status status = fs::status(native, error);
    if (error) {
        return false;
    }
    if (fs::is_directory(status)) {
        window.DirectoryListBox1->SetDirectory(path);
        return true;
    }
    // The file list holds regular files only, links to them included.
    if (!fs::is_regular_file(status) || !CanRead(native)) {
        return false;
    }
    const FolderAndName parts = Split(path);
    window.DirectoryListBox1->SetDirectory(parts.folder);
    return window.FileListBox1->SelectName(parts.name);
}

}  // namespace

void ShowStartPath(TForm1& window, const QByteArray& path) {
    bool shown = false;
    try {
        shown = TryShowStartPath(window, path);
    } catch (const std::exception&) {
        shown = false;
    }
    if (!shown) {
        // The status line shows a byte text the way it shows paths.
        window.SetStatusText("No se pudo abrir " + path.toStdString());
    }
}
