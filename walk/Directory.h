#pragma once
// An open directory, owned: files and subdirectories are opened relative to
// it, so that a directory is looked up by its path only once and paths of any
// length are reached. Failures show as a handle that is not open; the walk
// skips such directories without a word, so no error is kept.

#include <cstdint>
#include <string>

#include "engine/FileAccess.h"

namespace walk {

using engine::NativeDirectory;

// What tells two directories apart on one machine (device and inode on POSIX).
struct DirectoryIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const DirectoryIdentity&) const = default;
};

class Directory {
  public:
    Directory() = default;
    Directory(Directory&& other) noexcept;
    Directory& operator=(Directory&& other) noexcept;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory() { Close(); }

    // Opens the directory at `path`, following symbolic links in it as any
    // path does. A path too long for the system to look up in one piece is
    // opened one component at a time.
    static Directory Open(const std::string& path);
    // Opens the subdirectory `name` (one component) of this directory. A
    // symbolic link is never followed: opening one fails.
    Directory OpenChild(const std::string& name) const;
    // Opens this directory's parent, as ".." names it.
    Directory OpenParent() const;
    // A second handle on this very directory, to open files in it after this
    // one is closed or moved on.
    Directory Duplicate() const;

    bool IsOpen() const;
    NativeDirectory Native() const { return native_; }
#ifdef _WIN32
    // The path it was opened by, in the "\\?\" form: Windows lists a
    // directory by its path (FindFirstFileExW).
    const std::wstring& SystemPath() const {
        return path_;
    }
#endif
    // Device and inode; all zero when they cannot be read.
    DirectoryIdentity Identity() const;
    void Close();

  private:
#ifdef _WIN32
    Directory(NativeDirectory native, std::wstring path);

    NativeDirectory native_ = nullptr;
    std::wstring path_;
#else
    explicit Directory(NativeDirectory native) : native_(native) {}

    NativeDirectory native_ = -1;
#endif
};

}  // namespace walk
