#pragma once
// The finder's worst-case search: linear in the bytes searched, whatever the
// input. Over byte classes (see Forms.h) Knuth-Morris-Pratt is only sound
// when classes at different positions are either equal or disjoint; then a
// class acts as one letter. That holds for exact needles, for ASCII letters
// and for Windows-1252, but not always elsewhere: with case ignored, 0x80 may
// be "A0 or 80" after 0xC3 in UTF-8 yet only "80" in a later character, and
// UTF-16's 'A' (0x41, either case) may sit beside the high byte 0x41 of another
// code unit, and a byte sequence's wildcard holds every byte. Such needles use
// the bit-parallel Shift-And search, exact for any classes, at
// ceil(length / 64) word operations per byte.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class LinearSearch {
  public:
    // Builds the tables for the classes (values, masks), both `length`
    // bytes; keeps the storage's capacity between needles.
    void Build(const unsigned char* values, const unsigned char* masks, std::int64_t length);

    // Index of the leftmost i >= from with the needle at data[i, i + length)
    // and i + length <= size; with `evenOnly`, only where base + i is even.
    std::int64_t Find(const unsigned char* data, std::int64_t from, std::int64_t size,
                      std::int64_t base, bool evenOnly);

  private:
    bool ClassesAreLetters() const;
    void BuildFailureTable();
    void BuildShiftAndTable();
    bool Fits(unsigned char byte, std::int64_t i) const {
        return (byte | masks_[static_cast<std::size_t>(i)]) == values_[static_cast<std::size_t>(i)];
    }
    std::int64_t FindKmp(const unsigned char* data, std::int64_t from, std::int64_t size,
                         std::int64_t base, bool evenOnly) const;
    std::int64_t FindShiftAnd(const unsigned char* data, std::int64_t from, std::int64_t size,
                              std::int64_t base, bool evenOnly);

    std::basic_string<unsigned char> values_;
    std::basic_string<unsigned char> masks_;
    std::int64_t length_ = 0;
    bool shiftAnd_ = false;
    std::vector<std::int64_t> failure_;  // KMP: longest proper border of needle[0..i]
    std::vector<std::uint64_t> table_;   // Shift-And: bit i of word i / 64 of row b: b fits i
    std::vector<std::uint64_t> state_;   // Shift-And: bit i set when needle[0..i] ends here
    std::int64_t words_ = 0;
};

}  // namespace engine
