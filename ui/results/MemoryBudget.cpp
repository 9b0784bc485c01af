#include "ui/results/MemoryBudget.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
// GetProcessMemoryInfo from kernel32 (K32GetProcessMemoryInfo), without psapi.dll.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kNoBound = std::numeric_limits<qint64>::max();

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

// The first number in the file, or nothing (also for "max").
std::optional<qint64> ReadNumber(const std::string& path) {
    std::ifstream file(path);
    qint64 value = 0;
    if (!(file >> value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The value of `key` in a file of "key value" lines.
qint64 ReadKey(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string name;
    qint64 value = 0;
    while (file >> name >> value) {
        if (name == key) {
            return value;
        }
    }
    return 0;
}

// Where this process's cgroup v2 group lies: the mount point of the cgroup2
// hierarchy in the process's mount table, and the group below it ("/a/b"),
// from the line "0::<group>" of the process's groups. Both empty where there
// is none.
struct GroupPlace {
    std::string mountPoint;
    std::string group;
};

GroupPlace ControlGroupPlace(const MemorySources& sources) {
    std::ifstream groups(sources.controlGroup);
    std::string group;
    for (std::string line; std::getline(groups, line);) {
        if (line.starts_with("0::/")) {
            group = line.substr(3);
        }
    }
    std::ifstream mounts(sources.mountInfo);
    for (std::string line; !group.empty() && std::getline(mounts, line);) {
        // id parent major:minor root mount-point options... - type source ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, word;
        fields >> id >> parent >> device >> root >> mountPoint;
        while (fields >> word && word != "-") {
        }
        if (fields >> word && word == "cgroup2") {
            // The mount may show only a subtree of the hierarchy.
            if (root != "/" && group.starts_with(root)) {
                group.erase(0, root.size());
            }
            return {mountPoint, group == "/" ? std::string() : group};
        }
    }
    return {};
}

// The least that the process's group, or a group above it, may still take.
qint64 ControlGroupHeadroom(const MemorySources& sources) {
    GroupPlace place = ControlGroupPlace(sources);
    if (place.mountPoint.empty()) {
        return kNoBound;
    }
    qint64 headroom = kNoBound;
    for (;;) {
        const std::string directory = place.mountPoint + place.group;
        // The hierarchy's own root has no memory.max.
        if (const auto max = ReadNumber(directory + "/memory.max")) {
            const qint64 current = ReadNumber(directory + "/memory.current").value_or(0);
            const qint64 cache = ReadKey(directory + "/memory.stat", "file");
            const qint64 used = std::clamp<qint64>(current - cache, 0, current);
            headroom = std::min(headroom, std::max<qint64>(*max - used, 0));
        }
        if (place.group.empty()) {
            return headroom;
        }
        place.group.resize(place.group.rfind('/'));
    }
}

qint64 AddressSpaceHeadroom() {
#if defined(_WIN32)
    // A job object (a service, a CI runner, a sandbox) may cap the memory this
    // process commits, or that of its whole job.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                   nullptr)) {
        return kNoBound;
    }
    qint64 cap = kNoBound;
    const DWORD flags = job.BasicLimitInformation.LimitFlags;
    if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) {
        cap = std::min(cap, static_cast<qint64>(job.ProcessMemoryLimit));
    }
    if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) {
        cap = std::min(cap, static_cast<qint64>(job.JobMemoryLimit));
    }
    PROCESS_MEMORY_COUNTERS_EX counters{};
    if (cap == kNoBound ||
        !GetProcessMemoryInfo(GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
        return cap;
    }
    return std::max<qint64>(cap - static_cast<qint64>(counters.PrivateUsage), 0);
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kNoBound;
    }
    std::ifstream statm("/proc/self/statm");
    qint64 mappedPages = 0;
    statm >> mappedPages;
    const qint64 mapped = mappedPages * sysconf(_SC_PAGESIZE);
    const auto allowed =
        static_cast<qint64>(std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(kNoBound)));
    return std::max<qint64>(allowed - mapped, 0);
#endif
}

}  // namespace

qint64 DefaultMemoryBudget(const MemorySources& sources) {
    const qint64 physical = PhysicalMemoryBytes();
    qint64 budget = physical > 0 ? physical / 2 : kNoBound;
#if defined(__linux__)
    budget = std::min(budget, ControlGroupHeadroom(sources));
#else
    Q_UNUSED(sources);
#endif
    return std::min(budget, AddressSpaceHeadroom());
}
