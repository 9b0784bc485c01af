// Finding matches: the forms of literal text and byte sequences, with whole
// words, and the regular expression's search, over the blocks Engine.cpp
// reads.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/Engine.h"
#include "engine/ScanState.h"
#include "engine/Searchers.h"
#include "engine/WordChars.h"

namespace engine {

namespace {

// The scan ends here, as at the end of the file.
bool EndScan() {
    BufLen = 0;
    AtEnd = false;
    ScanStopped = true;
    return false;
}

bool FindRegexMatch() {
    for (;;) {
        if (RegexMatchWaiting) {
            if (Regexes.MatchStart() >= RangeEnd) {
                // It stays waiting, so that a longer range reports it.
                RangeEnded = true;
                return false;
            }
            BufPos = Regexes.MatchStart() - BufStart + 1;
            return true;
        }
        if (!RegexSawBuffer) {
            const std::int64_t size = ScanFile.SizeAtOpen();
            const bool lastBytes = AtEnd || (size > 0 && BufStart + BufLen >= size);
            Regexes.SetBuffer(ScanBuffer.data(), BufLen, BufStart, lastBytes);
            RegexSawBuffer = true;
        }
        const RegexScan::Step step = Regexes.Find(BetweenBlocks);
        if (step == RegexScan::Step::Match) {
            RegexMatchWaiting = true;
            continue;
        }
        if (Regexes.Stopped()) {
            return EndScan();
        }
        if (step == RegexScan::Step::Exhausted && AtEnd) {
            return false;
        }
        if (!ReadBlock() && !AtEnd) {
            return false;  // a read error ends the file; or the range ends here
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
    // An empty buffer is the end of the scan, but where the range's end held
    // the reads back: a longer range reads on.
    const bool bytes = BufLen > 0 || ReadsHeld;
    if (Active == Searcher::Regex) {
        return (bytes || AtEnd) && FindRegexMatch();
    }
    if (!bytes || Active != Searcher::Forms || Forms.Empty()) {
        return false;  // an invalid pattern finds nothing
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
            const std::int64_t start = BufStart + hit.at;
            HitForm = hit.form;
            if (FormWords) {
                // One form matches where it was found; more may differ there.
                HitForm =
                    Forms.Count() == 1 ? (StandsAlone(0, start) ? 0 : -1) : LongestAlone(start);
                if (HitForm < 0) {
                    // Part of a longer word: looked past here, not handed back.
                    ++BufPos;
                    continue;
                }
            }
            HitAt = start;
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
    MatchInBuffer = false;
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

void KeepBufferedMatch() {
    if (MatchInBuffer) {
        KeepMatchBytes(MatchStart, MatchLen);
    }
}

bool MatchRest() {
    PatPos = 1;
    if (Active == Searcher::Regex) {
        return ReportRegexMatch();
    }
    if (BufLen == 0 || Active != Searcher::Forms || Forms.Empty() || BufPos < 1) {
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
    const int form = start == HitAt ? HitForm
                     : FormWords    ? LongestAlone(start)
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
    // Its bytes stay where they are until the buffer moves.
    MatchInBuffer = true;
    // Matches never overlap: go on after the match. This may stand one past
    // the buffer; the next FindFirstChar refills.
    BufPos += MatchLen;
    return true;
}

}  // namespace engine
