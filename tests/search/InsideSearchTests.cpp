// Searches inside archives and documents: each archive the tests build is
// checked against the same files searched unpacked, documents against the
// text their XML holds, and each hostile case is listed with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../inside/ArchiveBuilder.h"
#include "engine/BinaryContent.h"
#include "search/Search.h"
#include "search/SearchFile.h"
#include "search/SearchWindow.h"

namespace {

namespace fs = std::filesystem;
using inside::testing::BuildArchive;
using inside::testing::Compress;
using inside::testing::Layout;
using inside::testing::MemberFile;

// Records rows by the place they lie in: "path" for a file's own bytes,
// "path › member" (as InnerPath joins them) inside one.
class InsideWindow final : public search::SearchWindow {
  public:
    // One match as the window was told of it. The defaulted equality compares all five fields, so
    // comparing two row vectors checks places, positions, quotes and their order at once.
    struct Row {
        std::string place;
        std::int64_t position;
        std::string quote;
        bool text;
        std::string where;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    std::vector<std::string> unread;  // "place: reason"
    // Counts calls, not rows: an archive with matches in several members is expected to add one.
    int files = 0;

    void SetStatusText(const std::string&) override {}
    // Matches arrive without a path, so the place is kept here for the AddMatch calls that follow,
    // until another block is opened. Clearing text_ keeps a document's flag from reaching the next
    // plain file's rows.
    bool OpenFileBlock(const std::string& path, std::int64_t, const engine::FileStamp&) override {
        place_ = path;
        text_ = false;
        return true;
    }
    bool OpenInnerBlock(const std::string& path, const search::Inner& inner, std::int64_t,
                        const engine::FileStamp&) override {
        place_ = search::InnerPath(path, inner.member);
        text_ = inner.text;
        return true;
    }
    // The quote comes as a view and is copied, since the row must outlive the call. The where
    // field stays empty unless SetMatchPlaces fills it later.
    bool AddMatch(std::int64_t position, std::string_view quote, engine::QuoteShape,
                  engine::Encoding) override {
        rows.push_back({place_, position, std::string(quote), text_, ""});
        return true;
    }
    // The places belong to the newest rows, in the same order, so those rows must have been added
    // already. With 5 rows and 2 places, i = 0 fills row 3 and i = 1 fills row 4.
    void SetMatchPlaces(std::span<const search::TextPlace> places) override {
        for (std::size_t i = 0; i < places.size(); ++i) {
            rows[rows.size() - places.size() + i].where = places[i].where;
        }
    }
    void CountFileFound() override { ++files; }
    // Goes to the same list as NoteUnreadInside, so a test that expects unread to be empty rules
    // out both kinds of note. The reason is kept as its enum number.
    void NoteSkipped(const std::string& path, search::SkipReason reason) override {
        unread.push_back(path + ": kind " + std::to_string(static_cast<int>(reason.kind)));
    }
    void NoteUnreadInside(const std::string& path, const std::vector<std::string>& member,
                          const std::string& reason) override {
        unread.push_back(search::InnerPath(path, member) + ": " + reason);
    }
    void ProcessMessages() override {}

  private:
    std::string place_;
    bool text_ = false;
};

// Gives each test an empty directory of its own and runs searches over files written there. Its
// members are public because Unpacked, a free function, uses dir and Write too.
class InsideSearchTest : public ::testing::Test {
  public:
    fs::path dir;

