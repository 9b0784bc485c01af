#pragma once
// The search engine: one file scanned at a time, front to back in blocks,
// through module-level state. Plain C++ over the operating system's file
// access; no Qt here.
//
// Every piece of that state is thread-local: each thread has its own
// pattern, forms, buffer and open file, so threads scan files side by side
// with no locks, each calling the routines below in the order they state.
//
// Calling order for one file: SetPattern, OpenScanFile, one ReadBlock, then
// FindFirstChar / MatchRest (MatchPosition, MatchLength, MatchEncoding and
// BuildQuote after each MatchRest that returned true) until FindFirstChar
// returns false, then CloseScanFile. A part of a file is scanned the same way
// with StartRange in place of the first ReadBlock.
//
// The search text is one of three kinds of pattern. Literal text is looked
// for in one or more forms (Forms.h): its own bytes, and with the options its
// other case and other encodings. A byte sequence is one form of exact bytes
// and wildcards. A regular expression is matched by PCRE2 against each
// encoding's view of the file (RegexScan.h). Matches are leftmost first, then
// longest, and never overlap, in byte order across all forms and views.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Encoding.h"
#include "engine/FileAccess.h"
#include "engine/FileStamp.h"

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
    // ScanFileSkippedAsBinary.
    bool skipBinary = false;

    bool operator==(const PatternOptions&) const = default;
};
// The options a pattern of that kind actually uses: byte sequences ignore
// case, encodings and words.
PatternOptions EffectiveOptions(PatternOptions options);

// The search text as raw bytes; must not change while a file is scanned.
extern thread_local std::string Pattern;
extern constinit thread_local std::int64_t PatLen;
// Sets Pattern and PatLen together, and what the text is looked for as.
// False when the text is not a valid pattern of its kind (PatternCheck.h
// says why); such a pattern finds nothing.
bool SetPattern(std::string_view utf8Text, PatternOptions options = {});

// Scan state, exposed for tests. BufPos and PatPos are 1-based; BufLen counts
// the valid bytes of the buffer, which after a refill begin with the few
// bytes of the previous block that could still start a match. After a match
// that ends the buffer, BufPos stands one past it until FindFirstChar refills.
extern constinit thread_local std::int64_t BufLen;
extern constinit thread_local std::int64_t BufPos;
extern constinit thread_local std::int64_t BlocksRead;
extern constinit thread_local std::int64_t PatPos;

// Opens an existing regular file for reading (closing any file an earlier
// scan left open) and resets the scan state whatever the outcome. A file on
// a virtual file system is never opened (see VirtualFileSystem.h). With
// skipBinary, a binary file is closed again at once and reported as not
// opened, with no open failure (ScanOpenFailure says None); its first bytes
// are read without moving the file's position.
bool OpenScanFile(const std::string& path);
// The same for the entry `name` of an open directory; `listedAsFile` as for
// ScanHandle::OpenAt.
bool OpenScanFileAt(NativeDirectory directory, const std::string& name, bool listedAsFile = false);
// Whether the last OpenScanFile or OpenScanFileAt returned false only because
// the file opened and looked binary while skipBinary was set. Such a file was
// read fine: callers that report unreadable files must not count it.
bool ScanFileSkippedAsBinary();
bool CloseScanFile();
// Why the last open failed (None after one that succeeded), and the system's
// error code of that open or of the last read that failed since (0: none).
OpenFailure ScanOpenFailure();
int ScanFileError();
bool ReadBlock();
// Scans only the matches that start in [start, end) of the open file, in
// place of the first ReadBlock: false when the file cannot be read from
// there. The scan begins at `start` as if the file began there: a match that
// starts before it is never reported, even one that reaches past it, and the
// matches after start are those of a scan that begins there (which differ
// from a whole scan's only where a match of the whole scan spans `start`).
// The bytes a matcher looks at before a match (none for plain text) are read
// as context. Reads go past `end` only as far as a match that starts before
// it can reach.
bool StartRange(std::int64_t start, std::int64_t end);
// Moves the end of the range further, before or after the scan reached it;
// the scan then goes on from where it stood.
void ExtendRange(std::int64_t end);
// After FindFirstChar returned false: whether the scan looked at every start
// its range (or its file) has, stopping at the range's end or at the end of
// the file; false when a read failed or BetweenBlocks asked to stop.
bool ScanCompleted();
// 0-based file offset where the scan stands: every match that starts before
// it has been reported, and the next one starts at or after it.
std::int64_t ScanOffset();
// 0-based file offset up to which the scan's reads went.
std::int64_t ReadOffset();
// Moves to the start of the next match of any form; false at end of file, on
// a read error, at the end of a range, or when BetweenBlocks asked to stop.
bool FindFirstChar();
// Compares the forms from the current byte; true on a full match, which then
// is the longest form that matches there.
bool MatchRest();
// 1-based file offset of the match that MatchRest just reported.
std::int64_t MatchPosition();
// Bytes of the file that match covers (0 before a match).
std::int64_t MatchLength();
// The form that matched: Utf8 when the options are off.
Encoding MatchEncoding();
// Whether part of the open file could not be searched: a regular expression
// ran into PCRE2's limits at some position, and the scan went on after it.
bool ScanIncomplete();
// Size of the open file; throws std::system_error when it cannot be queried.
std::int64_t ScanFileSize();
// The size the open found, without asking the system again.
std::int64_t ScanFileSizeAtOpen();
// Which file the open reached (all zero when none is open): another open of
// the same name may reach another file.
FileIdentity ScanFileIdentity();
// The open file's size and time now (StampOf), for the rows of a file with
// matches: no one needs to open the file again to learn them.
FileStamp ScanFileStamp();
// Where the match sits in a quote BuildQuote made: its "[" is the byte at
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

// Up to Radius bytes before the match, "[" the file's matched bytes "]", up to
// Radius bytes after it; Pos is the position MatchRest just reported. Empty
// when the context cannot be read; never moves the scan. The context ends
// where reads of the file end, whatever size the file reports.
std::string BuildQuote(std::int64_t Pos, int Radius);
// The same into `quote`, whose storage is reused: no allocation per match.
// Returns where the match sits in it (all zero for an empty quote).
QuoteShape BuildQuote(std::int64_t Pos, int Radius, std::string& quote);
// The same appended to `text`, which keeps what it held: many quotes in one
// buffer, copied once. The shape is the appended quote's own.
QuoteShape AppendQuote(std::int64_t Pos, int Radius, std::string& text);

// A match whose quote AppendQuote put into a text shared with other quotes:
// the `quoteSize` bytes from `quoteAt` there.
struct QuotedMatch {
    std::int64_t position = 0;  // 1-based, as MatchPosition
    std::int64_t length = 0;
    std::uint32_t quoteAt = 0;
    std::uint32_t quoteSize = 0;
    QuoteShape shape;
    Encoding encoding = Encoding::Utf8;
};

// Called by FindFirstChar after each block it reads while skipping, and while
// a regular expression works through costly text, at least once in every few
// PCRE2 calls; returning false ends the scan of this file as if it had reached
// its end. Lets the caller keep a user interface alive and stop a search
// during long runs without a hit.
using BlockHook = bool (*)();
extern constinit thread_local BlockHook BetweenBlocks;

}  // namespace engine
