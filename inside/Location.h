#pragma once
// Where a byte of a document's extracted text lies in the document, as a
// reader would say it: "página 3" (PDF), "hoja Ventas, celda B7"
// (spreadsheets), "diapositiva 2" (presentations) or "párrafo 14" (text
// documents and books). The map holds the places in the order of their
// offsets; a byte belongs to the last place at or before it.

#include <cstdint>
#include <string>
#include <vector>

namespace inside {

enum class PlaceKind : std::uint8_t { Page, Cell, Slide, Paragraph };

struct Place {
    std::uint64_t offset = 0;  // in the extracted text
    PlaceKind kind = PlaceKind::Paragraph;
    // 1-based page, slide or paragraph; a cell's row (0: the sheet's name line)
    std::uint32_t number = 0;
    std::uint32_t column = 0;  // a cell's 1-based column
    std::uint32_t sheet = 0;   // a cell's sheet, an index into sheetNames
    bool operator==(const Place&) const = default;
};

struct LocationMap {
    std::vector<Place> places;  // offsets never decrease
    std::vector<std::string> sheetNames;

    // The place of the byte at `offset`, or nothing before the first place.
    const Place* PlaceOf(std::uint64_t offset) const;
};

// "B7" for row 7, column 2; "AA1" for column 27.
std::string CellName(std::uint32_t row, std::uint32_t column);
// The place of the byte at `offset` in Spanish; empty before the first place.
std::string LocationText(const LocationMap& map, std::uint64_t offset);
// The places of a PDF's text, whose pages are separated by form feeds.
LocationMap PagesOfPdfText(const std::string& text);

}  // namespace inside
