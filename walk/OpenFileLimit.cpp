#include "walk/OpenFileLimit.h"

#include <initializer_list>
#include <limits>

#ifdef _WIN32

namespace walk {

// Windows counts handles per process by the million: no limit to keep.
void RaiseOpenFileLimit() {}

std::size_t OpenFilesLeft() {
    return std::numeric_limits<std::size_t>::max() / 2;
}

}  // namespace walk

#else

#include <dirent.h>
#include <sys/resource.h>

namespace walk {

namespace {

// Descriptors open now, from the system's list of them; where no list can be
// read, a guess of what a windowed program holds.
std::size_t OpenNow() {
    for (const char* list : {"/proc/self/fd", "/dev/fd"}) {
        DIR* directory = ::opendir(list);
        if (directory == nullptr) {
            continue;
        }
        std::size_t count = 0;
        while (const dirent* entry = ::readdir(directory)) {
            count += entry->d_name[0] != '.';
        }
        ::closedir(directory);
        return count > 0 ? count - 1 : 0;  // less the listing's own
    }
    return 64;
}

}  // namespace

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::size_t OpenFilesLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > std::numeric_limits<std::size_t>::max() / 2) {
        return std::numeric_limits<std::size_t>::max() / 2;
    }
    const std::size_t open = OpenNow();
    const auto soft = static_cast<std::size_t>(limit.rlim_cur);
    return soft > open ? soft - open : 0;
}

}  // namespace walk

#endif
