#ifdef _WIN32

#include "engine/WindowsApi.h"

#include "engine/WindowsSystem.h"
#include "walk/Directory.h"
#include "walk/FileLimits.h"

namespace walk {

std::optional<FileLook> LookUpFile(const Directory& directory, const std::string& name) {
    if (!directory.IsOpen()) {
        return std::nullopt;
    }
    // Opened for its attributes only, relative to the directory's handle as the
    // search opens it; a link leads to its file.
    HANDLE handle = engine::windows::OpenRelative(
        directory.Native(), engine::windows::ToUtf16(name), FILE_READ_ATTRIBUTES, 0);
    if (handle == nullptr) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL looked = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!looked) {
        return std::nullopt;
    }
    // FILETIME counts 100-ns steps from 1601; the Unix epoch is 11644473600 s later.
    constexpr std::int64_t kEpochSteps = 116444736000000000;
    const std::int64_t steps =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return FileLook{(static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                    (steps - kEpochSteps) * 100};
}

}  // namespace walk

#endif
