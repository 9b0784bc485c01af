#include "ui/preview/LineIndex.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "ui/common/CharDecoding.h"

namespace preview {

namespace {

static_assert(IndexStep % CountReadSize == 0);
static_assert(CountReadSize % 2 == 0);

std::uint16_t UnitAt(const unsigned char* p, bool bigEndian) {
    return bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[0] | p[1] << 8);
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Lanes of a 64-bit word equal to `lane`, counted eight bytes (or four units) at a time:
// a lane of x = word ^ pattern is zero exactly where the word held `lane`, and the sum
// below sets a lane's top bit exactly when that lane is not zero. Each lane adds its
// found ones up for at most 255 words, then the lanes are summed. Reading the words in
// the machine's order is fine, as the pattern repeats in every lane.
template <typename Lane>
std::int64_t CountLanes(const unsigned char* bytes, std::int64_t words, Lane lane) {
    constexpr int kBits = 8 * sizeof(Lane);
    std::uint64_t pattern = 0;
    std::uint64_t low = 0;   // every lane's bits but its top one
    std::uint64_t ones = 0;  // every lane's lowest bit
    for (int shift = 0; shift < 64; shift += kBits) {
        pattern |= std::uint64_t{lane} << shift;
        low |= ((std::uint64_t{1} << (kBits - 1)) - 1) << shift;
        ones |= std::uint64_t{1} << shift;
    }
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
    constexpr std::uint64_t kUnitOnes = 0x0001000100010001;
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < words;) {
        std::uint64_t sums = 0;  // a count in each lane, at most 255
        for (const std::int64_t end = std::min(words, i + 255); i < end; ++i) {
            std::uint64_t word;
            std::memcpy(&word, bytes + 8 * i, sizeof word);
            const std::uint64_t x = word ^ pattern;
            sums += (~(((x & low) + low) | x | low) >> (kBits - 1)) & ones;
        }
        if constexpr (kBits == 8) {  // pairs of bytes into 16-bit lanes first
            sums = (sums & kEvenBytes) + ((sums >> 8) & kEvenBytes);
        }
        count += static_cast<std::int64_t>((sums * kUnitOnes) >> 48);
    }
    return count;
}

// The 16-bit unit 0x000A as it lies in memory, read in the machine's order.
std::uint16_t NewlineUnit(bool bigEndian) {
    const unsigned char bytes[2] = {bigEndian ? std::uint8_t{0} : std::uint8_t{'\n'},
                                    bigEndian ? std::uint8_t{'\n'} : std::uint8_t{0}};
    std::uint16_t unit;
    std::memcpy(&unit, bytes, sizeof unit);
    return unit;
}

}  // namespace

NewlineKind NewlineKindOf(engine::Encoding encoding) {
    switch (encoding) {
        case engine::Encoding::Utf16LE:
            return NewlineKind::Utf16LE;
        case engine::Encoding::Utf16BE:
            return NewlineKind::Utf16BE;
        case engine::Encoding::Utf8:
        case engine::Encoding::Windows1252:
            break;
    }
    return NewlineKind::Byte;
}

namespace {

// The last '\n' of the bytes, which hold one: glibc's memrchr, a loop where
// there is none (Windows).
const unsigned char* LastNewline(const unsigned char* bytes, std::size_t size) {
#ifdef _WIN32
    while (bytes[size - 1] != '\n') {
        --size;
    }
    return bytes + size - 1;
#else
    return static_cast<const unsigned char*>(::memrchr(bytes, '\n', size));
#endif
}

}  // namespace

NewlineCount CountNewlines(const unsigned char* bytes, std::int64_t size, NewlineKind kind) {
    NewlineCount result;
    const std::int64_t words = size / 8;
    if (kind == NewlineKind::Byte) {
        result.count = CountLanes(bytes, words, std::uint8_t{'\n'});
        for (std::int64_t i = 8 * words; i < size; ++i) {
            result.count += bytes[i] == '\n';
        }
        if (result.count > 0) {
            result.lastEnd = LastNewline(bytes, static_cast<std::size_t>(size)) - bytes + 1;
        }
        return result;
    }
    const bool bigEndian = kind == NewlineKind::Utf16BE;
    result.count = CountLanes(bytes, words, NewlineUnit(bigEndian));
    const std::int64_t units = size / 2;
    for (std::int64_t i = 4 * words; i < units; ++i) {
        result.count += UnitAt(bytes + 2 * i, bigEndian) == 0x000A;
    }
    for (std::int64_t i = units - 1; result.count > 0 && i >= 0; --i) {
        if (UnitAt(bytes + 2 * i, bigEndian) == 0x000A) {
            result.lastEnd = 2 * i + 2;
            break;
        }
    }
    return result;
}

