#pragma once
// The state of the engine's searchers, shared by the engine's own files:
// Engine.cpp prepares the pattern and reads the blocks, Match.cpp finds the
// matches. Thread-local like all of the engine's state.

#include <cstdint>
#include <limits>

#include "engine/Encoding.h"
#include "engine/Engine.h"
#include "engine/FormSearch.h"
#include "engine/RegexScan.h"

namespace engine {

// The scalars are constinit: the files that read them, Match.cpp among them,
// then reach them directly rather than through a call that first checks
// whether they need initializing, once per use in the scan's loop.

// Which search runs the pattern: the forms (literal text and byte
// sequences), a regular expression, or none (an invalid pattern).
enum class Searcher : std::uint8_t { Forms, Regex, None };

extern constinit thread_local PatternOptions Options;
extern thread_local FormSearch Forms;
extern thread_local RegexScan Regexes;
extern constinit thread_local Searcher Active;
// Literal text with "Palabras completas": a form's match also needs no word
// character beside it.
extern constinit thread_local bool FormWords;
// The file has ended and the buffer holds its last bytes, where a form
// shorter than the longest may still match, or a regular expression still
// has matches to report.
extern constinit thread_local bool AtEnd;
// The regular expression search has seen the buffer as it is now.
extern constinit thread_local bool RegexSawBuffer;
// FindFirstChar found a regular expression's match; MatchRest reports it.
extern constinit thread_local bool RegexMatchWaiting;
// The match MatchRest reported last.
extern constinit thread_local std::int64_t MatchLen;
extern constinit thread_local Encoding MatchEnc;
// The form FindFirstChar found at file offset HitAt, the longest there (with
// whole words, the longest standing alone): MatchRest takes it without
// comparing again. -1 where FindFirstChar found none since the last move.
extern constinit thread_local int HitForm;
extern constinit thread_local std::int64_t HitAt;
// The match MatchRest reported last lies whole in the scan buffer, and its
// bytes are read from there; a move of the buffer first keeps them in
// MatchBytes (KeepBufferedMatch).
extern constinit thread_local bool MatchInBuffer;
void KeepBufferedMatch();

// The range a scan reports matches from: those that start in
// [RangeStart, RangeEnd). A whole file's scan has [0, RangeUnbounded).
inline constexpr std::int64_t RangeUnbounded = std::numeric_limits<std::int64_t>::max();
extern constinit thread_local std::int64_t RangeStart;
extern constinit thread_local std::int64_t RangeEnd;
// The scan decided every start before RangeEnd; ExtendRange goes on.
extern constinit thread_local bool RangeEnded;
// A read found the end of the file.
extern constinit thread_local bool FileEnded;
// ReadBlock read nothing, held back by the range's end.
extern constinit thread_local bool ReadsHeld;
// BetweenBlocks asked the scan to stop.
extern constinit thread_local bool ScanStopped;

}  // namespace engine
