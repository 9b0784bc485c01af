/*
 * Checks that Recognise tells what a file is from its first bytes, its name and its size. Each
 * test lists its cases in a table, passes them one by one to Recognise and compares the result
 * with the expected Recognition. Zip heads with members come from BuildArchive, and the other
 * heads are written by hand. The second test covers zips that are documents, where the text of the
 * mimetype member decides before the extension does.
 */
#include <gtest/gtest.h>

#include <string>

#include "ArchiveBuilder.h"
#include "inside/Recognition.h"

namespace inside {
namespace {

using testing::BuildArchive;
using testing::Layout;

struct Case {
    const char* what;
    std::string head;
    std::string name;
    // Given apart from the head, which may be just the file's start: the tar case has a head of
    // 512 bytes and a size of 1024.
    std::uint64_t size;
    Recognition expected;
};

constexpr Recognition Plain{};
// The last member is true where the head settles the kind. The iso case, settled by name and size
// alone, expects false.
constexpr Recognition Archive{Kind::Archive, DocumentFormat::None, true};
constexpr Recognition Compressed{Kind::Compressed, DocumentFormat::None, true};

std::string TarHead() {
    std::string head(512, '\0');
    // The mark ends in a NUL, so its length is given: a plain literal would stop after five
    // characters and leave the head one byte short.
    head.replace(257, 6, std::string("ustar\0", 6));
    return head;
}

// A zip whose first member is a stored `mimetype` with this text.
std::string MimetypeZip(const std::string& mimetype) {
    // The mimetype goes first and uncompressed, so its text stands readable near the start of the
    // archive.
    return BuildArchive(Layout::ZipStored, {{"mimetype", mimetype}, {"content.xml", "<x/>"}});
}

TEST(Recognition, TellsEachKindByItsFirstBytes) {
    const std::string zip = BuildArchive(Layout::ZipDeflated, {{"a.txt", "hola"}});
    // The bytes win over the name: a zip named a.bin is an archive, and an empty a.zip is plain.
    // An iso needs both its name and enough size, so 40000 bytes pass and 1000 do not.
    const Case cases[] = {
        {"text", "hola, mundo", "a.txt", 11, Plain},
        {"empty", "", "a.zip", 0, Plain},
        {"zip", zip, "a.bin", zip.size(), Archive},
        {"jar", zip, "a.jar", zip.size(), Archive},
        {"empty zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'), "e.zip", 22, Archive},
        {"7z", std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), "a", 100, Archive},
        {"rar", std::string("Rar!\x1A\x07\x01\x00", 8), "a", 100, Archive},
        {"tar", TarHead(), "a", 1024, Archive},
        {"cpio", "070701000", "a", 100, Archive},
        {"gzip", "\x1F\x8B\x08", "log.1.gz", 30, Compressed},
        {"bzip2", "BZh91AY", "a", 30, Compressed},
        {"text starting BZh", "BZhx is no bzip2", "a", 30, Plain},
        {"xz",
         std::string("\xFD"
                     "7zXZ\x00",
                     6),
         "a", 30, Compressed},
        {"zstd", "\x28\xB5\x2F\xFD", "a", 30, Compressed},
        {"lz4", "\x04\x22\x4D\x18", "a", 30, Compressed},
        {"pdf", "%PDF-1.4\n", "a.bin", 100, {Kind::Pdf, DocumentFormat::None, true}},
        {"pdf after junk",
         "junk\n%PDF-1.4\n",
         "a.PDF",
         100,
         {Kind::Pdf, DocumentFormat::None, true}},
        {"pdf mark inside a text", "see %PDF-1.4 here", "a.txt", 100, Plain},
        {"iso by name", "", "disc.iso", 40000, {Kind::Archive, DocumentFormat::None, false}},
        {"iso too small", "", "disc.iso", 1000, Plain},
    };
    for (const Case& c : cases) {
        // A failed EXPECT lets the remaining cases run, and the label tells which one failed.
        EXPECT_EQ(Recognise(c.head, c.name, c.size), c.expected) << c.what;
    }
}

TEST(Recognition, TellsDocumentsByMimetypeThenByExtension) {
    const std::string odt = MimetypeZip("application/vnd.oasis.opendocument.text");
    const std::string ods = MimetypeZip("application/vnd.oasis.opendocument.spreadsheet");
    const std::string odp = MimetypeZip("application/vnd.oasis.opendocument.presentation");
    const std::string epub = MimetypeZip("application/epub+zip");
    // The same archive serves every office case, so only the extension can tell them apart.
    const std::string office =
        BuildArchive(Layout::ZipDeflated, {{"[Content_Types].xml", "<Types/>"}});
    const auto document = [](DocumentFormat format) {
        return Recognition{Kind::Document, format, true};
    };
    const Case cases[] = {
        {"odt named .zip", odt, "a.zip", odt.size(), document(DocumentFormat::OdfText)},
        {"ods", ods, "a", ods.size(), document(DocumentFormat::OdfSheet)},
        {"odp", odp, "a.odp", odp.size(), document(DocumentFormat::OdfSlides)},
        {"epub", epub, "book", epub.size(), document(DocumentFormat::Epub)},
        {"docx", office, "a.docx", office.size(), document(DocumentFormat::Word)},
        {"xlsm", office, "a.XLSM", office.size(), document(DocumentFormat::Spreadsheet)},
        {"pptx", office, "a.pptx", office.size(), document(DocumentFormat::Presentation)},
        {"office named .zip", office, "a.zip", office.size(), Archive},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Recognise(c.head, c.name, c.size), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace inside
