#pragma once
// Scanning for a prepared pattern (PreparedPattern.h), one source at a time,
// front to back in blocks. Calling order, which the types enforce:
//
//   Scanner scanner(pattern);           once per search, by the thread that scans
//   scanner.SetBetweenBlocks(hook);     optional, at any time
//   Scan scan = scanner.OpenFile(path); or OpenFileAt, or Feed(source)
//   if (!scan) ...                      scan.Failure(), Error(), SkippedAsBinary() say why
//   scan.ReadBlock();                   or scan.StartRange(start, end)
//   while (scan.FindFirstChar()) {
//       if (scan.MatchRest()) ...       MatchPosition, MatchLength, MatchEncoding,
//   }                                   AppendQuote / BuildQuote
//   scan.Completed(), PartlySearched(), Error() say how it ended.
//
// A Scanner takes what it needs from the pattern, which need not outlive it,
// and owns what its scans need and keeps from one to the next: the buffer,
// the searchers' state (a regular expression's match data and JIT stack among
// it) and the file it opens. A Scan is the one scan a scanner runs at a time:
// it closes its file when it ends (or on Close), and must not outlive its
// scanner. Opening another scan ends the one before, which may then only be
// destroyed. Scanners share nothing, so threads scan side by side with no
// locks, and one thread may run several scanners.
//
// Matches are leftmost first, then longest, and never overlap, in byte order
// across all forms and views (Engine.h).

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ByteSource.h"
#include "engine/Encoding.h"
#include "engine/Engine.h"
#include "engine/FileAccess.h"
#include "engine/FileStamp.h"
#include "engine/FormSearch.h"
#include "engine/PreparedPattern.h"
#include "engine/RegexScan.h"

namespace engine {

// Called by FindFirstChar after each block it reads while skipping, and while
// a regular expression works through costly text, at least once in every few
// PCRE2 calls; returning false ends the scan as if it had reached the end of
// its source. Lets the caller keep a user interface alive and stop a search
// during long runs without a hit.
using BlockHook = std::function<bool()>;

class Scanner;

class Scan {
  public:
    Scan(Scan&& other) noexcept;
    Scan& operator=(Scan&&) = delete;
    ~Scan();

    // Whether the source is open. A file that is not: Failure() says why, or
    // SkippedAsBinary().
    bool IsOpen() const { return open_; }
    explicit operator bool() const { return open_; }
    // Why the open failed (None after one that succeeded).
    OpenFailure Failure() const;
    // Whether the open failed only because the file opened and looked binary
    // while skipBinary was set. Such a file was read fine: callers that report
    // unreadable files must not count it.
    bool SkippedAsBinary() const;
    // The system's error code of the open, or of the last read that failed
    // since (0: none).
    int Error() const;

    // Reads the next block; the first call starts the scan of a whole source.
    bool ReadBlock();
    // Scans only the matches that start in [start, end) of the source, in
    // place of the first ReadBlock: false when it cannot be read from there.
    // The scan begins at `start` as if the source began there: a match that
    // starts before it is never reported, even one that reaches past it, and
    // the matches after start are those of a scan that begins there (which
    // differ from a whole scan's only where a match of the whole scan spans
    // `start`). The bytes a matcher looks at before a match (none for plain
    // text) are read as context. Reads go past `end` only as far as a match
    // that starts before it can reach.
    bool StartRange(std::int64_t start, std::int64_t end);
    // Moves the end of the range further, before or after the scan reached
    // it; the scan then goes on from where it stood.
    void ExtendRange(std::int64_t end);

    // Moves to the start of the next match of any form; false at the end of
    // the source, on a read error, at the end of a range, or when the hook
    // asked to stop.
    bool FindFirstChar();
    // Compares the forms from the current byte; true on a full match, which
    // then is the longest form that matches there.
    bool MatchRest();
    // 1-based offset of the match that MatchRest just reported.
    std::int64_t MatchPosition() const;
    // Bytes of the source that match covers (0 before a match).
    std::int64_t MatchLength() const;
    // The form that matched: Utf8 when the options are off.
    Encoding MatchEncoding() const;

