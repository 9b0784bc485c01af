#ifdef _WIN32

#include "engine/WindowsApi.h"

#include <winternl.h>  // after <windows.h>, which it needs

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/FileAccess.h"
#include "engine/WindowsSystem.h"

namespace engine {

namespace {

std::int64_t ReadAtOffset(HANDLE handle, void* buffer, std::int64_t count, std::int64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD wanted = static_cast<DWORD>(std::min<std::int64_t>(count, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(handle, buffer, wanted, &got, &where)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return got;
}

// Keeps `handle` when it is a disk file (not a directory), with its size,
// its time in `modifiedNs` (nanoseconds since the Unix epoch) and its
// identity; otherwise closes it. Null when the open failed or the file was
// refused, with the reason in `failure` and `error`.
HANDLE KeepDiskFile(HANDLE handle, std::int64_t& size, std::int64_t& modifiedNs,
                    FileIdentity& identity, OpenFailure& failure, int& error) {
    if (handle == nullptr) {
        failure = errno == ENOTDIR || errno == EISDIR ? OpenFailure::NotRegular
                                                      : OpenFailure::SystemError;
        error = failure == OpenFailure::SystemError ? errno : 0;
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        failure = OpenFailure::NotRegular;
        return nullptr;
    }
    size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // FILETIME counts 100-ns steps from 1601; the Unix epoch is 11644473600 s later.
    constexpr std::int64_t kEpochSteps = 116444736000000000;
    modifiedNs =
        (static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                   info.ftLastWriteTime.dwLowDateTime) -
         kEpochSteps) *
        100;
    identity = {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    failure = OpenFailure::None;
    return handle;
}

}  // namespace

bool ScanHandle::Open(const std::string& path) {
    Close();
    PassOpenGate();
    error_ = 0;
    // Others may go on reading, writing, renaming and deleting the file while
    // it is read here: a search never stands in another program's way.
    HANDLE handle = CreateFileW(windows::SystemPath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        handle = nullptr;
        windows::LastErrno();
    }
    handle_ = KeepDiskFile(handle, sizeAtOpen_, modifiedAtOpen_, identity_, failure_, error_);
    position_ = 0;
    return handle_ != nullptr;
}

bool ScanHandle::OpenAt(NativeDirectory directory, const std::string& name, bool) {
    Close();
    PassOpenGate();
    error_ = 0;
    // Relative to the directory's handle, as openat does, with the same
    // sharing as Open; a link to a file is followed, and a directory is
    // refused by the look that follows.
    HANDLE handle = windows::OpenRelative(directory, windows::ToUtf16(name),
                                          GENERIC_READ | FILE_READ_ATTRIBUTES, 0);
    handle_ = KeepDiskFile(handle, sizeAtOpen_, modifiedAtOpen_, identity_, failure_, error_);
    position_ = 0;
    return handle_ != nullptr;
}

bool ScanHandle::Close() {
    if (handle_ == nullptr) {
        return false;
    }
    const BOOL closed = CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    sizeAtOpen_ = 0;
    modifiedAtOpen_ = 0;
    identity_ = {};
    return closed != 0;
}

bool ScanHandle::IsOpen() const {
    return handle_ != nullptr;
}

bool ScanHandle::Seek(std::int64_t offset) {
    if (handle_ == nullptr || offset < 0) {
        return false;
    }
    position_ = offset;
    return true;
}

std::int64_t ScanHandle::Read(void* buffer, std::int64_t count) {
    if (handle_ == nullptr) {
        return -1;
    }
    PassReadGate();
    const std::int64_t got =
        ReadAtOffset(static_cast<HANDLE>(handle_), buffer, Capped(count), position_);
    if (got > 0) {
        position_ += got;
    }
    if (got < 0) {
        error_ = windows::LastErrno();
    }
    return got;
}

std::int64_t ScanHandle::ReadAt(void* buffer, std::int64_t count, std::int64_t offset) const {
    if (handle_ == nullptr || offset < 0) {
        return -1;
    }
    PassReadGate();
    auto* into = static_cast<unsigned char*>(buffer);
    std::int64_t got = 0;
    while (got < count) {
        const std::int64_t part = ReadAtOffset(static_cast<HANDLE>(handle_), into + got,
                                               Capped(count - got), offset + got);
        if (part < 0) {
            error_ = windows::LastErrno();
            return -1;
        }
        if (part == 0) {
            break;
        }
        got += part;
    }
    return got;
}

std::int64_t ScanHandle::Size(int& error) const {
    LARGE_INTEGER size{};
    if (handle_ == nullptr) {
        error = EBADF;
        return -1;
    }
    if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) {
        error = windows::LastErrno();
        return -1;
    }
    return size.QuadPart;
}

}  // namespace engine

#endif
