/*
 * Runs one finder per form over the same buffer and merges their answers into the leftmost hit,
 * the longest where several start together. Prepare sets the finders up for a text, and Reset must
 * come before each new file. With several forms, Find asks NextOf about each one, which answers
 * from its remembered record or else goes through FirstZero and the form's finder. Records hold
 * file offsets plus the end of the data they were made for, so they can be checked against a later
 * call. LongestAt and MatchingAt use no records and test one given start.
 */
#include "engine/FormSearch.h"

#include <algorithm>
#include <cstring>

namespace engine {

void FormSearch::Prepare(std::span<const Form> forms) {
    // These vectors run in parallel, indexed by form number. Resizing keeps existing finders, and
    // with them their string capacity.
    finders_.resize(forms.size());
    encodings_.resize(forms.size());
    zeroOffsets_.resize(forms.size());
    next_.resize(forms.size());
    longest_ = 0;
    mixed_ = false;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        finders_[i].Prepare(forms[i]);
        encodings_[i] = forms[i].encoding;
        // A folded class never has the value 0: its case bit is set.
        const std::size_t zero = forms[i].values.find('\0');
        zeroOffsets_[i] = zero == std::string::npos ? -1 : static_cast<std::int64_t>(zero);
        // longest_ still holds the maximum of the earlier forms here, so this comparison must come
        // before the update below. Lengths 3, 3, 6 set mixed_ at the third form.
        mixed_ = mixed_ || (i > 0 && forms[i].Length() != longest_);
        longest_ = std::max(longest_, forms[i].Length());
    }
    Reset();
}

void FormSearch::Reset() {
    for (std::size_t i = 0; i < finders_.size(); ++i) {
        finders_[i].Reset();
        // A record from the previous file would pass for a current one if both buffers ended at
        // the same offset. The default end of -1 equals no real end, so the next lookup has to
        // search.
        next_[i] = Next{};
    }
    zero_ = Next{};
}

std::int64_t FormSearch::FirstZero(const unsigned char* data, std::int64_t from, std::int64_t size,
                                   std::int64_t base) {
    const std::int64_t fileFrom = base + from;
    std::int64_t lookTo = size;
    // The record helps only for the same data end, and only if its zero has not been passed
    // already.
    if (zero_.end == base + size && (zero_.at < 0 || zero_.at >= fileFrom)) {
        if (zero_.from <= fileFrom) {
            return zero_.at;
        }
        // Known from a later start (the forms' zeros sit at different
        // offsets): only the bytes before it remain to be looked at.
        lookTo = zero_.from - base;
    } else {
        zero_.at = -1;
    }
    const void* hit = from < lookTo
                          ? std::memchr(data + from, 0, static_cast<std::size_t>(lookTo - from))
                          : nullptr;
    if (hit != nullptr) {
        zero_.at = base + (static_cast<const unsigned char*>(hit) - data);
    }
    zero_.from = fileFrom;
    zero_.end = base + size;
    return zero_.at;
}

std::int64_t FormSearch::NextOf(std::size_t form, const unsigned char* data, std::int64_t from,
                                std::int64_t size, std::int64_t base) {
    Next& next = next_[form];
    const std::int64_t fileFrom = base + from;
    // An answer holds for a later start as long as its match is not behind that start. The end
    // must be equal too, since a "none" says nothing about bytes read afterwards.
    const bool known =
        next.end == base + size && next.from <= fileFrom && (next.at < 0 || next.at >= fileFrom);
    if (known) {
        return next.at;
    }
    std::int64_t start = from;
    if (const std::int64_t offset = zeroOffsets_[form]; offset >= 0) {
        // A match at s has 0x00 at s + offset: s is at least the next 0x00
        // from from + offset on, less offset.
        const std::int64_t zero = FirstZero(data, from + offset, size, base);
        if (zero < 0) {
            next = {fileFrom, base + size, -1};
            return -1;
        }
        // With base 0, from 4, offset 1 and the next zero at index 9, the finder starts at 8
        // instead of 4.
        start = std::max(from, zero - base - offset);
    }
    const std::int64_t at = finders_[form].Find(data, start, size, base);
    next = {fileFrom, base + size, at < 0 ? -1 : base + at};
    return next.at;
}

FormHit FormSearch::Find(const unsigned char* data, std::int64_t from, std::int64_t size,
                         std::int64_t base, bool atEnd) {
    // A lone form needs no merging, and its matches cannot start past size - Longest(), so atEnd
    // makes no difference.
    if (finders_.size() == 1) {
        const std::int64_t at = finders_[0].Find(data, from, size, base);
        return {at, at < 0 ? -1 : 0};
    }
    std::int64_t best = -1;
    int bestForm = -1;
    for (std::size_t form = 0; form < finders_.size(); ++form) {
        const std::int64_t at = NextOf(form, data, from, size, base);
        if (at < 0) {
            continue;
        }
        // The strict comparison keeps the earlier form when two of equal length start together.
        if (best < 0 || at < best ||
            (at == best && Length(static_cast<int>(form)) > Length(bestForm))) {
            best = at;
            bestForm = static_cast<int>(form);
        }
    }
    // With base 0, size 100 and a longest form of 8 bytes, a match at 92 is reported but one at 95
    // waits until atEnd.
    if (best < 0 || (!atEnd && best > base + size - longest_)) {
        return {};
    }
    return {best - base, bestForm};
}

int FormSearch::LongestAt(const unsigned char* data, std::int64_t at, std::int64_t size,
                          std::int64_t base) const {
    int best = -1;
    for (std::size_t form = 0; form < finders_.size(); ++form) {
        const Finder& finder = finders_[form];
        // These tests must pass before MatchesAt, which reads Length() bytes unchecked. Parity is
        // that of the file offset, not of the buffer index.
        const bool fits =
            at >= 0 && finder.Length() <= size - at && (!finder.EvenOnly() || (base + at) % 2 == 0);
        if (fits && (best < 0 || finder.Length() > Length(best)) && finder.MatchesAt(data + at)) {
            best = static_cast<int>(form);
        }
    }
    return best;
}

std::uint32_t FormSearch::MatchingAt(const unsigned char* data, std::int64_t at, std::int64_t size,
                                     std::int64_t base) const {
    std::uint32_t matching = 0;
    for (std::size_t form = 0; form < finders_.size(); ++form) {
        const Finder& finder = finders_[form];
        const bool fits =
            at >= 0 && finder.Length() <= size - at && (!finder.EvenOnly() || (base + at) % 2 == 0);
        if (fits && finder.MatchesAt(data + at)) {
            // The result has 32 bits, so form numbers must stay below 32.
            matching |= std::uint32_t{1} << form;
        }
    }
    return matching;
}

}  // namespace engine
