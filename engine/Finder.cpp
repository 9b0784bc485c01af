#include "engine/Finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string_view>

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

// The commonest pairs of adjacent bytes in ordinary text, lower case (English
// letter pairs, and the space beside a letter). Two adjacent bytes go together
// far more often than their own frequencies say: "th" is much commoner than
// 't' and 'h' apart would make it.
constexpr std::string_view CommonPairs[] = {
    "th", "he", "in", "er", "an", "re", "on", "at", "en", "nd", "ti", "es", "or", "te", "of",
    "ed", "is", "it", "al", "ar", "st", "to", "nt", "ng", "se", "ha", "as", "ou", "io", "le",
    "ve", "co", "me", "de", "hi", "ri", "ro", "ic", "ne", "ea", "ra", "ce", "e ", " t", "s ",
    "d ", "t ", " a", "n ", " o", "y ", " s", " i", " w", " c", "r ", " b", " p", " f", " m",
};

bool IsCommonPair(unsigned char first, unsigned char second) {
    const auto lower = [](unsigned char byte) {
        return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    };
    const char pair[] = {lower(first), lower(second)};
    return std::find(std::begin(CommonPairs), std::end(CommonPairs), std::string_view(pair, 2)) !=
           std::end(CommonPairs);
}

// Failed candidates may cost this many times the bytes covered (plus a fixed
// allowance) before the linear search takes over. A candidate costs the
// restart of memchr, about as much as skipping CandidateCost bytes, plus the
// needle's length when the full compare ran; candidates of the vector filter
// have both bytes, so each of them costs the compare. Ordinary text stays well
// below: 'the ' in English prose costs about one unit per byte.
constexpr std::int64_t CandidateCost = 16;
constexpr std::int64_t BudgetFactor = 4;
constexpr std::int64_t BudgetAllowance = 1 << 16;

// Bit k set for the starts at + k at an even file offset, where at's file
// offset has parity `odd`.
constexpr std::uint64_t EvenStarts(bool odd) {
    return odd ? 0xAAAAAAAAAAAAAAAAull : 0x5555555555555555ull;
}

template <typename Word>
Word Load(const unsigned char* at) {
    Word word;
    std::memcpy(&word, at, sizeof(Word));
    return word;
}

// Whether the `length` bytes at `data` equal `needle`. Needles of 4 to 16
// bytes, nearly every text typed, take two overlapping loads, without the
// call into memcmp that a dense text would pay on every candidate.
bool BytesEqual(const unsigned char* data, const unsigned char* needle, std::int64_t length) {
    if (length >= 4 && length <= 8) {
        return Load<std::uint32_t>(data) == Load<std::uint32_t>(needle) &&
               Load<std::uint32_t>(data + length - 4) == Load<std::uint32_t>(needle + length - 4);
    }
    if (length > 8 && length <= 16) {
        return Load<std::uint64_t>(data) == Load<std::uint64_t>(needle) &&
               Load<std::uint64_t>(data + length - 8) == Load<std::uint64_t>(needle + length - 8);
    }
    return std::memcmp(data, needle, static_cast<std::size_t>(length)) == 0;
}

