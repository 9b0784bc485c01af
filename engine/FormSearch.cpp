#include "engine/FormSearch.h"

#include <algorithm>

namespace engine {

void FormSearch::Prepare(std::span<const Form> forms) {
    finders_.resize(forms.size());
    encodings_.resize(forms.size());
    next_.resize(forms.size());
    longest_ = 0;
    mixed_ = false;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        finders_[i].Prepare(forms[i]);
        encodings_[i] = forms[i].encoding;
        mixed_ = mixed_ || (i > 0 && forms[i].Length() != longest_);
        longest_ = std::max(longest_, forms[i].Length());
    }
    Reset();
}

void FormSearch::Reset() {
    for (std::size_t i = 0; i < finders_.size(); ++i) {
        finders_[i].Reset();
        next_[i] = Next{};
    }
}

std::int64_t FormSearch::NextOf(std::size_t form, const unsigned char* data, std::int64_t from,
                                std::int64_t size, std::int64_t base) {
    Next& next = next_[form];
    const std::int64_t fileFrom = base + from;
    const bool known =
        next.end == base + size && next.from <= fileFrom && (next.at < 0 || next.at >= fileFrom);
    if (!known) {
        const std::int64_t at = finders_[form].Find(data, from, size, base);
        next = {fileFrom, base + size, at < 0 ? -1 : base + at};
    }
    return next.at;
}

FormHit FormSearch::Find(const unsigned char* data, std::int64_t from, std::int64_t size,
                         std::int64_t base, bool atEnd) {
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
        if (best < 0 || at < best ||
            (at == best && Length(static_cast<int>(form)) > Length(bestForm))) {
            best = at;
            bestForm = static_cast<int>(form);
        }
    }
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
        const bool fits =
            at >= 0 && finder.Length() <= size - at && (!finder.EvenOnly() || (base + at) % 2 == 0);
        if (fits && (best < 0 || finder.Length() > Length(best)) && finder.MatchesAt(data + at)) {
            best = static_cast<int>(form);
        }
    }
    return best;
}

}  // namespace engine
