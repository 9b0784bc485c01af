#pragma once
// The reader of an OpenDocument content.xml (.odt, .ods, .odp): paragraphs
// and headings end lines; text:s, text:tab and text:line-break are spaces, a
// tab and a line end; a table's cells are separated by tabs and its rows end
// lines. Places: a spreadsheet's cells (each table a sheet, its name on a
// line first), a presentation's pages ("diapositiva N"), a text's paragraphs.
//
// Repeated rows and cells (table:number-rows-repeated and
// number-columns-repeated) are counted for the cell names, but their text is
// written at most MaxRepeats times: a hostile file asks for billions.

#include <cstdint>
#include <string>
#include <vector>

#include "inside/Recognition.h"
#include "inside/TextSink.h"
#include "inside/XmlReader.h"

namespace inside {

class OdfContent final : public XmlHandler {
  public:
    static constexpr std::uint32_t MaxRepeats = 100;

    OdfContent(TextSink& sink, DocumentFormat format, std::vector<std::string>& sheetNames)
        : XmlHandler(sink), sink_(sink), format_(format), sheetNames_(sheetNames) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view name) override;
    void Text(std::string_view text) override;

  private:
    void StartTable(const char** attributes);
    void StartRow(const char** attributes);
    void StartCell(const char** attributes);
    void EndCell();
    void EndRow();
    void StartParagraph();
    bool Spreadsheet() const { return format_ == DocumentFormat::OdfSheet; }
    void Add(std::string_view text);

    TextSink& sink_;
    DocumentFormat format_;
    std::vector<std::string>& sheetNames_;
    std::uint32_t paragraph_ = 0;
    std::uint32_t slide_ = 0;
    int tableDepth_ = 0;
    // The cell being read (spreadsheets and text tables alike).
    std::uint32_t row_ = 0;
    std::uint32_t rowRepeats_ = 1;
    std::uint32_t column_ = 0;
    std::uint32_t cellRepeats_ = 1;
    bool inCell_ = false;
    int paragraphsInCell_ = 0;
    std::string cell_;
    // The row being read: its cells' columns and texts, written at its end.
    std::vector<std::pair<std::uint32_t, std::string>> cells_;
    int skipped_ = 0;  // inside annotations and other parts that are no text
};

}  // namespace inside
