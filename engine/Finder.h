#pragma once
// Finds the leftmost occurrence of a needle in a byte range. The fast path
// looks for the needle's two rarest bytes (by their frequency in ordinary
// text), each at its offset, with vector compares over many starts at once,
// and checks the candidates where both are present. Single bytes, and
// processors without a vector filter, skip with memchr to the rarest byte.
// Candidates that keep failing would make that slow or even quadratic
// ('zqzq...zqe' against 'zqzq...', or for memchr 'qqq...qa' against a run of
// 'q'), so the finder counts the cost of failed candidates and, past a budget
// proportional to the bytes it has covered, switches to Knuth-Morris-Pratt for
// the rest of the file, which is linear whatever the input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PairScan.h"

namespace engine {

class Finder {
  public:
    // Uses the fastest pair scanner this processor runs.
    Finder();
    // Uses `scanner`, or memchr alone when it is null.
    explicit Finder(const PairScanner* scanner);

    // Prepares for `needle` (copied) and resets the failure budget; called
    // once per file.
    void Prepare(std::string_view needle);

    // Index of the leftmost i >= from with data[i, i + needle size) equal to
    // the needle and i + needle size <= size; -1 when there is none.
    std::int64_t Find(const unsigned char* data, std::int64_t from, std::int64_t size);

    bool UsesFallback() const { return fallback_; }

  private:
    std::int64_t FindPairs(const unsigned char* data, std::int64_t from, std::int64_t size);
    std::int64_t FindRareByte(const unsigned char* data, std::int64_t from, std::int64_t size);
    bool OverBudget(std::int64_t cost);
    std::int64_t FindLinear(const unsigned char* data, std::int64_t from, std::int64_t size) const;
    void BuildFailureTable();

    PairScanFn scan_ = nullptr;
    std::string needle_;  // capacity kept between files
    std::int64_t length_ = 0;
    std::int64_t rare_ = 0;    // index of the rarest needle byte
    std::int64_t second_ = 0;  // index of another rare byte, checked before the full compare
    bool fallback_ = false;
    std::int64_t covered_ = 0;           // candidate starts passed over so far
    std::int64_t spent_ = 0;             // worst-case cost of the failed full compares
    std::vector<std::int64_t> failure_;  // KMP table; capacity kept between files
};

}  // namespace engine
