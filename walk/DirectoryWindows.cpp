#ifdef _WIN32

// A directory handle is opened with backup semantics, which is what lets a
// directory be opened at all, and keeps the path it was opened by: Windows
// lists a directory by its path. A child is opened relative to its parent's
// handle (engine::windows::OpenRelative), so that no depth is out of reach,
// and as itself when it is a junction or a symbolic link, which is then
// refused: the walk never goes through one, so it walks no loop.

#include "engine/WindowsApi.h"

#include <winternl.h>  // after <windows.h>, which it needs

#include <cerrno>
#include <utility>

#include "engine/WindowsSystem.h"
#include "walk/Directory.h"

namespace walk {

namespace {

namespace windows = engine::windows;

constexpr DWORD DirectoryAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

// A junction or a symbolic link names another place (a "name surrogate");
// other reparse points, such as cloud placeholders, are the directory itself.
// Wine reports a link without its tag (0).
bool IsLinkTag(DWORD tag) {
    return tag == 0 || IsReparseTagNameSurrogate(tag);
}

// Keeps `handle` when it is a directory, and, with `refuseLinks`, not a link;
// closes it otherwise. Null, with errno set, when it is not kept.
HANDLE KeepDirectory(HANDLE handle, bool refuseLinks) {
    if (handle == nullptr) {
        return nullptr;
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
        windows::LastErrno();
        CloseHandle(handle);
        return nullptr;
    }
    if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(handle);
        errno = ENOTDIR;
        return nullptr;
    }
    if (refuseLinks && (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        IsLinkTag(info.ReparseTag)) {
        CloseHandle(handle);
        errno = ELOOP;
        return nullptr;
    }
    return handle;
}

HANDLE OpenByPath(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), DirectoryAccess,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        windows::LastErrno();
        return nullptr;
    }
    return KeepDirectory(handle, false);
}

// The parent's path, with a trailing '\': "\\?\" paths are taken as written,
// so ".." would not name the parent. A root is its own parent, as "/" is.
std::wstring ParentPath(const std::wstring& path) {
    if (path.empty() || path.back() == L'\\') {
        return path;
    }
    return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace

Directory::Directory(NativeDirectory native, std::wstring path)
    : native_(native), path_(native != nullptr ? std::move(path) : std::wstring()) {}

Directory::Directory(Directory&& other) noexcept
    : native_(std::exchange(other.native_, nullptr)), path_(std::move(other.path_)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
    if (this != &other) {
        Close();
        native_ = std::exchange(other.native_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

Directory Directory::Open(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return Directory();
    }
    std::wstring systemPath = windows::SystemPath(path);
    // "\\?\C:" is the volume; its root directory is "\\?\C:\".
    if (systemPath.size() == 6 && systemPath[5] == L':') {
        systemPath.push_back(L'\\');
    }
    return Directory(OpenByPath(systemPath), systemPath);
}

Directory Directory::OpenChild(const std::string& name) const {
    if (native_ == nullptr) {
        return Directory();
    }
    const std::wstring wideName = windows::ToUtf16(name);
    HANDLE child =
        KeepDirectory(windows::OpenRelative(native_, wideName, DirectoryAccess,
                                            FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT),
                      true);
    std::wstring path = path_;
    if (!path.empty() && path.back() != L'\\') {
        path.push_back(L'\\');
    }
    return Directory(child, path + wideName);
}

Directory Directory::OpenParent() const {
    if (native_ == nullptr) {
        return Directory();
    }
    std::wstring parent = ParentPath(path_);
    if (parent.size() > 7 && parent.back() == L'\\' && parent[parent.size() - 2] != L':') {
        parent.pop_back();  // a directory's path has no trailing '\' but a root's
    }
    return Directory(OpenByPath(parent), parent);
}

Directory Directory::Duplicate() const {
    if (native_ == nullptr) {
        return Directory();
    }
    HANDLE copy = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, static_cast<HANDLE>(native_), process, &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        windows::LastErrno();
        return Directory();
    }
    return Directory(copy, path_);
}

bool Directory::IsOpen() const {
    return native_ != nullptr;
}

DirectoryIdentity Directory::Identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (native_ == nullptr || !GetFileInformationByHandle(static_cast<HANDLE>(native_), &info)) {
        return {};
    }
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

void Directory::Close() {
    if (native_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(native_));
        native_ = nullptr;
        path_.clear();
    }
}

}  // namespace walk

#endif
