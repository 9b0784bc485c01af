// Reads that never return, and files that must never be read: neither holds
// the search's command loop, the next search, or the program's exit.

#include <gtest/gtest.h>
#include <algorithm>

#ifndef _WIN32
#include <unistd.h>
#endif
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "RecordingWindow.h"
#include "engine/FileAccess.h"
#include "search/Search.h"
#include "search/SearchFile.h"
#include "tests/support/StuckReads.h"
#include "tests/support/SystemOnly.h"

namespace {

namespace fs = std::filesystem;

using searchtest::RecordingWindow;
using Clock = std::chrono::steady_clock;

using stuckreads::Waiting;

class StuckReadTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tivoza-stuck-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        search::StopRequested = false;
        search::DispatchInterval = Clock::duration::zero();
    }
    void TearDown() override {
        stuckreads::Release();  // the stuck worker ends on its own once its read returns
        fs::remove_all(dir);
        search::StopRequested = false;
        search::DispatchInterval = std::chrono::milliseconds(15);
    }
    std::string Write(const std::string& name, const std::string& content) const {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
    static void MakeStuck(const std::string& path) { ASSERT_TRUE(stuckreads::MakeStuck(path)); }
};

TEST_F(StuckReadTest, StopEndsTheSearchWhileAReadNeverReturnsAndTheNextSearchRuns) {
    const std::string a = Write("a.txt", "hola");
    MakeStuck(Write("b.txt", "hola"));
    const std::string c = Write("c.txt", "hola");

    RecordingWindow window;
    // "Detiene" while b.txt's read waits, once a.txt's rows are in.
    window.stopWhen = [&window] { return Waiting == 1 && window.RowCalls().size() == 3; };
    search::Search(window, {.directory = dir.string(),
                            .names = {"a.txt", "b.txt", "c.txt"},
                            .pattern = {.text = "hola"}})
        .AddRemainingFiles();
    EXPECT_TRUE(search::StopRequested);
    EXPECT_EQ(Waiting, 1);  // the read still waits; the search is over
    const auto rows = window.RowCalls();
    ASSERT_FALSE(rows.empty());
    // a.txt's rows, nothing after
    EXPECT_EQ(rows, (std::vector<std::string>{"block " + a + " 4", "match 1 [hola]", "found"}));

    // The next search is not held by the worker that still waits.
    search::StopRequested = false;
    RecordingWindow next;
    search::SearchFile(next, {.text = "hola"}, c);
    EXPECT_EQ(next.RowCalls().front(), "block " + c + " 4");
    EXPECT_EQ(Waiting, 1);
}

TEST_F(StuckReadTest, TheProgramExitsWhileAReadNeverReturns) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("an alarm signal ends a child that hangs");
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeStuck(Write("b.txt", "hola"));
    EXPECT_EXIT(
        {
            // Should exit hang, the alarm ends the child with another status.
            std::signal(SIGALRM, [](int) { ::_exit(3); });
            ::alarm(20);
            RecordingWindow window;
            window.stopWhen = [] { return Waiting == 1; };
            search::SearchFile(window, {.text = "hola"}, (dir / "b.txt").string());
            std::exit(Waiting == 1 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

// A file of /proc reached through a link, in a subfolder or in the folder
// searched: never read, and the window is told why. /proc/kmsg would wait for
// the kernel's next message, and take it from the system's log reader.
TEST_F(StuckReadTest, FilesOnVirtualFileSystemsAreNeverReadAndAreNoted) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("/proc");
#else
    fs::create_directories(dir / "sub");
    fs::create_symlink("/proc/version", dir / "sub/version");
    fs::create_symlink("/proc/kmsg", dir / "sub/log");
    Write("sub/plain.txt", "Linux");
    RecordingWindow window;
    search::Search(window,
                   {.directory = dir.string(), .subfolders = true, .pattern = {.text = "Linux"}})
        .AddRemainingFiles();
    // /proc/kmsg opens for root only: others are refused at the open.
    const bool root = ::geteuid() == 0;
    const std::vector<std::string> expected = {
        "skipped " + (dir / "sub/log").string() +
            (root ? " virtual 0" : " cannot-open " + std::to_string(EACCES)),
        "block " + (dir / "sub/plain.txt").string() + " 5",
        "match 1 [Linux]",
        "found",
        "skipped " + (dir / "sub/version").string() + " virtual 0",
    };
    EXPECT_EQ(window.RowCalls(), expected);

    RecordingWindow proc;
    search::Search(
        proc, {.directory = "/proc", .names = {"version", "cpuinfo"}, .pattern = {.text = "Linux"}})
        .AddRemainingFiles();
    const std::vector<std::string> procRows = {"skipped /proc/version virtual 0",
                                               "skipped /proc/cpuinfo virtual 0"};
    EXPECT_EQ(proc.RowCalls(), procRows);
#endif
}

// A folder on a virtual file system is never entered, and the window is told
// of each one, in the files' order.
TEST_F(StuckReadTest, FoldersOnVirtualFileSystemsAreNoted) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("/proc");
#else
    RecordingWindow proc;
    search::Search(proc, {.directory = "/proc", .subfolders = true, .pattern = {.text = "Linux"}})
        .AddRemainingFiles();
    const std::vector<std::string> rows = proc.RowCalls();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "skipped /proc/sys virtual 0"), rows.end());
    // A process may end between the listing of /proc and the open of its folder.
    const std::string gone = " cannot-enter " + std::to_string(ENOENT);
    for (const std::string& row : rows) {
        EXPECT_TRUE(row.starts_with("skipped /proc/") &&
                    (row.ends_with(" virtual 0") || row.ends_with(gone)))
            << row;
    }
#endif
}

}  // namespace
