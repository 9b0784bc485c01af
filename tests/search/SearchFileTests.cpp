#include "search/SearchFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace {

namespace fs = std::filesystem;

// Records what the search asks of the window, one line per call.
class RecordingWindow final : public search::SearchWindow {
  public:
    std::string text;
    int radius = 10;
    std::vector<std::string> calls;
    int dispatches = 0;
    int stopAfterDispatches = -1;  // sets StopRequested at this dispatch
    bool throwOnMatch = false;

    std::string SearchText() const override { return text; }
    int QuoteRadius() const override { return radius; }
    void SetStatusText(const std::string& status) override { calls.push_back("status " + status); }
    void OpenFileBlock(const std::string& path, std::int64_t size) override {
        calls.push_back("block " + path + " " + std::to_string(size));
    }
    void AddMatch(std::int64_t position, std::string_view quote) override {
        if (throwOnMatch) {
            throw std::runtime_error("window failed");
        }
        calls.push_back("match " + std::to_string(position) + " " + std::string(quote));
    }
    void CountFileFound() override { calls.push_back("found"); }
    void ProcessMessages() override {
        if (++dispatches == stopAfterDispatches) {
            search::StopRequested = true;
        }
    }
    std::vector<std::string> RowCalls() const {
        std::vector<std::string> rows;
        for (const auto& c : calls) {
            if (c.rfind("status", 0) != 0) {
                rows.push_back(c);
            }
        }
        return rows;
    }
};

int OpenDescriptors() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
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

TEST_F(SearchFileTest, WritesOneBlockWithEveryMatchAndCountsTheFileOnce) {
    const std::string path = Write("a.txt", "ab-xx-ab-yy-ab");
    RecordingWindow window;
    window.text = "ab";
    search::SearchFile(window, path);

    const std::vector<std::string> expected = {
        "found",
        "block " + path + " 14",
        "match 1 [ab]-xx-ab-yy-",
        "match 7 ab-xx-[ab]-yy-ab",
        "match 13 -xx-ab-yy-[ab]",
    };
    EXPECT_EQ(window.RowCalls(), expected);
    EXPECT_EQ(window.calls.front(), "status Revisando: " + path);
    EXPECT_EQ(window.calls.back(), "status Revisando: " + path + "  Apariciones: 3");
}

TEST_F(SearchFileTest, FilesWithoutMatchesOnlyShowTheirPath) {
    struct Case {
        const char* name;
        std::string text;
        bool create;
    };
    const Case cases[] = {
        {"no match", "zz", true},
        {"empty search text", "", true},
        {"missing file", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.create ? Write("f.txt", "ab ab ab") : (dir / "gone").string();
        RecordingWindow window;
        window.text = c.text;
        search::SearchFile(window, path);
        EXPECT_TRUE(window.RowCalls().empty());
        EXPECT_EQ(window.calls, std::vector<std::string>{"status Revisando: " + path});
    }
}

TEST_F(SearchFileTest, QuotesTakeTheWindowsRadius) {
    const std::string path = Write("r.txt", std::string(60, 'x') + "HIT" + std::string(60, 'y'));
    RecordingWindow window;
    window.text = "HIT";
    window.radius = 50;
    search::SearchFile(window, path);
    EXPECT_EQ(window.RowCalls().back(),
              "match 61 " + std::string(50, 'x') + "[HIT]" + std::string(50, 'y'));
}

TEST_F(SearchFileTest, DispatchesBetweenBlocksOfAFileWithoutHits) {
    const std::string path = Write("big.txt", std::string(4 * engine::BlockSize, 'x'));
    search::DispatchInterval = std::chrono::steady_clock::duration::zero();
    RecordingWindow window;
    window.text = "q";
    search::SearchFile(window, path);
    EXPECT_GE(window.dispatches, 4);
}

TEST_F(SearchFileTest, StopEndsTheScanWithTheFileClosedAndRowsComplete) {
    std::string content;
    for (int i = 0; i < 4; ++i) {
        content += std::string(engine::BlockSize, 'x') + "ab";
    }
    const std::string path = Write("stop.txt", content);
    search::DispatchInterval = std::chrono::steady_clock::duration::zero();
    const int descriptorsBefore = OpenDescriptors();

    RecordingWindow window;
    window.text = "ab";
    window.stopAfterDispatches = 3;  // file start, second block, third block
    search::SearchFile(window, path);

    EXPECT_TRUE(search::StopRequested);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    const auto rows = window.RowCalls();
    // found, block, then the matches seen before the stop: some, not all four.
    EXPECT_GE(rows.size(), 3u);
    EXPECT_LT(rows.size(), 6u);
    EXPECT_EQ(window.dispatches, 3);

    // A later search starts only when the flag is cleared.
    RecordingWindow next;
    next.text = "ab";
    search::SearchFile(next, path);
    EXPECT_TRUE(next.RowCalls().empty());
}

TEST_F(SearchFileTest, AnEscapingExceptionClosesTheFile) {
    const std::string path = Write("t.txt", "ab");
    const int descriptorsBefore = OpenDescriptors();
    RecordingWindow window;
    window.text = "ab";
    window.throwOnMatch = true;
    EXPECT_THROW(search::SearchFile(window, path), std::runtime_error);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    EXPECT_EQ(engine::BetweenBlocks, nullptr);
}

}  // namespace
