/*
 * Gives a walk that only goes forward the face of a source with a short memory. Read, ReadAt and
 * Seek first have ReadUpTo pull bytes until the held range reaches far enough, then answer from
 * that range alone. Read and Seek move the sequential position, which decides what Compact may
 * drop; ReadAt leaves it where it is.
 */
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

MemberBytes::MemberBytes(inside::ArchiveWalk& walk, std::int64_t size)
    : walk_(walk), size_(size), buffer_(std::make_unique_for_overwrite<char[]>(BufferBytes)) {}

void MemberBytes::Compact() {
    // With 8 MiB held from 0 and the position at 7 MiB, the bytes before 6 MiB go.
    const std::int64_t keepFrom = std::max(heldStart_, position_ - KeptBytes);
    if (keepFrom == heldStart_) {
        return;
    }
    std::memmove(buffer_.get(), buffer_.get() + (keepFrom - heldStart_),
                 static_cast<std::size_t>(heldEnd_ - keepFrom));
    heldStart_ = keepFrom;
}

void MemberBytes::ReadUpTo(std::int64_t end) {
    while (!ended_ && heldEnd_ < end) {
        if (BufferBytes - (heldEnd_ - heldStart_) < PullBytes) {
            Compact();
        }
        const std::int64_t room = std::min(BufferBytes - (heldEnd_ - heldStart_), PullBytes);
        if (room <= 0) {
            return;  // a read far ahead: what is held must stay
        }
        const std::ptrdiff_t got =
            walk_.Read(buffer_.get() + (heldEnd_ - heldStart_), static_cast<std::size_t>(room));
        if (got < 0) {
            failure_ = walk_.ReadFailure();
            if (failure_.empty()) {
                failure_ = "no se pudo leer entero";
            }
        }
        // A failure ends the member too: the walk is not asked again, and the bytes held stay
        // readable.
        if (got <= 0) {
            ended_ = true;
            return;
        }
        heldEnd_ += got;
    }
}

std::int64_t MemberBytes::Copy(void* into, std::int64_t count, std::int64_t offset) const {
    const std::int64_t n = std::clamp<std::int64_t>(heldEnd_ - offset, 0, count);
    if (n > 0) {
        std::memcpy(into, buffer_.get() + (offset - heldStart_), static_cast<std::size_t>(n));
    }
    return n;
}

std::int64_t MemberBytes::Read(void* into, std::int64_t count) {
    ReadUpTo(position_ + std::max<std::int64_t>(count, 1));
    const std::int64_t n = Copy(into, count, position_);
    // The bytes read before a failure are handed out first.
    if (n == 0 && !failure_.empty()) {
        return -1;
    }
    position_ += n;
    return n;
}

std::int64_t MemberBytes::ReadAt(void* into, std::int64_t count, std::int64_t offset) {
    if (offset < heldStart_) {
        return -1;
    }
    ReadUpTo(offset + count);
    // Checked again, since reading ahead may have compacted the offset away.
    return offset < heldStart_ ? -1 : Copy(into, count, offset);
}

bool MemberBytes::Seek(std::int64_t offset) {
    if (offset < heldStart_) {
        return false;
    }
    ReadUpTo(offset);
    // In a longer member, a seek from 0 to 10 MiB fills the buffer, stops at 8 MiB and fails.
    position_ = std::min(offset, heldEnd_);
    return position_ == offset;
}

std::int64_t MemberBytes::Size(int& error) const {
    if (!failure_.empty()) {
        error = EIO;
        return -1;
    }
    // A header's 100 with 150 bytes read gives 150; once ended, the count read wins.
    return ended_ ? heldEnd_ : std::max(size_, heldEnd_);
}

}  // namespace search
