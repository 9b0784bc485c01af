#include "search/SearchFile.h"
#include "tests/support/SystemOnly.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RecordingWindow.h"
#include "engine/Engine.h"
#include "search/Search.h"
#include "tests/support/OpenHandles.h"

namespace {

namespace fs = std::filesystem;

using searchtest::RecordingWindow;

constexpr auto Never = std::chrono::steady_clock::duration::max();
constexpr auto Always = std::chrono::steady_clock::duration::zero();

int OpenDescriptors() {
    return testsupport::OpenHandleCount();
}

class SearchFileTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("tivoza-search-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        search::StopRequested = false;
        search::DispatchInterval = std::chrono::milliseconds(15);
    }
    void TearDown() override {
        fs::remove_all(dir);
        search::DispatchInterval = std::chrono::milliseconds(15);
    }
    std::string Write(const std::string& name, const std::string& content) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
};

// Opens of files by the thread that runs the search's loop, the window's.
std::atomic<std::thread::id> LoopThread{};
std::atomic<int> OpensOnLoopThread{0};

void CountOpenOnLoopThread() {
    if (std::this_thread::get_id() == LoopThread.load()) {
        ++OpensOnLoopThread;
    }
}

engine::FileStamp StampOf(const std::string& path) {
    engine::ScanHandle file;
    return file.Open(path) ? engine::StampOf(file) : engine::FileStamp{};
}

// A file's block comes with the size and time the worker that scanned it saw,
// and the loop's thread opens no file to learn them: not for a small file, not
// for a large one scanned in pieces.
TEST_F(SearchFileTest, BlocksComeStampedAndTheLoopsThreadOpensNoFile) {
    const std::string a = Write("a.txt", "ab");
    Write("b.txt", "none");
    const std::string c = Write("c.txt", std::string(1 << 16, '.') + "ab");
    // A day back: a stamp taken at the search is not one taken now by chance.
    fs::last_write_time(a, fs::last_write_time(a) - std::chrono::hours(24));
    search::DispatchInterval = Always;
    LoopThread = std::this_thread::get_id();
    OpensOnLoopThread = 0;
    engine::OpenGateForTests = &CountOpenOnLoopThread;
    RecordingWindow window;
    search::Search(window,
                   {.directory = dir.string(),
                    .names = {"a.txt", "b.txt", "c.txt"},
                    .pattern = {.text = "ab"}},
                   {.threads = 3, .pieceBytes = 1 << 12})
        .AddRemainingFiles();
    engine::OpenGateForTests = nullptr;

    EXPECT_EQ(OpensOnLoopThread, 0);
    ASSERT_EQ(window.stamps.size(), 2u);
    EXPECT_EQ(window.stamps[0], StampOf(a));
    EXPECT_EQ(window.stamps[1], StampOf(c));
    EXPECT_TRUE(window.stamps[1].Known());
}

TEST_F(SearchFileTest, WritesOneBlockWithEveryMatchAndCountsTheFileOnce) {
    const std::string path = Write("a.txt", "ab-xx-ab-yy-ab");
    search::DispatchInterval = Never;
    RecordingWindow window;
    search::SearchFile(window, {.text = "ab"}, path);

    // The status line is written once, at the end, with the count.
    const std::vector<std::string> expected = {
        "block " + path + " 14",
        "match 1 [ab]-xx-ab-yy-",
        "found",
        "match 7 ab-xx-[ab]-yy-ab",
        "match 13 -xx-ab-yy-[ab]",
        "status Revisando: " + path + "  Apariciones: 3",
    };
    EXPECT_EQ(window.calls, expected);
}

// Each status is written right before a dispatch, where it can be seen; how
// many dispatches follow depends on how soon the workers answer.
void ExpectStatusesRightBeforeDispatches(const std::vector<std::string>& calls,
                                         const std::vector<std::string>& statuses) {
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].starts_with("status ")) {
            seen.push_back(calls[i]);
            EXPECT_TRUE(i + 1 < calls.size() && calls[i + 1] == "dispatch") << calls[i];
        } else {
            EXPECT_EQ(calls[i], "dispatch");
        }
    }
    EXPECT_EQ(seen, statuses);
}

