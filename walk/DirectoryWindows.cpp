#ifdef _WIN32

// Directory handles are not written for Windows yet: every open fails, so a
// walk finds nothing and callers fall back to opening files by their path.
// The way to write them: CreateFileW with FILE_FLAG_BACKUP_SEMANTICS (and
// FILE_FLAG_OPEN_REPARSE_POINT for a child, refusing reparse points), a
// child's path from GetFinalPathNameByHandleW, and the identity from
// GetFileInformationByHandle (volume serial number and file index).

#include <utility>

#include "walk/Directory.h"

namespace walk {

Directory::Directory(Directory&& other) noexcept : native_(std::exchange(other.native_, nullptr)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
    if (this != &other) {
        native_ = std::exchange(other.native_, nullptr);
    }
    return *this;
}

Directory Directory::Open(const std::string&) {
    return Directory();
}

Directory Directory::OpenChild(const std::string&) const {
    return Directory();
}

Directory Directory::OpenParent() const {
    return Directory();
}

Directory Directory::Duplicate() const {
    return Directory();
}

bool Directory::IsOpen() const {
    return native_ != nullptr;
}

DirectoryIdentity Directory::Identity() const {
    return {};
}

void Directory::Close() {
    native_ = nullptr;
}

}  // namespace walk

#endif
