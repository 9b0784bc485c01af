#include "engine/Engine.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/Finder.h"
#include "engine/ScanState.h"

namespace engine {

std::string Pattern;
std::int64_t PatLen = 0;
std::int64_t BufLen = 0;
std::int64_t BufPos = 0;
std::int64_t BlocksRead = 0;
std::int64_t PatPos = 0;
BlockHook BetweenBlocks = nullptr;

ScanHandle ScanFile;
std::vector<unsigned char> ScanBuffer;
std::int64_t BufStart = 0;
std::int64_t MatchStart = -1;
unsigned char QuoteBuffer[QuoteReadSize];
std::int64_t ReadLimit = BlockSize;

namespace {

Finder PatternFinder;

}  // namespace

void SetPattern(std::string_view text) {
    Pattern.assign(text);
    PatLen = static_cast<std::int64_t>(Pattern.size());
}

namespace {

// Readies the buffer and the finder for a new file, closing any file an
// earlier scan left open (one that ended by an exception may have).
void PrepareScan() {
    ScanFile.Close();
    PatLen = std::clamp<std::int64_t>(PatLen, 0, static_cast<std::int64_t>(Pattern.size()));
    const auto capacity = static_cast<std::size_t>(BlockSize + PatLen);
    if (ScanBuffer.size() < capacity) {
        ScanBuffer.resize(capacity);
    }
    PatternFinder.Prepare(std::string_view(Pattern.data(), static_cast<std::size_t>(PatLen)));
}

// Resets the scan state whatever the outcome of the open.
bool StartScan(bool opened) {
    BufPos = 1;
    BufLen = 0;
    BlocksRead = 0;
    PatPos = 1;
    BufStart = 0;
    MatchStart = -1;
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

bool ReadBlock() {
    // Keep the unexamined tail that could still begin a match: from the
    // current byte, but no more than PatLen - 1 bytes.
    const std::int64_t keepFrom = std::max<std::int64_t>(BufPos, BufLen - PatLen + 2);
    const std::int64_t keep = std::clamp<std::int64_t>(
        BufLen - keepFrom + 1, 0, static_cast<std::int64_t>(ScanBuffer.size()) - BlockSize);
    if (keep > 0) {
        std::memmove(ScanBuffer.data(), ScanBuffer.data() + keepFrom - 1,
                     static_cast<std::size_t>(keep));
    }
    BufStart += std::max<std::int64_t>(BufLen - keep, 0);
    BufPos = 1;
    const std::int64_t want = std::clamp<std::int64_t>(ReadLimit, 1, BlockSize);
    const std::int64_t got = static_cast<std::int64_t>(ScanBuffer.size()) >= BlockSize
                                 ? ScanFile.Read(ScanBuffer.data() + keep, want)
                                 : -1;
    if (got <= 0) {
        BufStart += keep;
        BufLen = 0;
        return false;
    }
    BufLen = keep + got;
    ++BlocksRead;
    return true;
}

bool FindFirstChar() {
    if (BufLen == 0 || PatLen == 0) {
        return false;
    }
    for (;;) {
        const std::int64_t found = PatternFinder.Find(ScanBuffer.data(), BufPos - 1, BufLen);
        if (found >= 0) {
            BufPos = found + 1;
            return true;
        }
        if (!ReadBlock()) {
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
    if (BufLen == 0 || PatLen == 0 || BufPos < 1) {
        return false;
    }
    // The candidate may straddle blocks: refill (keeping it) until it fits.
    while (BufLen - BufPos + 1 < PatLen) {
        if (!ReadBlock()) {
            return false;
        }
    }
    if (std::memcmp(ScanBuffer.data() + BufPos - 1, Pattern.data(),
                    static_cast<std::size_t>(PatLen)) != 0) {
        // The next search starts one byte after this candidate, so a partial
        // match never hides an occurrence that begins inside it.
        ++BufPos;
        return false;
    }
    MatchStart = BufStart + BufPos - 1;
    // Matches never overlap: go on after the match. This may stand one past
    // the buffer; the next FindFirstChar refills.
    BufPos += PatLen;
    return true;
}

std::int64_t MatchPosition() {
    return MatchStart + 1;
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
