/*
 * Tells whether the character touching either end of a match is a word character, for text in
 * UTF-8, Windows-1252 or UTF-16. WordCharBefore and WordCharAfter pick that character's bytes out
 * of the few they are given, turn them into a code point and ask IsWordChar, which reads a table
 * below 256 and searches the sorted ranges above it. Bytes that are cut short or malformed give
 * false. The tables are built at compile time and never change, so the calls need no order.
 */
#include "engine/WordChars.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace engine {

namespace {

// Both ends belong to the range.
struct Range {
    char32_t first;
    char32_t last;
};

// IsWordChar searches these by halves, so they must be sorted and must not overlap; an entry out
// of order would hide characters.
constexpr Range WordRanges[] = {
#include "engine/WordTable.inc"
};

constexpr std::array<bool, 256> MakeLatin1Words() {
    std::array<bool, 256> words{};
    for (const Range& range : WordRanges) {
        // The second test cuts a range that crosses 256: one from 0xF8 to 0x2C1 would set 0xF8 to
        // 0xFF and stop before the array's end.
        for (char32_t c = range.first; c <= range.last && c < 256; ++c) {
            words[c] = true;
        }
    }
    return words;
}

// Most text a search meets is ASCII or Latin-1: one lookup.
constexpr std::array<bool, 256> Latin1Words = MakeLatin1Words();

// The code point of the UTF-8 sequence bytes[0, count), which must be exactly
// one character; -1 when it is not a valid one.
long DecodeOne(const unsigned char* bytes, int count) {
    const unsigned lead = bytes[0];
    // Length 0 marks a byte that cannot lead: a continuation byte, 0xC0 or 0xC1 (overlong forms
    // only), or 0xF5 and up (past 0x10FFFF). Callers pass a count of 1 to 4, so 0 never equals it.
    const int length = lead < 0x80   ? 1
                       : lead < 0xC2 ? 0
                       : lead < 0xE0 ? 2
                       : lead < 0xF0 ? 3
                       : lead < 0xF5 ? 4
                                     : 0;
    if (length != count) {
        return -1;
    }
    if (length == 1) {
        return static_cast<long>(lead);
    }
    // The mask keeps the lead's payload bits. For E2 82 AC it is 0x0F, so c goes from 0x2 to 0x82
    // to 0x20AC.
    char32_t c = lead & (0x7Fu >> length);
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return -1;
        }
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The lead and continuation tests still let through E0 80 80 (overlong), ED A0 80 (the
    // surrogate 0xD800) and F4 90 80 80 (0x110000).
    if (c < Smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return -1;
    }
    return static_cast<long>(c);
}

unsigned Unit(const unsigned char* two, bool bigEndian) {
    return bigEndian ? (two[0] << 8 | two[1]) : (two[1] << 8 | two[0]);
}

bool IsHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

char32_t Combine(unsigned high, unsigned low) {
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

bool Utf16Before(const unsigned char* bytes, int count, bool bigEndian) {
    if (count < 2) {
        return false;
    }
    // Units are counted back from the match, so with three bytes the first is ignored.
    const unsigned last = Unit(bytes + count - 2, bigEndian);
    if (IsLowSurrogate(last)) {
        const bool paired = count >= 4 && IsHighSurrogate(Unit(bytes + count - 4, bigEndian));
        return paired && IsWordChar(Combine(Unit(bytes + count - 4, bigEndian), last));
    }
    // A high surrogate here has no low half before the match, so it is no character.
    return !IsHighSurrogate(last) && IsWordChar(last);
}

bool Utf16After(const unsigned char* bytes, int count, bool bigEndian) {
    if (count < 2) {
        return false;
    }
    const unsigned first = Unit(bytes, bigEndian);
    if (IsHighSurrogate(first)) {
        const bool paired = count >= 4 && IsLowSurrogate(Unit(bytes + 2, bigEndian));
        return paired && IsWordChar(Combine(first, Unit(bytes + 2, bigEndian)));
    }
    return !IsLowSurrogate(first) && IsWordChar(first);
}

}  // namespace

bool IsWordChar(char32_t c) {
    if (c < 256) {
        return Latin1Words[c];
    }
    // This finds the first range that starts beyond c, so only the one before it can hold c; at
    // the beginning there is none.
    const Range* after =
        std::upper_bound(std::begin(WordRanges), std::end(WordRanges), c,
                         [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(WordRanges) && c <= std::prev(after)->last;
}

bool WordCharBefore(const unsigned char* bytes, int count, Encoding encoding) {
    if (count <= 0) {
        return false;
    }
    switch (encoding) {
        case Encoding::Utf8: {
            // The character's lead byte is among the last four bytes.
            for (int length = 1; length <= std::min(count, 4); ++length) {
                const unsigned char byte = bytes[count - length];
                // The first byte that is no continuation must lead exactly the bytes up to the
                // match. After C3 A9 A9 the lead is found at length 3, but C3 needs 2, so
                // DecodeOne refuses it.
                if ((byte & 0xC0) != 0x80) {
                    const long c = DecodeOne(bytes + count - length, length);
                    return c >= 0 && IsWordChar(static_cast<char32_t>(c));
                }
            }
            return false;
        }
        case Encoding::Windows1252:
            return IsWordChar(Windows1252Char(bytes[count - 1]));
        case Encoding::Utf16LE:
            return Utf16Before(bytes, count, false);
        case Encoding::Utf16BE:
            return Utf16Before(bytes, count, true);
    }
    return false;
}

bool WordCharAfter(const unsigned char* bytes, int count, Encoding encoding) {
    if (count <= 0) {
        return false;
    }
    switch (encoding) {
        case Encoding::Utf8: {
            const unsigned lead = bytes[0];
            // A rough length, enough to keep the read inside count. A stray continuation byte gets
            // 2 here and is refused by DecodeOne.
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (length > count) {
                return false;
            }
            const long c = DecodeOne(bytes, length);
            return c >= 0 && IsWordChar(static_cast<char32_t>(c));
        }
        case Encoding::Windows1252:
            return IsWordChar(Windows1252Char(bytes[0]));
        case Encoding::Utf16LE:
            return Utf16After(bytes, count, false);
        case Encoding::Utf16BE:
            return Utf16After(bytes, count, true);
    }
    return false;
}

}  // namespace engine
