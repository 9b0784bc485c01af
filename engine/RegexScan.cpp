#include "engine/RegexScan.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/WordChars.h"

namespace engine {

namespace {

// Work PCRE2 may do in one call: about a millisecond or two of a runaway
// pattern, so that a stop is seen within tens of milliseconds whatever the
// pattern does.
constexpr std::uint32_t MatchLimit = 1000000;
// After a start position ran into the limit, the next ones get less: a
// pattern that explodes on one position mostly explodes on the next too (a
// long run of the same letter), and the search must still get through it.
constexpr std::uint32_t StrainedMatchLimit = 20000;
// PCRE2 calls between two calls of the caller's keep-going check.
constexpr int CallsPerCheck = 8;
// Start positions per call, unbounded until a call runs into the limit.
constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max();
// Past this many start positions a narrowed call is unbounded again.
constexpr std::int64_t WideEnough = std::int64_t{1} << 20;

bool HasHighByte(const unsigned char* data, std::int64_t size) {
    constexpr std::int64_t Chunk = 256;  // looked at together, then tested once
    std::int64_t i = 0;
    for (; i + Chunk <= size; i += Chunk) {
        std::uint64_t any = 0;
        for (std::int64_t k = 0; k < Chunk; k += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + i + k, 8);
            any |= word;
        }
        if ((any & 0x8080808080808080ull) != 0) {
            return true;
        }
    }
    for (; i < size; ++i) {
        if (data[i] >= 0x80) {
            return true;
        }
    }
    return false;
}

// Whether data[0, size) is well-formed UTF-8 as PCRE2 sees it: no overlong
// forms, surrogates or code points past U+10FFFF.
bool WellFormedUtf8(const unsigned char* data, std::int64_t size) {
    std::int64_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;  // the bounds of the second byte
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > size || data[i + 1] < low || data[i + 1] > high) {
            return false;
        }
        for (int k = 2; k < length; ++k) {
            if ((data[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace

// What one call of PCRE2 found.
struct Outcome {
    int rc = PCRE2_ERROR_NOMATCH;
    std::int64_t start = 0;  // view indices
    std::int64_t end = 0;
    bool Matched() const { return rc >= 0; }
    bool Partial() const { return rc == PCRE2_ERROR_PARTIAL; }
    bool NoMatch() const { return rc == PCRE2_ERROR_NOMATCH; }
};

// This scanner's match data, match context and JIT stack.
class RegexScan::Matcher {
  public:
    Matcher()
        : data_(pcre2_match_data_create(1, nullptr)),
          context_(pcre2_match_context_create(nullptr)),
          stack_(pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr)) {
        if (context_ != nullptr && stack_ != nullptr) {
            pcre2_jit_stack_assign(context_, nullptr, stack_);
        }
    }
    ~Matcher() {
        pcre2_jit_stack_free(stack_);
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
    }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // Starts from `first` up to `last` (Unbounded: any) in subject[0, length).
    // With `endBy`, the regex's bounded code, for matches that end by it.
    Outcome Run(const Regex& regex, const unsigned char* subject, std::int64_t length,
                std::int64_t first, std::int64_t last, std::uint32_t options, std::uint32_t limit,
                std::int64_t endBy = Unbounded) {
        if (data_ == nullptr || context_ == nullptr) {
            return {PCRE2_ERROR_NOMEMORY};
        }
        pcre2_set_match_limit(context_, limit);
        pcre2_set_offset_limit(context_,
                               last == Unbounded ? PCRE2_UNSET : static_cast<PCRE2_SIZE>(last));
        const bool bounded = endBy != Unbounded;
        endBy_ = static_cast<PCRE2_SIZE>(bounded ? endBy : 0);
        pcre2_set_callout(context_, bounded ? &RefuseEndsPast : nullptr, &endBy_);
        const auto* code = bounded ? regex.BoundedCode() : regex.Code();
        const bool jit = bounded ? regex.BoundedJit() : regex.Jit();
        const auto size = static_cast<PCRE2_SIZE>(length);
        const auto from = static_cast<PCRE2_SIZE>(first);
        int rc = jit ? pcre2_jit_match(code, subject, size, from, options, data_, context_)
                     : pcre2_match(code, subject, size, from, options, data_, context_);
        if (jit && (rc >= 0 || rc == PCRE2_ERROR_PARTIAL) && !JitSpanSound(subject)) {
            // PCRE2 10.42's JIT can read a stray byte as the start of a
            // character and match across the bytes after it (a caseless
            // class with k or s, for one); the interpreter reads it as one
            // byte that is no character.
            rc = pcre2_match(code, subject, size, from, options | PCRE2_NO_JIT, data_, context_);
        }
        Outcome outcome{rc};
        if (rc >= 0 || rc == PCRE2_ERROR_PARTIAL) {
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
            outcome.start = static_cast<std::int64_t>(ovector[0]);
            outcome.end = static_cast<std::int64_t>(ovector[1]);
        }
        return outcome;
    }

  private:
    // Whether the JIT's match or partial match spans well-formed UTF-8 only.
    bool JitSpanSound(const unsigned char* subject) const {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
        const auto start = static_cast<std::int64_t>(std::min(ovector[0], ovector[1]));
        const auto end = static_cast<std::int64_t>(std::max(ovector[0], ovector[1]));
        return !HasHighByte(subject + start, end - start) ||
               WellFormedUtf8(subject + start, end - start);
    }

    // The bounded code's callout: a match may end at `*endBy` at the most.
    // It depends on the place alone, never on where the attempt began, so
    // PCRE2's own ways of skipping starts stay sound.
    static int RefuseEndsPast(pcre2_callout_block* block, void* endBy) {
        return block->current_position > *static_cast<const PCRE2_SIZE*>(endBy) ? 1 : 0;
    }

    pcre2_match_data* data_;
    pcre2_match_context* context_;
    pcre2_jit_stack* stack_;
    PCRE2_SIZE endBy_ = 0;
};

// One anchor literal of the plan, looked for in one view.
struct RegexScan::Anchor {
    Finder finder;
    AnchorPrefix prefix;
    std::int64_t length = 0;
    std::int64_t cursor = 0;  // view index: occurrences before it are done with
    std::int64_t next = -1;   // the first occurrence at or after cursor; -1: none
    bool known = false;       // whether next is up to date for this buffer
    // Found ahead, when windows merge: the first occurrence at or after
    // peekFrom is peekNext (-1: none); peekFrom -1: nothing found ahead.
    std::int64_t peekFrom = -1;
    std::int64_t peekNext = -1;

    // Whether what was found ahead tells the first occurrence at or after `from`.
    bool PeekTells(std::int64_t from) const {
        return peekFrom >= 0 && peekFrom <= from && (peekNext < 0 || peekNext >= from);
    }
};

struct RegexScan::View {
    enum class State { Searching, Pending, NeedMore, Exhausted, Skipped };

    explicit View(Encoding encoding) : text(encoding) {}

    TextView text;
    std::vector<Anchor> anchors;
    State state = State::Searching;
    std::int64_t from = 0;  // file offset: no match of this view starts before it
    Found pending;          // State::Pending
    std::int64_t probeSpan = Unbounded;
    bool strained = false;
    // File offset where the last window ended when it held no match; -1
    // when it held one, or was no window of anchors.
    std::int64_t noMatchEnd = -1;
};

RegexScan::RegexScan() : matcher_(std::make_unique<Matcher>()) {}

RegexScan::~RegexScan() = default;

void RegexScan::Prepare(std::shared_ptr<const Regex> regex, bool allEncodings) {
    regex_ = std::move(regex);
    views_.clear();
    const Encoding all[] = {Encoding::Utf8, Encoding::Windows1252, Encoding::Utf16LE,
                            Encoding::Utf16BE};
    for (const Encoding encoding : all) {
        if (encoding != Encoding::Utf8 && !allEncodings) {
            break;
        }
        View& view = views_.emplace_back(encoding);
        for (const RegexAnchor& anchor : regex_->Plan().anchors) {
            Anchor& added = view.anchors.emplace_back();
            added.finder.Prepare(anchor.literal);
            added.prefix = anchor.prefix;
            added.length = anchor.literal.Length();
        }
    }
    Reset();
}

void RegexScan::Reset(std::int64_t from) {
    for (View& view : views_) {
        view.state = View::State::Searching;
        view.from = from;
        view.pending = {};
        view.probeSpan = Unbounded;
        view.strained = false;
        view.noMatchEnd = -1;
        for (Anchor& anchor : view.anchors) {
            anchor.finder.Reset();
            anchor.known = false;
            anchor.peekFrom = -1;
        }
    }
    match_ = {};
    atEnd_ = false;
    incomplete_ = false;
    cut_ = false;
    stopped_ = false;
    callsUntilCheck_ = CallsPerCheck;
}

void RegexScan::SetBuffer(const unsigned char* raw, std::int64_t size, std::int64_t base,
                          bool atEnd) {
    atEnd_ = atEnd;
    // Decided once per buffer: Windows-1252 reads ASCII as UTF-8 does, and
    // UTF-16 writes an ASCII character with a 0x00 byte.
    const bool highBytes = views_.size() > 1 && HasHighByte(raw, size);
    const bool zeroBytes =
        views_.size() > 1 && std::memchr(raw, 0, static_cast<std::size_t>(size)) != nullptr;
    const std::int64_t utf8From = views_.empty() ? 0 : views_[0].from;
    for (View& view : views_) {
        for (Anchor& anchor : view.anchors) {
            anchor.known = false;
            anchor.cursor = 0;
            anchor.peekFrom = -1;
        }
        if (view.state == View::State::Pending) {
            view.text.Decode(raw, size, base, atEnd);
            continue;
        }
        const Encoding encoding = view.text.GetEncoding();
        if (encoding == Encoding::Windows1252 && view.state == View::State::Skipped) {
            // It skipped bytes that read the same in UTF-8: it stands where that view does.
            view.from = std::max(view.from, utf8From);
        }
        view.state = View::State::Searching;
        if (encoding == Encoding::Windows1252 && !highBytes) {
            view.state = View::State::Skipped;
            continue;
        }
        const bool utf16 = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
        if (utf16 && !zeroBytes && regex_->NeedsAscii()) {
            // No match lies inside these bytes; one may start in their last
            // MaxMatchBytes and go on into the next ones.
            view.from = std::max(view.from, base + size - MaxMatchBytes);
            view.state = atEnd ? View::State::Exhausted : View::State::NeedMore;
            continue;
        }
        view.text.Decode(raw, size, base, atEnd);
    }
}

std::int64_t RegexScan::KeepFrom() const {
    const std::int64_t keep = NextStart();
    if (keep == std::numeric_limits<std::int64_t>::max()) {
        return keep;
    }
    return std::max<std::int64_t>(keep - regex_->ContextBytes(), 0);
}

std::int64_t RegexScan::NextStart() const {
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const View& view : views_) {
        switch (view.state) {
            case View::State::Pending:
                next = std::min(next, view.pending.start);
                break;
            case View::State::Searching:
            case View::State::NeedMore:
                next = std::min(next, view.from);
                break;
            case View::State::Exhausted:
            case View::State::Skipped:
                break;
        }
    }
    return next;
}

RegexScan::Step RegexScan::Find(const std::function<bool()>& keepGoing) {
    keepGoing_ = &keepGoing;
    for (View& view : views_) {
        if (view.state == View::State::Searching) {
            StepView(view);
        }
        if (stopped_) {
            return Step::Exhausted;
        }
    }
    const View* best = nullptr;
    std::int64_t wait = std::numeric_limits<std::int64_t>::max();
    for (const View& view : views_) {
        if (view.state == View::State::NeedMore) {
            wait = std::min(wait, view.from);
        } else if (view.state == View::State::Pending) {
            const Found& found = view.pending;
            if (best == nullptr || found.start < best->pending.start ||
                (found.start == best->pending.start && found.end > best->pending.end)) {
                best = &view;
            }
        }
    }
    if (best != nullptr && best->pending.start < wait) {
        match_ = best->pending;
        for (View& view : views_) {
            view.from = std::max(view.from, match_.end);
            if (view.state == View::State::Pending && view.pending.start < match_.end) {
                view.state = View::State::Searching;
            }
        }
        return Step::Match;
    }
    return wait != std::numeric_limits<std::int64_t>::max() ? Step::NeedMore : Step::Exhausted;
}

// Where PCRE2's subject ends in this buffer. Followed by more bytes, it ends
// before the line ends that close the buffer: PCRE2 reports no partial match
// for a "^" after a line end at the end of its subject, and would take a
// start whose match needs the next line for one that cannot match.
std::int64_t RegexScan::SubjectEnd(const TextView& text) const {
    std::int64_t end = text.Size();
    if (atEnd_) {
        return end;
    }
    const std::int64_t floor = std::max<std::int64_t>(end - CutSlack, 0);
    while (end > floor && (text.Data()[end - 1] == '\n' || text.Data()[end - 1] == '\r')) {
        --end;
    }
    return end;
}

bool RegexScan::WordGoesOn(const TextView& text, std::int64_t end) const {
    if (!regex_->ChecksWordEnd() || end >= text.Size()) {
        return false;
    }
    const int count = static_cast<int>(std::min<std::int64_t>(4, text.Size() - end));
    return WordCharAfter(text.Data() + end, count, Encoding::Utf8);
}

void RegexScan::StepView(View& view) {
    const TextView& text = view.text;
    const std::int64_t end = SubjectEnd(text);
    for (;;) {
        if (--callsUntilCheck_ <= 0) {
            callsUntilCheck_ = CallsPerCheck;
            if (*keepGoing_ && !(*keepGoing_)()) {
                stopped_ = true;
                return;
            }
        }
        std::int64_t first = 0;
        std::int64_t last = Unbounded;
        if (!NextWindow(view, first, last) || first >= end) {
            if (first < end || atEnd_) {
                view.state = atEnd_ ? View::State::Exhausted : View::State::NeedMore;
            } else {
                view.from = std::max(view.from, text.FileOffset(end));
                view.state = View::State::NeedMore;
            }
            return;
        }
        const std::int64_t callLast =
            view.probeSpan == Unbounded ? last : std::min(last, first + view.probeSpan);
        std::uint32_t options = PCRE2_NOTEMPTY;
        options |= atEnd_ ? 0 : PCRE2_PARTIAL_HARD;
        options |= text.Begin() > 0 ? PCRE2_NOTBOL : 0;
        const Outcome outcome = matcher_->Run(*regex_, text.Data(), end, first, callLast, options,
                                              view.strained ? StrainedMatchLimit : MatchLimit);
        if (outcome.Matched() || outcome.NoMatch()) {
            view.strained = false;
            if (view.probeSpan != Unbounded) {
                view.probeSpan = view.probeSpan >= WideEnough ? Unbounded : view.probeSpan * 4 + 1;
            }
        }
        if (outcome.Matched()) {
            if (text.FileOffset(outcome.end) - text.FileOffset(outcome.start) > MaxMatchBytes) {
                SearchBeforeCut(view, outcome.start, options & PCRE2_NOTBOL);
                if (view.state != View::State::Searching) {
                    return;
                }
                continue;
            }
            if (regex_->ChecksWordEnd() && outcome.end >= text.Size() && !atEnd_) {
                view.from = text.FileOffset(outcome.start);  // what follows is still to come
                view.state = View::State::NeedMore;
                return;
            }
            if (WordGoesOn(text, outcome.end)) {
                // A whole-word match that (*ACCEPT) ended inside a word:
                // none at this start.
                view.from = text.FileOffset(outcome.start) + 1;
                continue;
            }
            Accept(view, outcome.start, outcome.end);
            return;
        }
        // A window that held no match, ending at an occurrence: the next one
        // may take on from it.
        view.noMatchEnd = outcome.NoMatch() && last != Unbounded ? text.FileOffset(callLast) : -1;
        if (outcome.NoMatch()) {
            // No start up to callLast can match, whatever bytes follow.
            const std::int64_t decided = callLast == Unbounded ? end : std::min(callLast + 1, end);
            view.from = std::max(view.from, text.FileOffset(decided));
            continue;
        }
        if (outcome.Partial()) {
            view.from = text.FileOffset(outcome.start);
            SearchBeforeCut(view, outcome.start, options & PCRE2_NOTBOL);
            if (view.state != View::State::Searching) {
                return;
            }
            continue;
        }
        // PCRE2's limits stopped the call (or it failed otherwise).
        if (callLast == first) {
            incomplete_ = true;
            view.strained = true;
            view.from = text.FileOffset(first) + 1;
        } else {
            const std::int64_t span = (callLast == Unbounded ? end : callLast) - first;
            view.probeSpan = span / 8;
        }
        callsUntilCheck_ = 0;  // that call took long: check at once
    }
}

// A start whose match may run on past MaxMatchBytes: once the bytes the cut
// needs are in, one call looks from there for the leftmost match that ends by
// the cut, MaxMatchBytes on, with the text beyond it seen as it is (the cut is
// no end of the text to "$", "\z" or "\b"). Every start in the first half
// before the cut is then decided; the second half is searched again from the
// next call on, so that no match of up to half the bound is missed. The
// call's bound does not depend on where each attempt starts, so PCRE2 skips
// through a long run in one pass, and the cost stays linear in the text.
void RegexScan::SearchBeforeCut(View& view, std::int64_t start, std::uint32_t notBol) {
    const TextView& text = view.text;
    const std::int64_t at = text.FileOffset(start);
    if (!atEnd_ && text.End() - at < MaxMatchBytes + CutSlack) {
        view.from = at;
        view.state = View::State::NeedMore;
        return;
    }
    cut_ = true;
    const std::int64_t cut = text.IndexOf(at + MaxMatchBytes);
    const std::int64_t end = text.IndexOf(at + MaxMatchBytes + CutSlack);
    const bool textEnds = atEnd_ && end == text.Size();
    const std::uint32_t options = PCRE2_NOTEMPTY | notBol | (textEnds ? 0 : PCRE2_NOTEOL);
    const Outcome outcome =
        regex_->BoundedCode() != nullptr
            ? matcher_->Run(*regex_, text.Data(), end, start, cut, options, MatchLimit, cut)
            : matcher_->Run(*regex_, text.Data(), cut, start, cut, options | PCRE2_NOTEOL,
                            MatchLimit);
    if (outcome.Matched() && outcome.end <= cut) {
        Accept(view, outcome.start, outcome.end);
        return;
    }
    if (!outcome.Matched() && !outcome.NoMatch()) {
        incomplete_ = true;
    }
    view.from = std::max(at + 1, at + MaxMatchBytes / 2);
    view.state = View::State::Searching;
}

void RegexScan::Accept(View& view, std::int64_t start, std::int64_t end) {
    view.pending = {view.text.FileOffset(start), view.text.FileOffset(end),
                    view.text.GetEncoding()};
    view.state = View::State::Pending;
}

bool RegexScan::NextWindow(View& view, std::int64_t& first, std::int64_t& last) {
    const TextView& text = view.text;
    const std::int64_t start = text.IndexOf(view.from);
    if (view.anchors.empty()) {
        first = start;
        last = Unbounded;
        return start < text.Size();
    }
    const unsigned char* data = text.Data();
    const auto backScan = [data, start](const Anchor& anchor, std::int64_t at) {
        const std::int64_t floor = std::max(start, at - MaxMatchBytes);
        if (anchor.prefix.bytes.all()) {
            return floor;
        }
        std::int64_t i = at;
        while (i > floor && anchor.prefix.bytes[data[i - 1]]) {
            --i;
        }
        return i;
    };
    std::int64_t bestFirst = Unbounded;
    std::int64_t bestLast = Unbounded;
    Anchor* best = nullptr;
    for (Anchor& anchor : view.anchors) {
        for (;;) {
            const std::int64_t lookFrom = std::max(start, anchor.cursor);
            if (!anchor.known || (anchor.next >= 0 && anchor.next < lookFrom)) {
                if (anchor.PeekTells(lookFrom)) [[unlikely]] {
                    anchor.next = anchor.peekNext;
                } else {
                    anchor.next = anchor.finder.Find(data, lookFrom, text.Size());
                }
                anchor.cursor = lookFrom;
                anchor.known = true;
            }
            if (anchor.next < 0) {
                break;
            }
            const std::int64_t earliest = backScan(anchor, anchor.next);
            if (anchor.next - earliest >= anchor.prefix.minBytes) {
                if (earliest < bestFirst) {
                    bestFirst = earliest;
                    bestLast = anchor.next;
                    best = &anchor;
                }
                break;
            }
            anchor.cursor = anchor.next + 1;  // too little room before it for its prefix
            anchor.known = false;
        }
    }
    if (best != nullptr) {
        // A window that takes on right where one that held no match ended
        // is one of a run: occurrences whose prefixes reach back to the one
        // before make one window, and one call searches the run (a line of
        // spaces for " +$"), where a call for each would go through the rest
        // of the run each time. Elsewhere each window stays one occurrence.
        const bool inRun =
            view.noMatchEnd >= 0 && text.FileOffset(bestFirst) <= view.noMatchEnd + 1;
        while (inRun) {
            const std::int64_t next = best->finder.Find(data, bestLast + 1, text.Size());
            best->peekFrom = bestLast + 1;  // the next window starts there most often
            best->peekNext = next;
            if (next < 0 || backScan(*best, next) > bestLast + 1) {
                break;
            }
            bestLast = next;
        }
        first = bestFirst;
        last = bestLast;
        return true;
    }
    // No occurrence lies whole in the view: a match may still hold one that
    // the next bytes complete; it starts no earlier than the prefix bytes
    // before the view's last bytes allow.
    std::int64_t keep = text.Size();
    for (const Anchor& anchor : view.anchors) {
        const std::int64_t tail = std::max(start, text.Size() - anchor.length + 1);
        keep = std::min(keep, backScan(anchor, tail));
    }
    view.from = std::max(view.from, text.FileOffset(keep));
    return false;
}

}  // namespace engine
