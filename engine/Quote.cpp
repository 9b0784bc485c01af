#include <algorithm>
#include <cstring>

#include "engine/Scanner.h"

namespace engine {

struct Scanner::Context {
    const unsigned char* bytes = nullptr;
    std::int64_t count = 0;  // bytes available, possibly fewer than asked
    bool ok = true;
};

// The `count` file bytes from `offset` on: from the scan buffer when they all
// lie there, otherwise read at that offset, which leaves the scan's own
// position alone. Only bytes actually read are handed back: fewer than asked
// where the file ends first.
Scanner::Context Scanner::ContextBytes(std::int64_t offset, std::int64_t count) {
    if (count <= 0) {
        return {};
    }
    if (offset >= bufStart_ && offset + count <= bufStart_ + bufLen_) {
        return {buffer_.data() + (offset - bufStart_), count, true};
    }
    const std::int64_t got = source_->ReadAt(quoteBuffer_, count, offset);
    if (got < 0) {
        return {nullptr, 0, false};
    }
    return {quoteBuffer_, got, true};
}

// The match's first bytes: QuoteMatchBytes of them and a character more, or
// all of a shorter match.
const unsigned char* Scanner::MatchData() const {
    if (matchInBuffer_) {
        return buffer_.data() + (matchStart_ - bufStart_);
    }
    return reinterpret_cast<const unsigned char*>(matchBytes_.data());
}

// How many of the match's first bytes the quote shows: all up to
// QuoteMatchBytes, otherwise as many as end on a character's last byte in
// the match's encoding, so that the quote cuts no character in two.
std::int64_t Scanner::ShownMatchBytes() const {
    const std::int64_t length = matchLen_;
    if (length <= QuoteMatchBytes) {
        return length;
    }
    const unsigned char* bytes = MatchData();
    std::int64_t shown = QuoteMatchBytes;
    switch (matchEnc_) {
        case Encoding::Utf8:
            // Back to a byte that starts a character: ASCII or a lead byte.
            for (int back = 0; back < 3 && (bytes[shown] & 0xC0) == 0x80; ++back) {
                --shown;
            }
            break;
        case Encoding::Utf16LE:
        case Encoding::Utf16BE: {
            shown -= shown % 2;
            // Not between a high surrogate and its low one.
            const bool bigEndian = matchEnc_ == Encoding::Utf16BE;
            const unsigned char high = bytes[shown - (bigEndian ? 2 : 1)];
            if (high >= 0xD8 && high <= 0xDB) {
                shown -= 2;
            }
            break;
        }
        case Encoding::Windows1252:
            break;
    }
    return shown;
}

namespace {

void Append(std::string& text, const unsigned char* bytes, std::int64_t count) {
    text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
}

}  // namespace

// The quote of a match of at most QuoteMatchBytes that lies in the buffer
// with its whole context, the case of nearly every match: one copy from
// there, [start, matchAt) "[" the match "]" [afterAt, afterAt + radius).
QuoteShape Scanner::AppendBufferedQuote(std::int64_t start, std::int64_t matchAt,
                                        std::int64_t radius, std::string& text) const {
    const auto before = static_cast<std::size_t>(matchAt - start);
    const auto length = static_cast<std::size_t>(matchLen_);
    const auto after = static_cast<std::size_t>(radius);
    const char* from = reinterpret_cast<const char*>(buffer_.data() + (start - bufStart_));
    text.append(from, before);
    text += '[';
    text.append(from + before, length);
    text += ']';
    text.append(from + before + length, after);
    return {.before = static_cast<int>(before), .after = static_cast<int>(after), .cut = false};
}

QuoteShape Scanner::AppendQuote(std::int64_t Pos, int Radius, std::string& text) {
    const std::size_t begin = text.size();
    // One quote read covers one side, so the radius is capped there.
    const std::int64_t radius = std::clamp<std::int64_t>(Radius, 0, QuoteReadSize);
    if (Pos < 1) {
        return {};
    }
    const std::int64_t matchAt = Pos - 1;
    const std::int64_t start = std::max<std::int64_t>(matchAt - radius, 0);
    if (matchInBuffer_ && matchAt == matchStart_ && matchLen_ <= QuoteMatchBytes &&
        start >= bufStart_ && matchAt + matchLen_ + radius <= bufStart_ + bufLen_) {
        return AppendBufferedQuote(start, matchAt, radius, text);
    }
    const Context before = ContextBytes(start, matchAt - start);
    if (!before.ok) {
        return {};
    }
    const std::int64_t shown = ShownMatchBytes();
    text.reserve(begin + static_cast<std::size_t>(2 * radius + shown + 2));
    Append(text, before.bytes, before.count);
    text += '[';
    // The file's bytes: another case or encoding than the text's.
    text.append(reinterpret_cast<const char*>(MatchData()), static_cast<std::size_t>(shown));
    text += ']';

    // The file's end is where the reads stop, not its reported size: /proc
    // files report 0 and still have content, and a file may grow or shrink
    // while it is scanned.
    const std::int64_t afterAt = matchAt + matchLen_;
    const Context after = ContextBytes(afterAt, radius);
    if (!after.ok) {
        text.resize(begin);
        return {};
    }
    Append(text, after.bytes, after.count);
    return {.before = static_cast<int>(before.count),
            .after = static_cast<int>(after.count),
            .cut = shown < matchLen_};
}

}  // namespace engine
