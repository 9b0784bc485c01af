/*
 * Turns the XML of Word, Excel and PowerPoint parts into plain text and lookup tables, one parser
 * event at a time. The handlers keep flags and counters of the elements now open, set in Start and
 * undone in End, and Text keeps characters only where these allow it. WordPart, SheetPart and
 * SlidePart write to a TextSink, the first two marking places as they go. SharedStrings fills the
 * table that SheetPart reads by index, so it has to run first. Relationships and OrderedParts
 * collect ids, targets and entries for a caller to join.
 */
#include "inside/OfficeParts.h"

#include <charconv>

namespace inside {

void WordPart::Start(std::string_view name, const char** /*attributes*/) {
    if (name == "t") {
        ++inText_;
    } else if (name == "p") {
        // Paragraphs in a table end no line, so the second and later ones of a cell are set apart
        // by a space: "a" and "b" give "a b".
        if (tableDepth_ > 0 && paragraphsInCell_++ > 0) {
            sink_.Append(" ");
        }
        // The counter starts one below the first number, so raising it before the mark gives the
        // first paragraph exactly `firstParagraph`.
        sink_.Mark(PlaceKind::Paragraph, ++paragraph_);
    } else if (name == "tab" && inText_ == 0) {
        sink_.Append("\t");
    } else if (name == "br" || name == "cr") {
        sink_.Append("\n");
    } else if (name == "tbl") {
        sink_.EndLine();
        ++tableDepth_;
    } else if (name == "tc") {
        paragraphsInCell_ = 0;
    }
}

void WordPart::End(std::string_view name) {
    if (name == "t") {
        --inText_;
    } else if (name == "p" && tableDepth_ == 0) {
        sink_.Append("\n");
    } else if (name == "tc") {
        sink_.Append("\t");
    } else if (name == "tr") {
        // Each cell has left a tab behind it, so the last one is turned into the line end:
        // "a\tb\t" becomes "a\tb\n". The empty check must come first, as back() needs a character.
        std::string& text = sink_.MutableText();
        if (!text.empty() && text.back() == '\t') {
            text.back() = '\n';
        } else {
            sink_.EndLine();
        }
    } else if (name == "tbl") {
        --tableDepth_;
    }
}

void WordPart::Text(std::string_view text) {
    if (inText_ > 0) {
        sink_.Append(text);
    }
}

SharedStringTable::SharedStringTable(std::initializer_list<std::string_view> strings) {
    for (const std::string_view text : strings) {
        StartString();
        Append(text);
    }
}

// A string runs to the start of the next one, or to the end of the buffer for the last. With bytes
// "abcd" and starts 0, 2, 2 the strings are "ab", "" and "cd". The view holds only until the next
// Append, which may move the buffer.
std::string_view SharedStringTable::At(std::size_t index) const {
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : bytes_.size();
    return std::string_view(bytes_).substr(starts_[index], end - starts_[index]);
}

void SharedStrings::Start(std::string_view name, const char** /*attributes*/) {
    if (name == "si") {
        inItem_ = true;
        // Done for every item, even one without text, because cells count items by position and a
        // skipped one would shift all that follow.
        strings_.StartString();
    } else if (name == "t") {
        ++inText_;
    } else if (name == "rPh") {
        ++inPhonetic_;
    }
}

void SharedStrings::End(std::string_view name) {
    if (name == "si") {
        inItem_ = false;
    } else if (name == "t") {
        --inText_;
    } else if (name == "rPh") {
        --inPhonetic_;
    }
}

void SharedStrings::Text(std::string_view text) {
    // Phonetic runs (rPh) are left out. A piece larger than the remaining budget is dropped whole
    // rather than cut, so a shorter one after it may still fit.
    if (!inItem_ || inText_ <= 0 || inPhonetic_ > 0 || text.size() > budget_) {
        return;
    }
    budget_ -= text.size();
    strings_.Append(text);
}

// Letters are digits in base 26 with A as 1: "AB7" gives column 1 * 26 + 2 = 28 and row 7. At most
// four are taken, so the column fits 32 bits; a fifth makes the number fail to parse. The outputs
// are untouched when it returns false.
bool ParseCellReference(std::string_view reference, std::uint32_t& row, std::uint32_t& column) {
    std::uint64_t letters = 0;
    std::size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 4; ++i) {
        letters = letters * 26 + static_cast<std::uint64_t>(reference[i] - 'A' + 1);
    }
    std::uint32_t number = 0;
    const auto [end, error] =
        std::from_chars(reference.data() + i, reference.data() + reference.size(), number);
    if (i == 0 || error != std::errc() || end != reference.data() + reference.size() ||
        number == 0) {
        return false;
    }
    row = number;
    column = static_cast<std::uint32_t>(letters);
    return true;
}

