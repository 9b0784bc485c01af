// Finding matches: the forms of literal text and byte sequences, with whole
// words, and the regular expression's search, over the blocks Scanner.cpp
// reads.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/Scanner.h"
#include "engine/WordChars.h"

namespace engine {

// The scan ends here, as at the end of the source.
bool Scanner::StopScan() {
    bufLen_ = 0;
    atEnd_ = false;
    scanStopped_ = true;
    return false;
}

bool Scanner::FindRegexMatch() {
    for (;;) {
        if (regexMatchWaiting_) {
            if (regexes_.MatchStart() >= rangeEnd_) {
                // It stays waiting, so that a longer range reports it.
                rangeEnded_ = true;
                return false;
            }
            bufPos_ = regexes_.MatchStart() - bufStart_ + 1;
            return true;
        }
        if (!regexSawBuffer_) {
            const std::int64_t size = source_->SizeAtOpen();
            const bool lastBytes = atEnd_ || (size > 0 && bufStart_ + bufLen_ >= size);
            regexes_.SetBuffer(buffer_.data(), bufLen_, bufStart_, lastBytes);
            regexSawBuffer_ = true;
        }
        const RegexScan::Step step = regexes_.Find(betweenBlocks_);
        if (step == RegexScan::Step::Match) {
            regexMatchWaiting_ = true;
            continue;
        }
        if (regexes_.Stopped()) {
            return StopScan();
        }
        if (step == RegexScan::Step::Exhausted && atEnd_) {
            return false;
        }
        if (!ReadBlock() && !atEnd_) {
            return false;  // a read error ends the file; or the range ends here
        }
        if (betweenBlocks_ && !betweenBlocks_()) {
            return StopScan();
        }
    }
}

// Up to `count` (at most 4) source bytes from `offset` on: from the buffer,
// or read; fewer at the source's ends or on a read error.
int Scanner::SourceBytes(std::int64_t offset, int count, unsigned char* into) {
    if (offset < 0) {
        count += static_cast<int>(offset);
        offset = 0;
    }
    if (count <= 0) {
        return 0;
    }
    if (offset >= bufStart_ && offset + count <= bufStart_ + bufLen_) {
        std::memcpy(into, buffer_.data() + (offset - bufStart_), static_cast<std::size_t>(count));
        return count;
    }
    const std::int64_t got = source_->ReadAt(into, count, offset);
    return got < 0 ? 0 : static_cast<int>(got);
}

// Whether the form's match at file offset `start` has no word character
// just before or just after it, read in the form's encoding.
bool Scanner::StandsAlone(int form, std::int64_t start) {
    const Encoding encoding = forms_.EncodingOf(form);
    unsigned char before[4];
    const int beforeCount = SourceBytes(start - 4, 4, before);
    if (WordCharBefore(before, beforeCount, encoding)) {
        return false;
    }
    unsigned char after[4];
    const int afterCount = SourceBytes(start + forms_.Length(form), 4, after);
    return !WordCharAfter(after, afterCount, encoding);
}

// The longest form that matches at the current byte, file offset `start`,
// with no word character beside it.
int Scanner::LongestAlone(std::int64_t start) {
    std::uint32_t matching = forms_.MatchingAt(buffer_.data(), bufPos_ - 1, bufLen_, bufStart_);
    int form = -1;
    for (; matching != 0; matching &= matching - 1) {
        const int candidate = std::countr_zero(matching);
        const bool longer = form < 0 || forms_.Length(candidate) > forms_.Length(form);
        if (longer && StandsAlone(candidate, start)) {
            form = candidate;
        }
    }
    return form;
}

bool Scanner::FindFirstChar() {
    // An empty buffer is the end of the scan, but where the range's end held
    // the reads back: a longer range reads on.
    const bool bytes = bufLen_ > 0 || readsHeld_;
    if (active_ == Searcher::Regex) {
        return (bytes || atEnd_) && FindRegexMatch();
    }
    if (!bytes || active_ != Searcher::Forms || forms_.Empty()) {
        return false;  // an invalid pattern finds nothing
    }
    for (;;) {
        // Bytes before the range's start are context only, also when a short
        // read left them to the next block.
        bufPos_ = std::max(bufPos_, rangeStart_ - bufStart_ + 1);
        const FormHit hit = forms_.Find(buffer_.data(), bufPos_ - 1, bufLen_, bufStart_, atEnd_);
        if (hit.at >= 0 && bufStart_ + hit.at >= rangeEnd_) {
            rangeEnded_ = true;  // bufPos_ stays, so that a longer range finds this match
            return false;
        }
        if (hit.at >= 0) {
            bufPos_ = hit.at + 1;
            const std::int64_t start = bufStart_ + hit.at;
            hitForm_ = hit.form;
            if (formWords_) {
                // One form matches where it was found; more may differ there.
                hitForm_ =
                    forms_.Count() == 1 ? (StandsAlone(0, start) ? 0 : -1) : LongestAlone(start);
                if (hitForm_ < 0) {
                    // Part of a longer word: looked past here, not handed back.
                    ++bufPos_;
                    continue;
                }
            }
            hitAt_ = start;
            return true;
        }
        if (atEnd_) {
            return false;
        }
        if (!ReadBlock()) {
            if (atEnd_) {
                continue;  // the last bytes, now searched to their end
            }
            return false;
        }
        if (betweenBlocks_ && !betweenBlocks_()) {
            return StopScan();
        }
    }
}

void Scanner::KeepMatchBytes(std::int64_t start, std::int64_t length) {
    const auto copied = static_cast<std::size_t>(std::min(length, QuoteMatchBytes + 3));
    matchBytes_.assign(reinterpret_cast<const char*>(buffer_.data() + (start - bufStart_)), copied);
    matchInBuffer_ = false;
}

bool Scanner::ReportRegexMatch() {
    if (!regexMatchWaiting_) {
        return false;
    }
    regexMatchWaiting_ = false;
    matchStart_ = regexes_.MatchStart();
    matchLen_ = regexes_.MatchEnd() - matchStart_;
    matchEnc_ = regexes_.MatchEncoding();
    KeepMatchBytes(matchStart_, matchLen_);
    bufPos_ = regexes_.MatchEnd() - bufStart_ + 1;
    return true;
}

void Scanner::KeepBufferedMatch() {
    if (matchInBuffer_) {
        KeepMatchBytes(matchStart_, matchLen_);
    }
}

bool Scanner::MatchRest() {
    patPos_ = 1;
    if (active_ == Searcher::Regex) {
        return ReportRegexMatch();
    }
    if (bufLen_ == 0 || active_ != Searcher::Forms || forms_.Empty() || bufPos_ < 1) {
        return false;
    }
    // The candidate may straddle blocks: refill (keeping it) until the
    // longest form fits, or until the file ends.
    while (bufLen_ - bufPos_ + 1 < forms_.Longest() && !atEnd_) {
        if (!ReadBlock() && !atEnd_) {
            return false;
        }
    }
    const std::int64_t start = bufStart_ + bufPos_ - 1;
    const int form = start == hitAt_ ? hitForm_
                     : formWords_
                         ? LongestAlone(start)
                         : forms_.LongestAt(buffer_.data(), bufPos_ - 1, bufLen_, bufStart_);
    if (form < 0) {
        // The next search starts one byte after this candidate, so a partial
        // match never hides an occurrence that begins inside it.
        ++bufPos_;
        return false;
    }
    matchStart_ = start;
    matchLen_ = forms_.Length(form);
    matchEnc_ = forms_.EncodingOf(form);
    // Its bytes stay where they are until the buffer moves.
    matchInBuffer_ = true;
    // Matches never overlap: go on after the match. This may stand one past
    // the buffer; the next FindFirstChar refills.
    bufPos_ += matchLen_;
    return true;
}

}  // namespace engine
