#include "engine/Engine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>

#include "engine/FormSearch.h"
#include "engine/Forms.h"
#include "engine/HexBytes.h"
#include "engine/Regex.h"
#include "engine/RegexScan.h"
#include "engine/ScanState.h"
#include "engine/WordChars.h"

namespace engine {

thread_local std::string Pattern;
thread_local std::int64_t PatLen = 0;
thread_local std::int64_t BufLen = 0;
thread_local std::int64_t BufPos = 0;
thread_local std::int64_t BlocksRead = 0;
thread_local std::int64_t PatPos = 0;
thread_local BlockHook BetweenBlocks = nullptr;

thread_local ScanHandle ScanFile;
thread_local std::vector<unsigned char> ScanBuffer;
thread_local std::int64_t BufStart = 0;
thread_local std::int64_t MatchStart = -1;
thread_local unsigned char QuoteBuffer[QuoteReadSize];
thread_local std::string MatchBytes;

namespace {

// Which search runs the pattern: the forms (literal text and byte
// sequences), a regular expression, or none (an invalid pattern).
enum class Searcher : std::uint8_t { Forms, Regex, None };

thread_local PatternOptions Options;
thread_local FormSearch Forms;
thread_local RegexScan Regexes;
thread_local Searcher Active = Searcher::Forms;
// Literal text with "Palabras completas": a form's match also needs no word
// character beside it.
thread_local bool FormWords = false;
// The file has ended and the buffer holds its last bytes, where a form
// shorter than the longest may still match, or a regular expression still
// has matches to report.
thread_local bool AtEnd = false;
// What the searchers were prepared for: SetPattern is called once per file
// with the same text, and Pattern may also be assigned directly.
thread_local std::string PreparedText;
thread_local PatternOptions PreparedOptions;
thread_local bool Prepared = false;
thread_local bool PreparedValid = true;
// The regular expression search has seen the buffer as it is now.
thread_local bool RegexSawBuffer = false;
// FindFirstChar found a regular expression's match; MatchRest reports it.
thread_local bool RegexMatchWaiting = false;
thread_local std::int64_t MatchLen = 0;
// With whole words: the form FindFirstChar found standing alone at AloneAt.
thread_local int AloneForm = -1;
thread_local std::int64_t AloneAt = -1;
thread_local Encoding MatchEnc = Encoding::Utf8;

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

// Resets the scan state whatever the outcome of the open.
bool StartScan(bool opened) {
    BufPos = 1;
    BufLen = 0;
    BlocksRead = 0;
    PatPos = 1;
    BufStart = 0;
    MatchStart = -1;
    MatchLen = 0;
    MatchEnc = Encoding::Utf8;
    AloneAt = -1;
    AtEnd = false;
    RegexSawBuffer = false;
    RegexMatchWaiting = false;
    return opened;
}

}  // namespace

bool OpenScanFile(const std::string& path) {
    PrepareScan();
    return StartScan(ScanFile.Open(path));
}

bool OpenScanFileAt(NativeDirectory directory, const std::string& name) {
    PrepareScan();
    return StartScan(ScanFile.OpenAt(directory, name));
}

bool CloseScanFile() {
    return ScanFile.Close();
}

namespace {

// The first read of a file longer than a block asks for one page, the later
// ones for a block. Linux starts reading ahead of a file with a window sized
// from its first read and grows it as the reads go on; grown from one page,
// the window stays ahead of the reads and the disk works while a block is
// scanned. A first read of a whole block waits for the disk more. A file of a
// block or less is read at once: a second read would only cost a call.
constexpr std::int64_t FirstReadSize = 4096;

// Reads the file's next block into `into`, `readSoFar` bytes into the file:
// the bytes read, 0 at the end of the file, -1 on an error. A first block read
// in two reads is as long as any other.
std::int64_t ReadNextBlock(unsigned char* into, std::int64_t readSoFar) {
    const std::int64_t size = ScanFile.SizeAtOpen();
    if (BlocksRead > 0 && size > 0 && size <= BlockSize && readSoFar == size) {
        // All the bytes the open found are read: the read that would return 0
        // is saved, one call of the few a small file costs. A file that grew
        // since returned more, and is read on.
        return 0;
    }
    if (BlocksRead > 0 || size <= BlockSize) {
        return ScanFile.Read(into, BlockSize);
    }
    const std::int64_t first = ScanFile.Read(into, FirstReadSize);
    if (first < FirstReadSize) {
        return first;  // the end of the file, an error, or a read that came up short
    }
    const std::int64_t rest = ScanFile.Read(into + first, BlockSize - first);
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

}  // namespace

bool ReadBlock() {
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
    const std::int64_t got = ReadNextBlock(ScanBuffer.data() + keep, BufStart + keep);
    if (got <= 0) {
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

namespace {

// The scan ends here, as at the end of the file.
bool EndScan() {
    BufLen = 0;
    AtEnd = false;
    return false;
}

bool FindRegexMatch() {
    for (;;) {
        if (!RegexSawBuffer) {
            const std::int64_t size = ScanFile.SizeAtOpen();
            const bool lastBytes = AtEnd || (size > 0 && BufStart + BufLen >= size);
            Regexes.SetBuffer(ScanBuffer.data(), BufLen, BufStart, lastBytes);
            RegexSawBuffer = true;
        }
        const RegexScan::Step step = Regexes.Find(BetweenBlocks);
        if (step == RegexScan::Step::Match) {
            BufPos = Regexes.MatchStart() - BufStart + 1;
            RegexMatchWaiting = true;
            return true;
        }
        if (Regexes.Stopped()) {
            return EndScan();
        }
        if (step == RegexScan::Step::Exhausted && AtEnd) {
            return false;
        }
        if (!ReadBlock() && !AtEnd) {
            return false;  // a read error ends the file
        }
        if (BetweenBlocks != nullptr && !BetweenBlocks()) {
            return EndScan();
        }
    }
}

// Up to `count` (at most 4) file bytes from `offset` on: from the buffer, or
// read; fewer at the file's ends or on a read error.
int FileBytes(std::int64_t offset, int count, unsigned char* into) {
    if (offset < 0) {
        count += static_cast<int>(offset);
        offset = 0;
    }
    if (count <= 0) {
        return 0;
    }
    if (offset >= BufStart && offset + count <= BufStart + BufLen) {
        std::memcpy(into, ScanBuffer.data() + (offset - BufStart), static_cast<std::size_t>(count));
        return count;
    }
    const std::int64_t got = ScanFile.ReadAt(into, count, offset);
    return got < 0 ? 0 : static_cast<int>(got);
}

// Whether the form's match at file offset `start` has no word character
// just before or just after it, read in the form's encoding.
bool StandsAlone(int form, std::int64_t start) {
    const Encoding encoding = Forms.EncodingOf(form);
    unsigned char before[4];
    const int beforeCount = FileBytes(start - 4, 4, before);
    if (WordCharBefore(before, beforeCount, encoding)) {
        return false;
    }
    unsigned char after[4];
    const int afterCount = FileBytes(start + Forms.Length(form), 4, after);
    return !WordCharAfter(after, afterCount, encoding);
}

// The longest form that matches at the current byte, file offset `start`,
// with no word character beside it.
int LongestAlone(std::int64_t start) {
    std::uint32_t matching = Forms.MatchingAt(ScanBuffer.data(), BufPos - 1, BufLen, BufStart);
    int form = -1;
    for (; matching != 0; matching &= matching - 1) {
        const int candidate = std::countr_zero(matching);
        const bool longer = form < 0 || Forms.Length(candidate) > Forms.Length(form);
        if (longer && StandsAlone(candidate, start)) {
            form = candidate;
        }
    }
    return form;
}

}  // namespace

bool FindFirstChar() {
    if (Active == Searcher::Regex) {
        return (BufLen > 0 || AtEnd) && FindRegexMatch();
    }
    if (BufLen == 0 || Forms.Empty()) {
        return false;
    }
    for (;;) {
        const FormHit hit = Forms.Find(ScanBuffer.data(), BufPos - 1, BufLen, BufStart, AtEnd);
        if (hit.at >= 0) {
            BufPos = hit.at + 1;
            if (FormWords) {
                // One form matches where it was found; more may differ there.
                const std::int64_t start = BufStart + hit.at;
                AloneForm =
                    Forms.Count() == 1 ? (StandsAlone(0, start) ? 0 : -1) : LongestAlone(start);
                if (AloneForm < 0) {
                    // Part of a longer word: looked past here, not handed back.
                    ++BufPos;
                    continue;
                }
                AloneAt = start;
            }
            return true;
        }
        if (AtEnd) {
            return false;
        }
        if (!ReadBlock()) {
            if (AtEnd) {
                continue;  // the last bytes, now searched to their end
            }
            return false;
        }
        if (BetweenBlocks != nullptr && !BetweenBlocks()) {
            return EndScan();
        }
    }
}

namespace {

void KeepMatchBytes(std::int64_t start, std::int64_t length) {
    const auto copied = static_cast<std::size_t>(std::min(length, QuoteMatchBytes + 3));
    MatchBytes.assign(reinterpret_cast<const char*>(ScanBuffer.data() + (start - BufStart)),
                      copied);
}

bool ReportRegexMatch() {
    if (!RegexMatchWaiting) {
        return false;
    }
    RegexMatchWaiting = false;
    MatchStart = Regexes.MatchStart();
    MatchLen = Regexes.MatchEnd() - MatchStart;
    MatchEnc = Regexes.MatchEncoding();
    KeepMatchBytes(MatchStart, MatchLen);
    BufPos = Regexes.MatchEnd() - BufStart + 1;
    return true;
}

}  // namespace

bool MatchRest() {
    PatPos = 1;
    if (Active == Searcher::Regex) {
        return ReportRegexMatch();
    }
    if (BufLen == 0 || Forms.Empty() || BufPos < 1) {
        return false;
    }
    // The candidate may straddle blocks: refill (keeping it) until the
    // longest form fits, or until the file ends.
    while (BufLen - BufPos + 1 < Forms.Longest() && !AtEnd) {
        if (!ReadBlock() && !AtEnd) {
            return false;
        }
    }
    const std::int64_t start = BufStart + BufPos - 1;
    const int form = FormWords ? (start == AloneAt ? AloneForm : LongestAlone(start))
                               : Forms.LongestAt(ScanBuffer.data(), BufPos - 1, BufLen, BufStart);
    if (form < 0) {
        // The next search starts one byte after this candidate, so a partial
        // match never hides an occurrence that begins inside it.
        ++BufPos;
        return false;
    }
    MatchStart = start;
    MatchLen = Forms.Length(form);
    MatchEnc = Forms.EncodingOf(form);
    KeepMatchBytes(MatchStart, MatchLen);
    // Matches never overlap: go on after the match. This may stand one past
    // the buffer; the next FindFirstChar refills.
    BufPos += MatchLen;
    return true;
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