bool MaskedEqual(const unsigned char* data, const char* values, const char* masks,
                 std::int64_t length) {
    std::int64_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word = 0;
        std::uint64_t value = 0;
        std::uint64_t mask = 0;
        std::memcpy(&word, data + i, 8);
        std::memcpy(&value, values + i, 8);
        std::memcpy(&mask, masks + i, 8);
        if ((word | mask) != value) {
            return false;
        }
    }
    for (; i < length; ++i) {
        if ((data[i] | static_cast<unsigned char>(masks[i])) !=
            static_cast<unsigned char>(values[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

Finder::Finder() : Finder(PairScanners().empty() ? nullptr : &PairScanners().front()) {}

Finder::Finder(const PairScanner* scanner)
    : scanner_(scanner != nullptr && scanner->scan != nullptr ? scanner : nullptr) {}

void Finder::Prepare(std::string_view needle) {
    Prepare(Form{Encoding::Utf8, std::string(needle), std::string(needle.size(), '\0'), false});
}

void Finder::Prepare(const Form& form) {
    needle_.assign(form.values);
    masks_.assign(form.masks);
    length_ = form.Length();
    masked_ = !form.Exact();
    evenOnly_ = form.evenOnly;
    zeroIsCommon_ = form.encoding == Encoding::Utf16LE || form.encoding == Encoding::Utf16BE;
    ChooseRarePositions();
    // Built once per needle: files that fall back reuse the tables.
    linear_.Build(reinterpret_cast<const unsigned char*>(needle_.data()),
                  reinterpret_cast<const unsigned char*>(masks_.data()), length_);
    Reset();
}

void Finder::Reset() {
    fallback_ = false;
    covered_ = 0;
    spent_ = 0;
}

void Finder::ChooseRarePositions() {
    // A class is as common as its commonest byte; a wildcard, more common
    // than any byte, is chosen only when nothing else is left.
    const auto common = [this](std::int64_t i) -> int {
        const auto value = static_cast<unsigned char>(needle_[static_cast<std::size_t>(i)]);
        const auto mask = static_cast<unsigned char>(masks_[static_cast<std::size_t>(i)]);
        if (mask == 0xFF) {
            return 256;
        }
        if (value == 0 && zeroIsCommon_) {
            return Commonness[' '];
        }
        return std::max(Commonness[value], Commonness[value & ~mask]);
    };
    rare_ = 0;
    for (std::int64_t i = 1; i < length_; ++i) {
        if (common(i) <= common(rare_)) {
            rare_ = i;
        }
    }
    // The second check prefers a different byte value, so that it filters
    // something the first hit has not already settled.
    second_ = rare_ == 0 ? length_ - 1 : 0;
    for (std::int64_t i = 0; i < length_; ++i) {
        if (i == rare_) {
            continue;
        }
        const auto differsFromRare = [this](std::int64_t k) {
            return masks_[k] != '\xFF' && needle_[k] != needle_[rare_];
        };
        const bool differs = differsFromRare(i);
        const bool bestDiffers = differsFromRare(second_);
        if ((differs && !bestDiffers) || (differs == bestDiffers && common(i) < common(second_))) {
            second_ = i;
        }
    }
    AvoidCommonPair(common);
}

template <typename Common>
void Finder::AvoidCommonPair(Common common) {
    const std::int64_t first = std::min(rare_, second_);
    if (std::max(rare_, second_) != first + 1 ||
        !IsCommonPair(static_cast<unsigned char>(needle_[static_cast<std::size_t>(first)]),
                      static_cast<unsigned char>(needle_[static_cast<std::size_t>(first + 1)]))) {
        return;
    }
    // Two bytes apart or more, even a commoner byte filters better ('the ':
    // the 'h' and the space after the 'e' rather than "th").
    std::int64_t apart = -1;
    for (std::int64_t i = 0; i < length_; ++i) {
        const bool away = i < rare_ - 1 || i > rare_ + 1;
        const bool differs =
            masks_[static_cast<std::size_t>(i)] != '\xFF' &&
            needle_[static_cast<std::size_t>(i)] != needle_[static_cast<std::size_t>(rare_)];
        if (away && differs && (apart < 0 || common(i) < common(apart))) {
            apart = i;
        }
    }
    if (apart >= 0) {
        second_ = apart;
    }
}

std::int64_t Finder::Find(const unsigned char* data, std::int64_t from, std::int64_t size,
                          std::int64_t base) {
    if (length_ == 0 || from < 0 || size - from < length_) {
        return -1;
    }
    if (!fallback_ && masked_ && scanner_ == nullptr) {
        StartLinear();  // memchr cannot look for either case
    }
    if (fallback_) {
        return FindLinear(data, from, size, base);
    }
    if (masked_) {
        return FindPairs<true>(data, from, size, base);
    }
    return length_ > 1 && scanner_ != nullptr ? FindPairs<false>(data, from, size, base)
                                              : FindRareByte(data, from, size, base);
}

bool Finder::MatchesAt(const unsigned char* at) const {
    if (!masked_) {
        return BytesEqual(at, reinterpret_cast<const unsigned char*>(needle_.data()), length_);
    }
    return MaskedEqual(at, needle_.data(), masks_.data(), length_);
}

template <bool Masked>
std::int64_t Finder::FindPairs(const unsigned char* data, std::int64_t from, std::int64_t size,
                               std::int64_t base) {
    const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
    const auto* masks = reinterpret_cast<const unsigned char*>(masks_.data());
    const BytePair pair{rare_,           needle[rare_], second_,
                        needle[second_], masks[rare_],  masks[second_]};
    const PairScanFn scan = Masked ? scanner_->scanMasked : scanner_->scan;
    const std::int64_t lastStart = size - length_;
    std::int64_t start = from;  // the first start not yet covered
    while (start <= lastStart) {
        const PairHits hits = scan(data, start, lastStart, pair);
        std::uint64_t mask = hits.mask;
        if (evenOnly_) {
            mask &= EvenStarts((base + hits.at) % 2 != 0);
        }
        for (; mask != 0; mask &= mask - 1) {
            const std::int64_t candidate = hits.at + std::countr_zero(mask);
            covered_ += candidate - start + 1;
            start = candidate + 1;
            if (Masked ? MaskedEqual(data + candidate, needle_.data(), masks_.data(), length_)
                       : BytesEqual(data + candidate, needle, length_)) {
                return candidate;
            }
            if (OverBudget(CandidateCost + length_)) {
                return FindLinear(data, start, size, base);
            }
        }
        covered_ += hits.end - start;
        start = hits.end;
    }
    return -1;
}

std::int64_t Finder::FindRareByte(const unsigned char* data, std::int64_t from, std::int64_t size,
                                  std::int64_t base) {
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
        const bool secondMatches =
            data[candidate + second_] == secondByte && (!evenOnly_ || (base + candidate) % 2 == 0);
        if (secondMatches && BytesEqual(data + candidate, needle, length_)) {
            return candidate;
        }
        start = candidate + 1;
        if (OverBudget(CandidateCost + (secondMatches ? length_ : 0))) {
            return FindLinear(data, start, size, base);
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
    StartLinear();
    return true;
}

void Finder::StartLinear() {
    fallback_ = true;
}

std::int64_t Finder::FindLinear(const unsigned char* data, std::int64_t from, std::int64_t size,
                                std::int64_t base) {
    return linear_.Find(data, from, size, base, evenOnly_);
}

}  // namespace engine
