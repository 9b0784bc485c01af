/*
 * Serves reads from a memory view through one bounded copy; sequential reads add the cap and
 * advance the position, reads at an offset do neither.
 */
#include "engine/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace engine {

std::int64_t MemorySource::Copy(void* into, std::int64_t count, std::int64_t offset) const {
    const auto size = static_cast<std::int64_t>(bytes_.size());
    if (offset < 0 || count < 0) {
        return -1;
    }
    // With 10 bytes, offset 8 and count 5 give 2; offset 12 gives -2, clamped to 0, the end.
    const std::int64_t copied = std::clamp<std::int64_t>(size - offset, 0, count);
    if (copied > 0) {
        std::memcpy(into, bytes_.data() + offset, static_cast<std::size_t>(copied));
    }
    return copied;
}

std::int64_t MemorySource::Read(void* into, std::int64_t count) {
    const std::int64_t got =
        Copy(into, readCap_ > 0 ? std::min(count, readCap_) : count, position_);
    if (got > 0) {
        position_ += got;
    }
    return got;
}

std::int64_t MemorySource::ReadAt(void* into, std::int64_t count, std::int64_t offset) {
    return Copy(into, count, offset);
}

bool MemorySource::Seek(std::int64_t offset) {
    if (offset < 0) {
        return false;
    }
    // A position past the end is accepted; reading there returns 0.
    position_ = offset;
    return true;
}

}  // namespace engine
