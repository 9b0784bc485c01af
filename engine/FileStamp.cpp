/*
 * Queries an already open handle afresh, not the values kept from its open, with one Windows and
 * one POSIX version that both give bytes and nanoseconds since the Unix epoch.
 */
#include "engine/FileStamp.h"

#ifdef _WIN32
#include "engine/WindowsApi.h"
#else
#include <sys/stat.h>
#endif

namespace engine {

#ifdef _WIN32

FileStamp StampOf(const ScanHandle& file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.IsOpen() || !GetFileInformationByHandle(file.NativeHandle(), &info)) {
        // The default size of -1 makes Known() false; an empty file gives 0 and stays known.
        return {};
    }
    // FILETIME counts 100-ns steps from 1601; the Unix epoch is 11644473600 s later.
    constexpr std::int64_t kEpochSteps = 116444736000000000;
    const std::int64_t steps =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    // One second past the epoch leaves 10000000 steps, times 100 is 1000000000 ns.
    return {
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow),
        (steps - kEpochSteps) * 100};
}

#else

FileStamp StampOf(const ScanHandle& file) {
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.NativeHandle(), &info) != 0) {
        return {};
    }
#ifdef __APPLE__
    const struct timespec modified = info.st_mtimespec;
#else
    const struct timespec modified = info.st_mtim;
#endif
    // Widened before multiplying: 3 s in nanoseconds already overflows a signed 32-bit value.
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(modified.tv_sec) * 1000000000 + modified.tv_nsec};
}

#endif

}  // namespace engine
