#include "engine/Engine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/BinaryContent.h"
#include "engine/Forms.h"
#include "engine/HexBytes.h"
#include "engine/Regex.h"
#include "engine/ScanState.h"
#include "engine/Searchers.h"

namespace engine {

thread_local std::string Pattern;
constinit thread_local std::int64_t PatLen = 0;
constinit thread_local std::int64_t BufLen = 0;
constinit thread_local std::int64_t BufPos = 0;
constinit thread_local std::int64_t BlocksRead = 0;
constinit thread_local std::int64_t PatPos = 0;
constinit thread_local BlockHook BetweenBlocks = nullptr;

thread_local ScanHandle ScanFile;
thread_local std::vector<unsigned char> ScanBuffer;
constinit thread_local std::int64_t BufStart = 0;
constinit thread_local std::int64_t MatchStart = -1;
constinit thread_local unsigned char QuoteBuffer[QuoteReadSize];
thread_local std::string MatchBytes;

constinit thread_local PatternOptions Options;
thread_local FormSearch Forms;
thread_local RegexScan Regexes;
constinit thread_local Searcher Active = Searcher::Forms;
constinit thread_local bool FormWords = false;
constinit thread_local bool AtEnd = false;
constinit thread_local bool RegexSawBuffer = false;
constinit thread_local bool RegexMatchWaiting = false;
constinit thread_local std::int64_t MatchLen = 0;
constinit thread_local Encoding MatchEnc = Encoding::Utf8;
constinit thread_local int HitForm = -1;
constinit thread_local std::int64_t HitAt = -1;
constinit thread_local bool MatchInBuffer = false;
constinit thread_local std::int64_t RangeStart = 0;
constinit thread_local std::int64_t RangeEnd = RangeUnbounded;
constinit thread_local bool RangeEnded = false;
constinit thread_local bool FileEnded = false;
constinit thread_local bool ReadsHeld = false;
constinit thread_local bool ScanStopped = false;
thread_local bool SkippedAsBinary = false;

namespace {

// What the searchers were prepared for: SetPattern is called once per file
// with the same text, and Pattern may also be assigned directly.
thread_local std::string PreparedText;
thread_local PatternOptions PreparedOptions;
thread_local bool Prepared = false;
thread_local bool PreparedValid = true;

bool PreparePattern() {
    const std::string_view text(Pattern.data(), static_cast<std::size_t>(PatLen));
    if (Prepared && text == PreparedText && Options == PreparedOptions) {
        return PreparedValid;
    }
    PreparedValid = true;
    FormWords = false;
    switch (Options.kind) {
        case PatternKind::Literal:
            Forms.Prepare(BuildForms(text, Options));
            FormWords = Options.wholeWords;
            Active = Searcher::Forms;
            break;
        case PatternKind::Bytes: {
            HexBytes bytes = ParseHexBytes(text);
            PreparedValid = !bytes.error;
            Forms.Prepare(PreparedValid ? std::vector<Form>{std::move(bytes.form)}
                                        : std::vector<Form>{});
            Active = Searcher::Forms;
            break;
        }
        case PatternKind::Regex: {
            CompiledRegex compiled = CompileRegex(text, Options);
            PreparedValid = !compiled.error;
            if (PreparedValid) {
                Regexes.Prepare(std::move(compiled.regex), Options.allEncodings);
            }
            Active = PreparedValid ? Searcher::Regex : Searcher::None;
            break;
        }
    }
    PreparedText.assign(text);
    PreparedOptions = Options;
    Prepared = true;
    MatchBytes.reserve(static_cast<std::size_t>(Active == Searcher::Forms
                                                    ? std::min(Forms.Longest(), QuoteMatchBytes) + 4
                                                    : QuoteMatchBytes + 4));
    return PreparedValid;
}

}  // namespace

PatternOptions EffectiveOptions(PatternOptions options) {
    if (options.kind == PatternKind::Bytes) {
        options.ignoreCase = false;
        options.allEncodings = false;
        options.wholeWords = false;
    }
    return options;
}

bool SetPattern(std::string_view utf8Text, PatternOptions options) {
    Pattern.assign(utf8Text);
    PatLen = static_cast<std::int64_t>(Pattern.size());
    Options = EffectiveOptions(options);
    return PreparePattern();
}

namespace {

// Readies the buffer and the searchers for a new file, closing any file an
// earlier scan left open (one that ended by an exception may have).
void PrepareScan() {
    ScanFile.Close();
    PatLen = std::clamp<std::int64_t>(PatLen, 0, static_cast<std::int64_t>(Pattern.size()));
    PreparePattern();
    Forms.Reset();
    if (Active == Searcher::Regex) {
        Regexes.Reset();
    }
    const auto capacity = static_cast<std::size_t>(BlockSize + Forms.Longest());
    if (ScanBuffer.size() < capacity) {
        ScanBuffer.resize(capacity);
    }
}

// Whether the open file's first bytes make it binary. They are read into the
// scan buffer, which the first block overwrites, at offset 0 and without
// moving the sequential position; a file whose first bytes cannot be read
// counts as text, so that its scan meets the error as any other would.
bool OpenFileLooksBinary() {
    const std::int64_t read = ScanFile.ReadAt(ScanBuffer.data(), BinaryProbeSize, 0);
    return read > 0 &&
           LooksBinary(std::string_view(reinterpret_cast<const char*>(ScanBuffer.data()),
                                        static_cast<std::size_t>(read)));
}

// Resets the scan state whatever the outcome of the open.
bool StartScan(bool opened) {
    SkippedAsBinary = opened && Options.skipBinary && OpenFileLooksBinary();
    if (SkippedAsBinary) {
        ScanFile.Close();
        opened = false;
    }
    BufPos = 1;
    BufLen = 0;
    BlocksRead = 0;
    PatPos = 1;
    BufStart = 0;
    MatchStart = -1;
    MatchLen = 0;
    MatchEnc = Encoding::Utf8;
    HitAt = -1;
    MatchInBuffer = false;
    AtEnd = false;
    RegexSawBuffer = false;
    RegexMatchWaiting = false;
    RangeStart = 0;
    RangeEnd = RangeUnbounded;
    RangeEnded = false;
    FileEnded = false;
    ReadsHeld = false;
    ScanStopped = false;
    return opened;
}

}  // namespace

bool OpenScanFile(const std::string& path) {
    PrepareScan();
    return StartScan(ScanFile.Open(path));
}

bool OpenScanFileAt(NativeDirectory directory, const std::string& name, bool listedAsFile) {
    PrepareScan();
    return StartScan(ScanFile.OpenAt(directory, name, listedAsFile));
}

bool ScanFileSkippedAsBinary() {
    return SkippedAsBinary;
}

bool CloseScanFile() {
    return ScanFile.Close();
}

OpenFailure ScanOpenFailure() {
    return ScanFile.Failure();
}

int ScanFileError() {
    return ScanFile.Error();
}

namespace {

// The first read of a file longer than a block asks for one page, the later
// ones for a block. Linux starts reading ahead of a file with a window sized
// from its first read and grows it as the reads go on; grown from one page,
// the window stays ahead of the reads and the disk works while a block is
// scanned. A first read of a whole block waits for the disk more. A file of a
// block or less is read at once: a second read would only cost a call.
constexpr std::int64_t FirstReadSize = 4096;

// Reads up to `count` (at most a block) of the file's next bytes into `into`,
// `readSoFar` bytes into the file: the bytes read, 0 at the end of the file,
// -1 on an error. A first block read in two reads is as long as any other.
std::int64_t ReadNextBlock(unsigned char* into, std::int64_t readSoFar, std::int64_t count) {
    const std::int64_t size = ScanFile.SizeAtOpen();
    if (BlocksRead > 0 && size > 0 && size <= BlockSize && readSoFar == size) {
        // All the bytes the open found are read: the read that would return 0
        // is saved, one call of the few a small file costs. A file that grew
        // since returned more, and is read on.
        return 0;
    }
    if (BlocksRead > 0 || size <= BlockSize || count <= FirstReadSize) {
        return ScanFile.Read(into, count);
    }
    const std::int64_t first = ScanFile.Read(into, FirstReadSize);
    if (first < FirstReadSize) {
        return first;  // the end of the file, an error, or a read that came up short
    }
    const std::int64_t rest = ScanFile.Read(into + first, count - first);
    return rest > 0 ? first + rest : first;
}

// How many of the buffer's last bytes the next block must follow: for the
// forms, the unexamined tail that could still begin a match, from the current
// byte but no more than the longest form's length - 1 bytes; for a regular
// expression, whatever its search still needs, context included.
std::int64_t BytesToKeep() {
    if (Active == Searcher::Regex) {
        const std::int64_t from =
            std::clamp<std::int64_t>(Regexes.KeepFrom() - BufStart, 0, BufLen);
        return BufLen - from;
    }
    const std::int64_t keepFrom = std::max<std::int64_t>(BufPos, BufLen - Forms.Longest() + 2);
    return std::clamp<std::int64_t>(BufLen - keepFrom + 1, 0,
                                    static_cast<std::int64_t>(ScanBuffer.size()) - BlockSize);
}

// How many bytes before a range's start the searcher looks at to decide a
// match at or after it: none for the forms (whole words read their few bytes
// beside a match themselves), the regular expression's context for it, the
// same that the scan of a whole file keeps before its earliest open start.
std::int64_t LooksBehind() {
    return Active == Searcher::Regex ? Regexes.ContextBytes() : 0;
}

// No pattern to look for: an invalid one, or text with no form.
bool NothingToFind() {
    return Active == Searcher::None || (Active == Searcher::Forms && Forms.Empty());
}

// How many more bytes the forms' reads may take: up to as far as a match
// that starts before the range's end can reach.
std::int64_t ReadRoom() {
    if (Active != Searcher::Forms || RangeEnd == RangeUnbounded) {
        return BlockSize;
    }
    const std::int64_t reach = std::max<std::int64_t>(Forms.Longest() - 1, 0);
    const std::int64_t limit =
        RangeEnd > RangeUnbounded - reach ? RangeUnbounded : RangeEnd + reach;
    return limit - (BufStart + BufLen);
}

// Whether the scan may read on: not once every start before the range's end
// is decided. A regular expression decides a start once the bytes that
// follow it hold its longest match and the slack RegexScan asks for, so its
// reads go past the range's end about that far, and a block.
bool MayReadOn() {
    if (RangeEnd == RangeUnbounded) {
        return true;
    }
    if (Active == Searcher::Regex) {
        return Regexes.NextStart() < RangeEnd;
    }
    return ReadRoom() > 0;
}

}  // namespace

bool ReadBlock() {
    if (!MayReadOn()) {
        // Every start before the range's end is decided. Nothing moves, so
        // that a range made longer goes on from here.
        RangeEnded = true;
        ReadsHeld = true;
        return false;
    }
    ReadsHeld = false;
    KeepBufferedMatch();
    const std::int64_t count = std::min(BlockSize, ReadRoom());
    const std::int64_t keep = BytesToKeep();
    if (static_cast<std::int64_t>(ScanBuffer.size()) < keep + BlockSize) {
        ScanBuffer.resize(static_cast<std::size_t>(keep + BlockSize));
    }
    if (keep > 0) {
        std::memmove(ScanBuffer.data(), ScanBuffer.data() + BufLen - keep,
                     static_cast<std::size_t>(keep));
    }
    BufStart += std::max<std::int64_t>(BufLen - keep, 0);
    BufPos = 1;
    RegexSawBuffer = false;
    const std::int64_t got = ReadNextBlock(ScanBuffer.data() + keep, BufStart + keep, count);
    if (got <= 0) {
        FileEnded = got == 0;
        if (Forms.MixedLengths() || Active == Searcher::Regex) {
            // A shorter form, or the regular expression, may still match in
            // the tail: it stays the buffer.
            BufLen = keep;
            AtEnd = true;
            return false;
        }
        BufStart += keep;
        BufLen = 0;
        return false;
    }
    BufLen = keep + got;
    ++BlocksRead;
    return true;
}

bool StartRange(std::int64_t start, std::int64_t end) {
    RangeStart = std::max<std::int64_t>(start, 0);
    RangeEnd = std::max(end, RangeStart);
    RangeEnded = false;
    KeepBufferedMatch();
    HitAt = -1;
    const std::int64_t from = std::max<std::int64_t>(RangeStart - LooksBehind(), 0);
    BufStart = from;
    BufLen = 0;
    BufPos = 1;
    RegexSawBuffer = false;
    RegexMatchWaiting = false;
    if (Active == Searcher::Regex) {
        Regexes.Reset(RangeStart);
    }
    return ScanFile.Seek(from) && ReadBlock();
}

void ExtendRange(std::int64_t end) {
    if (end > RangeEnd) {
        RangeEnd = end;
        RangeEnded = false;
    }
}

bool ScanCompleted() {
    return !ScanStopped && (RangeEnded || FileEnded || NothingToFind());
}

std::int64_t ScanOffset() {
    if (Active == Searcher::Regex) {
        // A match found and not yet reported, or the earliest start the
        // search has not yet decided.
        return std::max(RegexMatchWaiting ? Regexes.MatchStart() : Regexes.NextStart(), RangeStart);
    }
    return std::max(BufStart + BufPos - 1, RangeStart);
}

std::int64_t ReadOffset() {
    return BufStart + BufLen;
}

std::int64_t MatchPosition() {
    return MatchStart + 1;
}

std::int64_t MatchLength() {
    return MatchLen;
}

Encoding MatchEncoding() {
    return MatchEnc;
}

bool ScanIncomplete() {
    return Active == Searcher::Regex && Regexes.Incomplete();
}

std::int64_t ScanFileSizeAtOpen() {
    return ScanFile.SizeAtOpen();
}

FileIdentity ScanFileIdentity() {
    return ScanFile.Identity();
}

FileStamp ScanFileStamp() {
    return StampOf(ScanFile);
}

std::int64_t ScanFileSize() {
    int error = 0;
    const std::int64_t size = ScanFile.Size(error);
    if (size < 0) {
#ifdef _WIN32
        const std::error_category& category = std::system_category();
#else
        const std::error_category& category = std::generic_category();
#endif
        throw std::system_error(error, category, "cannot query the size of the scanned file");
    }
    return size;
}

}  // namespace engine
