/*
 * Turns a block of raw file bytes into UTF-8 and maps positions between the two. Decode picks the
 * route by encoding: UTF-8 is read in place, while Windows-1252 and UTF-16 are written into
 * bytes_. Along the way the decoders record what FileOffset and IndexOf look up later: a sparse
 * list of widened characters for Windows-1252, an offset per output byte for UTF-16. Both lookups
 * answer for the latest Decode only, and a UTF-8 view lasts only as long as the caller's buffer.
 */
#include "engine/TextView.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine {

namespace {

constexpr unsigned char Barrier = 0xFF;

// The bytes at the end of raw[0, size) that begin a UTF-8 character whose
// rest has not been read yet. PCRE2 takes them for invalid UTF-8, which ends
// a match, rather than for a character still to come: they wait for the
// next bytes.
std::int64_t IncompleteTail(const unsigned char* raw, std::int64_t size) {
    // Three bytes back is enough, as a cut character has at most three of its four bytes here. A
    // tail of E2 82 finds the lead at back = 2 with length 3, so 2 bytes wait; C3 A9 is complete
    // and gives 0.
    for (std::int64_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char byte = raw[size - back];
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: its lead comes earlier
        }
        const std::int64_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // Empty input, or continuation bytes with no lead in reach: nothing is held back.
    return 0;
}

}  // namespace

int TextView::Put(unsigned char* out, char32_t c) {
    // The caller has room for four bytes and passes no surrogate, since neither is checked here.
    // U+20AC takes the three-byte branch and becomes E2 82 AC.
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | c >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

void TextView::Decode(const unsigned char* raw, std::int64_t size, std::int64_t base, bool atEnd) {
    // Set before decoding, because DecodeUtf16 takes the parity of the units from it.
    base_ = base;
    if (encoding_ == Encoding::Utf8) {
        data_ = raw;
        // Held-back bytes shorten size_, so End() gives the offset from which the next block must
        // begin again.
        size_ = atEnd ? size : size - IncompleteTail(raw, size);
        return;
    }
    if (encoding_ == Encoding::Windows1252) {
        DecodeWindows1252(raw, size);
    } else {
        DecodeUtf16(raw, size, atEnd);
    }
    // Taken only after decoding, as the resize in there may move the storage.
    data_ = bytes_.data();
}

void TextView::DecodeWindows1252(const unsigned char* raw, std::int64_t size) {
    // Each byte takes at most three bytes of UTF-8.
    bytes_.resize(static_cast<std::size_t>(3 * size));
    // Entries are appended in rising order of both index and offset, which the binary searches in
    // FileOffset and IndexOf depend on.
    widened_.clear();
    unsigned char* const begin = bytes_.data();
    unsigned char* out = begin;
    std::int64_t at = 0;
    while (at < size) {
        // Text is mostly ASCII: 32 bytes at a time while none is high.
        if (at + 32 <= size) {
            std::uint64_t words[4];
            std::memcpy(words, raw + at, 32);
            // The mask tests the top bit of all 32 bytes at once, whatever the machine's byte
            // order. One high byte sends the loop to the single-byte path, and the block is tried
            // again from the next byte.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
                std::memcpy(out, words, 32);
                out += 32;
                at += 32;
                continue;
            }
        }
        const unsigned char byte = raw[at];
        if (byte < 0x80) {
            *out++ = byte;
        } else {
            const int length = Put(out, Windows1252Char(byte));
            widened_.push_back({static_cast<std::uint32_t>(out - begin),
                                static_cast<std::uint32_t>(at),
                                static_cast<std::uint32_t>(length)});
            out += length;
        }
        ++at;
    }
    size_ = out - begin;
}

