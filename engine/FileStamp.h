#pragma once
// A file's size and last modification time, as a search records them: what is there later
// can then be told apart from what the search read.

#include <cstdint>

#include "engine/FileAccess.h"

namespace engine {

struct FileStamp {
    std::int64_t size = -1;       // -1: not known
    std::int64_t modifiedNs = 0;  // since the Unix epoch, as fine as the file system keeps it

    bool Known() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;
};

// The stamp of an open file; an unknown one when the system cannot tell.
FileStamp StampOf(const ScanHandle& file);

}  // namespace engine
