/*
 * Builds small office documents and e-books out of XML strings, has ExtractDocument read them, and
 * compares text and failure with literal Spanish strings, so rewording a message in the reader
 * breaks tests here. Parts are packed with BuildArchive and mostly go through Extract, which reads
 * from memory. WhereIs then takes a piece of the resulting text back through the location map, so
 * that places are checked against the same text the reader produced. Text and failure are not
 * exclusive: a document that breaks halfway keeps what was read before the break.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "inside/ArchiveErrors.h"
#include "inside/DocumentText.h"

namespace inside {
namespace {

using testing::BuildArchive;
using testing::Layout;
using testing::MemberFile;

// Leaving out `limits` gives a DocumentLimits with its own default values; the tests of bounds
// pass theirs explicitly.
DocumentText Extract(const std::string& zip, DocumentFormat format, DocumentLimits limits = {}) {
    return ExtractDocument(OpenerOfMemory(zip), format, limits);
}

// Where the first byte of `needle` lies, as the location map tells it.
std::string WhereIs(const DocumentText& document, const std::string& needle) {
    // Only the first occurrence counts, so a needle must not turn up earlier in the text. Where a
    // value is repeated, the test calls LocationText itself with a position from rfind.
    const std::size_t at = document.text.find(needle);
    if (at == std::string::npos) {
        // No place reads like this, so a missing needle fails the comparison with a clear message,
        // and npos never reaches LocationText.
        return "(not in the text)";
    }
    return LocationText(document.locations, at);
}

// The body goes in as it is, without escaping or balancing, which lets a test pass an unclosed
// element and get XML that is not well formed.
std::string WordXml(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           body + "</w:body></w:document>";
}

// The text is not escaped: a reference such as &#xE1; reaches the parser as markup and must come
// back as á, while a bare & or < would break the XML.
std::string Paragraph(const std::string& text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

TEST(DocumentText, WordBodyTablesThenHeadersFootersAndNotes) {
    // Eight paragraphs, numbered as they are met: the two at the start, then a1, a1 bis, b1, a2
    // and b2 inside the table, and Final. Deleted text and field instructions (w:delText,
    // w:instrText) must leave nothing in the output.
    const std::string body =
        Paragraph("Primer p&#xE1;rrafo") +
        "<w:p><w:r><w:t>uno</w:t><w:tab/><w:t>dos</w:t><w:br/><w:t>tres</w:t></w:r>"
        "<w:del><w:r><w:delText>borrado</w:delText></w:r></w:del>"
        "<w:r><w:instrText>PAGE</w:instrText></w:r></w:p>"
        "<w:tbl><w:tr><w:tc>" +
        Paragraph("a1") + Paragraph("a1 bis") + "</w:tc><w:tc>" + Paragraph("b1") +
        "</w:tc></w:tr><w:tr><w:tc>" + Paragraph("a2") + "</w:tc><w:tc>" + Paragraph("b2") +
        "</w:tc></w:tr></w:tbl>" + Paragraph("Final");
    // The same paragraph under any root element. For styles.xml this matters: it holds a perfectly
    // readable w:t, so its absence from the text shows that parts are chosen by what they are, not
    // by whether they contain text.
    const auto wrapped = [](const char* root, const std::string& text) {
        return std::string("<w:") + root + " xmlns:w=\"w\">" + Paragraph(text) + "</w:" + root +
               ">";
    };
    // The zip's order is not the document's.
    const std::string docx = BuildArchive(
        Layout::ZipDeflated, {
                                 {"[Content_Types].xml", "<Types/>"},
                                 {"word/footer1.xml", wrapped("ftr", "pie")},
                                 {"word/header10.xml", wrapped("hdr", "cabecera diez")},
                                 {"word/header2.xml", wrapped("hdr", "cabecera dos")},
                                 {"word/document.xml", WordXml(body)},
                                 {"word/footnotes.xml", wrapped("footnotes", "nota")},
                                 {"word/styles.xml", wrapped("styles", "no es texto")},
                             });
    const DocumentText document = Extract(docx, DocumentFormat::Word);
    EXPECT_EQ(document.failure, "");
    // Cells are separated by tabs and rows by newlines, while two paragraphs in one cell are
    // joined by a space, as in "a1 a1 bis". Header 2 comes before header 10, which a plain
    // comparison of the names as strings would reverse.
    EXPECT_EQ(document.text,
              "Primer párrafo\nuno\tdos\ntres\na1 a1 bis\tb1\na2\tb2\nFinal\n"
              "cabecera dos\ncabecera diez\npie\nnota\n");
    EXPECT_EQ(WhereIs(document, "Primer"), "párrafo 1");
    EXPECT_EQ(WhereIs(document, "tres"), "párrafo 2");
    EXPECT_EQ(WhereIs(document, "b1"), "párrafo 5");
    EXPECT_EQ(WhereIs(document, "Final"), "párrafo 8");
    // Numbering runs on from the body into the other parts: the body ends at 8, the two headers
    // are 9 and 10, the footer 11 and the note 12.
    EXPECT_EQ(WhereIs(document, "cabecera dos"), "párrafo 9");
    EXPECT_EQ(WhereIs(document, "nota"), "párrafo 12");
}

std::string SheetXml(const std::string& rows) {
    return "<worksheet xmlns=\"s\"><sheetData>" + rows + "</sheetData></worksheet>";
}

TEST(DocumentText, SpreadsheetSheetsInWorkbookOrderWithCells) {
    // The order of the sheet elements decides, not the ids or file names: Ventas is first through
    // rId7, which leads to sheet2.xml, and Gastos second through rId1 and sheet1.xml.
    const std::string workbook =
        R"(<workbook xmlns="s" xmlns:r="r"><sheets><sheet name="Ventas" sheetId="1" r:id="rId7"/>)"
        R"(<sheet name="Gastos" sheetId="2" r:id="rId1"/></sheets></workbook>)";
    // One target is relative to the workbook's folder and the other is absolute from the root of
    // the zip; both forms have to resolve.
    const std::string rels =
        R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId7" Target="/xl/worksheets/sheet2.xml"/></Relationships>)";
    // String 1 is split into two runs that must join as "rico". The phonetic text in rPh is not
    // part of it, so the x must not appear.
    const std::string shared =
        R"(<sst><si><t>hola</t></si><si><r><t>ri</t></r><r><t>co</t></r><rPh><t>x</t></rPh></si></sst>)";
    // Row 1 has no B1, and row 7 follows row 1 directly. The index 99 in D7 is beyond the two
    // shared strings.
    const std::string ventas =
        SheetXml(R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="C1"><v>3.5</v></c></row>)"
                 R"(<row r="7"><c r="B7" t="inlineStr"><is><t>en línea</t></is></c>)"
                 R"(<c r="C7" t="b"><v>1</v></c><c r="D7" t="s"><v>99</v></c></row>)");
    const std::string gastos = SheetXml(R"(<row r="2"><c r="AA2" t="s"><v>0</v></c></row>)");
    const std::string xlsx =
        BuildArchive(Layout::ZipDeflated, {
                                              {"xl/workbook.xml", workbook},
                                              {"xl/worksheets/sheet1.xml", gastos},
                                              {"xl/worksheets/sheet2.xml", ventas},
                                              {"xl/_rels/workbook.xml.rels", rels},
                                              {"xl/sharedStrings.xml", shared},
                                          });
    const DocumentText document = Extract(xlsx, DocumentFormat::Spreadsheet);
    EXPECT_EQ(document.failure, "");
    // Gaps leave no trace in the text: A1 and C1 are one tab apart, and the missing rows add no
    // empty lines. The cell with the bad index adds neither text nor tab and does not count as a
    // failure.
    EXPECT_EQ(document.text, "Ventas\nrico\t3.5\nen línea\tVERDADERO\nGastos\nhola\n");
    EXPECT_EQ(WhereIs(document, "Ventas"), "hoja Ventas");
    EXPECT_EQ(WhereIs(document, "rico"), "hoja Ventas, celda A1");
    // The column comes from the cell's own reference: 3.5 is the second value in its row, yet its
    // place is C1, not B1.
    EXPECT_EQ(WhereIs(document, "3.5"), "hoja Ventas, celda C1");
    EXPECT_EQ(WhereIs(document, "línea"), "hoja Ventas, celda B7");
    EXPECT_EQ(WhereIs(document, "VERDADERO"), "hoja Ventas, celda C7");
    EXPECT_EQ(WhereIs(document, "hola"), "hoja Gastos, celda AA2");
}

TEST(DocumentText, PresentationSlidesInOrder) {
    // The slide list names rId3 first, and that leads to slide2.xml, so the file numbers run
    // against the order of presentation.
    const std::string presentation =
        R"(<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst><p:sldId id="256" r:id="rId3"/>)"
        R"(<p:sldId id="257" r:id="rId2"/></p:sldIdLst></p:presentation>)";
    const std::string rels =
        R"(<Relationships><Relationship Id="rId2" Target="slides/slide1.xml"/>)"
        R"(<Relationship Id="rId3" Target="slides/slide2.xml"/></Relationships>)";
    const auto slide = [](const std::string& paragraphs) {
        return "<p:sld xmlns:p=\"p\" xmlns:a=\"a\"><p:txBody>" + paragraphs + "</p:txBody></p:sld>";
    };
    const std::string pptx = BuildArchive(
        Layout::ZipDeflated,
        {
            {"ppt/slides/slide1.xml", slide("<a:p><a:r><a:t>segunda</a:t></a:r></a:p>")},
            {"ppt/slides/slide2.xml",
             slide("<a:p><a:r><a:t>Título</a:t></a:r></a:p><a:p><a:r><a:t>uno</a:t></a:r><a:br/>"
                   "<a:r><a:t>dos</a:t></a:r></a:p>")},
            {"ppt/presentation.xml", presentation},
            {"ppt/_rels/presentation.xml.rels", rels},
        });
    const DocumentText document = Extract(pptx, DocumentFormat::Presentation);
    EXPECT_EQ(document.failure, "");
    EXPECT_EQ(document.text, "Título\nuno\ndos\nsegunda\n");
    // The number is the position in the presentation, so text from slide2.xml is on slide 1. A
    // line break inside a paragraph gives a newline without changing the place.
    EXPECT_EQ(WhereIs(document, "dos"), "diapositiva 1");
    EXPECT_EQ(WhereIs(document, "segunda"), "diapositiva 2");
}

// Only the mimetype and the body differ between the three OpenDocument kinds; the namespace
// declarations here cover all the prefixes the bodies use.
std::string OdfZip(const std::string& mimetype, const std::string& body) {
    const std::string content =
        R"(<office:document-content xmlns:office="o" xmlns:text="t" xmlns:table="tb" )"
        R"(xmlns:draw="d"><office:body>)" +
        body + "</office:body></office:document-content>";
    return BuildArchive(Layout::ZipDeflated, {{"mimetype", mimetype}, {"content.xml", content}});
}

TEST(DocumentText, OpenDocumentTextSheetsAndSlides) {
    const DocumentText text = Extract(
        OdfZip("application/vnd.oasis.opendocument.text",
               "<office:text><text:h>Capítulo</text:h><text:p>uno<text:s text:c=\"3\"/>dos"
               "<text:tab/>tres<text:line-break/>cuatro<office:annotation><text:p>nota"
               "</text:p></office:annotation></text:p><text:p><text:span>fin</text:span></text:p>"
               "</office:text>"),
        DocumentFormat::OdfText);
    EXPECT_EQ(text.failure, "");
    // text:s with a count of 3 becomes three spaces. The annotation sits inside the second
    // paragraph, and its own text is dropped.
    EXPECT_EQ(text.text, "Capítulo\nuno   dos\ttres\ncuatro\nfin\n");
    EXPECT_EQ(WhereIs(text, "cuatro"), "párrafo 2");
    // The heading counts as paragraph 1 and the annotation's inner paragraph is not counted;
    // otherwise "fin" would be in paragraph 4.
    EXPECT_EQ(WhereIs(text, "fin"), "párrafo 3");

    // A million repeated rows of 16384 empty cells must cost no output, yet they still have to
    // move the row count along.
    const DocumentText sheet =
        Extract(OdfZip("application/vnd.oasis.opendocument.spreadsheet",
                       "<office:spreadsheet><table:table table:name=\"Hoja1\">"
                       "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
                       "<table:table-cell table:number-columns-repeated=\"2\"/>"
                       "<table:table-cell><text:p>d</text:p></table:table-cell></table:table-row>"
                       "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
                       "table:number-columns-repeated=\"16384\"/></table:table-row>"
                       "<table:table-row><table:table-cell table:number-columns-repeated=\"2\">"
                       "<text:p>x</text:p></table:table-cell></table:table-row>"
                       "</table:table></office:spreadsheet>"),
                DocumentFormat::OdfSheet);
    EXPECT_EQ(sheet.failure, "");
    EXPECT_EQ(sheet.text, "Hoja1\na\td\nx\tx\n");
    EXPECT_EQ(WhereIs(sheet, "d"), "hoja Hoja1, celda D1");
    // The last row is 1 + 1000000 + 1 = 1000002. Its single cell is repeated twice, so the x
    // appears in A and B, and rfind picks the second one.
    EXPECT_EQ(LocationText(sheet.locations, sheet.text.rfind('x')), "hoja Hoja1, celda B1000002");

    const DocumentText slides = Extract(
        OdfZip(
            "application/vnd.oasis.opendocument.presentation",
            "<office:presentation><draw:page><draw:frame><draw:text-box><text:p>una</text:p>"
            "</draw:text-box></draw:frame></draw:page><draw:page><draw:frame><draw:text-box>"
            "<text:p>otra</text:p></draw:text-box></draw:frame></draw:page></office:presentation>"),
        DocumentFormat::OdfSlides);
    EXPECT_EQ(slides.text, "una\notra\n");
    EXPECT_EQ(WhereIs(slides, "otra"), "diapositiva 2");
}

TEST(DocumentText, EpubInSpineOrder) {
    const std::string container =
        R"(<container><rootfiles><rootfile full-path="OEBPS/libro.opf"/></rootfiles></container>)";
    // The spine lists c2 before c1, against the manifest. Each href is relative to the folder of
    // the package file and percent-encoded: texto/dos%20b.xhtml has to find OEBPS/texto/dos
    // b.xhtml.
    const std::string package =
        R"(<package><manifest><item id="c1" href="texto/uno.xhtml"/><item id="c2" )"
        R"(href="texto/dos%20b.xhtml"/></manifest><spine><itemref idref="c2"/><itemref idref="c1"/>)"
        R"(</spine></package>)";
    // The title and the style rules in the head are there to be left out of the text.
    const auto page = [](const std::string& body) {
        return "<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>no</title>"
               "<style>p{}</style></head><body>" +
               body + "</body></html>";
    };
    const std::string epub = BuildArchive(
        Layout::ZipDeflated,
        {
            {"mimetype", "application/epub+zip"},
            {"META-INF/container.xml", container},
            {"OEBPS/texto/uno.xhtml", page("<h1>Uno</h1><p>primera\n   línea<br/>segunda</p>")},
            {"OEBPS/texto/dos b.xhtml", page("<p>Antes <b>de</b>&nbsp;todo&iquest;</p>")},
            {"OEBPS/libro.opf", package},
        });
    const DocumentText document = Extract(epub, DocumentFormat::Epub);
    EXPECT_EQ(document.failure, "");
    // A newline and spaces in the source collapse into one space, but the no-break space from
    // &nbsp; stays as it is. The named references are resolved although the page declares no
    // entities of its own.
    EXPECT_EQ(document.text, "Antes de\u00A0todo¿\nUno\nprimera línea\nsegunda\n");
    EXPECT_EQ(WhereIs(document, "Uno"), "párrafo 2");
    // The br splits the line but not the paragraph, so "segunda" is still in paragraph 3 together
    // with "primera línea".
    EXPECT_EQ(WhereIs(document, "segunda"), "párrafo 3");
}

TEST(DocumentText, RefusesEntityExpansionAndBoundsItsText) {
    // Expanded, the entities would grow tenfold and then eightfold: 10 characters for a, 100 for b
    // and 800 for c. The reader has to refuse the declaration itself, however small the result.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"jajajajaja\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<w:document "
        "xmlns:w=\"w\"><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>";
    const DocumentText refused = Extract(
        BuildArchive(Layout::ZipDeflated, {{"word/document.xml", laughs}}), DocumentFormat::Word);
    EXPECT_EQ(refused.failure, "dañado: el XML declara entidades, que no se expanden");
    EXPECT_EQ(refused.text.find("ja"), std::string::npos);

    std::string body;
    for (int i = 0; i < 1000; ++i) {
        body += Paragraph("ñandú " + std::to_string(i));
    }
    const std::string docx =
        BuildArchive(Layout::ZipDeflated, {{"word/document.xml", WordXml(body)}});
    const DocumentText bounded = Extract(docx, DocumentFormat::Word, {1001, BombLimits{}});
    EXPECT_TRUE(bounded.truncated);
    EXPECT_EQ(bounded.failure, "");
    EXPECT_LE(bounded.text.size(), 1001u);
    EXPECT_GE(bounded.text.size(), 990u);
    EXPECT_TRUE(bounded.text.starts_with("ñandú 0\nñandú 1\n"));
    // Cut between characters: the last one is whole.
    EXPECT_NE(static_cast<unsigned char>(bounded.text.back()) & 0xC0, 0xC0);

    // The same archive that passes under the default BombLimits is refused under tighter ones,
    // with the text limit kept out of the way.
    const DocumentText bomb =
        Extract(docx, DocumentFormat::Word, {MaxTextBytes, BombLimits{2, 1000}});
    EXPECT_EQ(bomb.failure, ReasonBomb);
}

TEST(DocumentText, ReadsADocumentFileAndTellsAMissingOne) {
    const std::string path = ::testing::TempDir() + "/documento.docx";
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is read.
    std::ofstream(path, std::ios::binary) << BuildArchive(
        Layout::ZipDeflated, {{"word/document.xml", WordXml(Paragraph("en disco"))}});
    const DocumentText read = ExtractDocument(OpenerOfFile(path), DocumentFormat::Word);
    // Removed before the second extraction, which uses the same path as its missing file.
    std::remove(path.c_str());
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.text, "en disco\n");
    const DocumentText missing = ExtractDocument(OpenerOfFile(path), DocumentFormat::Word);
    EXPECT_TRUE(missing.failure.starts_with("no se puede abrir")) << missing.failure;
}

TEST(DocumentText, ReportsWhatIsNoDocument) {
    EXPECT_EQ(
        Extract(BuildArchive(Layout::ZipDeflated, {{"otra.xml", "<a/>"}}), DocumentFormat::Word)
            .failure,
        "dañado: le falta word/document.xml");
    EXPECT_FALSE(Extract("PK\x03\x04 no es un zip", DocumentFormat::Spreadsheet).failure.empty());
    const DocumentText broken =
        Extract(BuildArchive(Layout::ZipDeflated,
                             {{"word/document.xml", WordXml(Paragraph("bien") + "<w:p>")}}),
                DocumentFormat::Word);
    // The paragraph completed before the unclosed w:p is kept, and the failure is reported
    // alongside it.
    EXPECT_EQ(broken.text, "bien\n");
    EXPECT_TRUE(broken.failure.starts_with("dañado: XML no válido")) << broken.failure;
}

}  // namespace
}  // namespace inside
