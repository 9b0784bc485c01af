#include "ui/filesel/DirectoryReader.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ui/common/DisplayText.h"
#include "ui/filesel/NativeName.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowUnreadable(const QByteArray& directory, const std::error_code& error) {
    throw std::runtime_error("cannot read directory " + directory.toStdString() + ": " +
                             error.message());
}

bool IsExecutable(const QByteArray& name, [[maybe_unused]] const fs::file_status& status) {
    if (HasProgramEnding(name)) {
        return true;
    }
#ifdef _WIN32
    return false;  // Windows reports every file as executable
#else
    constexpr fs::perms anyExecute =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (status.permissions() & anyExecute) != fs::perms::none;
#endif
}

void SortByName(std::vector<DirectoryEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& left, const DirectoryEntry& right) {
                  return NameLess(left.shown, left.name, right.shown, right.name);
              });
}

}  // namespace

bool HasProgramEnding(const QByteArray& name) {
    if (name.size() < 4 || name[name.size() - 4] != '.') {
        return false;
    }
    const QByteArray ending = name.right(3).toLower();
    return ending == "exe" || ending == "com" || ending == "bat" || ending == "pif";
}

DirectoryContents ReadDirectory(const QByteArray& directory) {
    const fs::path path(directory.toStdString());
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error) {
        ThrowUnreadable(directory, error);
    }
    DirectoryContents contents;
    // A failed step ends the iteration and leaves its error behind.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);  // follows links
        if (statusError) {
            continue;  // a broken link, or an entry that just went away
        }
        const QByteArray name = QByteArray::fromStdString(it->path().filename().string());
        if (fs::is_regular_file(status)) {
            contents.files.push_back({name, PathDisplayText(name), IsExecutable(name, status)});
        } else if (fs::is_directory(status)) {
            contents.subdirectories.push_back({name, PathDisplayText(name), false});
        }
    }
    if (error) {
        ThrowUnreadable(directory, error);
    }
    SortByName(contents.files);
    SortByName(contents.subdirectories);
    return contents;
}
