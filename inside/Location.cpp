/*
 * Finds the place of a text offset by binary search and words it in Spanish, and builds the map
 * for a PDF's text. The search relies on the places being sorted by offset.
 */
#include "inside/Location.h"

#include <algorithm>

namespace inside {

const Place* LocationMap::PlaceOf(std::uint64_t offset) const {
    // The first place past the offset; the one before it is the answer. With places at 0, 10 and
    // 10, offset 10 gives the last of them.
    const auto after = std::upper_bound(
        places.begin(), places.end(), offset,
        [](std::uint64_t value, const Place& place) { return value < place.offset; });
    return after == places.begin() ? nullptr : &*(after - 1);
}

std::string CellName(std::uint32_t row, std::uint32_t column) {
    std::string letters;
    // Letters have no zero, hence the minus one: 28 gives B, then 27 / 26 = 1 gives A, so "AB".
    for (std::uint32_t rest = column; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters + std::to_string(row);
}

std::string LocationText(const LocationMap& map, std::uint64_t offset) {
    const Place* place = map.PlaceOf(offset);
    if (place == nullptr) {
        return {};
    }
    switch (place->kind) {
        case PlaceKind::Page:
            return "página " + std::to_string(place->number);
        case PlaceKind::Slide:
            return "diapositiva " + std::to_string(place->number);
        case PlaceKind::Paragraph:
            return "párrafo " + std::to_string(place->number);
        case PlaceKind::Cell:
            break;
    }
    const std::string sheet =
        place->sheet < map.sheetNames.size() ? map.sheetNames[place->sheet] : std::string();
    if (place->number == 0) {
        return "hoja " + sheet;  // its name, above its first cell
    }
    return "hoja " + sheet + ", celda " + CellName(place->number, place->column);
}

LocationMap PagesOfPdfText(const std::string& text) {
    LocationMap map;
    std::uint32_t page = 1;
    map.places.push_back({0, PlaceKind::Page, page, 0, 0});
    for (std::size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', at + 1)) {
        // A page begins after its form feed, which itself still belongs to the page before: "a\fb"
        // has pages at 0 and 2.
        map.places.push_back({at + 1, PlaceKind::Page, ++page, 0, 0});
    }
    return map;
}

}  // namespace inside
