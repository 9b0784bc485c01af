/*
 * Builds small folder trees on disk, runs the subfolder search over them and compares the calls a
 * RecordingWindow collected with the expected ones. The fixture makes a fresh tree for each test
 * and puts back the stop flag and dispatch interval, which are globals shared with the search.
 * Each test writes its files, picks an interval, searches, then judges either the block lines
 * alone or the full list of calls, statuses and dispatches included.
 */
#include "search/SearchFile.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordingWindow.h"
#include "search/Search.h"
#include "tests/support/SystemOnly.h"

namespace {

namespace fs = std::filesystem;

using searchtest::RecordingWindow;

// With the longest possible interval no dispatch comes due, so the recorded calls don't depend on
// timing; with zero one is due at every chance.
constexpr auto Never = std::chrono::steady_clock::duration::max();
constexpr auto Always = std::chrono::steady_clock::duration::zero();

class SearchSubfoldersTest : public ::testing::Test {
  protected:
    fs::path root;

    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture don't share a tree.
        root = fs::temp_directory_path() /
               ("tivoza-subfolders-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root);
        // A stopped search leaves this flag set, and a search begun with it set finds nothing.
        search::StopRequested = false;
    }
    void TearDown() override {
        // remove_all deletes symbolic links themselves without following them, so a link back to
        // the root does no harm here.
        fs::remove_all(root);
        search::StopRequested = false;
        search::DispatchInterval = std::chrono::milliseconds(15);
    }
    void Write(const std::string& relative, const std::string& content) const {
        fs::create_directories((root / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the content is written out
        // before any search reads it.
        std::ofstream(root / relative, std::ios::binary) << content;
    }
    // With the system's own separators, as the search shows it.
    std::string Path(const std::string& relative) const {
        return (root / relative).make_preferred().string();
    }
};

// Compares lower-cased copies and leaves the names as they are. Names that differ only in case
// count as equal, and std::sort promises no order between them.
void SortIgnoringCase(std::vector<std::string>& names) {
    const auto lower = [](std::string text) {
        // tolower is undefined for negative values, hence the unsigned char for bytes above 127.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string& l, const std::string& r) { return lower(l) < lower(r); });
}

// True keeps a file: "2.log" is refused, "1.txt" passes.
bool NotALog(const std::string& name) {
    return !name.ends_with(".log");
}

// A file without a match opens no block, so this lists the files with matches, in the order they
// were reported.
std::vector<std::string> Blocks(const RecordingWindow& window) {
    std::vector<std::string> blocks;
    for (const std::string& call : window.calls) {
        if (call.starts_with("block ")) {
            blocks.push_back(call);
        }
    }
    return blocks;
}

// A folder's own files come before its subfolders, and A is finished, deep included, before b
// begins. A/no.txt is searched but has no match, so it leaves no block.
TEST_F(SearchSubfoldersTest, SearchesSubfoldersDepthFirstInTheCallersOrderThroughTheFilter) {
    Write("top.txt", "hola");  // the file list's own: searched before, not here
    Write("b/1.txt", "hola");
    Write("b/2.log", "hola");
    Write("A/x.txt", "hola hola");
    Write("A/deep/y.txt", "-hola");
    Write("A/no.txt", "nada");
#ifdef _WIN32
    Write("A/lf", "hola");  // Wine makes no links; Windows has no FIFOs
#else
    // Link targets are resolved from the link's own folder, so ".." is the root, and entering it
    // would lead round in a circle. The file link is followed: b/1.txt is reported twice, first as
    // A/lf.
    fs::create_directory_symlink("..", root / "A/loop");
    fs::create_symlink("../b/1.txt", root / "A/lf");
    ASSERT_EQ(::mkfifo((root / "A/p").c_str(), 0600), 0);  // would wait for a writer
#endif

    search::DispatchInterval = Never;
    RecordingWindow window;
    search::SearchSubfolders(window, {.text = "hola"}, root.string(), SortIgnoringCase, NotALog);

    const std::vector<std::string> expected = {
        "block " + Path("A/lf") + " 4",
        "block " + Path("A/x.txt") + " 9",
        "block " + Path("A/deep/y.txt") + " 5",
        "block " + Path("b/1.txt") + " 4",
    };
    EXPECT_EQ(Blocks(window), expected);
    EXPECT_EQ(window.calls.back(), "status Revisando: " + Path("b/1.txt") + "  Apariciones: 1");
}

// Refused folders are not searched, nor anything below them; binary files
// are skipped when the options say so, without a word.
TEST_F(SearchSubfoldersTest, LeavesOutRefusedFoldersAndBinaryFiles) {
    Write("src/a.txt", "hola");
    // The explicit length keeps the final NUL. Without it the string would end at "hola", and the
    // file would be text with a match.
    Write("src/bin.dat", std::string("hola\0", 5));
    Write("src/node_modules/m.txt", "hola");
    Write("node_modules/deep/n.txt", "hola");
    Write("kept/node_modules.txt", "hola");

    search::DispatchInterval = Never;
    RecordingWindow window;
    // The last argument judges folders by bare name, at any depth, so it refuses node_modules both
    // at the root and under src. It isn't asked about files, and kept/node_modules.txt is still
    // found.
    search::SearchSubfolders(window, {.text = "hola", .options = {.skipBinary = true}},
                             root.string(), SortIgnoringCase, NotALog,
                             [](const std::string& name) { return name != "node_modules"; });

    const std::vector<std::string> expected = {
        "block " + Path("kept/node_modules.txt") + " 4",
        "block " + Path("src/a.txt") + " 4",
    };
    EXPECT_EQ(Blocks(window), expected);
}

TEST_F(SearchSubfoldersTest, StopEndsTheWalkOfALargeTreeWhereverItStands) {
    // Directories are few: removing them is slow on some file systems.
    for (int i = 0; i < 300; ++i) {
        // Names run from 1000 to 1299, all four digits long, so byte order is also numeric order.
        Write(std::to_string(1000 + i) + "/x.txt", "hola");
    }
    search::DispatchInterval = Always;

    RecordingWindow whole;
    search::SearchSubfolders(whole, {.text = "hola"}, root.string(), walk::SortByBytes, {});
    const std::vector<std::string> all = Blocks(whole);
    ASSERT_EQ(all.size(), 300u);

    for (const int stopAt : {1, 2, 50}) {
        SCOPED_TRACE(stopAt);
        // The round before left the flag set; uncleared, this search would end at once.
        search::StopRequested = false;
        RecordingWindow stopped;
        stopped.stopAfterDispatches = stopAt;
        search::SearchSubfolders(stopped, {.text = "hola"}, root.string(), walk::SortByBytes, {});
        // The dispatch that sets the flag must be the last one.
        EXPECT_EQ(stopped.dispatches, stopAt);
        const std::vector<std::string> some = Blocks(stopped);
        EXPECT_LT(some.size(), all.size());
        // Compares only as many entries as the stopped run has: its blocks must be the beginning
        // of the full list, with no gap or reordering. An empty list passes.
        EXPECT_TRUE(std::equal(some.begin(), some.end(), all.begin()));
    }
}

TEST_F(SearchSubfoldersTest, BetweenDirectoriesTheStatusShowsOnlyAFileOfThisWalk) {
    Write("earlier.txt", "nada");
    fs::create_directories(root / "walk/a");
    Write("walk/b/1.txt", "nada");
    fs::create_directories(root / "walk/c/d");
    RecordingWindow window;
    // A file read before the walk whose status never had to be shown.
    search::DispatchInterval = Never;
    // The same window takes both searches, so a status left over from this file would show up in
    // the calls of the walk below.
    search::SearchFile(window, {.text = "hola"}, Path("earlier.txt"));
    ASSERT_TRUE(window.calls.empty());

    search::DispatchInterval = Always;
    search::SearchSubfolders(window, {.text = "hola"}, Path("walk"), walk::SortByBytes, {});
    const std::string status = "status Revisando: " + Path("walk/b/1.txt");
    const auto shown = std::find(window.calls.begin(), window.calls.end(), status);
    // Must be fatal, because shown + 1 below is undefined if the status was not found.
    ASSERT_NE(shown, window.calls.end());
    // Before it only dispatches; after it, dispatches that keep showing it.
    EXPECT_TRUE(std::all_of(window.calls.begin(), shown,
                            [](const std::string& c) { return c == "dispatch"; }));
    EXPECT_TRUE(std::all_of(shown + 1, window.calls.end(),
                            [](const std::string& c) { return c == "dispatch"; }));
    EXPECT_GE(std::count(shown, window.calls.end(), "dispatch"), 1);
}

// Under a low limit on open descriptors, a tree wider than the limit is read
// whole: folders queued ahead of the workers are held by path, not by handle,
// once the search's share of descriptors is spent.
TEST_F(SearchSubfoldersTest, ReadsEveryFileOfAWideTreeUnderALowOpenFileLimit) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("an open-file limit (RLIMIT_NOFILE)");
#else
    constexpr int Folders = 400;
    for (int i = 0; i < Folders; ++i) {
        Write(std::to_string(1000 + i) + "/x.txt", "hola");
    }
    // The limit is lowered only after the tree is written, and only its soft value, so the process
    // may raise it again.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Restores the limit however the test is left, and before TearDown has to open folders to
    // remove the tree.
    const struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};

    search::DispatchInterval = Never;
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        RecordingWindow window;
        search::SearchSubfolders(window, {.text = "hola"}, root.string(), walk::SortByBytes, {}, {},
                                 {.threads = threads});
        EXPECT_EQ(Blocks(window).size(), static_cast<std::size_t>(Folders));
        // A folder or file that could not be opened for lack of descriptors would be noted as
        // skipped, so none may be.
        EXPECT_EQ(std::count_if(window.calls.begin(), window.calls.end(),
                                [](const std::string& c) { return c.starts_with("skipped"); }),
                  0);
    }
#endif
}

// Sizes and days are judged from the open's own look at each file, names from the
// file list and the walk alike; a file left out is not counted as searched, and a
// hidden folder is not entered.
TEST_F(SearchSubfoldersTest, KeepsToTheSizesDaysAndHiddenNamesAsked) {
    Write("small.txt", "hola");
    // 4 + 2000 = 2004 bytes, the only file above the 100 used as a limit below; the others have 4.
    Write("big.txt", "hola" + std::string(2000, ' '));
    Write("old.txt", "hola");
    Write("sub/small.txt", "hola");
    Write("sub/old.txt", "hola");
    Write(".hidden/in.txt", "hola");
    Write("sub/.seen.txt", "hola");
    const auto oldTime = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    // Set after writing, since a write renews the time. At 400 days old, these files lie 35 days
    // beyond the one-year limit.
    fs::last_write_time(root / "old.txt", oldTime);
    fs::last_write_time(root / "sub/old.txt", oldTime);
    // The limits take nanoseconds since the system clock's epoch. The file clock may count from
    // another one, so the value is not derived from oldTime.
    const std::int64_t aYearAgo =
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            (std::chrono::system_clock::now() - std::chrono::hours(24 * 365)).time_since_epoch())
            .count();

