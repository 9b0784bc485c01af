#pragma once
// The readers of Office Open XML parts (.docx, .xlsx, .pptx), each an
// XmlHandler fed one part's XML:
//  - WordPart: a document, header, footer or footnotes part: each paragraph
//    ends a line (and is a place, "párrafo N", numbered from `firstParagraph`),
//    w:tab is a tab, w:br a line end; a table's cells are separated by tabs
//    and its rows end lines; deleted text and field codes are left out;
//  - SharedStrings: the workbook's shared strings, in order, into a
//    SharedStringTable;
//  - SheetPart: one sheet: its rows, cells separated by tabs, each cell a
//    place (its sheet and cell); shared strings, inline strings and values
//    as stored (booleans as VERDADERO and FALSO);
//  - SlidePart: one slide's text, each paragraph a line;
//  - the index parts: relationships (id -> target), the workbook's sheets
//    (name, relationship id) and the presentation's slides (relationship id),
//    in the document's order.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "inside/TextSink.h"
#include "inside/XmlReader.h"

namespace inside {

class WordPart final : public XmlHandler {
  public:
    WordPart(TextSink& sink, std::uint32_t firstParagraph)
        : XmlHandler(sink), sink_(sink), paragraph_(firstParagraph - 1) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view name) override;
    void Text(std::string_view text) override;
    std::uint32_t LastParagraph() const { return paragraph_; }

  private:
    TextSink& sink_;
    std::uint32_t paragraph_;
    int inText_ = 0;
    int tableDepth_ = 0;
    int paragraphsInCell_ = 0;
};

// A workbook's shared strings, each the text of one <si>, read by index. All
// lie in one buffer: a workbook holds thousands of short strings, and one
// allocation each cost more than the reading of their XML.
class SharedStringTable {
  public:
    SharedStringTable() = default;
    SharedStringTable(std::initializer_list<std::string_view> strings);

    std::size_t Size() const { return starts_.size(); }
    // The string at `index` (< Size()).
    std::string_view At(std::size_t index) const;
    // Starts a new, empty string at the end; Append adds to the last one.
    void StartString() { starts_.push_back(bytes_.size()); }
    void Append(std::string_view text) { bytes_.append(text); }

  private:
    std::string bytes_;
    std::vector<std::size_t> starts_;  // where each string begins in bytes_
};

class SharedStrings final : public XmlHandler {
  public:
    // At most `budget` bytes of strings are kept; the rest read as empty.
    SharedStrings(SharedStringTable& strings, std::size_t budget)
        : strings_(strings), budget_(budget) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view name) override;
    void Text(std::string_view text) override;

  private:
    SharedStringTable& strings_;
    std::size_t budget_;
    bool inItem_ = false;
    int inText_ = 0;
    int inPhonetic_ = 0;
};

class SheetPart final : public XmlHandler {
  public:
    SheetPart(TextSink& sink, const SharedStringTable& shared, std::uint32_t sheet)
        : XmlHandler(sink), sink_(sink), shared_(shared), sheet_(sheet) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view name) override;
    void Text(std::string_view text) override;

  private:
    // A cell's type (its t attribute), as far as it changes what is shown.
    enum class CellType : std::uint8_t { Other, Shared, Boolean, InlineString };

    void StartCell(const char** attributes);
    void EndCell();

    TextSink& sink_;
    const SharedStringTable& shared_;
    std::uint32_t sheet_;
    std::uint32_t row_ = 0;
    std::uint32_t column_ = 0;
    bool firstInRow_ = true;
    CellType type_ = CellType::Other;  // the last cell's, kept past its end
    std::string value_;
    bool inValue_ = false;
    int inInlineText_ = 0;
};

class SlidePart final : public XmlHandler {
  public:
    explicit SlidePart(TextSink& sink) : XmlHandler(sink), sink_(sink) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view name) override;
    void Text(std::string_view text) override;

  private:
    TextSink& sink_;
    int inText_ = 0;
};

// Relationship id -> target, as written (relative to the part's folder).
class Relationships final : public XmlHandler {
  public:
    explicit Relationships(std::map<std::string, std::string>& targets) : targets_(targets) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

  private:
    std::map<std::string, std::string>& targets_;
};

// The workbook's sheets ("sheet", name and r:id) or the presentation's
// slides ("sldId", r:id), in order.
class OrderedParts final : public XmlHandler {
  public:
    struct Entry {
        std::string name;
        std::string relationship;
    };
    OrderedParts(std::string_view element, std::vector<Entry>& entries)
        : element_(element), entries_(entries) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

  private:
    std::string element_;
    std::vector<Entry>& entries_;
};

// Column and row of a reference such as "B7"; nothing where it is none.
bool ParseCellReference(std::string_view reference, std::uint32_t& row, std::uint32_t& column);

}  // namespace inside
