/*
 * Searches for a needle of byte classes without ever stepping back in the data. Build copies the
 * classes, asks ClassesAreLetters which method suits them and fills only that method's table; Find
 * must come after it and picks the matching search. FindKmp keeps one matched length, while
 * FindShiftAnd keeps a bit for every needle prefix that ends at the current byte. Both report a
 * match from its last byte, so the first accepted is the leftmost. FindShiftAnd writes to state_,
 * so two searches cannot share an object at the same time.
 */
#include "engine/LinearSearch.h"

#include <algorithm>
#include <array>

namespace engine {

void LinearSearch::Build(const unsigned char* values, const unsigned char* masks,
                         std::int64_t length) {
    values_.assign(values, static_cast<std::size_t>(length));
    masks_.assign(masks, static_cast<std::size_t>(length));
    length_ = length;
    shiftAnd_ = !ClassesAreLetters();
    if (shiftAnd_) {
        BuildShiftAndTable();
    } else {
        BuildFailureTable();
    }
}

namespace {

// The byte values of class i: the value, and the value without the mask's
// bit when there is one.
struct ClassBytes {
    unsigned char bytes[2];
    int count;
};

ClassBytes BytesOf(unsigned char value, unsigned char mask) {
    if (mask == 0) {
        return {{value, value}, 1};
    }
    return {{value, static_cast<unsigned char>(value & ~mask)}, 2};
}

}  // namespace

// Whether every byte value belongs to the same class wherever it fits.
bool LinearSearch::ClassesAreLetters() const {
    constexpr int None = -1;
    std::array<int, 256> classOf;
    classOf.fill(None);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (masks_[i] == 0xFF) {
            return false;  // a wildcard shares every byte with every class
        }
        // Value and mask together identify a class. An exact 0x41 (key 0x4100) beside a folded 'a'
        // (key 0x6120, which also holds 0x41) clashes on byte 0x41, so the answer is false.
        const int key = values_[i] << 8 | masks_[i];
        const ClassBytes fit = BytesOf(values_[i], masks_[i]);
        for (int k = 0; k < fit.count; ++k) {
            int& known = classOf[fit.bytes[k]];
            if (known != None && known != key) {
                return false;
            }
            known = key;
        }
    }
    return true;
}

// Compares the needle with itself to find, for each prefix, the longest shorter prefix that also
// ends it: "abab" gives 0, 0, 1, 2. Comparing classes for equality is enough here, because
// ClassesAreLetters has shown that unequal ones share no byte.
void LinearSearch::BuildFailureTable() {
    const auto same = [this](std::int64_t a, std::int64_t b) {
        return values_[static_cast<std::size_t>(a)] == values_[static_cast<std::size_t>(b)] &&
               masks_[static_cast<std::size_t>(a)] == masks_[static_cast<std::size_t>(b)];
    };
    failure_.assign(static_cast<std::size_t>(length_), 0);
    std::int64_t border = 0;
    for (std::int64_t i = 1; i < length_; ++i) {
        while (border > 0 && !same(i, border)) {
            // Falls back to the next shorter border rather than to 0, which could miss one that
            // still extends.
            border = failure_[static_cast<std::size_t>(border - 1)];
        }
        if (same(i, border)) {
            ++border;
        }
        failure_[static_cast<std::size_t>(i)] = border;
    }
}

void LinearSearch::BuildShiftAndTable() {
    // Rounds up to whole words: 70 positions take 2, and position 69 is bit 5 of word 1. The table
    // has one row of words_ words per byte value, so a search step reads a single contiguous row.
    words_ = (length_ + 63) / 64;
    table_.assign(static_cast<std::size_t>(256 * words_), 0);
    for (std::int64_t i = 0; i < length_; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const ClassBytes fit = BytesOf(values_[at], masks_[at]);
        for (int k = 0; k < fit.count; ++k) {
            table_[static_cast<std::size_t>(fit.bytes[k] * words_ + i / 64)] |= std::uint64_t{1}
                                                                                << (i % 64);
        }
    }
    state_.assign(static_cast<std::size_t>(words_), 0);
}

std::int64_t LinearSearch::Find(const unsigned char* data, std::int64_t from, std::int64_t size,
                                std::int64_t base, bool evenOnly) {
    // Also covers a needle of length 0, for which words_ - 1 or failure_[length_ - 1] would be out
    // of range.
    if (length_ == 0 || from < 0 || size - from < length_) {
        return -1;
    }
    return shiftAnd_ ? FindShiftAnd(data, from, size, base, evenOnly)
                     : FindKmp(data, from, size, base, evenOnly);
}

std::int64_t LinearSearch::FindKmp(const unsigned char* data, std::int64_t from, std::int64_t size,
                                   std::int64_t base, bool evenOnly) const {
    std::int64_t matched = 0;
    for (std::int64_t i = from; i < size; ++i) {
        while (matched > 0 && !Fits(data[i], matched)) {
            // Keeps the part of the match that can still continue, so i never moves back. Each
            // fallback shortens matched, which grows by at most one per byte, and that bounds the
            // total work.
            matched = failure_[static_cast<std::size_t>(matched - 1)];
        }
        if (Fits(data[i], matched)) {
            ++matched;
        }
        if (matched == length_) {
            const std::int64_t start = i - length_ + 1;
            if (!evenOnly || (base + start) % 2 == 0) {
                return start;
            }
            // A match at an odd offset is dropped but may overlap the wanted one. For "aaaa" in a
            // run of 'a' from offset 1, the match at 1 is rejected, 3 bytes stay matched, and the
            // next byte completes the one at 2.
            matched = failure_[static_cast<std::size_t>(length_ - 1)];
        }
    }
    return -1;
}

std::int64_t LinearSearch::FindShiftAnd(const unsigned char* data, std::int64_t from,
                                        std::int64_t size, std::int64_t base, bool evenOnly) {
    // Partial matches left from an earlier call would otherwise complete in this one.
    std::fill(state_.begin(), state_.end(), 0);
    const std::size_t last = static_cast<std::size_t>(words_ - 1);
    // The needle's last position within the last word: bit 5 for length 70.
    const std::uint64_t full = std::uint64_t{1} << ((length_ - 1) % 64);
    for (std::int64_t i = from; i < size; ++i) {
        const std::uint64_t* row = table_.data() + static_cast<std::size_t>(data[i] * words_);
        // Every partial match grows by this byte where it fits; a new one starts.
        std::uint64_t carry = 1;
        for (std::size_t w = 0; w <= last; ++w) {
            const std::uint64_t word = state_[w];
            // For "ab" over "aab" the state goes 01, 01, 10, and the set high bit reports start 2
            // - 2 + 1 = 1. The old word is saved first because its top bit moves into bit 0 of the
            // next word.
            state_[w] = ((word << 1) | carry) & row[w];
            carry = word >> 63;
        }
        if ((state_[last] & full) != 0) {
            const std::int64_t start = i - length_ + 1;
            // A rejected odd start needs no repair of the state, as overlapping candidates have
            // their own bits.
            if (!evenOnly || (base + start) % 2 == 0) {
                return start;
            }
        }
    }
    return -1;
}

}  // namespace engine
