#include "engine/TextView.h"

#include <algorithm>

namespace engine {

namespace {

constexpr unsigned char Barrier = 0xFF;

// The bytes at the end of raw[0, size) that begin a UTF-8 character whose
// rest has not been read yet. PCRE2 takes them for invalid UTF-8, which ends
// a match, rather than for a character still to come: they wait for the
// next bytes.
std::int64_t IncompleteTail(const unsigned char* raw, std::int64_t size) {
    for (std::int64_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char byte = raw[size - back];
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: its lead comes earlier
        }
        const std::int64_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace

void TextView::Decode(const unsigned char* raw, std::int64_t size, std::int64_t base, bool atEnd) {
    base_ = base;
    if (encoding_ == Encoding::Utf8) {
        identity_ = true;
        data_ = raw;
        size_ = atEnd ? size : size - IncompleteTail(raw, size);
        return;
    }
    identity_ = false;
    bytes_.clear();
    offsets_.clear();
    if (encoding_ == Encoding::Windows1252) {
        DecodeWindows1252(raw, size);
    } else {
        DecodeUtf16(raw, size, atEnd);
    }
    data_ = bytes_.data();
    size_ = static_cast<std::int64_t>(bytes_.size());
}

void TextView::Put(std::uint32_t rawOffset, char32_t c) {
    unsigned char utf8[4];
    int length = 0;
    if (c < 0x80) {
        utf8[length++] = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        utf8[length++] = static_cast<unsigned char>(0xC0 | c >> 6);
        utf8[length++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        utf8[length++] = static_cast<unsigned char>(0xE0 | c >> 12);
        utf8[length++] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        utf8[length++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        utf8[length++] = static_cast<unsigned char>(0xF0 | c >> 18);
        utf8[length++] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
        utf8[length++] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        utf8[length++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    bytes_.insert(bytes_.end(), utf8, utf8 + length);
    offsets_.insert(offsets_.end(), static_cast<std::size_t>(length), rawOffset);
}

void TextView::DecodeWindows1252(const unsigned char* raw, std::int64_t size) {
    bytes_.reserve(static_cast<std::size_t>(size) * 2);
    offsets_.reserve(static_cast<std::size_t>(size) * 2 + 1);
    for (std::int64_t i = 0; i < size; ++i) {
        const unsigned char byte = raw[i];
        if (byte < 0x80) {
            bytes_.push_back(byte);
            offsets_.push_back(static_cast<std::uint32_t>(i));
        } else {
            Put(static_cast<std::uint32_t>(i), Windows1252Char(byte));
        }
    }
    offsets_.push_back(static_cast<std::uint32_t>(size));
}

void TextView::DecodeUtf16(const unsigned char* raw, std::int64_t size, bool atEnd) {
    const bool bigEndian = encoding_ == Encoding::Utf16BE;
    const auto unitAt = [raw, bigEndian](std::int64_t i) -> char32_t {
        return bigEndian ? (raw[i] << 8 | raw[i + 1]) : (raw[i + 1] << 8 | raw[i]);
    };
    bytes_.reserve(static_cast<std::size_t>(size) * 3 / 2 + 4);
    offsets_.reserve(static_cast<std::size_t>(size) * 3 / 2 + 5);
    std::int64_t i = base_ % 2 == 0 ? 0 : 1;  // units start at even file offsets
    for (; i + 1 < size; i += 2) {
        const char32_t unit = unitAt(i);
        const auto offset = static_cast<std::uint32_t>(i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            Put(offset, unit);
            continue;
        }
        if (unit <= 0xDBFF) {
            if (i + 3 >= size && !atEnd) {
                break;  // its pair, if any, comes with the next bytes
            }
            const char32_t low = i + 3 < size ? unitAt(i + 2) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                Put(offset, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        bytes_.push_back(Barrier);
        offsets_.push_back(offset);
    }
    // The view ends where its last whole unit does.
    offsets_.push_back(static_cast<std::uint32_t>(std::min(i, size)));
}

std::int64_t TextView::IndexOf(std::int64_t offset) const {
    const std::int64_t relative = offset - base_;
    if (identity_) {
        return std::clamp<std::int64_t>(relative, 0, size_);
    }
    if (relative <= 0) {
        return 0;
    }
    const auto at =
        std::lower_bound(offsets_.begin(), offsets_.end(), static_cast<std::uint64_t>(relative),
                         [](std::uint32_t a, std::uint64_t b) { return a < b; });
    return std::min<std::int64_t>(at - offsets_.begin(), size_);
}

}  // namespace engine
