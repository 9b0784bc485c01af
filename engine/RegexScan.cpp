#include "engine/RegexScan.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <limits>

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
    Outcome Run(const Regex& regex, const unsigned char* subject, std::int64_t length,
                std::int64_t first, std::int64_t last, std::uint32_t options, std::uint32_t limit) {
        if (data_ == nullptr || context_ == nullptr) {
            return {PCRE2_ERROR_NOMEMORY};
        }
        pcre2_set_match_limit(context_, limit);
        pcre2_set_offset_limit(context_,
                               last == Unbounded ? PCRE2_UNSET : static_cast<PCRE2_SIZE>(last));
        const auto* code = regex.Code();
        const auto size = static_cast<PCRE2_SIZE>(length);
        const auto from = static_cast<PCRE2_SIZE>(first);
        const int rc = regex.Jit()
                           ? pcre2_jit_match(code, subject, size, from, options, data_, context_)
                           : pcre2_match(code, subject, size, from, options, data_, context_);
        Outcome outcome{rc};
        if (rc >= 0 || rc == PCRE2_ERROR_PARTIAL) {
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
            outcome.start = static_cast<std::int64_t>(ovector[0]);
            outcome.end = static_cast<std::int64_t>(ovector[1]);
        }
        return outcome;
    }

  private:
    pcre2_match_data* data_;
    pcre2_match_context* context_;
    pcre2_jit_stack* stack_;
};

// One anchor literal of the plan, looked for in one view.
struct RegexScan::Anchor {
    Finder finder;
    AnchorPrefix prefix;
    std::int64_t length = 0;
    std::int64_t cursor = 0;  // view index: occurrences before it are done with
    std::int64_t next = -1;   // the first occurrence at or after cursor; -1: none
    bool known = false;       // whether next is up to date for this buffer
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
        for (Anchor& anchor : view.anchors) {
            anchor.finder.Reset();
            anchor.known = false;
        }
    }
    match_ = {};
    atEnd_ = false;
    incomplete_ = false;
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

void RegexScan::StepView(View& view) {
    const TextView& text = view.text;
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
        if (!NextWindow(view, first, last)) {
            view.state = atEnd_ ? View::State::Exhausted : View::State::NeedMore;
            return;
        }
        const std::int64_t callLast =
            view.probeSpan == Unbounded ? last : std::min(last, first + view.probeSpan);
        std::uint32_t options = PCRE2_NOTEMPTY;
        options |= atEnd_ ? 0 : PCRE2_PARTIAL_HARD;
        options |= text.Begin() > 0 ? PCRE2_NOTBOL : 0;
        const Outcome outcome =
            matcher_->Run(*regex_, text.Data(), text.Size(), first, callLast, options,
                          view.strained ? StrainedMatchLimit : MatchLimit);
        if (outcome.Matched() || outcome.NoMatch()) {
            view.strained = false;
            if (view.probeSpan != Unbounded) {
                view.probeSpan = view.probeSpan >= WideEnough ? Unbounded : view.probeSpan * 4 + 1;
            }
        }
        if (outcome.Matched()) {
            if (text.FileOffset(outcome.end) - text.FileOffset(outcome.start) > MaxMatchBytes) {
                MatchFirstBytes(view, outcome.start, options);
                if (view.state == View::State::Pending) {
                    return;
                }
                continue;
            }
            Accept(view, outcome.start, outcome.end);
            return;
        }
        if (outcome.NoMatch()) {
            // No start up to callLast can match, whatever bytes follow.
            view.from = callLast == Unbounded ? text.End() : text.FileOffset(callLast) + 1;
            continue;
        }
        if (outcome.Partial()) {
            const std::int64_t at = text.FileOffset(outcome.start);
            view.from = at;
            if (text.End() - at < MaxMatchBytes + CutSlack) {
                view.state = View::State::NeedMore;
                return;
            }
            // Longer than any match may be.
            MatchFirstBytes(view, outcome.start, options);
            if (view.state == View::State::Pending) {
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
            const std::int64_t span = (callLast == Unbounded ? text.Size() : callLast) - first;
            view.probeSpan = span / 8;
        }
        callsUntilCheck_ = 0;  // that call took long: check at once
    }
}

// What PCRE2 matches at `start` in the MaxMatchBytes that begin there, as if
// the text ended after them; with no such match the view goes on from the
// next position.
void RegexScan::MatchFirstBytes(View& view, std::int64_t start, std::uint32_t options) {
    const TextView& text = view.text;
    const std::int64_t at = text.FileOffset(start);
    const std::int64_t cut = text.IndexOf(at + MaxMatchBytes);
    const Outcome truncated =
        matcher_->Run(*regex_, text.Data(), cut, start, start,
                      PCRE2_NOTEMPTY | PCRE2_NOTEOL | (options & PCRE2_NOTBOL), MatchLimit);
    if (truncated.Matched()) {
        Accept(view, truncated.start, truncated.end);
        return;
    }
    if (!truncated.NoMatch()) {
        incomplete_ = true;
    }
    view.from = at + 1;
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
    for (Anchor& anchor : view.anchors) {
        for (;;) {
            const std::int64_t lookFrom = std::max(start, anchor.cursor);
            if (!anchor.known || (anchor.next >= 0 && anchor.next < lookFrom)) {
                anchor.next = anchor.finder.Find(data, lookFrom, text.Size());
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
                }
                break;
            }
            anchor.cursor = anchor.next + 1;  // too little room before it for its prefix
            anchor.known = false;
        }
    }
    if (bestFirst != Unbounded) {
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
