#pragma once
// How much memory the results table may take before a search has to stop,
// so that a search with endless matches ends with its rows instead of the
// process being killed. The smallest of:
// - half the machine's physical memory, which leaves the rest of the system
//   room;
// - what the process's control group may still take (cgroup v2): for the
//   group and each group above it, its memory.max less what it already uses,
//   page cache left out since the kernel gives that back on demand;
// - the address space the process may still map (RLIMIT_AS, less what is
//   already mapped).

#include <QtGlobal>
#include <string>

// Where the limits are read; tests point them at files of their own.
struct MemorySources {
    std::string controlGroup = "/proc/self/cgroup";
    std::string mountInfo = "/proc/self/mountinfo";
};

// No bound when the system says none.
qint64 DefaultMemoryBudget(const MemorySources& sources = {});