void TextView::DecodeUtf16(const unsigned char* raw, std::int64_t size, bool atEnd) {
    const bool bigEndian = encoding_ == Encoding::Utf16BE;
    const auto unitAt = [raw, bigEndian](std::int64_t i) -> char32_t {
        return bigEndian ? (raw[i] << 8 | raw[i + 1]) : (raw[i + 1] << 8 | raw[i]);
    };
    // A unit takes at most three bytes, a pair four.
    bytes_.resize(static_cast<std::size_t>(size / 2 * 3 + 4));
    // One entry more than the bytes, so the end offset fits even in a full buffer.
    offsets_.resize(bytes_.size() + 1);
    unsigned char* out = bytes_.data();
    std::uint32_t* offsets = offsets_.data();
    const auto emit = [&](std::int64_t offset, int length) {
        // Each byte of a character gets the offset of its first unit, so a position inside it maps
        // to its start.
        std::fill_n(offsets + (out - bytes_.data()), length, static_cast<std::uint32_t>(offset));
        out += length;
    };
    // With base 101, raw[0] is the second half of the unit at 100 and is skipped.
    std::int64_t i = base_ % 2 == 0 ? 0 : 1;  // units start at even file offsets
    for (; i + 1 < size; i += 2) {
        const char32_t unit = unitAt(i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            emit(i, Put(out, unit));
            continue;
        }
        if (unit <= 0xDBFF) {
            // Stopping here leaves i on the high surrogate, so the end offset below points at it
            // and the next call gets the whole pair.
            if (i + 3 >= size && !atEnd) {
                break;  // its pair, if any, comes with the next bytes
            }
            const char32_t low = i + 3 < size ? unitAt(i + 2) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below passes
                // the low half.
                emit(i, Put(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        *out = Barrier;
        // Only the lone surrogate's own unit is passed; the unit after it is decoded in its own
        // right.
        emit(i, 1);
    }
    // i may stop before size, at half a unit or a waiting surrogate. It may also pass it: an odd
    // base with no bytes leaves i at 1, hence the min below.
    size_ = out - bytes_.data();
    // The view ends where its last whole unit does.
    offsets[size_] = static_cast<std::uint32_t>(std::min(i, size));
}

std::int64_t TextView::FileOffset(std::int64_t i) const {
    switch (encoding_) {
        case Encoding::Utf8:
            return base_ + i;
        case Encoding::Windows1252: {
            // The last widened character that starts at or before i.
            const auto after = std::upper_bound(
                widened_.begin(), widened_.end(), static_cast<std::uint64_t>(i),
                [](std::uint64_t index, const Widened& w) { return index < w.index; });
            if (after == widened_.begin()) {
                return base_ + i;
            }
            const Widened& w = *std::prev(after);
            const std::int64_t into = i - w.index;
            // Inside the widened character the answer is its one raw byte; after it, bytes map one
            // to one again. For raw 41 80 42, viewed as 41 E2 82 AC 42, index 3 gives offset 1 and
            // index 4 gives offset 2.
            return base_ + w.offset + (into < w.length ? 0 : into - w.length + 1);
        }
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            return base_ + offsets_[static_cast<std::size_t>(i)];
    }
    return base_ + i;
}

std::int64_t TextView::IndexOf(std::int64_t offset) const {
    const std::int64_t relative = offset - base_;
    if (relative <= 0) {
        return 0;
    }
    switch (encoding_) {
        case Encoding::Utf8:
            return std::min(relative, size_);
        case Encoding::Windows1252: {
            // The last widened character before the offset.
            const auto after = std::lower_bound(
                widened_.begin(), widened_.end(), static_cast<std::uint64_t>(relative),
                [](const Widened& w, std::uint64_t value) { return w.offset < value; });
            if (after == widened_.begin()) {
                return std::min(relative, size_);
            }
            const Widened& w = *std::prev(after);
            // The reverse of FileOffset: in the same 41 80 42, offset 2 gives 1 + 3 + (2 - 1 - 1)
            // = 4.
            return std::min<std::int64_t>(w.index + w.length + (relative - w.offset - 1), size_);
        }
        case Encoding::Utf16LE:
        case Encoding::Utf16BE: {
            // Only the first size_ + 1 entries belong to this block; the vector is usually longer.
            // An offset past them all finds `end`, which the min brings back to size_.
            const auto end = offsets_.begin() + size_ + 1;
            const auto at =
                std::lower_bound(offsets_.begin(), end, static_cast<std::uint64_t>(relative),
                                 [](std::uint32_t a, std::uint64_t b) { return a < b; });
            return std::min<std::int64_t>(at - offsets_.begin(), size_);
        }
    }
    return relative;
}

}  // namespace engine
