// The scanner's blocks: opening a source, reading it block by block, and the
// range a scan reports matches from. Match.cpp finds the matches, Quote.cpp
// quotes them.
#include "engine/Scanner.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/BinaryContent.h"

namespace engine {

Scan::Scan(Scan&& other) noexcept
    : scanner_(other.scanner_), number_(other.number_), open_(other.open_) {
    other.scanner_ = nullptr;
}

Scan::~Scan() {
    // A scan the scanner has already replaced leaves the newer one's file be.
    if (scanner_ != nullptr && scanner_->scans_ == number_) {
        scanner_->EndScan();
    }
}

OpenFailure Scan::Failure() const {
    return scanner_->openFailure_;
}

bool Scan::SkippedAsBinary() const {
    return scanner_->skippedAsBinary_;
}

int Scan::Error() const {
    return scanner_->source_->Error();
}

std::string Scan::BuildQuote(std::int64_t Pos, int Radius) {
    std::string quote;
    BuildQuote(Pos, Radius, quote);
    return quote;
}

QuoteShape Scan::BuildQuote(std::int64_t Pos, int Radius, std::string& quote) {
    quote.clear();
    return AppendQuote(Pos, Radius, quote);
}

bool Scan::PartlySearched() const {
    return scanner_->active_ == Scanner::Searcher::Regex && scanner_->regexes_.Incomplete();
}

bool Scan::MatchesCut() const {
    return scanner_->active_ == Scanner::Searcher::Regex && scanner_->regexes_.Cut();
}

std::int64_t Scan::Size() const {
    return scanner_->Size();
}

std::int64_t Scan::SizeAtOpen() const {
    return scanner_->skippedAsBinary_ ? scanner_->skippedSize_ : scanner_->source_->SizeAtOpen();
}

std::int64_t Scan::ModifiedAtOpen() const {
    if (scanner_->skippedAsBinary_) {
        return scanner_->skippedModified_;
    }
    return scanner_->source_ == &scanner_->file_ ? scanner_->file_.Handle().ModifiedAtOpen() : 0;
}

FileIdentity Scan::Identity() const {
    return scanner_->source_ == &scanner_->file_ ? scanner_->file_.Handle().Identity()
                                                 : FileIdentity{};
}

FileStamp Scan::Stamp() const {
    return scanner_->source_ == &scanner_->file_ ? StampOf(scanner_->file_.Handle()) : FileStamp{};
}

bool Scan::Close() {
    return scanner_->scans_ == number_ && scanner_->file_.Handle().Close();
}

Scanner::Scanner(const PreparedPattern& pattern)
    : active_(pattern.Kind()),
      skipBinary_(pattern.Options().skipBinary),
      formWords_(pattern.Options().kind == PatternKind::Literal && pattern.Options().wholeWords) {
    forms_.Prepare(pattern.Forms());
    if (active_ == Searcher::Regex) {
        regexes_.Prepare(pattern.Expression(), pattern.Options().allEncodings);
    }
    matchBytes_.reserve(static_cast<std::size_t>(
        active_ == Searcher::Forms ? std::min(forms_.Longest(), QuoteMatchBytes) + 4
                                   : QuoteMatchBytes + 4));
    buffer_.resize(static_cast<std::size_t>(BlockSize + forms_.Longest()));
}

Scan Scanner::OpenFile(const std::string& path) {
    EndScan();
    source_ = &file_;
    const bool opened = file_.Handle().Open(path);
    openFailure_ = file_.Handle().Failure();
    return Begin(opened);
}

Scan Scanner::OpenFileAt(NativeDirectory directory, const std::string& name, bool listedAsFile) {
    EndScan();
    source_ = &file_;
    const bool opened = file_.Handle().OpenAt(directory, name, listedAsFile);
    openFailure_ = file_.Handle().Failure();
    return Begin(opened);
}

Scan Scanner::Feed(ByteSource& source) {
    EndScan();
    source_ = &source;
    openFailure_ = OpenFailure::None;
    return Begin(true);
}

// A scan that ended by an exception may have left its file open: the next
// one closes it first.
void Scanner::EndScan() {
    file_.Handle().Close();
}

// Whether the source's first bytes make it binary. They are read into the
// scan buffer, which the first block overwrites, at offset 0 and without
// moving the sequential position; a source whose first bytes cannot be read
// counts as text, so that its scan meets the error as any other would.
bool Scanner::SourceLooksBinary() {
    const std::int64_t read = source_->ReadAt(buffer_.data(), BinaryProbeSize, 0);
    return read > 0 && LooksBinary(std::string_view(reinterpret_cast<const char*>(buffer_.data()),
                                                    static_cast<std::size_t>(read)));
}

// Resets the scan state whatever the outcome of the open.
Scan Scanner::Begin(bool opened) {
    forms_.Reset();
    if (active_ == Searcher::Regex) {
        regexes_.Reset();
    }
    skippedAsBinary_ = opened && skipBinary_ && SourceLooksBinary();
    if (skippedAsBinary_) {
        skippedSize_ = source_->SizeAtOpen();
        skippedModified_ = source_ == &file_ ? file_.Handle().ModifiedAtOpen() : 0;
        EndScan();
        opened = false;
    }
    bufPos_ = 1;
    bufLen_ = 0;
    blocksRead_ = 0;
    patPos_ = 1;
    bufStart_ = 0;
    matchStart_ = -1;
    matchLen_ = 0;
    matchEnc_ = Encoding::Utf8;
    hitAt_ = -1;
    matchInBuffer_ = false;
    atEnd_ = false;
    regexSawBuffer_ = false;
    regexMatchWaiting_ = false;
    rangeStart_ = 0;
    rangeEnd_ = Unbounded;
    rangeEnded_ = false;
    fileEnded_ = false;
    readsHeld_ = false;
    scanStopped_ = false;
    return Scan(*this, ++scans_, opened);
}

namespace {

// The first read of a file longer than a block asks for one page, the later
// ones for a block. Linux starts reading ahead of a file with a window sized
// from its first read and grows it as the reads go on; grown from one page,
// the window stays ahead of the reads and the disk works while a block is
// scanned. A first read of a whole block waits for the disk more. A file of a
// block or less is read at once: a second read would only cost a call.
constexpr std::int64_t FirstReadSize = 4096;

}  // namespace

// Reads up to `count` (at most a block) of the source's next bytes into
// `into`, `readSoFar` bytes into it: the bytes read, 0 at the end, -1 on an
// error. A first block read in two reads is as long as any other.
std::int64_t Scanner::ReadNextBlock(unsigned char* into, std::int64_t readSoFar,
                                    std::int64_t count) {
    const std::int64_t size = source_->SizeAtOpen();
    if (blocksRead_ > 0 && size > 0 && size <= BlockSize && readSoFar == size) {
        // All the bytes the open found are read: the read that would return 0
        // is saved, one call of the few a small file costs. A file that grew
        // since returned more, and is read on.
        return 0;
    }
    if (blocksRead_ > 0 || size <= BlockSize || count <= FirstReadSize) {
        return source_->Read(into, count);
    }
    const std::int64_t first = source_->Read(into, FirstReadSize);
    if (first < FirstReadSize) {
        return first;  // the end of the file, an error, or a read that came up short
    }
    const std::int64_t rest = source_->Read(into + first, count - first);
    return rest > 0 ? first + rest : first;
}

// How many of the buffer's last bytes the next block must follow: for the
// forms, the unexamined tail that could still begin a match, from the current
// byte but no more than the longest form's length - 1 bytes; for a regular
// expression, whatever its search still needs, context included.
std::int64_t Scanner::BytesToKeep() const {
    if (active_ == Searcher::Regex) {
        const std::int64_t from =
            std::clamp<std::int64_t>(regexes_.KeepFrom() - bufStart_, 0, bufLen_);
        return bufLen_ - from;
    }
    const std::int64_t keepFrom = std::max<std::int64_t>(bufPos_, bufLen_ - forms_.Longest() + 2);
    return std::clamp<std::int64_t>(bufLen_ - keepFrom + 1, 0,
                                    static_cast<std::int64_t>(buffer_.size()) - BlockSize);
}

// How many bytes before a range's start the searcher looks at to decide a
// match at or after it: none for the forms (whole words read their few bytes
// beside a match themselves), the regular expression's context for it, the
// same that the scan of a whole file keeps before its earliest open start.
std::int64_t Scanner::LooksBehind() const {
    return active_ == Searcher::Regex ? regexes_.ContextBytes() : 0;
}

// No pattern to look for: an invalid one, or text with no form.
bool Scanner::NothingToFind() const {
    return active_ == Searcher::None || (active_ == Searcher::Forms && forms_.Empty());
}

// How many more bytes the forms' reads may take: up to as far as a match
// that starts before the range's end can reach.
std::int64_t Scanner::ReadRoom() const {
    if (active_ != Searcher::Forms || rangeEnd_ == Unbounded) {
        return BlockSize;
    }
    const std::int64_t reach = std::max<std::int64_t>(forms_.Longest() - 1, 0);
    const std::int64_t limit = rangeEnd_ > Unbounded - reach ? Unbounded : rangeEnd_ + reach;
    return limit - (bufStart_ + bufLen_);
}

// Whether the scan may read on: not once every start before the range's end
// is decided. A regular expression decides a start once the bytes that
// follow it hold its longest match and the slack RegexScan asks for, so its
// reads go past the range's end about that far, and a block.
bool Scanner::MayReadOn() const {
    if (rangeEnd_ == Unbounded) {
        return true;
    }
    if (active_ == Searcher::Regex) {
        return regexes_.NextStart() < rangeEnd_;
    }
    return ReadRoom() > 0;
}

bool Scanner::ReadBlock() {
    if (!MayReadOn()) {
        // Every start before the range's end is decided. Nothing moves, so
        // that a range made longer goes on from here.
        rangeEnded_ = true;
        readsHeld_ = true;
        return false;
    }
    readsHeld_ = false;
    KeepBufferedMatch();
    const std::int64_t count = std::min(BlockSize, ReadRoom());
    const std::int64_t keep = BytesToKeep();
    if (static_cast<std::int64_t>(buffer_.size()) < keep + BlockSize) {
        buffer_.resize(static_cast<std::size_t>(keep + BlockSize));
    }
    if (keep > 0) {
        std::memmove(buffer_.data(), buffer_.data() + bufLen_ - keep,
                     static_cast<std::size_t>(keep));
    }
    bufStart_ += std::max<std::int64_t>(bufLen_ - keep, 0);
    bufPos_ = 1;
    regexSawBuffer_ = false;
    const std::int64_t got = ReadNextBlock(buffer_.data() + keep, bufStart_ + keep, count);
    if (got <= 0) {
        fileEnded_ = got == 0;
        if (forms_.MixedLengths() || active_ == Searcher::Regex) {
            // A shorter form, or the regular expression, may still match in
            // the tail: it stays the buffer.
            bufLen_ = keep;
            atEnd_ = true;
            return false;
        }
        bufStart_ += keep;
        bufLen_ = 0;
        return false;
    }
    bufLen_ = keep + got;
    ++blocksRead_;
    return true;
}

bool Scanner::StartRange(std::int64_t start, std::int64_t end) {
    rangeStart_ = std::max<std::int64_t>(start, 0);
    rangeEnd_ = std::max(end, rangeStart_);
    rangeEnded_ = false;
    KeepBufferedMatch();
    hitAt_ = -1;
    const std::int64_t from = std::max<std::int64_t>(rangeStart_ - LooksBehind(), 0);
    bufStart_ = from;
    bufLen_ = 0;
    bufPos_ = 1;
    regexSawBuffer_ = false;
    regexMatchWaiting_ = false;
    if (active_ == Searcher::Regex) {
        regexes_.Reset(rangeStart_);
    }
    return source_->Seek(from) && ReadBlock();
}

void Scanner::ExtendRange(std::int64_t end) {
    if (end > rangeEnd_) {
        rangeEnd_ = end;
        rangeEnded_ = false;
    }
}

bool Scanner::Completed() const {
    return !scanStopped_ && (rangeEnded_ || fileEnded_ || NothingToFind());
}

std::int64_t Scanner::Offset() const {
    if (active_ == Searcher::Regex) {
        // A match found and not yet reported, or the earliest start the
        // search has not yet decided.
        return std::max(regexMatchWaiting_ ? regexes_.MatchStart() : regexes_.NextStart(),
                        rangeStart_);
    }
    return std::max(bufStart_ + bufPos_ - 1, rangeStart_);
}

std::int64_t Scanner::Size() const {
    int error = 0;
    const std::int64_t size = source_->Size(error);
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
