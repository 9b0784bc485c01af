#include "inside/TextSink.h"

namespace inside {

void TextSink::Append(std::string_view text) {
    if (full_) {
        return;
    }
    if (text_.size() + text.size() <= limit_) {
        text_.append(text);
        return;
    }
    std::size_t fits = limit_ - text_.size();
    // Cut before a character's continuation bytes, never inside it.
    while (fits > 0 && (static_cast<unsigned char>(text[fits]) & 0xC0) == 0x80) {
        --fits;
    }
    text_.append(text.substr(0, fits));
    full_ = true;
}

void TextSink::EndLine() {
    if (!text_.empty() && text_.back() != '\n') {
        Append("\n");
    }
}

void TextSink::Separate(char separator) {
    if (!text_.empty() && text_.back() != '\n') {
        Append(std::string_view(&separator, 1));
    }
}

void TextSink::Mark(PlaceKind kind, std::uint32_t number, std::uint32_t column,
                    std::uint32_t sheet) {
    if (full_) {
        return;
    }
    const Place place{text_.size(), kind, number, column, sheet};
    // A place with no text of its own gives way to the next one.
    if (!places_.empty() && places_.back().offset == place.offset) {
        places_.back() = place;
    } else {
        places_.push_back(place);
    }
}

}  // namespace inside