FileLineIndex::FileLineIndex(NewlineKind kind) : kind_(kind), checkpoints_(1) {}

FileLineIndex::Checkpoint FileLineIndex::Nearest(std::int64_t offset, std::int64_t& at) const {
    const std::lock_guard lock(mutex_);
    const std::size_t i =
        std::min(static_cast<std::size_t>(offset / IndexStep), checkpoints_.size() - 1);
    at = static_cast<std::int64_t>(i) * IndexStep;
    return checkpoints_[i];
}

// Two counts of the same file may pass the same checkpoint; the first one keeps it.
void FileLineIndex::Keep(std::int64_t at, const Checkpoint& checkpoint) {
    const std::lock_guard lock(mutex_);
    if (at == static_cast<std::int64_t>(checkpoints_.size()) * IndexStep) {
        checkpoints_.push_back(checkpoint);
    }
}

std::int64_t FileLineIndex::CostOf(std::int64_t offset) const {
    std::int64_t at = 0;
    Nearest(offset, at);
    return offset - at;
}

std::int64_t FileLineIndex::Indexed() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::int64_t>(checkpoints_.size() - 1) * IndexStep;
}

std::optional<LinePlace> FileLineIndex::Locate(const engine::ScanHandle& file, std::int64_t offset,
                                               const std::atomic<bool>* stop) {
    if (offset < 0) {
        return std::nullopt;
    }
    std::int64_t at = 0;
    Checkpoint counted = Nearest(offset, at);
    const auto buffer = std::make_unique<unsigned char[]>(CountReadSize);
    while (at < offset) {
        if (Stopped(stop)) {
            return std::nullopt;
        }
        const std::int64_t want = std::min(CountReadSize, offset - at);
        const std::int64_t got = file.ReadAt(buffer.get(), want, at);
        if (got != want) {
            return std::nullopt;  // a read error, or the file ends first
        }
        const NewlineCount newlines = CountNewlines(buffer.get(), got, kind_);
        counted.newlines += newlines.count;
        if (newlines.lastEnd >= 0) {
            counted.lineStart = at + newlines.lastEnd;
        }
        at += got;
        if (at % IndexStep == 0) {
            Keep(at, counted);
        }
    }
    return LinePlace{counted.newlines + 1, counted.lineStart};
}

namespace {

// Line breaks in bytes [from, to) of a buffer that starts at file offset `at`, added to
// `place`.
void CountInto(LinePlace& place, const unsigned char* buffer, std::int64_t at, std::int64_t from,
               std::int64_t to, NewlineKind kind) {
    if (to <= from) {
        return;
    }
    const NewlineCount newlines = CountNewlines(buffer + from, to - from, kind);
    place.line += newlines.count;
    if (newlines.lastEnd >= 0) {
        place.lineStart = at + from + newlines.lastEnd;
    }
}

}  // namespace

