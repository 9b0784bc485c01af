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

}  // namespace

bool ScanHandle::Open(const std::string& path) {
    Close();
    const std::wstring wide = Widen(path);
    // Others may go on reading and writing the file; it is only read here.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    position_ = 0;
    return true;
}

bool ScanHandle::Close() {
    if (handle_ == nullptr) {
        return false;
    }
    const BOOL closed = CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    return closed != 0;
}

bool ScanHandle::IsOpen() const {
    return handle_ != nullptr;
}

std::int64_t ScanHandle::Read(void* buffer, std::int64_t count) {
    if (handle_ == nullptr) {
        return -1;
    }
    const std::int64_t got = ReadAtOffset(static_cast<HANDLE>(handle_), buffer, count, position_);
    if (got > 0) {
        position_ += got;
    }
    return got;
}

std::int64_t ScanHandle::ReadAt(void* buffer, std::int64_t count, std::int64_t offset) const {
    if (handle_ == nullptr || offset < 0) {
        return -1;
    }
    return ReadAtOffset(static_cast<HANDLE>(handle_), buffer, count, offset);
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