    search::DispatchInterval = Never;
    // In the first case the size drops big.txt, the date both old.txt files, and skipHidden both
    // .hidden/in.txt and sub/.seen.txt, which leaves two. The last case sets no limits and shows
    // the order: listed files first, then the folders.
    const struct {
        walk::FileLimits limits;
        bool skipHidden;
        std::vector<std::string> blocks;
        std::int64_t files;
    } cases[] = {
        {{.maxSize = 100, .modifiedFrom = aYearAgo}, true, {"small.txt", "sub/small.txt"}, 2},
        {{.minSize = 100}, false, {"big.txt"}, 1},
        {{.modifiedBefore = aYearAgo}, false, {"old.txt", "sub/old.txt"}, 2},
        {{},
         false,
         {"big.txt", "old.txt", "small.txt", ".hidden/in.txt", "sub/.seen.txt", "sub/old.txt",
          "sub/small.txt"},
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        std::vector<std::string> expected;
        for (const std::string& name : c.blocks) {
            expected.push_back("block " + Path(name) + " " +
                               std::to_string(fs::file_size(root / name)));
        }
        RecordingWindow window;
        // The listed files are not met again by the walk of the same directory: each gives one
        // block.
        search::Search search(window, {.directory = root.string(),
                                       .names = {"big.txt", "old.txt", "small.txt"},
                                       .subfolders = true,
                                       .limits = c.limits,
                                       .skipHidden = c.skipHidden,
                                       .pattern = {.text = "hola"}});
        search.AddRemainingFiles();
        EXPECT_EQ(Blocks(window), expected);
        // Every file here contains the text, so the files searched must equal the blocks; one left
        // out by a limit but still counted would make this number larger.
        EXPECT_EQ(search.SearchedSoFar().files, c.files);
    }
}

}  // namespace
