#pragma once
// Looks for every form of the search text at once: the leftmost match of any
// form, and at that start the longest form (the first in encoding order when
// two are as long). Each form has its own finder (its own filter, budget and
// linear fallback), and each remembers its next match in the current buffer,
// so that no bytes are searched twice for a form while the others report
// matches in between.
//
// A form that holds the byte 0x00 (UTF-16 forms of Latin text: every high
// byte) cannot match before the buffer's next 0x00. Ordinary text files have
// none, so one memchr, shared by the forms, spares them their filters there.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Finder.h"
#include "engine/Forms.h"

namespace engine {

struct FormHit {
    std::int64_t at = -1;  // index into the searched data; -1 for none
    int form = -1;
};

class FormSearch {
  public:
    // Per text: copies the forms and prepares their finders.
    void Prepare(std::span<const Form> forms);
    // Per file: resets the budgets and what the forms remember.
    void Reset();

    // The leftmost-longest match starting at index >= from in data[0, size),
    // where `base` is the file offset of data[0]. Unless `atEnd` (no bytes
    // follow the data), a match is reported only where every form has been
    // looked for: starts up to size - Longest(). A match further on may still
    // lose to a longer form that starts before it and ends past the data.
    FormHit Find(const unsigned char* data, std::int64_t from, std::int64_t size, std::int64_t base,
                 bool atEnd);
    // The longest form that matches at data[at] within data[0, size), or -1.
    int LongestAt(const unsigned char* data, std::int64_t at, std::int64_t size,
                  std::int64_t base) const;
    // The forms that match at data[at] within data[0, size): bit i for form i.
    std::uint32_t MatchingAt(const unsigned char* data, std::int64_t at, std::int64_t size,
                             std::int64_t base) const;

    bool Empty() const { return finders_.empty(); }
    std::size_t Count() const { return finders_.size(); }
    std::int64_t Longest() const { return longest_; }
    // Whether forms differ in length, so the bytes at the end of a file may
    // hold a match of a shorter form although the longest cannot fit there.
    bool MixedLengths() const { return mixed_; }
    std::int64_t Length(int form) const {
        return finders_[static_cast<std::size_t>(form)].Length();
    }
    Encoding EncodingOf(int form) const { return encodings_[static_cast<std::size_t>(form)]; }

  private:
    // A form's leftmost match at or after `from` (file offsets) among the
    // bytes up to `end`; `at` is -1 when there is none.
    struct Next {
        std::int64_t from = -1;
        std::int64_t end = -1;
        std::int64_t at = -1;
    };
    std::int64_t NextOf(std::size_t form, const unsigned char* data, std::int64_t from,
                        std::int64_t size, std::int64_t base);
    // File offset of the first 0x00 at or after index from, or -1.
    std::int64_t FirstZero(const unsigned char* data, std::int64_t from, std::int64_t size,
                           std::int64_t base);

    std::vector<Finder> finders_;
    std::vector<Encoding> encodings_;
    std::vector<std::int64_t> zeroOffsets_;  // of each form's first exact 0x00, or -1
    std::vector<Next> next_;
    Next zero_;  // the first 0x00 at or after zero_.from
    std::int64_t longest_ = 0;
    bool mixed_ = false;
};

}  // namespace engine
