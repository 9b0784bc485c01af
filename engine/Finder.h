#pragma once
// Finds the leftmost occurrence of a needle in a byte range. The fast path
// skips with memchr to the needle's rarest byte (by its frequency in ordinary
// text) and checks the candidate there. Candidates that keep failing would
// make that slow or even quadratic ('qqq...qa' against a run of 'q'), so the
// finder counts the cost of failed candidates and, past a budget proportional
// to the bytes it has covered, switches to Knuth-Morris-Pratt for the rest of
// the file, which is linear whatever the input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Finder {
  public:
    // Prepares for `needle` (copied) and resets the failure budget; called
    // once per file.
    void Prepare(std::string_view needle);

    // Index of the leftmost i >= from with data[i, i + needle size) equal to
    // the needle and i + needle size <= size; -1 when there is none.
    std::int64_t Find(const unsigned char* data, std::int64_t from, std::int64_t size);

    bool UsesFallback() const { return fallback_; }

  private:
    std::int64_t FindFast(const unsigned char* data, std::int64_t from, std::int64_t size);
    std::int64_t FindLinear(const unsigned char* data, std::int64_t from, std::int64_t size) const;
    void BuildFailureTable();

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
