#pragma once
// The text of one part of a document as it is extracted, with its places,
// bounded: once `limit` bytes are reached the rest is dropped (cut between
// UTF-8 characters) and Full() holds, so that the readers stop parsing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "inside/Location.h"

namespace inside {

class TextSink {
  public:
    explicit TextSink(std::size_t limit) : limit_(limit) {}

    void Append(std::string_view text);
    // Ends the current line, unless there is none to end.
    void EndLine();
    // Puts a tab between cells: before every cell but a row's first.
    void Separate(char separator);
    // A place starting at the next byte.
    void Mark(PlaceKind kind, std::uint32_t number, std::uint32_t column = 0,
              std::uint32_t sheet = 0);

    bool Full() const { return full_; }
    std::size_t Size() const { return text_.size(); }
    const std::string& Text() const { return text_; }
    const std::vector<Place>& Places() const { return places_; }
    std::string& MutableText() { return text_; }
    std::vector<Place>& MutablePlaces() { return places_; }

  private:
    std::size_t limit_;
    std::string text_;
    std::vector<Place> places_;
    bool full_ = false;
};

}  // namespace inside
