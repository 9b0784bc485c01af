#include "engine/Finder.h"

#include <array>
#include <bit>
#include <cstring>

namespace engine {

namespace {

// Bytes of ordinary text from most to least common (roughly English prose,
// documentation and markup). Bytes not listed (controls, bytes above 0x7F)
// count as the rarest.
constexpr std::string_view CommonFirst =
    " etaoinsrhldcumfpgwyb.,\nvk-TSACIMPE0x1\"B2RDNLFHOW'j)(:/_q3=9z58476GU;V*>Y<#KJ$X&%Q!?Z+@"
    "[]{}|\\~^`\t\r";

constexpr std::array<unsigned char, 256> MakeCommonness() {
    std::array<unsigned char, 256> rank{};
    for (std::size_t i = 0; i < CommonFirst.size(); ++i) {
        rank[static_cast<unsigned char>(CommonFirst[i])] = static_cast<unsigned char>(255 - i);
    }
    return rank;
}

constexpr std::array<unsigned char, 256> Commonness = MakeCommonness();

// Failed candidates may cost this many times the bytes covered (plus a fixed
// allowance) before the linear search takes over. A candidate costs the
// restart of memchr, about as much as skipping CandidateCost bytes, plus the
// needle's length when the full compare ran; candidates of the vector filter
// have both bytes, so each of them costs the compare. Ordinary text stays well
// below: 'the ' in English prose costs about one unit per byte.
constexpr std::int64_t CandidateCost = 16;
constexpr std::int64_t BudgetFactor = 4;
constexpr std::int64_t BudgetAllowance = 1 << 16;

}  // namespace

Finder::Finder() : Finder(PairScanners().empty() ? nullptr : &PairScanners().front()) {}

Finder::Finder(const PairScanner* scanner) : scan_(scanner != nullptr ? scanner->scan : nullptr) {}

void Finder::Prepare(std::string_view needle) {
    needle_.assign(needle);
    length_ = static_cast<std::int64_t>(needle_.size());
    fallback_ = false;
    covered_ = 0;
    spent_ = 0;
    rare_ = 0;
    second_ = 0;
    const auto common = [this](std::int64_t i) {
        return Commonness[static_cast<unsigned char>(needle_[i])];
    };
    for (std::int64_t i = 1; i < length_; ++i) {
        if (common(i) <= common(rare_)) {
            rare_ = i;
        }
    }
    // The second check prefers a different byte value, so that it filters
    // something the memchr hit has not already settled.
    second_ = rare_ == 0 ? length_ - 1 : 0;
    for (std::int64_t i = 0; i < length_; ++i) {
        if (i == rare_) {
            continue;
        }
        const bool differs = needle_[i] != needle_[rare_];
        const bool bestDiffers = needle_[second_] != needle_[rare_];
        if ((differs && !bestDiffers) || (differs == bestDiffers && common(i) < common(second_))) {
            second_ = i;
        }
    }
}

std::int64_t Finder::Find(const unsigned char* data, std::int64_t from, std::int64_t size) {
    if (length_ == 0 || from < 0 || size - from < length_) {
        return -1;
    }
    if (fallback_) {
        return FindLinear(data, from, size);
    }
    return length_ > 1 && scan_ != nullptr ? FindPairs(data, from, size)
                                           : FindRareByte(data, from, size);
}

std::int64_t Finder::FindPairs(const unsigned char* data, std::int64_t from, std::int64_t size) {
    const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
    const BytePair pair{rare_, needle[rare_], second_, needle[second_]};
    const std::int64_t lastStart = size - length_;
    std::int64_t start = from;  // the first start not yet covered
    while (start <= lastStart) {
        const PairHits hits = scan_(data, start, lastStart, pair);
        for (std::uint64_t mask = hits.mask; mask != 0; mask &= mask - 1) {
            const std::int64_t candidate = hits.at + std::countr_zero(mask);
            covered_ += candidate - start + 1;
            start = candidate + 1;
            if (std::memcmp(data + candidate, needle, static_cast<std::size_t>(length_)) == 0) {
                return candidate;
            }
            if (OverBudget(CandidateCost + length_)) {
                return FindLinear(data, start, size);
            }
        }
        covered_ += hits.end - start;
        start = hits.end;
    }
    return -1;
}

std::int64_t Finder::FindRareByte(const unsigned char* data, std::int64_t from, std::int64_t size) {
    const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
    const unsigned char rareByte = needle[rare_];
    const unsigned char secondByte = needle[second_];
    const std::int64_t lastStart = size - length_;
    std::int64_t start = from;
    while (start <= lastStart) {
        const void* hit = std::memchr(data + start + rare_, rareByte,
                                      static_cast<std::size_t>(lastStart - start + 1));
        if (hit == nullptr) {
            covered_ += lastStart - start + 1;
            return -1;
        }
        const std::int64_t candidate = static_cast<const unsigned char*>(hit) - data - rare_;
        covered_ += candidate - start + 1;
        const bool secondMatches = data[candidate + second_] == secondByte;
        if (secondMatches &&
            std::memcmp(data + candidate, needle, static_cast<std::size_t>(length_)) == 0) {
            return candidate;
        }
        start = candidate + 1;
        if (OverBudget(CandidateCost + (secondMatches ? length_ : 0))) {
            return FindLinear(data, start, size);
        }
    }
    return -1;
}

// Adds the cost of a failed candidate; past the budget, switches this file
// to the linear search.
bool Finder::OverBudget(std::int64_t cost) {
    spent_ += cost;
    if (spent_ <= BudgetFactor * covered_ + BudgetAllowance) {
        return false;
    }
    fallback_ = true;
    BuildFailureTable();
    return true;
}

std::int64_t Finder::FindLinear(const unsigned char* data, std::int64_t from,
                                std::int64_t size) const {
    const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
    std::int64_t matched = 0;
    for (std::int64_t i = from; i < size; ++i) {
        while (matched > 0 && data[i] != needle[matched]) {
            matched = failure_[matched - 1];
        }
        if (data[i] == needle[matched]) {
            ++matched;
        }
        if (matched == length_) {
            return i - length_ + 1;
        }
    }
    return -1;
}

void Finder::BuildFailureTable() {
    // failure_[i]: length of the longest proper border of needle[0..i].
    failure_.assign(static_cast<std::size_t>(length_), 0);
    std::int64_t border = 0;
    for (std::int64_t i = 1; i < length_; ++i) {
        while (border > 0 && needle_[i] != needle_[border]) {
            border = failure_[border - 1];
        }
        if (needle_[i] == needle_[border]) {
            ++border;
        }
        failure_[i] = border;
    }
}

}  // namespace engine
