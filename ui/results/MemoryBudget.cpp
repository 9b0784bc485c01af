#include "ui/results/MemoryBudget.h"

#include <limits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

qint64 PhysicalMemoryBytes() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status) == 0) {
        return 0;
    }
    return static_cast<qint64>(status.ullTotalPhys);
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<qint64>(pages) * pageSize;
#endif
}

}  // namespace

qint64 DefaultMemoryBudget() {
    const qint64 physical = PhysicalMemoryBytes();
    return physical > 0 ? physical / 2 : std::numeric_limits<qint64>::max();
}
