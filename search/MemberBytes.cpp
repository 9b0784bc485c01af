#include "search/MemberBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace search {

namespace {

// Bytes asked of the walk at once: libarchive hands out its own buffers'
// worth per call, and a scanner's block is 256 KiB.
constexpr std::int64_t PullBytes = 256 * 1024;

}  // namespace

void MemberBytes::ReadUpTo(std::int64_t end) {
    while (!ended_ && heldEnd_ < end) {
        const std::size_t at = held_.size();
        held_.resize(at + static_cast<std::size_t>(PullBytes));
        const std::ptrdiff_t got =
            walk_.Read(held_.data() + at, static_cast<std::size_t>(PullBytes));
        held_.resize(at + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
        if (got < 0) {
            failure_ = walk_.ReadFailure();
            if (failure_.empty()) {
                failure_ = "no se pudo leer entero";
            }
        }
        if (got <= 0) {
            ended_ = true;
            break;
        }
        heldEnd_ += got;
    }
}

void MemberBytes::Trim() {
    // Dropped in large steps, so that the bytes kept move seldom.
    const std::int64_t behind = position_ - heldStart_;
    if (behind > 2 * KeptBytes) {
        const std::int64_t drop = behind - KeptBytes;
        held_.erase(0, static_cast<std::size_t>(drop));
        heldStart_ += drop;
    }
}

std::int64_t MemberBytes::Copy(void* into, std::int64_t count, std::int64_t offset) const {
    const std::int64_t n = std::clamp<std::int64_t>(heldEnd_ - offset, 0, count);
    if (n > 0) {
        std::memcpy(into, held_.data() + (offset - heldStart_), static_cast<std::size_t>(n));
    }
    return n;
}

std::int64_t MemberBytes::Read(void* into, std::int64_t count) {
    ReadUpTo(position_ + std::max<std::int64_t>(count, 1));
    const std::int64_t n = Copy(into, count, position_);
    if (n == 0 && !failure_.empty()) {
        return -1;
    }
    position_ += n;
    Trim();
    return n;
}

std::int64_t MemberBytes::ReadAt(void* into, std::int64_t count, std::int64_t offset) {
    if (offset < heldStart_) {
        return -1;
    }
    ReadUpTo(offset + count);
    return Copy(into, count, offset);
}

bool MemberBytes::Seek(std::int64_t offset) {
    if (offset < heldStart_) {
        return false;
    }
    ReadUpTo(offset);
    position_ = std::min(offset, heldEnd_);
    return position_ == offset;
}

std::int64_t MemberBytes::Size(int& error) const {
    if (!failure_.empty()) {
        error = EIO;
        return -1;
    }
    return ended_ ? heldEnd_ : std::max(size_, heldEnd_);
}

}  // namespace search
