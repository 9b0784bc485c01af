/*
 * Turns the XML events of an OpenDocument file's content into text and places in the sink. Text
 * outside tables goes out as it comes; a cell's text gathers in cell_, and EndCell puts it in
 * cells_ with its column, since a row is written only at its end, as often as it repeats. row_ and
 * column_ also count what is empty or not written out, so that the places name the real cells.
 */
#include "inside/OdfParts.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace inside {
namespace {

std::uint32_t Count(const char** attributes, std::string_view name, std::uint32_t atMost) {
    const char* value = Attribute(attributes, name);
    std::uint32_t count = 1;
    if (value != nullptr) {
        // A missing, unreadable or overflowing value leaves count at 1, and 0 is raised to 1
        // below.
        std::from_chars(value, value + std::strlen(value), count);
    }
    return std::clamp<std::uint32_t>(count, 1, atMost);
}

// Large enough for any real sheet's width and height; what passes it is
// hostile and counted no further.
constexpr std::uint32_t MaxCount = 1u << 24;

}  // namespace

void OdfContent::Start(std::string_view name, const char** attributes) {
    // Counts depth, so that the End of an element inside a skipped one does not end the skipping.
    if (skipped_ > 0 || name == "annotation" || name == "tracked-changes" || name == "notes") {
        ++skipped_;
        return;
    }
    if (name == "table") {
        StartTable(attributes);
    } else if (name == "table-row") {
        StartRow(attributes);
    } else if (name == "table-cell" || name == "covered-table-cell") {
        StartCell(attributes);
    } else if (name == "p" || name == "h") {
        StartParagraph();
    } else if (name == "s") {
        Add(std::string(std::min<std::uint32_t>(Count(attributes, "c", MaxCount), 1024), ' '));
    } else if (name == "tab") {
        Add("\t");
    } else if (name == "line-break") {
        Add("\n");
    } else if (name == "page" && format_ == DocumentFormat::OdfSlides) {
        sink_.EndLine();
        sink_.Mark(PlaceKind::Slide, ++slide_);
    }
}

void OdfContent::End(std::string_view name) {
    if (skipped_ > 0) {
        --skipped_;
        return;
    }
    if (name == "table") {
        --tableDepth_;
    } else if (name == "table-row") {
        EndRow();
    } else if (name == "table-cell" || name == "covered-table-cell") {
        EndCell();
    } else if ((name == "p" || name == "h") && !inCell_) {
        // Inside a cell no line ends, as the row must stay on one line; StartParagraph puts a
        // space between the cell's paragraphs instead.
        sink_.EndLine();
    }
}

void OdfContent::Text(std::string_view text) {
    if (skipped_ == 0) {
        Add(text);
    }
}

void OdfContent::Add(std::string_view text) {
    if (inCell_) {
        // A piece that would take the cell past 1 MiB is dropped whole, not cut.
        if (cell_.size() + text.size() <= (1u << 20)) {
            cell_.append(text);
        }
    } else if (tableDepth_ == 0 || !Spreadsheet()) {
        sink_.Append(text);
    }
}

void OdfContent::StartTable(const char** attributes) {
    ++tableDepth_;
    row_ = 0;
    sink_.EndLine();
    if (Spreadsheet() && tableDepth_ == 1) {
        const char* name = Attribute(attributes, "name");
        // Added even without a name, since EndRow takes the last index as the sheet's number.
        sheetNames_.emplace_back(name != nullptr ? name : "");
        sink_.Append(sheetNames_.back());
        sink_.Append("\n");
    }
}

void OdfContent::StartRow(const char** attributes) {
    rowRepeats_ = Count(attributes, "number-rows-repeated", MaxCount);
    column_ = 0;
    cells_.clear();
}

void OdfContent::StartCell(const char** attributes) {
    cellRepeats_ = Count(attributes, "number-columns-repeated", MaxCount);
    inCell_ = true;
    paragraphsInCell_ = 0;
    cell_.clear();
}

void OdfContent::StartParagraph() {
    if (inCell_) {
        if (paragraphsInCell_++ > 0) {
            cell_ += ' ';
        }
        return;
    }
    if (format_ == DocumentFormat::OdfText) {
        sink_.Mark(PlaceKind::Paragraph, ++paragraph_);
    }
}

void OdfContent::EndCell() {
    inCell_ = false;
    if (!cell_.empty()) {
        // MaxRepeats limits the copies, but column_ moves by the full count: after an empty first
        // cell repeated 3 times, the next is column 4, "D".
        const std::uint32_t written = std::min(cellRepeats_, MaxRepeats);
        for (std::uint32_t i = 0; i < written; ++i) {
            cells_.emplace_back(column_ + 1 + i, cell_);
        }
    }
    column_ = std::min(column_ + cellRepeats_, MaxCount);
}

void OdfContent::EndRow() {
    // A row without text writes nothing, but row_ still moves on: repeated 1000 times after row 4,
    // it makes the next one row 1005.
    const std::uint32_t written = cells_.empty() ? 0 : std::min(rowRepeats_, MaxRepeats);
    const std::uint32_t sheet =
        sheetNames_.empty() ? 0 : static_cast<std::uint32_t>(sheetNames_.size() - 1);
    for (std::uint32_t i = 0; i < written && !sink_.Full(); ++i) {
        bool first = true;
        for (const auto& [column, text] : cells_) {
            if (!first) {
                sink_.Append("\t");
            }
            first = false;
            if (Spreadsheet()) {
                // Marked after the tab, so that the place begins at the cell's own text.
                sink_.Mark(PlaceKind::Cell, row_ + 1 + i, column, sheet);
            }
            sink_.Append(text);
        }
        sink_.Append("\n");
    }
    // Both are at most MaxCount, so their sum fits 32 bits before it is capped.
    row_ = std::min(row_ + rowRepeats_, MaxCount);
    cells_.clear();
}

}  // namespace inside