    // Up to Radius bytes before the match, "[" the source's matched bytes
    // "]", up to Radius bytes after it; Pos is the position MatchRest just
    // reported. Empty when the context cannot be read; never moves the scan.
    // The context ends where reads of the source end, whatever size it
    // reports.
    std::string BuildQuote(std::int64_t Pos, int Radius);
    // The same into `quote`, whose storage is reused: no allocation per
    // match. Returns where the match sits in it (all zero for an empty quote).
    QuoteShape BuildQuote(std::int64_t Pos, int Radius, std::string& quote);
    // The same appended to `text`, which keeps what it held: many quotes in
    // one buffer, copied once. The shape is the appended quote's own.
    QuoteShape AppendQuote(std::int64_t Pos, int Radius, std::string& text);

    // After FindFirstChar returned false: whether the scan looked at every
    // start its range (or its source) has, stopping at the range's end or at
    // the end of the source; false when a read failed or the hook asked to
    // stop.
    bool Completed() const;
    // Whether part of the source could not be searched: a regular expression
    // ran into PCRE2's limits at some position, and the scan went on after it.
    bool PartlySearched() const;
    // Whether a regular expression's match may have run on past
    // MaxMatchBytes, and was cut there (RegexScan.h).
    bool MatchesCut() const;
    // 0-based offset where the scan stands: every match that starts before it
    // has been reported, and the next one starts at or after it.
    std::int64_t Offset() const;
    // 0-based offset up to which the scan's reads went.
    std::int64_t ReadOffset() const;

    // The source's first bytes as the first ReadBlock left them in the
    // buffer, without another read: what tells an archive or a document from
    // a plain file. Empty before that block or once the scan moved past it.
    std::string_view FirstBlock() const;
    // Reads up to `count` bytes from the source's start without moving the
    // scan, for a scan that begins with StartRange: the number read, or -1.
    std::int64_t ReadHead(void* into, std::int64_t count);

    // Size of the source; throws std::system_error when it cannot be queried.
    std::int64_t Size() const;
    // The size the open found, without asking the system again. A file skipped
    // as binary keeps what its open found, though it is closed.
    std::int64_t SizeAtOpen() const;
    // The file's time the open found (ScanHandle::ModifiedAtOpen), also for a
    // file skipped as binary; 0 for a source that is no file of its own.
    std::int64_t ModifiedAtOpen() const;
    // Which file the open reached (all zero for a source that is no file of
    // its own, or none): another open of the same name may reach another file.
    FileIdentity Identity() const;
    // The open file's size and time now (StampOf), for the rows of a file
    // with matches: no one needs to open the file again to learn them.
    // Unknown for a source that is no file of its own.
    FileStamp Stamp() const;

    // Ends the scan early: closes its file. True when a file was open and
    // closing it succeeded.
    bool Close();

    // The scan's state, for tests. BufPos and PatPos are 1-based; BufLen
    // counts the valid bytes of the buffer, which after a refill begin with
    // the few bytes of the previous block that could still start a match.
    // After a match that ends the buffer, BufPos stands one past it until
    // FindFirstChar refills. BufStart is the source offset of the buffer's
    // first byte.
    std::int64_t BufLen() const;
    std::int64_t BufPos() const;
    std::int64_t BlocksRead() const;
    std::int64_t PatPos() const;
    std::int64_t BufStart() const;

  private:
    friend class Scanner;
    Scan(Scanner& scanner, std::uint64_t number, bool open)
        : scanner_(&scanner), number_(number), open_(open) {}

    Scanner* scanner_;
    std::uint64_t number_;  // the scanner's how manyth scan
    bool open_;
};

class Scanner {
  public:
    explicit Scanner(const PreparedPattern& pattern);
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    void SetBetweenBlocks(BlockHook hook) { betweenBlocks_ = std::move(hook); }