    void SetUp() override {
        // The test's name keeps the directories of different tests apart. The same name can come
        // back in a later run, so whatever is left there is removed first.
        dir =
            fs::temp_directory_path() /
            ("tivoza-inside-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The flag is shared by all searches in the process; one left set by an earlier test would
        // stop this one early.
        search::StopRequested = false;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The name may hold folders, such as "unpacked/carpeta/dos.log", which are created as needed.
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Searches the named files of dir and returns the window with everything it was told. Only the
    // names given are searched, so the copies Unpacked leaves under "unpacked/" do not add rows.
    InsideWindow Search(const std::vector<std::string>& names, const std::string& text,
                        bool inside = true, engine::PatternOptions options = {},
                        walk::FileFilter acceptsFile = {}, int threads = 2) {
        InsideWindow window;
        search::SearchPlan plan{.directory = dir.string(),
                                .names = names,
                                .acceptsFile = std::move(acceptsFile),
                                .pattern = {.text = text, .options = options},
                                .inside = inside};
        // The Search is a temporary that holds on to the window; it is gone by the end of this
        // statement, before the window is returned.
        search::Search(window, std::move(plan), {.threads = threads, .pieceBytes = 1 << 20})
            .AddRemainingFiles();
        return window;
    }
};

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Members with matches at their start, their end, and across the engine's
// 256 KiB blocks.
std::vector<MemberFile> Members() {
    std::string large = Repeat("relleno sin nada ", 40000);  // 680 KB
    // Five letters replace six bytes, so the text shrinks by one. The match takes bytes 262141 to
    // 262145 counted from 0: three before the boundary at 262144 and two after it.
    large.replace(262144 - 3, 6, "aguja");                   // across the first block's end
    large += "aguja al final";
    return {
        {"uno.txt", "aguja al principio, y otra aguja"},
        {"carpeta/dos.log", "nada aquí"},
        {"carpeta/grande.txt", large},
        {"tres.txt", "la última aguja"},
    };
}

// Each member's rows, as a search of the same files unpacked gives them.
std::vector<InsideWindow::Row> Unpacked(InsideSearchTest& test, const std::string& container,
                                        const std::vector<std::string>& prefix,
                                        const std::vector<MemberFile>& members,
                                        const std::string& text,
                                        engine::PatternOptions options = {}) {
    // Writes each member out as a plain file, searches it directly with SearchFile and then
    // renames its rows to the place they would have inside the container. Rows follow the order of
    // members, so the caller must list them as the archive holds them.
    std::vector<InsideWindow::Row> expected;
    for (const MemberFile& member : members) {
        const std::string name = "unpacked/" + member.path;
        test.Write(name, member.bytes);
        // A new window for each member, so that its rows can be renamed with that member's path
        // alone.
        InsideWindow plain;
        search::SearchFile(plain, {.text = text, .options = options}, (test.dir / name).string());
        std::vector<std::string> path = prefix;
        path.push_back(member.path);
        // A copy, of which only the place changes: position, quote and the rest must come out of
        // the archive exactly as they do from the plain file.
        for (InsideWindow::Row row : plain.rows) {
            row.place = search::InnerPath((test.dir / container).string(), path);
            expected.push_back(row);
        }
    }
    return expected;
}

TEST_F(InsideSearchTest, ArchivesGiveTheRowsOfTheirFilesUnpacked) {
    const std::vector<MemberFile> members = Members();
    struct Case {
        const char* name;
        Layout layout;
    };
    // The same members go through five layouts, so a difference in the rows points to how that
    // layout is read.
    for (const Case& c : {Case{"a.zip", Layout::ZipStored}, Case{"b.zip", Layout::ZipDeflated},
                          Case{"c.7z", Layout::SevenZip}, Case{"d.tar.gz", Layout::TarGzip},
                          Case{"e.tar.xz", Layout::TarXz}}) {
        SCOPED_TRACE(c.name);
        Write(c.name, BuildArchive(c.layout, members));
        const InsideWindow found = Search({c.name}, "aguja");
        // Two matches in uno.txt, none in dos.log, two in grande.txt and one in tres.txt. Row 2 is
        // therefore grande.txt's first, and its position counts from 1: byte 262141 is position
        // 262142.
        ASSERT_EQ(found.rows.size(), 5U);
        EXPECT_EQ(found.rows[2].position, 262144 - 2);  // across the block boundary
        EXPECT_EQ(found.rows, Unpacked(*this, c.name, {}, members, "aguja"));
        EXPECT_EQ(found.unread, std::vector<std::string>{});
        EXPECT_EQ(found.files, 1);
    }
}

// A member larger than what its source keeps in memory: read as it streams
// by, its quotes and whole-word tests still reach the bytes beside each match.
TEST_F(InsideSearchTest, AMemberLargerThanTheKeptBytesGivesItsFilesRows) {
    std::string large = Repeat("texto de relleno ", 1300000);  // 22 MB
    // Places near the start, just before and at 8 MiB, at 16 MiB, and near the end. The one at 8
    // MiB - 9 ends two bytes short of the boundary, so it does not overlap the next.
    for (const std::size_t at : {std::size_t{5}, std::size_t{8} << 20, (std::size_t{8} << 20) - 9,
                                 std::size_t{16} << 20, large.size() - 9}) {
        // Seven bytes replace seven, so the size and the later places hold still. The spaces on
        // both sides make each match a whole word whatever filler it lands in.
        large.replace(at, 7, " aguja ");
    }
    const std::vector<MemberFile> members = {{"grande.txt", large}};
    Write("a.tar.gz", BuildArchive(Layout::TarGzip, members));
    const InsideWindow found = Search({"a.tar.gz"}, "aguja", true, {.wholeWords = true});
    EXPECT_EQ(found.rows.size(), 5U);
    EXPECT_EQ(found.rows, Unpacked(*this, "a.tar.gz", {}, members, "aguja", {.wholeWords = true}));
    EXPECT_EQ(found.unread, std::vector<std::string>{});
}

// A zip large enough to split: its members shared between the workers, the
// rows still in the zip's order, as one worker finds them.
TEST_F(InsideSearchTest, AZipsMembersAreSharedBetweenWorkers) {
    std::vector<MemberFile> members;
    // Member i has its match at byte 1000 * i, from 0 to 22000, so each row has a position of its
    // own and two rows in the wrong order would show.
    for (int i = 0; i < 23; ++i) {
        std::string bytes = inside::testing::NoiseBytes(150000, static_cast<unsigned>(i));
        bytes.replace(static_cast<std::size_t>(1000 * i), 5, "aguja");
        members.push_back({"m" + std::to_string(100 + i) + ".bin", bytes});
    }
    // Put at index 11, after eleven members with one match each, so its row must be row 11. It
    // checks that an archive opened within a shared zip keeps its turn as well.
    members.insert(members.begin() + 11,
                   {"dentro.tar.gz", BuildArchive(Layout::TarGzip, {{"x.txt", "aguja honda"}})});
    for (const Layout layout : {Layout::ZipStored, Layout::ZipDeflated}) {
        Write("grande.zip", BuildArchive(layout, members));
        // The last argument is the number of threads. The run with one worker sets the order that
        // three workers must reproduce; 23 members and the nested file make 24 rows.
        const InsideWindow alone = Search({"grande.zip"}, "aguja", true, {}, {}, 1);
        const InsideWindow shared = Search({"grande.zip"}, "aguja", true, {}, {}, 3);
        ASSERT_EQ(alone.rows.size(), 24U);
        EXPECT_EQ(shared.rows, alone.rows);
        EXPECT_TRUE(alone.rows[11].place.ends_with("dentro.tar.gz \u203A x.txt"));
        EXPECT_EQ(shared.files, 1);
        EXPECT_EQ(shared.unread, std::vector<std::string>{});
    }
}

TEST_F(InsideSearchTest, NestedArchivesAndCompressedFilesAreOpenedToo) {
    const std::vector<MemberFile> inner = {{"c/d.txt", "una aguja dentro"}};
    const std::string tgz = BuildArchive(Layout::TarGzip, inner);
    Write("a.zip", BuildArchive(Layout::ZipDeflated, {{"b.tar.gz", tgz}, {"e.txt", "aguja"}}));
    // The expected rows name the content "log.1", the file's own name without its ".gz".
    Write("log.1.gz", Compress("gzip", "línea con aguja\n"));
    const InsideWindow found = Search({"a.zip", "log.1.gz"}, "aguja");
    // Expected rows are put together in the order of the search: the nested archive's member, then
    // e.txt after it in the same zip, then the second file. The prefix {"b.tar.gz"} adds the
    // middle step of the place.
    std::vector<InsideWindow::Row> expected =
        Unpacked(*this, "a.zip", {"b.tar.gz"}, inner, "aguja");
    const std::vector<InsideWindow::Row> last =
        Unpacked(*this, "a.zip", {}, {{"e.txt", "aguja"}}, "aguja");
    expected.insert(expected.end(), last.begin(), last.end());
    const std::vector<InsideWindow::Row> log =
        Unpacked(*this, "log.1.gz", {}, {{"log.1", "línea con aguja\n"}}, "aguja");
    expected.insert(expected.end(), log.begin(), log.end());
    ASSERT_EQ(found.rows.size(), 3U);
    EXPECT_EQ(found.rows, expected);
    EXPECT_EQ(found.rows.front().place,
              (dir / "a.zip").string() + " \u203A b.tar.gz \u203A c/d.txt");
    // One for each file on disk, though a.zip gives two rows.
    EXPECT_EQ(found.files, 2);
}

TEST_F(InsideSearchTest, WithTheOptionOffArchivesAreBytes) {
    // Stored, not deflated, so that the word's letters stand unchanged among the archive's bytes.
    Write("a.zip", BuildArchive(Layout::ZipStored, {{"uno.txt", "una aguja"}}));
    const InsideWindow found = Search({"a.zip"}, "aguja", false);
    ASSERT_EQ(found.rows.size(), 1U);
    EXPECT_EQ(found.rows[0].place, (dir / "a.zip").string());
    // A local header has 30 fixed bytes and then the name, here 7 more, so the content starts at
    // byte 37 or later and the word at position 42 or later.
    EXPECT_GT(found.rows[0].position, 30);  // past the member's local header
}

// Members pass the mask and the exclusions as files do, unless the mask took
// their archive by its own name: then all are searched, but for the
// exclusions. A nested archive is chosen by its own name in its turn.
TEST_F(InsideSearchTest, MasksChooseMembersUnlessTheyChoseTheArchive) {
    const std::string nested = BuildArchive(Layout::ZipStored, {{"hondo.log", "aguja"}});
    Write("a.zip", BuildArchive(Layout::ZipDeflated, {{"si.txt", "aguja"},
                                                      {"no.log", "aguja"},
                                                      {"d/si2.txt", "aguja"},
                                                      {"x/dentro.zip", nested},
                                                      {"build/si3.txt", "aguja"}}));
    // Takes the suffixes by value, and the returned function copies them, because it is called
    // long after this call has ended.
    const auto endsWith = [](std::vector<std::string> suffixes) {
        return [suffixes](const std::string& name) {
            return std::any_of(suffixes.begin(), suffixes.end(),
                               [&name](const std::string& s) { return name.ends_with(s); });
        };
    };
    // Refuses only the exact name "build". It serves for files and for directories, and as the
    // latter it keeps build/si3.txt out of all three cases.
    const walk::FileFilter kept = [](const std::string& name) { return name != "build"; };
    const auto masked = [kept](walk::FileFilter mask) {
        return [mask, kept](const std::string& name) { return mask(name) && kept(name); };
    };
    struct Case {
        const char* name;
        walk::FileFilter mask;
        std::vector<std::string> found;
    };
    // The start that all expected places share. It is cut off each row below by length alone, so
    // that the cases can list the members' paths only.
    const std::string a = (dir / "a.zip").string() + " \u203A ";
    // First case: ".txt" does not match a.zip, so its members are masked one by one. Second:
    // ".zip" matches it, so no.log is searched too. Third: a.zip is again not matched, but
    // dentro.zip is, so hondo.log is found in it although no suffix fits that name.
    for (const Case& c :
         {Case{"the archive left to the mask", endsWith({".txt"}), {"si.txt", "d/si2.txt"}},
          Case{"the archive chosen",
               endsWith({".zip"}),
               {"si.txt", "no.log", "d/si2.txt", "x/dentro.zip \u203A hondo.log"}},
          Case{"only the nested archive chosen",
               endsWith({".txt", "dentro.zip"}),
               {"si.txt", "d/si2.txt", "x/dentro.zip \u203A hondo.log"}}}) {
        SCOPED_TRACE(c.name);
        InsideWindow window;
        search::SearchPlan plan{.directory = dir.string(),
                                .names = {"a.zip"},
                                .acceptsFile = masked(c.mask),
                                .acceptsDirectory = kept,
                                .choosesArchive = c.mask,
                                .pattern = {.text = "aguja"},
                                .inside = true};
        search::Search(window, std::move(plan), {.threads = 2}).AddRemainingFiles();
        std::vector<std::string> found;
        for (const InsideWindow::Row& row : window.rows) {
            found.push_back(row.place.substr(a.size()));
        }
        EXPECT_EQ(found, c.found);
    }
}

// The paragraphs are inserted as they are, so they must be well-formed XML using the w prefix,
// which is declared here on the root element.
std::string WordXml(const std::string& paragraphs) {
    return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>" +
           paragraphs + "</w:body></w:document>";
}

TEST_F(InsideSearchTest, DocumentsAreSearchedInTheirTextWithPlaces) {
    const std::string docx = BuildArchive(
        Layout::ZipDeflated,
        {{"[Content_Types].xml", "<Types/>"},
         {"word/document.xml",
          WordXml("<w:p><w:r><w:t>Primero</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t>con ag</w:t></w:r><w:r><w:t>uja</w:t></w:r></w:p>")}});
    Write("carta.docx", docx);
    // The text is "Primero\ncon aguja\n": the match is in the second paragraph,
    // though its XML splits the word in two runs.
    InsideWindow found = Search({"carta.docx"}, "aguja");
    ASSERT_EQ(found.rows.size(), 1U);
    // The file is a zip, yet the place is the document itself, not word/document.xml within it.
    EXPECT_EQ(found.rows[0].place, (dir / "carta.docx").string());
    // "Primero" and its line end take 8 bytes and "con " takes 4, so the word starts at byte 12 of
    // the text, which is position 13.
    EXPECT_EQ(found.rows[0].position, 13);
    EXPECT_TRUE(found.rows[0].text);
    EXPECT_EQ(found.rows[0].where, "párrafo 2");

    // Bytes are looked for in the file's own bytes, never in its text; and
    // with all encodings, the text is still searched as UTF-8 only.
    found = Search({"carta.docx"}, "50 4B 03 04", true, {.kind = engine::PatternKind::Bytes});
    ASSERT_FALSE(found.rows.empty());
    EXPECT_EQ(found.rows[0].position, 1);
    EXPECT_FALSE(found.rows[0].text);
    found = Search({"carta.docx"}, "aguja", true, {.allEncodings = true});
    // A single row at the same position: the other encodings neither repeat the match nor move it.
    ASSERT_EQ(found.rows.size(), 1U);
    EXPECT_EQ(found.rows[0].position, 13);

    // A document inside an archive: its text, under the member's name.
    Write("cartas.zip", BuildArchive(Layout::ZipStored, {{"2024/carta.docx", docx}}));
    found = Search({"cartas.zip"}, "aguja");
    ASSERT_EQ(found.rows.size(), 1U);
    EXPECT_EQ(found.rows[0].place, (dir / "cartas.zip").string() + " \u203A 2024/carta.docx");
    EXPECT_TRUE(found.rows[0].text);
    EXPECT_EQ(found.rows[0].where, "párrafo 2");
}

TEST_F(InsideSearchTest, HostileFilesAreListedWithTheirReasonsAndTheSearchGoesOn) {
    // Encrypted: the member is left, the next one searched.
    Write("1-cifrado.zip",
          BuildArchive(Layout::ZipDeflated, {{"secreto.txt", "aguja"}}, "zip:encryption=zipcrypt"));
    // Damaged: it says zip but is none; its bytes are searched all the same.
    Write("2-roto.zip", std::string("PK\x03\x04", 4) + "basura con aguja");
    // Too deep: five archives one in another.
    std::string nested = "aguja honda";
    std::string name = "hondo.txt";
    // Each round wraps the previous result under the name set by the round before. The first holds
    // hondo.txt, the second nivel0.zip, and the fifth nivel3.zip; that outermost one is written as
    // 3-hondo.zip, so the name nivel4.zip is never used.
    for (int level = 0; level < 5; ++level) {
        nested = BuildArchive(Layout::ZipStored, {{name, nested}});
        name = "nivel" + std::to_string(level) + ".zip";
    }
    Write("3-hondo.zip", nested);
    Write("4-bien.txt", "aguja");
    const InsideWindow found =
        Search({"1-cifrado.zip", "2-roto.zip", "3-hondo.zip", "4-bien.txt"}, "aguja");
    // The damaged zip's bytes and the plain file. That 4-bien.txt has its row shows that the three
    // files before it did not end the search.
    ASSERT_EQ(found.rows.size(), 2U);
    EXPECT_EQ(found.rows[0].place, (dir / "2-roto.zip").string());
    EXPECT_EQ(found.rows[0].position, 16);
    EXPECT_EQ(found.rows[1].place, (dir / "4-bien.txt").string());
    ASSERT_EQ(found.unread.size(), 3U);
    EXPECT_EQ(found.unread[0], (dir / "1-cifrado.zip").string() + " \u203A secreto.txt: cifrado");
    // Only the start is compared, so the wording of the reason for a damaged archive is left open.
    EXPECT_TRUE(found.unread[1].starts_with((dir / "2-roto.zip").string() + ": "))
        << found.unread[1];
    // The place must begin with the outermost member and the note must end with the reason. What
    // lies between is not checked, so the exact depth where the search gives up may change.
    EXPECT_TRUE(found.unread[2].starts_with((dir / "3-hondo.zip").string() + " \u203A nivel3.zip"))
        << found.unread[2];
    EXPECT_TRUE(found.unread[2].ends_with(": demasiados niveles de comprimidos anidados"))
        << found.unread[2];
}

TEST_F(InsideSearchTest, ArchivesAreSearchedEvenWhenBinaryFilesAreSkipped) {
    Write("a.zip", BuildArchive(Layout::ZipDeflated, {{"uno.txt", "una aguja"}}));
    // The length is given because the text starts with zero bytes: without it the string would end
    // at the first one and be empty.
    Write("b.bin", std::string("\0\0\0aguja", 8));
    const InsideWindow found = Search({"a.zip", "b.bin"}, "aguja", true, {.skipBinary = true});
    // The only row is the zip's, so b.bin was left out as binary although it holds the word, while
    // the archive was still opened.
    ASSERT_EQ(found.rows.size(), 1U);
    EXPECT_EQ(found.rows[0].place, (dir / "a.zip").string() + " \u203A uno.txt");
    EXPECT_EQ(found.rows[0].position, 5);
}

// Sizes and dates judge an archive or a binary file as any other file, also
// when binary files are skipped: one outside them is not searched inside.
TEST_F(InsideSearchTest, ArchivesAndBinaryFilesKeepToTheSizesAsked) {
    Write("a.zip", BuildArchive(Layout::ZipDeflated, {{"uno.txt", "una aguja"}}));
    Write("b.bin", std::string("\0\0\0aguja", 8));
    // Both files are far smaller than 1 MiB. As a minimum it shuts out both, whatever skipBinary
    // says; as a maximum it admits both, and skipBinary then drops b.bin, leaving the row from
    // inside the archive.
    const struct {
        bool skipBinary;
        walk::FileLimits limits;
        std::size_t rows;
    } cases[] = {
        {false, {.minSize = 1 << 20}, 0},
        {true, {.minSize = 1 << 20}, 0},
        {false, {.maxSize = 1 << 20}, 2},
        {true, {.maxSize = 1 << 20}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.skipBinary << " " << c.limits.minSize);
        InsideWindow window;
        search::Search(window,
                       {.directory = dir.string(),
                        .names = {"a.zip", "b.bin"},
                        .limits = c.limits,
                        .pattern = {.text = "aguja", .options = {.skipBinary = c.skipBinary}},
                        .inside = true},
                       {.threads = 2})
            .AddRemainingFiles();
        EXPECT_EQ(window.rows.size(), c.rows);
        // Files left out by size, or for being binary, are not reported as unread.
        EXPECT_TRUE(window.unread.empty());
    }
}

}  // namespace
