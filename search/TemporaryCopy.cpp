/*
 * Writes the bytes to a newly created file and keeps its path only when every write and the close
 * succeeded, so a non-empty path_ means a complete file that the destructor has to remove.
 */
#include "search/TemporaryCopy.h"

#include <unistd.h>

#include <cstdlib>

namespace search {

TemporaryCopy::TemporaryCopy(std::string_view bytes) {
    const char* folder = std::getenv("TMPDIR");
    std::string path =
        std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/tivoza-copy-XXXXXX";
    const int descriptor = ::mkstemp(path.data());  // 0600, a name no one else has
    if (descriptor < 0) {
        return;
    }
    bool written = true;
    while (!bytes.empty() && written) {
        const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
        written = n > 0;
        bytes.remove_prefix(written ? static_cast<std::size_t>(n) : 0);
    }
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    written = ::close(descriptor) == 0 && written;
    if (written) {
        path_ = std::move(path);
    } else {
        ::unlink(path.c_str());
    }
}

TemporaryCopy::~TemporaryCopy() {
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
}

}  // namespace search
