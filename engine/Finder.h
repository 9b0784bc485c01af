#pragma once
// Finds the leftmost occurrence of a needle in a byte range. The needle is a
// form (see Forms.h): exact bytes, or byte classes where case is ignored.
// The fast path looks for the needle's two rarest positions (by the frequency
// of their bytes in ordinary text), each at its offset, with vector compares
// over many starts at once, and checks the candidates where both are present.
// Exact single bytes, and processors without a vector filter, skip with
// memchr to the rarest byte. Candidates that keep failing would make that
// slow or even quadratic ('zqzq...zqe' against 'zqzq...', or for memchr
// 'qqq...qa' against a run of 'q'), so the finder counts the cost of failed
// candidates and, past a budget proportional to the bytes it has covered,
// switches to a linear search for the rest of the file (LinearSearch.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Forms.h"
#include "engine/LinearSearch.h"
#include "engine/PairScan.h"

namespace engine {

class Finder {
  public:
    // Uses the fastest pair scanner this processor runs.
    Finder();
    // Uses `scanner`, or memchr alone when it is null.
    explicit Finder(const PairScanner* scanner);

    // Prepares for `needle` (copied), exact bytes or a form, and resets the
    // failure budget.
    void Prepare(std::string_view needle);
    void Prepare(const Form& form);
    // Resets the failure budget; called once per file.
    void Reset();

    // Index of the leftmost i >= from with data[i, i + length) matching the
    // needle and i + length <= size; -1 when there is none. `base` is the
    // file offset of data[0], which decides where an even-only form may start.
    std::int64_t Find(const unsigned char* data, std::int64_t from, std::int64_t size,
                      std::int64_t base = 0);
    // Whether the needle matches at `at`, which must have Length() bytes.
    bool MatchesAt(const unsigned char* at) const;

    std::int64_t Length() const { return length_; }
    bool EvenOnly() const { return evenOnly_; }
    bool UsesFallback() const { return fallback_; }

  private:
    void ChooseRarePositions();
    // Where the two positions chosen are adjacent and make a common pair of
    // letters, takes the best second position further from the rarest.
    template <typename Common>
    void AvoidCommonPair(Common common);
    template <bool Masked>
    std::int64_t FindPairs(const unsigned char* data, std::int64_t from, std::int64_t size,
                           std::int64_t base);
    std::int64_t FindRareByte(const unsigned char* data, std::int64_t from, std::int64_t size,
                              std::int64_t base);
    bool OverBudget(std::int64_t cost);
    std::int64_t FindLinear(const unsigned char* data, std::int64_t from, std::int64_t size,
                            std::int64_t base);
    void StartLinear();

    const PairScanner* scanner_ = nullptr;
    std::string needle_;  // class values; capacity kept between needles
    std::string masks_;   // class masks, all zero for an exact needle
    std::int64_t length_ = 0;
    bool masked_ = false;
    bool evenOnly_ = false;
    bool zeroIsCommon_ = false;  // UTF-16: every other byte of Latin text is 0x00
    std::int64_t rare_ = 0;      // index of the rarest needle position
    std::int64_t second_ = 0;    // index of another rare one, checked before the full compare
    bool fallback_ = false;
    std::int64_t covered_ = 0;  // candidate starts passed over so far
    std::int64_t spent_ = 0;    // worst-case cost of the failed full compares
    LinearSearch linear_;
};

}  // namespace engine
