/*
 * Implements the directory handle on POSIX file descriptors, with -1 standing for one that is not
 * open. The opening methods and Duplicate each return an object owning a new descriptor, which
 * Close or the destructor releases. A failed system call passes through as -1, so callers find out
 * by IsOpen.
 */
#ifndef _WIN32

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "walk/Directory.h"

namespace walk {

namespace {

constexpr int OpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

int OpenRetrying(int at, const char* path, int flags) {
    int fd = -1;
    // A signal can interrupt the open before it is done; that is no failure of the path, so it is
    // tried again.
    do {
        fd = ::openat(at, path, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens `path` one component at a time, each relative to the one before, so
// that no single lookup sees more than one name. Links are followed, as the
// whole path's lookup would.
int OpenByComponents(std::string_view path) {
    int at = path.starts_with('/') ? OpenRetrying(AT_FDCWD, "/", OpenFlags)
                                   : OpenRetrying(AT_FDCWD, ".", OpenFlags);
    std::string component;
    std::size_t start = 0;
    while (at >= 0 && start < path.size()) {
        // For "/a//b" the empty pieces before "a" and between the slashes are skipped, and "a" and
        // "b" are opened in turn. Without a further slash, the end is the path's length.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            component.assign(path.substr(start, end - start));
            const int next = OpenRetrying(at, component.c_str(), OpenFlags);
            ::close(at);
            // The parent is already closed, so one descriptor is held at a time; a failed step
            // leaves -1, which ends the loop.
            at = next;
        }
        start = end + 1;
    }
    return at;
}

}  // namespace

// The source is left at -1, so its destructor does not close the descriptor that moved here.
Directory::Directory(Directory&& other) noexcept
    : native_(std::exchange(other.native_, Directory().native_)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
    // Moving an object onto itself would otherwise close the handle it should keep.
    if (this != &other) {
        Close();
        native_ = std::exchange(other.native_, Directory().native_);
    }
    return *this;
}

Directory Directory::Open(const std::string& path) {
    if (path.empty()) {
        return Directory();
    }
    int fd = OpenRetrying(AT_FDCWD, path.c_str(), OpenFlags);
    if (fd < 0 && errno == ENAMETOOLONG) {
        fd = OpenByComponents(path);
    }
    return Directory(fd);
}

Directory Directory::OpenChild(const std::string& name) const {
    if (native_ < 0) {
        return Directory();
    }
    return Directory(OpenRetrying(native_, name.c_str(), OpenFlags | O_NOFOLLOW));
}

Directory Directory::OpenParent() const {
    if (native_ < 0) {
        return Directory();
    }
    return Directory(OpenRetrying(native_, "..", OpenFlags));
}

Directory Directory::Duplicate() const {
    if (native_ < 0) {
        return Directory();
    }
    // The copy has its own lifetime but shares the read position with the original, as duplicated
    // descriptors do.
    return Directory(::fcntl(native_, F_DUPFD_CLOEXEC, 0));
}

bool Directory::IsOpen() const {
    return native_ >= 0;
}

DirectoryIdentity Directory::Identity() const {
    struct stat info {};
    // Unreadable directories all get the zero identity, so they compare equal to one another.
    if (native_ < 0 || ::fstat(native_, &info) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

void Directory::Close() {
    if (native_ >= 0) {
        ::close(native_);  // released even when close reports an error
        native_ = -1;
    }
}

}  // namespace walk

#endif
