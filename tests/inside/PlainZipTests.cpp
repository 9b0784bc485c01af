// A document's zip read plainly (PlainZip) gives exactly the text, places and
// failure that libarchive's reading gives, or leaves the zip to libarchive.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "inside/DocumentParts.h"
#include "inside/OfficeDocuments.h"

namespace inside {
namespace {

using testing::BuildArchive;
using testing::Layout;

// One entry of a zip written byte by byte, stored, with the fields a case
// bends.
struct Entry {
    Entry(std::string name, std::string bytes) : name(std::move(name)), bytes(std::move(bytes)) {}

    std::string name;
    std::string bytes;
    // Goes into both headers, so a wrong value is stated consistently and only reading the data
    // can reveal it.
    std::optional<std::uint32_t> crc;      // the right one where none
    // Changes the local header alone; the directory keeps `name`, so the two can disagree.
    std::optional<std::string> localName;  // the name where none
    std::string extra;                     // in both headers
    // The high byte tells the system that made the entry, and with it how `external` is to be
    // read: 20 has a high byte of 0, while 3 << 8 means Unix, whose file mode sits in the upper 16
    // bits of `external`.
    std::uint16_t madeBy = 20;             // MS-DOS
    std::uint32_t external = 0;            // attributes
    std::string localSignature = "PK\x03\x04";
};

// The CRC-32 that zip uses, computed bit by bit. `0 - (crc & 1)` is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch. Empty input gives 0.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

// Writes the low `bytes` bytes of the value, least significant first, as zip wants them: Put(zip,
// 20, 2) adds 0x14 0x00. Higher bytes are dropped silently, and `bytes` must not exceed 4, the
// width of the value.
void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The directory lists the entries in `order` (their own where empty).
std::string WriteZip(const std::vector<Entry>& entries, const std::string& before = {},
                     const std::string& comment = {}, std::vector<std::size_t> order = {}) {
    std::string zip = before;
    // Each entry's directory record is kept apart, so that the directory can be put together in
    // another order than the data.
    std::vector<std::string> listed(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        std::string& directory = listed[i];
        const std::uint32_t crc = entry.crc.value_or(Crc32(entry.bytes));
        // value_or returns a temporary here; binding it to a const reference keeps it alive until
        // the end of the loop body.
        const std::string& localName = entry.localName.value_or(entry.name);
        const auto size = static_cast<std::uint32_t>(entry.bytes.size());
        // Taken after `before` has been written, so offsets count from the very first byte and
        // stay right even with a prefix.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        zip += entry.localSignature;
        Put(zip, 20, 2);  // version needed
        // No flag is set, so a name with non-ASCII characters is stored as UTF-8 bytes without the
        // zip saying so.
        Put(zip, 0, 2);   // flags
        Put(zip, 0, 2);   // stored
        Put(zip, 0, 4);   // time and date
        Put(zip, crc, 4);
        // Compressed and uncompressed size are equal, because the data is stored.
        Put(zip, size, 4);
        Put(zip, size, 4);
        Put(zip, static_cast<std::uint32_t>(localName.size()), 2);
        Put(zip, static_cast<std::uint32_t>(entry.extra.size()), 2);
        zip += localName + entry.extra + entry.bytes;

        directory += std::string("PK\x01\x02", 4);
        Put(directory, entry.madeBy, 2);
        Put(directory, 20, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, crc, 4);
        Put(directory, size, 4);
        Put(directory, size, 4);
        Put(directory, static_cast<std::uint32_t>(entry.name.size()), 2);
        Put(directory, static_cast<std::uint32_t>(entry.extra.size()), 2);
        Put(directory, 0, 2);  // comment
        Put(directory, 0, 2);  // disk
        Put(directory, 0, 2);  // internal attributes
        Put(directory, entry.external, 4);
        Put(directory, offset, 4);
        directory += entry.name + entry.extra;
    }
    if (order.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            order.push_back(i);
        }
    }
    std::string directory;
    for (const std::size_t i : order) {
        directory += listed[i];
    }
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    zip += std::string("PK\x05\x06", 4);
    Put(zip, 0, 4);  // disks
    // Both counts, for this disk and in total, come from `entries`. An `order` passed in therefore
    // has to name every entry once, with indices below the number of entries.
    Put(zip, static_cast<std::uint32_t>(entries.size()), 2);
    Put(zip, static_cast<std::uint32_t>(entries.size()), 2);
    Put(zip, static_cast<std::uint32_t>(directory.size()), 4);
    Put(zip, directoryOffset, 4);
    Put(zip, static_cast<std::uint32_t>(comment.size()), 2);
    return zip + comment;
}

const std::string Workbook =
    R"(<workbook xmlns:r="r"><sheets><sheet name="Hoja ñ" r:id="rId1"/></sheets></workbook>)";
const std::string Shared = R"(<sst><si><t>compartida</t></si><si><t>otra</t></si></sst>)";
// Row 2 uses shared string 1 and the number 7, row 3 uses shared string 0, so the text is "otra",
// a tab and 7, then "compartida".
const std::string Sheet =
    R"(<worksheet><sheetData><row r="2"><c r="B2" t="s"><v>1</v></c><c r="C2"><v>7</v></c></row>)"
    R"(<row r="3"><c r="A3" t="s"><v>0</v></c></row></sheetData></worksheet>)";

std::string Relationships(const std::string& target) {
    return R"(<Relationships><Relationship Id="rId1" Target=")" + target + R"("/></Relationships>)";
}

// A workbook's entries, the sheet last; `sheetPath` inside the zip.
std::vector<Entry> WorkbookEntries(const std::string& sheetPath = "xl/worksheets/sheet1.xml") {
    // The tests reach for entries by position: 2 is the relationships, 3 the styles, and back()
    // the sheet. Targets are relative to xl/, so the prefix is cut off; `sheetPath` has to begin
    // with it.
    return {
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml", Workbook},
        {"xl/_rels/workbook.xml.rels", Relationships(sheetPath.substr(std::string("xl/").size()))},
        {"xl/styles.xml", "<styleSheet/>"},
        {"xl/sharedStrings.xml", Shared},
        {sheetPath, Sheet},
    };
}

// Only names and bytes carry over; the bent fields of an Entry mean nothing to BuildArchive.
std::vector<testing::MemberFile> Members(const std::vector<Entry>& entries) {
    std::vector<testing::MemberFile> members;
    for (const Entry& entry : entries) {
        members.push_back({entry.name, entry.bytes});
    }
    return members;
}

// The zip with one byte of the named entry's data changed.
std::string DamageData(std::string zip, const std::string& name) {
    // Moves from one local header to the next by searching for the signature, without relying on
    // the sizes the headers state.
    std::size_t at = zip.find(std::string("PK\x03\x04", 4));
    while (at != std::string::npos) {
        // Reads a two-byte little-endian number from the current header: the name's length is at
        // 26, the extra field's at 28, and the name itself starts at 30.
        const auto field = [&](std::size_t offset) {
            return static_cast<unsigned char>(zip[at + offset]) |
                   static_cast<unsigned char>(zip[at + offset + 1]) << 8;
        };
        const std::size_t nameLength = field(26);
        // compare also checks the length, so a name that merely begins like this one does not
        // match.
        if (zip.compare(at + 30, nameLength, name) == 0) {
            const std::size_t data = at + 30 + nameLength + field(28);
            // XOR with a nonzero value is certain to change the byte. The data must be at least
            // four bytes long for this position to belong to it.
            zip[data + 3] = static_cast<char>(zip[data + 3] ^ 0x5A);
            return zip;
        }
        at = zip.find(std::string("PK\x03\x04", 4), at + 4);
    }
    ADD_FAILURE() << name << " is not in the zip";
    return zip;
}

struct Case {
    const char* what;
    std::string zip;
    bool plain;  // whether the plain reading takes the zip, where it is built in
};

TEST(PlainZip, GivesWhatLibarchiveGivesOrLeavesTheZipToIt) {
    std::vector<Entry> badCrc = WorkbookEntries();
    // Differs from the right CRC in one bit, while the sheet's bytes are intact.
    badCrc.back().crc = Crc32(Sheet) ^ 1;
    std::vector<Entry> otherLocalName = WorkbookEntries();
    otherLocalName.back().localName = "xl/worksheets/sheet2.xml";
    std::vector<Entry> brokenUnwanted = WorkbookEntries();
    brokenUnwanted[3].localSignature = std::string("PK\x03\x05", 4);
    std::vector<Entry> unicodePath = WorkbookEntries();
    // The explicit length of 9 is needed because the field contains a zero byte, at which a plain
    // literal would end after three bytes.
    unicodePath.back().extra = std::string("\x75\x70\x05\x00\x01zzzz", 9);
    std::vector<Entry> link = WorkbookEntries();
    link.back().madeBy = 3 << 8;
    // Octal 0120777 is the Unix mode of a symbolic link.
    link.back().external = 0120777u << 16;
    std::vector<Entry> twice = WorkbookEntries();
    // This second workbook names its sheet "Otra". It comes last in the data, and the order given
    // below lists it first in the directory. Which one wins is not fixed here, only that both
    // readings choose the same.
    twice.push_back({"xl/workbook.xml",
                     R"(<workbook xmlns:r="r"><sheets><sheet name="Otra" r:id="rId1"/>)"
                     "</sheets></workbook>"});
    std::vector<Entry> device = WorkbookEntries();
    device[2].madeBy = 3 << 8;
    // Octal 0060600 is the Unix mode of a block device, set on the relationships, which the reader
    // needs to find the sheet.
    device[2].external = 0060600u << 16;
    const std::string deflated = BuildArchive(Layout::ZipDeflated, Members(WorkbookEntries()));
    // Without a comment the end record is 22 bytes long, so cutting off 30 removes it whole along
    // with the last 8 bytes of the directory.
    const std::string whole = WriteZip(WorkbookEntries());

    const std::vector<Case> cases = {
        {"deflated by libarchive", deflated, true},
        {"stored by libarchive", BuildArchive(Layout::ZipStored, Members(WorkbookEntries())), true},
        {"written plainly, with a comment", WriteZip(WorkbookEntries(), {}, "comentario"), true},
        {"a sheet whose CRC is wrong", WriteZip(badCrc), true},
        {"a sheet whose local header names another", WriteZip(otherLocalName), true},
        {"a part nobody wants with a broken local header", WriteZip(brokenUnwanted), true},
        {"deflated bytes damaged", DamageData(deflated, "xl/worksheets/sheet1.xml"), true},
        {"a name twice, listed in another order than the parts",
         WriteZip(twice, {}, {}, {6, 5, 4, 3, 2, 1, 0}), true},
        {"relationships that are a device", WriteZip(device), true},
        {"a sheet named in UTF-8", WriteZip(WorkbookEntries("xl/worksheets/hoja ñ.xml")), false},
        {"a Unicode path field", WriteZip(unicodePath), false},
        {"a sheet that is a symbolic link", WriteZip(link), false},
        {"bytes before the zip", WriteZip(WorkbookEntries(), "MZ ejecutable"), false},
        {"cut short", whole.substr(0, whole.size() - 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With false the zip is read through libarchive, which gives the expected result; no text
        // is written out here, so the cases test agreement and not a particular outcome.
        DocumentZip throughLibarchive(OpenerOfMemory(c.zip), false);
        const DocumentText expected = ReadWorkbook(throughLibarchive, {});
        const DocumentText read =
            ExtractDocument(OpenerOfMemory(c.zip), DocumentFormat::Spreadsheet);
        EXPECT_EQ(read.text, expected.text);
        EXPECT_EQ(read.locations.places, expected.locations.places);
        EXPECT_EQ(read.locations.sheetNames, expected.locations.sheetNames);
        EXPECT_EQ(read.failure, expected.failure);
        EXPECT_EQ(read.truncated, expected.truncated);
        // Shows which path was taken, since equal results alone would not. Where the plain reading
        // is not built in, every case must answer false.
        EXPECT_EQ(DocumentZip(OpenerOfMemory(c.zip), true).Plain(),
                  c.plain && PlainZip::Available());
    }
}

TEST(PlainZip, ReadsAWorkbooksPartsAndSkipsTheRest) {
    if (!PlainZip::Available()) {
        GTEST_SKIP() << "built without ISA-L: libarchive reads every zip";
    }
    const std::string zip = WriteZip(WorkbookEntries());
    DocumentZip plain(OpenerOfMemory(zip), true);
    ASSERT_TRUE(plain.Plain());
    const DocumentText document = ReadWorkbook(plain, {});
    // Asked after the reading, so it covers the parts themselves and not just the opening of the
    // zip.
    EXPECT_FALSE(plain.GaveUp());
    EXPECT_EQ(document.failure, "");
    EXPECT_EQ(document.text, "Hoja ñ\notra\t7\ncompartida\n");
    // A damaged part the readers never want costs nothing and changes nothing.
    std::vector<Entry> entries = WorkbookEntries();
    // Entry 3 is the styles part. Its stated CRC is replaced in both headers, and the plain
    // reading must still finish without giving up.
    entries[3].crc = 0;
    const std::string damaged = WriteZip(entries);
    DocumentZip damagedStyles(OpenerOfMemory(damaged), true);
    EXPECT_EQ(ReadWorkbook(damagedStyles, {}).text, document.text);
    EXPECT_FALSE(damagedStyles.GaveUp());
}

}  // namespace
}  // namespace inside