std::optional<std::vector<LinePlace>> LocateAscending(const engine::ScanHandle& file,
                                                      NewlineKind kind,
                                                      std::span<const std::int64_t> offsets,
                                                      const std::function<bool()>& keepGoing) {
    if (!offsets.empty() && offsets.front() < 0) {
        return std::nullopt;
    }
    std::vector<LinePlace> places;
    places.reserve(offsets.size());
    // Counted up to `at` + `counted`; UTF-16 segments keep to whole units.
    const std::int64_t unitMask = kind == NewlineKind::Byte ? ~std::int64_t{0} : ~std::int64_t{1};
    const auto buffer = std::make_unique<unsigned char[]>(CountReadSize);
    LinePlace place{1, 0};
    std::size_t next = 0;
    for (std::int64_t at = 0; next < offsets.size();) {
        if (keepGoing && !keepGoing()) {
            return std::nullopt;
        }
        const std::int64_t want = std::min(CountReadSize, offsets.back() - at);
        const std::int64_t got = want > 0 ? file.ReadAt(buffer.get(), want, at) : 0;
        if (got != want) {
            return std::nullopt;  // a read error, or the file ends first
        }
        std::int64_t counted = 0;
        for (; next < offsets.size() && offsets[next] - at <= got; ++next) {
            const std::int64_t end = std::max(counted, (offsets[next] - at) & unitMask);
            CountInto(place, buffer.get(), at, counted, end, kind);
            counted = end;
            places.push_back(place);
        }
        CountInto(place, buffer.get(), at, counted, got & unitMask, kind);
        at += got & unitMask;
        if (got == 0) {
            break;  // every offset left stands where the count is
        }
    }
    return places;
}

int ByteOrderMarkLength(const unsigned char* bytes, std::int64_t size, engine::Encoding encoding) {
    const auto startsWith = [&](std::string_view mark) {
        return size >= std::int64_t(mark.size()) &&
               std::memcmp(bytes, mark.data(), mark.size()) == 0;
    };
    switch (encoding) {
        case engine::Encoding::Utf8:
            return startsWith("\xEF\xBB\xBF") ? 3 : 0;
        case engine::Encoding::Utf16LE:
            return startsWith("\xFF\xFE") ? 2 : 0;
        case engine::Encoding::Utf16BE:
            return startsWith("\xFE\xFF") ? 2 : 0;
        case engine::Encoding::Windows1252:
            break;
    }
    return 0;
}

std::int64_t CountCharactersIn(const unsigned char* bytes, std::int64_t size,
                               engine::Encoding encoding, bool atEnd, std::int64_t& used) {
    std::int64_t characters = 0;
    std::int64_t i = 0;
    switch (encoding) {
        case engine::Encoding::Windows1252:
            used = size;
            return size;
        case engine::Encoding::Utf16LE:
        case engine::Encoding::Utf16BE: {
            const bool bigEndian = encoding == engine::Encoding::Utf16BE;
            for (; i + 1 < size; i += 2, ++characters) {
                if (!QChar::isHighSurrogate(UnitAt(bytes + i, bigEndian))) {
                    continue;
                }
                if (i + 3 < size) {
                    i += QChar::isLowSurrogate(UnitAt(bytes + i + 2, bigEndian)) ? 2 : 0;
                } else if (!atEnd) {
                    break;  // its partner may come with the next bytes
                }
            }
            used = atEnd ? size : i;
            return characters;
        }
        case engine::Encoding::Utf8:
            break;
    }
    for (; i < size; ++characters) {
        char32_t c = 0;
        const int length = chars::Utf8Sequence(bytes + i, size - i, &c);
        if (length == 0 && !atEnd && size - i < 4) {
            break;  // the sequence may end in the next bytes
        }
        i += length == 0 ? 1 : length;
    }
    used = i;
    return characters;
}

std::optional<std::int64_t> CountCharacters(const engine::ScanHandle& file,
                                            engine::Encoding encoding, std::int64_t from,
                                            std::int64_t to, const std::atomic<bool>* stop) {
    if (encoding == engine::Encoding::Windows1252) {
        return std::max<std::int64_t>(to - from, 0);
    }
    const auto buffer = std::make_unique<unsigned char[]>(CountReadSize);
    std::int64_t characters = 0;
    std::int64_t kept = 0;  // bytes of a sequence carried over from the last read
    for (std::int64_t at = from; at < to;) {
        if (Stopped(stop)) {
            return std::nullopt;
        }
        const std::int64_t want = std::min(CountReadSize - kept, to - at);
        const std::int64_t got = file.ReadAt(buffer.get() + kept, want, at);
        if (got != want) {
            return std::nullopt;
        }
        at += got;
        const std::int64_t size = kept + got;
        std::int64_t used = 0;
        characters += CountCharactersIn(buffer.get(), size, encoding, at >= to, used);
        kept = size - used;
        std::memmove(buffer.get(), buffer.get() + used, static_cast<std::size_t>(kept));
    }
    return characters;
}

}  // namespace preview