TEST_F(SearchFileTest, StatusLineIsWrittenOnlyRightBeforeADispatch) {
    struct Case {
        const char* name;
        std::string text;
        bool create;
        bool dispatchDue;
        std::vector<std::string> statuses;  // "P" stands for the path
    };
    const Case cases[] = {
        {"no match, no dispatch due", "zz", true, false, {}},
        {"no match, dispatch due", "zz", true, true, {"status Revisando: P"}},
        {"empty search text", "", true, true, {"status Revisando: P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.create ? Write("f.txt", "ab ab ab") : (dir / "gone").string();
        search::DispatchInterval = c.dispatchDue ? Always : Never;
        RecordingWindow window;
        search::SearchFile(window, {.text = c.text}, path);
        std::vector<std::string> expected = c.statuses;
        for (std::string& call : expected) {
            if (call.ends_with(" P")) {
                call.replace(call.size() - 1, 1, path);
            }
        }
        ExpectStatusesRightBeforeDispatches(window.calls, expected);
    }
}

TEST_F(SearchFileTest, EveryDispatchShowsTheFileWhoseRowsAreAwaited) {
    const std::string small = Write("small.txt", "xxxx");
    const std::string big = Write("big.txt", std::string(4 * engine::BlockSize, 'x'));
    search::DispatchInterval = Always;
    RecordingWindow window;
    search::SearchFile(window, {.text = "q"}, small);
    search::SearchFile(window, {.text = "q"}, big);
    // The text changes once per file, not at every dispatch.
    ExpectStatusesRightBeforeDispatches(window.calls,
                                        {"status Revisando: " + small, "status Revisando: " + big});
}

TEST_F(SearchFileTest, ListedFilesAreOpenedInTheirDirectoryAndShownByTheirPath) {
    Write("a.txt", "..ab");
#ifdef _WIN32
    const std::vector<std::string> names = {"a.txt", "gone"};  // Windows has no FIFOs
#else
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::vector<std::string> names = {"a.txt", "fifo", "gone"};
#endif
    search::DispatchInterval = Never;
    RecordingWindow window;
    // The FIFO is never opened, nor noted: it is no file to search.
    search::Search(window, {.directory = dir.string(), .names = names, .pattern = {.text = "ab"}})
        .AddRemainingFiles();
    const std::string a = (dir / "a.txt").string();
    const std::vector<std::string> expected = {
        "block " + a + " 4", "match 3 ..[ab]", "found",
        "status Revisando: " + a + "  Apariciones: 1",
        "skipped " + (dir / "gone").string() + " cannot-open " + std::to_string(ENOENT)};
    EXPECT_EQ(window.calls, expected);
}

TEST_F(SearchFileTest, QuotesTakeTheWindowsRadius) {
    const std::string path = Write("r.txt", std::string(60, 'x') + "HIT" + std::string(60, 'y'));
    RecordingWindow window;
    search::SearchFile(window, {.text = "HIT", .quoteRadius = 50}, path);
    EXPECT_EQ(window.RowCalls().at(1),
              "match 61 " + std::string(50, 'x') + "[HIT]" + std::string(50, 'y'));
}

TEST_F(SearchFileTest, StopEndsTheSearchWithTheFileClosedAndRowsComplete) {
    std::string content;
    for (int i = 0; i < 4; ++i) {
        content += std::string(engine::BlockSize, 'x') + "ab";
    }
    const std::string path = Write("stop.txt", content);
    search::DispatchInterval = Always;
    const int descriptorsBefore = OpenDescriptors();

    RecordingWindow window;
    window.stopAfterDispatches = 3;
    search::SearchFile(window, {.text = "ab"}, path, {.threads = 1});

    EXPECT_TRUE(search::StopRequested);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    EXPECT_EQ(window.dispatches, 3);
    // Whole rows only, none after the stop: a block, then matches, then
    // "found" after the first.
    const auto rows = window.RowCalls();
    EXPECT_LE(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(i == 0 ? rows[i].starts_with("block ")
                           : rows[i].starts_with("match ") || (i == 2 && rows[i] == "found"))
            << rows[i];
    }

    // A later search starts only when the flag is cleared.
    RecordingWindow next;
    search::SearchFile(next, {.text = "ab"}, path);
    EXPECT_TRUE(next.RowCalls().empty());
}

TEST_F(SearchFileTest, FullResultsEndTheSearchWithTheFileClosed) {
    const std::string path = Write("full.txt", "ab ab ab");
    search::DispatchInterval = Never;
    const int descriptorsBefore = OpenDescriptors();
    struct Case {
        int room;
        std::vector<std::string> rows;
    };
    // A file whose first match finds no room is not counted as found.
    const Case cases[] = {
        {0, {"block " + path + " 8", "full"}},
        {2, {"block " + path + " 8", "match 1 [ab] ab ab", "found", "match 4 ab [ab] ab", "full"}},
    };
    for (const Case& c : cases) {
        search::StopRequested = false;
        RecordingWindow window;
        window.roomForRows = c.room;
        search::SearchFile(window, {.text = "ab"}, path);
        EXPECT_EQ(window.RowCalls(), c.rows) << "room " << c.room;
        EXPECT_TRUE(search::StopRequested) << "room " << c.room;
        EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    }
}

TEST_F(SearchFileTest, TheWindowsOptionsReachTheEngine) {
    // "año" in Windows-1252, found from "AÑO" only with both options on.
    const std::string path = Write("cp1252.txt", "el a\xF1o");
    search::DispatchInterval = Never;
    RecordingWindow plain;
    search::SearchFile(plain, {.text = "AÑO"}, path);
    EXPECT_TRUE(plain.RowCalls().empty());

    RecordingWindow options;
    search::SearchFile(
        options, {.text = "AÑO", .options = {.ignoreCase = true, .allEncodings = true}}, path);
    const std::vector<std::string> expected = {"block " + path + " 6",
                                               "match 4 el [a\xF1o] Windows-1252", "found"};
    EXPECT_EQ(options.RowCalls(), expected);
}

TEST_F(SearchFileTest, AnEscapingExceptionClosesTheFile) {
    const std::string path = Write("t.txt", "ab");
    const int descriptorsBefore = OpenDescriptors();
    RecordingWindow window;
    window.throwOnMatch = true;
    EXPECT_THROW(search::SearchFile(window, {.text = "ab"}, path), std::runtime_error);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

}  // namespace

// A file of which a regular expression could not search every position is
// named to the window once its search ends, after its rows; a file searched
// whole is not.
TEST_F(SearchFileTest, NamesAFileThatCouldNotBeSearchedWhole) {
    const std::string runaway = Write("a.txt", std::string(2000, 'a') + "\naab");
    const std::string calm = Write("b.txt", "aab");
    search::DispatchInterval = Never;
    RecordingWindow window;
    search::SearchFile(window, {.text = "(a+)+b", .options = {.kind = engine::PatternKind::Regex}},
                       runaway);
    search::SearchFile(window, {.text = "(a+)+b", .options = {.kind = engine::PatternKind::Regex}},
                       calm);
    EXPECT_EQ(window.RowCalls(),
              (std::vector<std::string>{"block " + runaway + " 2004", "match 2002 aaaaaaaaa\n[aab]",
                                        "found", "skipped " + runaway + " partly 0",
                                        "block " + calm + " 3", "match 1 [aab]", "found"}));
}