void SheetPart::Start(std::string_view name, const char** attributes) {
    if (name == "row") {
        const char* number = Attribute(attributes, "r");
        std::uint32_t parsed = 0;
        if (number != nullptr &&
            std::from_chars(number, number + std::char_traits<char>::length(number), parsed).ec ==
                std::errc()) {
            // A row without a readable number follows the one before it: after row 5 comes 6.
            row_ = parsed;
        } else {
            ++row_;
        }
        column_ = 0;
        firstInRow_ = true;
    } else if (name == "c") {
        StartCell(attributes);
    } else if (name == "v") {
        inValue_ = true;
    } else if (name == "t" && type_ == CellType::InlineString) {
        ++inInlineText_;
    }
}

void SheetPart::StartCell(const char** attributes) {
    const char* reference = Attribute(attributes, "r");
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    // Only the column is used, as the row comes from the enclosing element. A cell without a valid
    // reference follows its neighbour: after C (3) comes 4.
    if (reference != nullptr && ParseCellReference(reference, row, column)) {
        column_ = column;
    } else {
        ++column_;
    }
    const char* type = Attribute(attributes, "t");
    const std::string_view named = type != nullptr ? std::string_view(type) : "n";
    type_ = named == "s"           ? CellType::Shared
            : named == "b"         ? CellType::Boolean
            : named == "inlineStr" ? CellType::InlineString
                                   : CellType::Other;
    // Without this, a cell that has no value would show the previous cell's.
    value_.clear();
}

void SheetPart::EndCell() {
    // A view of the shared string, the value or a word: no copy per cell.
    std::string_view shown;
    if (type_ == CellType::Shared) {
        std::size_t index = 0;
        const auto parsed = std::from_chars(value_.data(), value_.data() + value_.size(), index);
        // An index that does not parse or lies past the table leaves the cell empty; At does no
        // check of its own.
        if (parsed.ec == std::errc() && index < shared_.Size()) {
            shown = shared_.At(index);
        }
    } else if (type_ == CellType::Boolean) {
        shown = value_ == "1"   ? std::string_view("VERDADERO")
                : value_ == "0" ? std::string_view("FALSO")
                                : std::string_view(value_);
    } else {
        shown = value_;
    }
    // Empty cells add neither tab nor place, so A1 and C1 with nothing between them are one tab
    // apart and only the place tells the true column.
    if (shown.empty()) {
        return;
    }
    if (!firstInRow_) {
        sink_.Append("\t");
    }
    firstInRow_ = false;
    sink_.Mark(PlaceKind::Cell, row_, column_, sheet_);
    sink_.Append(shown);
}

void SheetPart::End(std::string_view name) {
    if (name == "row") {
        // Still true when no cell was shown, and then the row leaves no blank line.
        if (!firstInRow_) {
            sink_.Append("\n");
        }
    } else if (name == "c") {
        EndCell();
    } else if (name == "v") {
        inValue_ = false;
    } else if (name == "t" && inInlineText_ > 0) {
        // Start counts only the t elements of inline strings, so the check keeps any other from
        // taking the counter below zero.
        --inInlineText_;
    }
}

void SheetPart::Text(std::string_view text) {
    // A cell's text is bounded by the part's, which the sink bounds.
    if ((inValue_ || inInlineText_ > 0) && value_.size() + text.size() <= (1u << 20)) {
        value_.append(text);
    }
}

void SlidePart::Start(std::string_view name, const char** /*attributes*/) {
    if (name == "t") {
        ++inText_;
    } else if (name == "br") {
        sink_.Append("\n");
    } else if (name == "tab" && inText_ == 0) {
        sink_.Append("\t");
    }
}

void SlidePart::End(std::string_view name) {
    if (name == "t") {
        --inText_;
    } else if (name == "p") {
        sink_.EndLine();
    }
}

void SlidePart::Text(std::string_view text) {
    if (inText_ > 0) {
        sink_.Append(text);
    }
}

void Relationships::Start(std::string_view name, const char** attributes) {
    if (name != "Relationship") {
        return;
    }
    const char* id = Attribute(attributes, "Id");
    const char* target = Attribute(attributes, "Target");
    if (id != nullptr && target != nullptr) {
        // If an id is repeated, the last target stands.
        targets_[id] = target;
    }
}

void OrderedParts::Start(std::string_view name, const char** attributes) {
    if (name != element_) {
        return;
    }
    const char* shown = Attribute(attributes, "name");
    // r:id, not the slide's own unprefixed id.
    const char* relationship = nullptr;
    // Attributes are name and value pairs ended by a null name. The length check asks for a prefix
    // before ":id", so "r:id" matches and a plain "id" does not.
    for (const char** at = attributes; at[0] != nullptr; at += 2) {
        const std::string_view full(at[0]);
        if (full.size() > 3 && full.ends_with(":id")) {
            relationship = at[1];
        }
    }
    if (relationship != nullptr) {
        entries_.push_back({shown != nullptr ? shown : "", relationship});
    }
}

}  // namespace inside
