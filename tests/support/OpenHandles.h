#pragma once
// How many files, directories and other handles the process holds open:
// descriptors on Linux (/proc/self/fd), handles on Windows. Tests compare the
// count before and after a search to find a handle left open.
#ifdef _WIN32
#include "engine/WindowsApi.h"
#else
#include <filesystem>
#include <iterator>
#endif

namespace testsupport {

inline int OpenHandleCount() {
#ifdef _WIN32
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<int>(count);
#else
    namespace fs = std::filesystem;
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
#endif
}

}  // namespace testsupport
