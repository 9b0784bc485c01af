#include "engine/Engine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/FormSearch.h"
#include "engine/Forms.h"
#include "engine/ScanState.h"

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

thread_local PatternOptions Options;
thread_local FormSearch Forms;
// The file has ended and the buffer holds its last bytes, where a form
// shorter than the longest may still match. Only set when forms differ in
// length; otherwise the scan ends with an empty buffer.
thread_local bool AtEnd = false;
// What Forms was prepared for: SetPattern is called once per file with the
// same text, and Pattern may also be assigned directly.
thread_local std::string PreparedText;
thread_local PatternOptions PreparedOptions;
thread_local bool Prepared = false;
thread_local int MatchForm = -1;

// The range a scan reports matches from: those that start in
// [RangeStart, RangeEnd). A whole file's scan has [0, Unbounded).
constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max();
thread_local std::int64_t RangeStart = 0;
thread_local std::int64_t RangeEnd = Unbounded;
thread_local bool RangeEnded = false;
// A read found the end of the file.
thread_local bool FileEnded = false;

// How many bytes before a match the matcher looks at to decide it: none for
// the forms of plain text.
std::int64_t LooksBehind() {
    return 0;
}

// How far past the range's end the reads go: as far as a match that starts
// before the end can reach, so that the last bytes that could start one are
// looked at with all the bytes their match needs.
std::int64_t ReadLimit() {
    const std::int64_t reach = std::max<std::int64_t>(Forms.Longest() - 1, 0);
    return RangeEnd > Unbounded - reach ? Unbounded : RangeEnd + reach;
}

void PrepareForms() {
    const std::string_view text(Pattern.data(), static_cast<std::size_t>(PatLen));
    if (Prepared && text == PreparedText && Options == PreparedOptions) {
        return;
    }
    Forms.Prepare(BuildForms(text, Options));
    PreparedText.assign(text);
    PreparedOptions = Options;
    Prepared = true;
    MatchBytes.reserve(static_cast<std::size_t>(Forms.Longest()));
}

}  // namespace

void SetPattern(std::string_view utf8Text, PatternOptions options) {
    Pattern.assign(utf8Text);
    PatLen = static_cast<std::int64_t>(Pattern.size());
    Options = options;
    PrepareForms();
}

namespace {

// Readies the buffer and the finder for a new file, closing any file an
// earlier scan left open (one that ended by an exception may have).
void PrepareScan() {
    ScanFile.Close();
    PatLen = std::clamp<std::int64_t>(PatLen, 0, static_cast<std::int64_t>(Pattern.size()));
    PrepareForms();
    Forms.Reset();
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
    MatchForm = -1;
    AtEnd = false;
    RangeStart = 0;
    RangeEnd = Unbounded;
    RangeEnded = false;
    FileEnded = false;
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

}  // namespace

bool ReadBlock() {
    // The bytes up to the read limit are all there: every start before the
    // range's end has its bytes. Nothing moves, so that a range made longer
    // goes on from here.
    const std::int64_t room = ReadLimit() - (BufStart + BufLen);
    if (room <= 0) {
        RangeEnded = true;
        return false;
    }
    // Keep the unexamined tail that could still begin a match: from the
    // current byte, but no more than the longest form's length - 1 bytes.
    const std::int64_t keepFrom = std::max<std::int64_t>(BufPos, BufLen - Forms.Longest() + 2);
    const std::int64_t keep = std::clamp<std::int64_t>(
        BufLen - keepFrom + 1, 0, static_cast<std::int64_t>(ScanBuffer.size()) - BlockSize);
    if (keep > 0) {
        std::memmove(ScanBuffer.data(), ScanBuffer.data() + keepFrom - 1,
                     static_cast<std::size_t>(keep));
    }
    BufStart += std::max<std::int64_t>(BufLen - keep, 0);
    BufPos = 1;
    const std::int64_t got =
        static_cast<std::int64_t>(ScanBuffer.size()) >= BlockSize
            ? ReadNextBlock(ScanBuffer.data() + keep, BufStart + keep, std::min(BlockSize, room))
            : -1;
    if (got <= 0) {
        FileEnded = got == 0;
        if (Forms.MixedLengths()) {
            // A shorter form may still match in the tail: it stays the buffer.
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
    const std::int64_t from = std::max<std::int64_t>(RangeStart - LooksBehind(), 0);
    BufStart = from;
    BufLen = 0;
    BufPos = 1;
    return ScanFile.Seek(from) && ReadBlock();
}

void ExtendRange(std::int64_t end) {
    if (end > RangeEnd) {
        RangeEnd = end;
        RangeEnded = false;
    }
}

bool ScanCompleted() {
    return RangeEnded || FileEnded || Forms.Empty();  // no forms: nothing to look for
}

std::int64_t ScanOffset() {
    return std::max(BufStart + BufPos - 1, RangeStart);
}

std::int64_t ReadOffset() {
    return BufStart + BufLen;
}

bool FindFirstChar() {
    if (BufLen == 0 || Forms.Empty()) {
        return false;
    }
    for (;;) {
        // Bytes before the range's start are context only, also when a short
        // read left them to the next block.
        BufPos = std::max(BufPos, RangeStart - BufStart + 1);
        const FormHit hit = Forms.Find(ScanBuffer.data(), BufPos - 1, BufLen, BufStart, AtEnd);
        if (hit.at >= 0 && BufStart + hit.at >= RangeEnd) {
            RangeEnded = true;  // BufPos stays, so that a longer range finds this match
            return false;
        }
        if (hit.at >= 0) {
            BufPos = hit.at + 1;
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
            BufLen = 0;  // the scan ends here, as at the end of the file
            return false;
        }
    }
}

bool MatchRest() {
    PatPos = 1;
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
    const int form = Forms.LongestAt(ScanBuffer.data(), BufPos - 1, BufLen, BufStart);
    if (form < 0) {
        // The next search starts one byte after this candidate, so a partial
        // match never hides an occurrence that begins inside it.
        ++BufPos;
        return false;
    }
    MatchForm = form;
    MatchStart = BufStart + BufPos - 1;
    const std::int64_t length = Forms.Length(form);
    MatchBytes.assign(reinterpret_cast<const char*>(ScanBuffer.data() + BufPos - 1),
                      static_cast<std::size_t>(length));
    // Matches never overlap: go on after the match. This may stand one past
    // the buffer; the next FindFirstChar refills.
    BufPos += length;
    return true;
}

std::int64_t MatchPosition() {
    return MatchStart + 1;
}

std::int64_t MatchLength() {
    return MatchForm < 0 ? 0 : Forms.Length(MatchForm);
}

Encoding MatchEncoding() {
    return MatchForm < 0 ? Encoding::Utf8 : Forms.EncodingOf(MatchForm);
}

std::int64_t ScanFileSizeAtOpen() {
    return ScanFile.SizeAtOpen();
}

FileIdentity ScanFileIdentity() {
    return ScanFile.Identity();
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
