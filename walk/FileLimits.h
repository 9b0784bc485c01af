#pragma once
// Which files a search takes by their size and last modification, and how the probe's
// options give them. The walk lists names only; the size and time come from the stat
// that opening a file makes anyway, so a limit costs no look of its own.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace walk {

class Directory;

struct FileLimits {
    static constexpr std::int64_t None = std::numeric_limits<std::int64_t>::max();

    std::int64_t minSize = 0;            // bytes, inclusive
    std::int64_t maxSize = None;         // bytes, inclusive
    std::int64_t modifiedFrom = 0;       // ns since the Unix epoch, inclusive; 0: no bound
    std::int64_t modifiedBefore = None;  // ns since the Unix epoch, exclusive

    bool Any() const { return *this != FileLimits{}; }
    bool Accepts(std::int64_t size, std::int64_t modifiedNs) const {
        return size >= minSize && size <= maxSize &&
               (modifiedFrom == 0 || modifiedNs >= modifiedFrom) && modifiedNs < modifiedBefore;
    }
    bool operator==(const FileLimits&) const = default;
};

// "1500", "64K", "10M", "2G" (K, M and G are powers of 1024, either case); nothing
// for anything else.
std::optional<std::int64_t> ParseSize(const std::string& text);
// "YYYY-MM-DD" as the start of that day in local time, in ns since the Unix epoch;
// nothing for anything else, or a day that does not exist.
std::optional<std::int64_t> ParseDay(const std::string& text);

// A file's size and last modification (ns since the Unix epoch), as the
// search's open finds them.
struct FileLook {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
};

// Looks up the file `name` (one component) of the open directory, following a
// link, without opening it for reading: a list can then show only the files
// a search would take. Nothing when it cannot be looked up.
std::optional<FileLook> LookUpFile(const Directory& directory, const std::string& name);

// Names starting with '.': hidden on Unix-like systems.
inline bool IsHiddenName(const std::string& name) {
    return !name.empty() && name.front() == '.';
}

}  // namespace walk
