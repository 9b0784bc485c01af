/*
 * Looks a file up by name against the open directory's descriptor, so no path is built, and joins
 * seconds and nanoseconds into one count: 5 s and 7 ns become 5000000007.
 */
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>

#include "walk/Directory.h"
#include "walk/FileLimits.h"

namespace walk {

std::optional<FileLook> LookUpFile(const Directory& directory, const std::string& name) {
    struct stat info {};
    if (!directory.IsOpen() || ::fstatat(directory.Native(), name.c_str(), &info, 0) != 0) {
        return std::nullopt;
    }
#ifdef __APPLE__
    const struct timespec modified = info.st_mtimespec;
#else
    const struct timespec modified = info.st_mtim;
#endif
    return FileLook{static_cast<std::int64_t>(info.st_size),
                    static_cast<std::int64_t>(modified.tv_sec) * 1000000000 + modified.tv_nsec};
}

}  // namespace walk

#endif
