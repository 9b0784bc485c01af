#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <string>

#include "engine/FileAccess.h"

namespace engine {

namespace {

// Paths arrive as UTF-8 byte strings.
std::wstring Widen(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                            length);
    }
    return wide;
}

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

// Opens a disk file (not a directory) for reading, with its size in `size`;
// null when that fails, with the reason in `failure` and `error`.
HANDLE OpenDiskFile(const std::wstring& path, std::int64_t& size, FileIdentity& identity,
                    OpenFailure& failure, int& error) {
    // Others may go on reading and writing the file; it is only read here.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure = OpenFailure::SystemError;
        error = static_cast<int>(GetLastError());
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
    identity = {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    failure = OpenFailure::None;
    return handle;
}

// The directory's full path in the "\\?\" form, which has no length limit.
std::wstring FinalPath(HANDLE directory) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(directory, path.data(), static_cast<DWORD>(path.size()), 0);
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

}  // namespace

bool ScanHandle::Open(const std::string& path) {
    Close();
    PassOpenGate();
    error_ = 0;
    handle_ = OpenDiskFile(Widen(path), sizeAtOpen_, identity_, failure_, error_);
    position_ = 0;
    return handle_ != nullptr;
}

bool ScanHandle::OpenAt(NativeDirectory directory, const std::string& name, bool) {
    Close();
    PassOpenGate();
    // Only the native API opens relative to a handle; the directory's final
    // path joined with the name reaches the same file.
    error_ = 0;
    std::wstring path = FinalPath(static_cast<HANDLE>(directory));
    if (path.empty()) {
        failure_ = OpenFailure::SystemError;
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    if (path.back() != L'\\') {
        path.push_back(L'\\');
    }
    path += Widen(name);
    handle_ = OpenDiskFile(path, sizeAtOpen_, identity_, failure_, error_);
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
        error_ = static_cast<int>(GetLastError());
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
            error_ = static_cast<int>(GetLastError());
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
        error = static_cast<int>(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) {
        error = static_cast<int>(GetLastError());
        return -1;
    }
    return size.QuadPart;
}

}  // namespace engine

#endif
