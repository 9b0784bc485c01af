#pragma once
// Finds a regular expression's matches in a file read block by block: the
// scan buffer is read through one or more views (TextView.h), UTF-8 alone or,
// for every encoding, Windows-1252, UTF-16LE and UTF-16BE too. Each view is
// searched on its own; the leftmost match of any view wins, then the longest,
// then the first in that order, and every view goes on after its end.
//
// Across blocks: PCRE2 is asked for partial matches while bytes may follow, so
// a match that runs into the end of the buffer is looked for again once more
// bytes are in; the subject then ends before the line ends that close the
// buffer, where PCRE2 could not tell a "^" after them. The buffer keeps,
// before the earliest start still open, the bytes lookbehinds may read.
//
// A match is at most MaxMatchBytes long. Where a start's match runs on, or
// might, past that many bytes, the search looks from that start for the
// leftmost match that ends by a cut MaxMatchBytes on, the text beyond the cut
// seen as it is; with none, it goes on from halfway to the cut (a run that a+
// matches comes in pieces of MaxMatchBytes; a match of up to half of it is
// never missed). Cut() then tells the file's reader. The same holds however
// the blocks fall.
//
// Costly text: each PCRE2 call is bounded by a match limit, a few
// milliseconds of work. A call that runs into it over many start positions is
// repeated over fewer; a single start position that runs into it is skipped,
// the file is marked incomplete, and the search goes on at the next position.
//
// Everything here belongs to one scanner (Scanner.h): the compiled pattern is
// shared read-only, the match data and JIT stack are this object's own.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Finder.h"
#include "engine/Regex.h"
#include "engine/TextView.h"

namespace engine {

inline constexpr std::int64_t MaxMatchBytes = 65536;
// A match that ran into the buffer's end is cut only when this many bytes
// beyond the longest match are in, so that a match of exactly MaxMatchBytes
// still sees what follows it.
inline constexpr std::int64_t CutSlack = 4096;

class RegexScan {
  public:
    RegexScan();
    ~RegexScan();
    RegexScan(const RegexScan&) = delete;
    RegexScan& operator=(const RegexScan&) = delete;

    // Per pattern: the views follow allEncodings.
    void Prepare(std::shared_ptr<const Regex> regex, bool allEncodings);
    // Per file, or per start of a scan at `from` (file offset).
    void Reset(std::int64_t from = 0);
    // After each change of the scan buffer: raw[0, size) at file offset base.
    // `atEnd`: no bytes follow them.
    void SetBuffer(const unsigned char* raw, std::int64_t size, std::int64_t base, bool atEnd);

    enum class Step { Match, NeedMore, Exhausted };
    // Looks for the next match in the current buffer. Match: MatchStart(),
    // MatchEnd() and MatchEncoding() say where; the next Find goes on after
    // it. NeedMore: the buffer must be refilled keeping KeepFrom() on.
    // Exhausted: no further match in these bytes, and none can follow.
    // `keepGoing`, when set, is called at least once in every few PCRE2
    // calls; when it returns false the search returns Exhausted.
    Step Find(const std::function<bool()>& keepGoing);
    std::int64_t MatchStart() const { return match_.start; }
    std::int64_t MatchEnd() const { return match_.end; }
    Encoding MatchEncoding() const { return match_.encoding; }
    // The earliest file offset the next Find needs in the buffer.
    std::int64_t KeepFrom() const;
    // The earliest file offset where a match not yet handed back may start:
    // every start before it is decided.
    std::int64_t NextStart() const;
    // How many bytes before a start position the pattern may look at.
    std::int64_t ContextBytes() const { return regex_->ContextBytes(); }
    // Whether a start position was skipped because PCRE2's limits stopped it.
    bool Incomplete() const { return incomplete_; }
    // Whether a match may have been cut by the bound of MaxMatchBytes: some
    // start's match ran on, or might have, past it.
    bool Cut() const { return cut_; }
    // Whether the last Find ended because `keepGoing` said so.
    bool Stopped() const { return stopped_; }

  private:
    struct Found {
        std::int64_t start = -1;  // file offsets; start -1: none
        std::int64_t end = -1;
        Encoding encoding = Encoding::Utf8;
    };
    struct Anchor;
    struct View;
    class Matcher;

    std::int64_t SubjectEnd(const TextView& text) const;
    bool WordGoesOn(const TextView& text, std::int64_t end) const;
    void StepView(View& view);
    bool NextWindow(View& view, std::int64_t& first, std::int64_t& last);
    void SearchBeforeCut(View& view, std::int64_t start, std::uint32_t notBol);
    void Accept(View& view, std::int64_t start, std::int64_t end);

    std::shared_ptr<const Regex> regex_;
    std::unique_ptr<Matcher> matcher_;
    std::vector<View> views_;
    Found match_;
    bool atEnd_ = false;
    bool incomplete_ = false;
    bool cut_ = false;
    bool stopped_ = false;
    const std::function<bool()>* keepGoing_ = nullptr;
    int callsUntilCheck_ = 0;
};

}  // namespace engine
