/*
 * Carries the engine's UTF-8 paths and errno values across to the Windows API. SystemPath turns a
 * path into an absolute one with the long-path prefix, OpenRelative opens a name against a
 * directory handle through NtCreateFile, and HandlePath asks an open handle for its path. System
 * error codes are reduced to errno in ErrnoFromSystem, which OpenRelative and LastErrno share.
 */
#ifdef _WIN32

#include "engine/WindowsApi.h"

#include <winternl.h>  // after <windows.h>, which it needs

#include <algorithm>
#include <cerrno>

#include "engine/WindowsSystem.h"

namespace engine::windows {

std::wstring ToUtf16(std::string_view utf8) {
    // The API treats a length of zero as an error, so empty text never reaches it.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The first call measures, the second fills. With an explicit size no terminator is counted or
    // written, and a failure gives an empty string. Without strict flags, invalid bytes become
    // U+FFFD.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    }
    return wide;
}

std::string ToUtf8(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    // Measured and filled as in ToUtf16; an unpaired surrogate becomes U+FFFD, so such a name does
    // not survive the round trip.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr,
                            nullptr);
    }
    return narrow;
}

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";

// GetFullPathNameW resolves "." and ".." and the current drive's directory;
// past MAX_PATH it still works on the wide API, given room.
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(path.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return path;
        }
        // On success the length leaves out the terminator, so it is below the size; when the room
        // is too small it counts it. A result of 270 characters in a buffer of 270 reports 271,
        // and the loop tries again.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // too small: length is the size it needs
    }
}

}  // namespace

std::wstring SystemPath(std::string_view utf8) {
    std::wstring path = ToUtf16(utf8);
    // Windows takes a prefixed path literally, so it is left as it came.
    if (path.empty() || path.starts_with(LongPrefix)) {
        return path;
    }
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // Must come before the prefix, behind which "." and ".." are no longer resolved.
    path = FullPath(path);
    // \\server\share becomes \\?\UNC\server\share, and C:\a becomes \\?\C:\a.
    if (path.starts_with(L"\\\\")) {
        return std::wstring(LongUncPrefix) + path.substr(2);
    }
    return std::wstring(LongPrefix) + path;
}

void* OpenRelative(void* directory, std::wstring_view name, unsigned long access,
                   unsigned long options) {
    UNICODE_STRING relative{};
    // The name is neither copied nor terminated: it must outlive the call, and its length is given
    // in bytes, in 16 bits.
    relative.Buffer = const_cast<wchar_t*>(name.data());
    relative.Length = relative.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE,
                               static_cast<HANDLE>(directory), nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE handle = nullptr;
    // FILE_OPEN opens only what exists. SYNCHRONIZE is added because synchronous I/O on the handle
    // requires it.
    const NTSTATUS result = NtCreateFile(
        &handle, access | SYNCHRONIZE, &attributes, &status, nullptr, 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
        options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, nullptr, 0);
    // Failing statuses are negative. They go through their Win32 code, the only kind
    // ErrnoFromSystem knows.
    if (result < 0) {
        errno = ErrnoFromSystem(RtlNtStatusToDosError(result));
        return nullptr;
    }
    // The caller owns the handle and has to close it.
    return handle;
}

std::wstring HandlePath(void* handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // Flags of 0 ask for the normalized path with a drive letter, which comes with the
        // long-path prefix, so SystemPath would leave it unchanged.
        const DWORD length = GetFinalPathNameByHandleW(static_cast<HANDLE>(handle), path.data(),
                                                       static_cast<DWORD>(path.size()), 0);
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);  // too small: length is the size it needs
    }
}

int ErrnoFromSystem(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_NOT_READY:
            return ENODEV;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            // Any code not listed above ends up as a general I/O error.
            return EIO;
    }
}

int LastErrno() {
    // Call this straight after the failure, since another API call may replace the thread's last
    // error.
    const int error = ErrnoFromSystem(GetLastError());
    errno = error;
    return error;
}

}  // namespace engine::windows

#endif
