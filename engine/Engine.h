#pragma once
// The search engine: which files hold a text, at which byte offsets, with
// quotes. Plain C++ over the operating system's file access; no Qt here.
//
// Calling order, once per search and then once per file:
//   PreparedPattern pattern(text, options);   PreparedPattern.h: the forms or
//                                             the compiled expression, shared
//   Scanner scanner(pattern);                 Scanner.h: one per thread that scans
//   Scan scan = scanner.OpenFile(path);       or OpenFileAt, or Feed(a ByteSource)
//   scan.ReadBlock();                         or StartRange for a part of it
//   while (scan.FindFirstChar()) if (scan.MatchRest()) ... the match and its quote
// Scanner.h states each step's contract. Each object holds its own state:
// threads scan side by side with no locks, each with its own scanner, and a
// thread may run several scanners at once.
//
// The search text is one of three kinds of pattern. Literal text is looked
// for in one or more forms (Forms.h): its own bytes, and with the options its
// other case and other encodings. A byte sequence is one form of exact bytes
// and wildcards. A regular expression is matched by PCRE2 against each
// encoding's view of the file (RegexScan.h). Matches are leftmost first, then
// longest, and never overlap, in byte order across all forms and views.
//
// This header holds the values those classes take and give: the options, the
// constants, and the shape of a quote.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Encoding.h"

namespace engine {

// Bytes per read. Tests of block boundaries use this constant, never a literal.
inline constexpr std::int64_t BlockSize = 262144;
// One quote read covers the largest radius.
inline constexpr std::int64_t QuoteReadSize = 50;
// A quote shows at most this many bytes of its match between the brackets;
// a longer match shows its beginning, cut where a character ends.
inline constexpr std::int64_t QuoteMatchBytes = 1024;

// What the search text is.
enum class PatternKind : std::uint8_t {
    Literal,  // the text itself
    Regex,    // a PCRE2 regular expression (Regex.h)
    Bytes,    // hexadecimal byte values, "??" for any byte (HexBytes.h)
};

// How the text is read and where it may match. With every option off it is
// literal text searched exactly, case-sensitively, as UTF-8 bytes.
struct PatternOptions {
    // Literal text: ASCII letters and the Latin-1 letters U+00C0-U+00DE /
    // U+00E0-U+00FE (not U+00D7 and U+00F7) also match their other case, in
    // every form. A regular expression is caseless with Unicode folding.
    bool ignoreCase = false;
    // The text is also looked for as Windows-1252, UTF-16LE and UTF-16BE,
    // where those encodings can write it; a regular expression also matches
    // the file's bytes read in those encodings.
    bool allEncodings = false;
    PatternKind kind = PatternKind::Literal;
    // Only matches with no word character (a Unicode letter or digit, or
    // '_') just before or just after them, read in the match's encoding.
    bool wholeWords = false;
    // Files that look binary (BinaryContent.h: a NUL byte among the first
    // BinaryProbeSize bytes, unless a UTF-16 mark opens them) are not opened
    // for a scan. Such a file is skipped, not unreadable: see
    // Scan::SkippedAsBinary.
    bool skipBinary = false;

    bool operator==(const PatternOptions&) const = default;
};
// The options a pattern of that kind actually uses: byte sequences ignore
// case, encodings and words.
PatternOptions EffectiveOptions(PatternOptions options);

// Where the match sits in a quote Scan::BuildQuote made: its "[" is the byte at
// index `before`, its "]" the byte `after` bytes before the quote's end. Those
// two bytes are the only brackets that mark the match: the context and the
// match may hold bytes 0x5B and 0x5D too (inside UTF-16 characters, say).
// `cut`: only the match's first bytes stand between the brackets (a match of
// more than QuoteMatchBytes).
struct QuoteShape {
    int before = 0;
    int after = 0;
    bool cut = false;

    bool operator==(const QuoteShape&) const = default;
};

// A match whose quote Scan::AppendQuote put into a text shared with other quotes:
// the `quoteSize` bytes from `quoteAt` there.
struct QuotedMatch {
    std::int64_t position = 0;  // 1-based, as Scan::MatchPosition
    std::int64_t length = 0;
    std::uint32_t quoteAt = 0;
    std::uint32_t quoteSize = 0;
    QuoteShape shape;
    Encoding encoding = Encoding::Utf8;
};

}  // namespace engine