    // Opens an existing regular file for reading. A file on a virtual file
    // system is never opened (see VirtualFileSystem.h). With skipBinary, a
    // binary file (BinaryContent.h) is closed again at once and reported as
    // not opened, with no open failure; its first bytes are read without
    // moving the file's position.
    Scan OpenFile(const std::string& path);
    // The same for the entry `name` of an open directory; `listedAsFile` as
    // for ScanHandle::OpenAt.
    Scan OpenFileAt(NativeDirectory directory, const std::string& name, bool listedAsFile = false);
    // Scans the bytes of `source`, which must outlive the scan, as a file of
    // those bytes (skipBinary included).
    Scan Feed(ByteSource& source);

    // The handle of the file this scanner opens, for tests that check how the
    // file is used: its descriptor's flags, or reads capped as some file
    // systems return them (ScanHandle::CapReads, which outlives each open).
    ScanHandle& FileHandle() { return file_.Handle(); }

  private:
    friend class Scan;
    using Searcher = PreparedPattern::Searcher;
    struct Context;

    Scan Begin(bool opened);
    void EndScan();
    bool SourceLooksBinary();

    // Scanner.cpp: the blocks.
    std::int64_t ReadNextBlock(unsigned char* into, std::int64_t readSoFar, std::int64_t count);
    std::int64_t BytesToKeep() const;
    std::int64_t LooksBehind() const;
    bool NothingToFind() const;
    std::int64_t ReadRoom() const;
    bool MayReadOn() const;
    bool ReadBlock();
    bool StartRange(std::int64_t start, std::int64_t end);
    void ExtendRange(std::int64_t end);
    bool Completed() const;
    std::int64_t Offset() const;
    std::int64_t Size() const;

    // Match.cpp: the matches.
    bool StopScan();
    bool FindRegexMatch();
    int SourceBytes(std::int64_t offset, int count, unsigned char* into);
    bool StandsAlone(int form, std::int64_t start);
    int LongestAlone(std::int64_t start);
    bool FindFirstChar();
    void KeepMatchBytes(std::int64_t start, std::int64_t length);
    bool ReportRegexMatch();
    void KeepBufferedMatch();
    bool MatchRest();

    // Quote.cpp: the quotes.
    Context ContextBytes(std::int64_t offset, std::int64_t count);
    const unsigned char* MatchData() const;
    std::int64_t ShownMatchBytes() const;
    QuoteShape AppendBufferedQuote(std::int64_t start, std::int64_t matchAt, std::int64_t radius,
                                   std::string& text) const;
    QuoteShape AppendQuote(std::int64_t Pos, int Radius, std::string& text);

    // The pattern's searchers, prepared once.
    Searcher active_;
    bool skipBinary_;
    // Literal text with "Palabras completas": a form's match also needs no
    // word character beside it.
    bool formWords_;
    FormSearch forms_;
    RegexScan regexes_;
    BlockHook betweenBlocks_;

    // Where the bytes come from: the scanner's own file, or a fed source.
    FileSource file_;
    ByteSource* source_ = &file_;
    OpenFailure openFailure_ = OpenFailure::None;
    bool skippedAsBinary_ = false;
    // A file skipped as binary: its size and time as its open found them,
    // before it was closed.
    std::int64_t skippedSize_ = 0;
    std::int64_t skippedModified_ = 0;
    // How many scans began: the number of the one that may still run.
    std::uint64_t scans_ = 0;

    // Valid bytes are buffer_[0, bufLen_); bufPos_ is 1-based, so the current
    // byte is buffer_[bufPos_ - 1]. After a refill the buffer starts with the
    // bytes of the previous block that could still begin a match (at most
    // the longest form's length - 1 of them), followed by the new block; its
    // capacity is therefore BlockSize + that length.
    std::vector<unsigned char> buffer_;
    std::int64_t bufLen_ = 0;
    std::int64_t bufPos_ = 0;
    std::int64_t blocksRead_ = 0;
    std::int64_t patPos_ = 0;
    // Source offset of buffer_[0]: the bytes consumed before the buffer,
    // counted from what the reads returned rather than assumed from full
    // blocks.
    std::int64_t bufStart_ = 0;

