/*
 * Reads one archive entry under the bomb limits and lets its beginning be read twice. Peek fills
 * kept_ ahead; Read serves kept_ from keptPosition_ before it asks the reader for more, and adds
 * to it while recording. A rewind only moves keptPosition_ back to 0, so recording must start
 * before the peeked bytes are used up, when Read would drop them.
 */
#include "inside/MemberStream.h"

#include <algorithm>
#include <cstring>

#include "inside/ArchiveErrors.h"

namespace inside {

MemberStream::MemberStream(ArchiveReader& reader, BombLimits limits)
    : reader_(reader), limits_(limits), sourceStart_(reader.SourceBytes()) {}

std::ptrdiff_t MemberStream::ReadEntry(char* into, std::size_t max) {
    if (!failure_.empty()) {
        return -1;
    }
    const std::ptrdiff_t count = reader_.ReadData(into, max);
    if (count < 0) {
        failure_ = reader_.Error();
        return -1;
    }
    produced_ += static_cast<std::uint64_t>(count);
    // The count only grows while an entry's data is read, even where the
    // reader seeks between entries.
    const std::uint64_t taken = reader_.SourceBytes();
    // At least 1, since an entry's first bytes may come from what the reader took before it began.
    const std::uint64_t compressed = taken > sourceStart_ ? taken - sourceStart_ : 1;
    // Dividing avoids a product that could overflow. With a ratio of 100 and 10 bytes taken, 1000
    // bytes pass and, above the floor, 1100 fail.
    if (produced_ > limits_.floor && produced_ / limits_.ratio > compressed) {
        failure_ = std::string(ReasonBomb);
        return -1;
    }
    return count;
}

std::ptrdiff_t MemberStream::Read(char* into, std::size_t max) {
    if (keptPosition_ < kept_.size()) {
        const std::size_t count = std::min(max, kept_.size() - keptPosition_);
        std::memcpy(into, kept_.data() + keptPosition_, count);
        keptPosition_ += count;
        if (!recording_ && keptPosition_ == kept_.size()) {
            kept_.clear();
            keptPosition_ = 0;
        }
        return static_cast<std::ptrdiff_t>(count);
    }
    const std::ptrdiff_t count = ReadEntry(into, max);
    if (recording_ && count > 0) {
        if (kept_.size() + static_cast<std::size_t>(count) > RecordLimit) {
            // This piece is not kept, which leaves a gap, so the flag stays set and StopRecording
            // refuses to rewind.
            overflowed_ = true;
        } else {
            kept_.append(into, static_cast<std::size_t>(count));
            keptPosition_ = kept_.size();
        }
    }
    return count;
}

std::span<const char> MemberStream::Peek(std::size_t count) {
    char piece[4096];
    while (kept_.size() < count) {
        const std::ptrdiff_t got = ReadEntry(piece, std::min(sizeof piece, count - kept_.size()));
        if (got <= 0) {
            break;
        }
        kept_.append(piece, static_cast<std::size_t>(got));
    }
    // May be shorter than `count` where the entry ends or fails, and points into kept_, so the
    // next Peek or Read can invalidate it.
    return {kept_.data(), std::min(count, kept_.size())};
}

void MemberStream::StartRecording() {
    recording_ = true;
}

bool MemberStream::StopRecording(bool rewind) {
    recording_ = false;
    if (!rewind) {
        return true;
    }
    if (overflowed_) {
        return false;
    }
    keptPosition_ = 0;
    return true;
}

}  // namespace inside