    // The match MatchRest reported last: its 0-based offset (-1 before one),
    // length and encoding.
    std::int64_t matchStart_ = -1;
    std::int64_t matchLen_ = 0;
    Encoding matchEnc_ = Encoding::Utf8;
    // The form FindFirstChar found at source offset hitAt_, the longest there
    // (with whole words, the longest standing alone): MatchRest takes it
    // without comparing again. -1 where FindFirstChar found none since the
    // last move.
    int hitForm_ = -1;
    std::int64_t hitAt_ = -1;
    // The match lies whole in the buffer, and its bytes are read from there;
    // a move of the buffer first keeps them in matchBytes_
    // (KeepBufferedMatch): as many as a quote may show and a character more.
    bool matchInBuffer_ = false;
    std::string matchBytes_;
    // Context bytes read from the source for a quote.
    unsigned char quoteBuffer_[QuoteReadSize] = {};

    // The source has ended and the buffer holds its last bytes, where a form
    // shorter than the longest may still match, or a regular expression still
    // has matches to report.
    bool atEnd_ = false;
    // The regular expression search has seen the buffer as it is now.
    bool regexSawBuffer_ = false;
    // FindFirstChar found a regular expression's match; MatchRest reports it.
    bool regexMatchWaiting_ = false;

    // The scan reports the matches that start in [rangeStart_, rangeEnd_);
    // a whole source's scan has [0, Unbounded).
    static constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max();
    std::int64_t rangeStart_ = 0;
    std::int64_t rangeEnd_ = Unbounded;
    // The scan decided every start before rangeEnd_; ExtendRange goes on.
    bool rangeEnded_ = false;
    // A read found the end of the source.
    bool fileEnded_ = false;
    // ReadBlock read nothing, held back by the range's end.
    bool readsHeld_ = false;
    // The hook asked the scan to stop.
    bool scanStopped_ = false;
};

// A scan's calls go straight to its scanner's.
inline bool Scan::ReadBlock() {
    return scanner_->ReadBlock();
}
inline bool Scan::StartRange(std::int64_t start, std::int64_t end) {
    return scanner_->StartRange(start, end);
}
inline void Scan::ExtendRange(std::int64_t end) {
    scanner_->ExtendRange(end);
}
inline bool Scan::FindFirstChar() {
    return scanner_->FindFirstChar();
}
inline bool Scan::MatchRest() {
    return scanner_->MatchRest();
}
inline std::int64_t Scan::MatchPosition() const {
    return scanner_->matchStart_ + 1;
}
inline std::int64_t Scan::MatchLength() const {
    return scanner_->matchLen_;
}
inline Encoding Scan::MatchEncoding() const {
    return scanner_->matchEnc_;
}
inline QuoteShape Scan::AppendQuote(std::int64_t Pos, int Radius, std::string& text) {
    return scanner_->AppendQuote(Pos, Radius, text);
}
inline bool Scan::Completed() const {
    return scanner_->Completed();
}
inline std::int64_t Scan::Offset() const {
    return scanner_->Offset();
}
inline std::int64_t Scan::ReadOffset() const {
    return scanner_->bufStart_ + scanner_->bufLen_;
}
inline std::string_view Scan::FirstBlock() const {
    if (scanner_->bufStart_ != 0 || scanner_->blocksRead_ != 1) {
        return {};
    }
    return {reinterpret_cast<const char*>(scanner_->buffer_.data()),
            static_cast<std::size_t>(scanner_->bufLen_)};
}
inline std::int64_t Scan::ReadHead(void* into, std::int64_t count) {
    return scanner_->source_->ReadAt(into, count, 0);
}
inline std::int64_t Scan::BufLen() const {
    return scanner_->bufLen_;
}
inline std::int64_t Scan::BufPos() const {
    return scanner_->bufPos_;
}
inline std::int64_t Scan::BlocksRead() const {
    return scanner_->blocksRead_;
}
inline std::int64_t Scan::PatPos() const {
    return scanner_->patPos_;
}
inline std::int64_t Scan::BufStart() const {
    return scanner_->bufStart_;
}

}  // namespace engine
