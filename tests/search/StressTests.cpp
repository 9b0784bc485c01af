// The parallel search driven hard: many small files and a few large ones in
// pieces, with every number of workers, bounds that make them wait, and stops
// at random moments. Every search ends, keeps a prefix of the whole result,
// and leaves nothing open; built with ThreadSanitizer it must draw no report.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RecordingWindow.h"
#include "search/Search.h"
#include "search/SearchFile.h"
#include "tests/support/OpenHandles.h"

namespace {

namespace fs = std::filesystem;

using searchtest::RecordingWindow;

int OpenDescriptors() {
    return testsupport::OpenHandleCount();
}

class StressTest : public ::testing::Test {
  protected:
    fs::path dir;
    std::chrono::steady_clock::duration grace{};

    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("tivoza-stress-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(dir);
        search::StopRequested = false;
        grace = std::exchange(search::WorkerGrace, std::chrono::seconds(10));  // all leave
    }
    void TearDown() override {
        fs::remove_all(dir);
        search::StopRequested = false;
        search::DispatchInterval = std::chrono::milliseconds(15);
        search::WorkerGrace = grace;
    }
    void Write(const fs::path& relative, const std::string& content) const {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << content;
    }
};

TEST_F(StressTest, SearchesStoppedAtRandomKeepAPrefixAndEndClean) {
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    SCOPED_TRACE("seed " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Small files in the listed folder and in subfolders; a few large files
    // of dense and of rare matches, and runs where matches span pieces.
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        std::string content(static_cast<std::size_t>(random() % 300), '.');
        for (std::size_t at = 0; at + 4 <= content.size(); at += 1 + random() % 80) {
            content.replace(at, 4, "hola");
        }
        std::string name = "s";
        name += std::to_string(100000 + i);
        Write(name, content);
        Write(fs::path("sub" + std::to_string(i % 17)) / name, content);
        names.push_back(std::move(name));
    }
    std::string dense(1 << 19, ' ');
    for (std::size_t at = 0; at + 4 <= dense.size(); at += 5 + random() % 40) {
        dense.replace(at, 4, "hola");
    }
    Write("big-dense", dense);
    Write("big-runs", std::string(1 << 18, 'h') + "ola" + std::string(1 << 18, 'h'));
    Write("sub3/big-rare", std::string(1 << 20, '.') + "hola");
    names.insert(names.begin() + 100, "big-dense");
    names.insert(names.begin() + 300, "big-runs");

    const search::SearchPlan plan{.directory = dir.string(),
                                  .names = names,
                                  .subfolders = true,
                                  .sortNames = walk::SortByBytes,
                                  .pattern = {.text = "hola"}};
    search::DispatchInterval = std::chrono::steady_clock::duration::max();
    RecordingWindow whole;
    search::Search(whole, plan, {.threads = 1}).AddRemainingFiles();
    const auto all = whole.RowCalls();
    ASSERT_GT(all.size(), 10000u);

    const int descriptors = OpenDescriptors();
    search::DispatchInterval = std::chrono::steady_clock::duration::zero();
    for (int round = 0; round < 12; ++round) {
        const search::SearchSettings settings{.threads = 1 + static_cast<int>(random() % 6),
                                              .heldBytes = std::int64_t{1} << (12 + random() % 10),
                                              .pieceBytes = std::int64_t{1} << (12 + random() % 8)};
        search::StopRequested = false;
        RecordingWindow window;
        // Never stopped, in one round out of four.
        window.stopAfterDispatches =
            round % 4 == 0 ? -1 : 1 + static_cast<int>(random() % (round % 2 ? 50 : 2000));
        search::Search(window, plan, settings).AddRemainingFiles();
        const auto rows = window.RowCalls();
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(settings.threads) +
                     " threads, pieces of " + std::to_string(settings.pieceBytes) +
                     ", stopped at dispatch " + std::to_string(window.stopAfterDispatches));
        ASSERT_LE(rows.size(), all.size());
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin()));
        if (window.stopAfterDispatches < 0) {
            EXPECT_EQ(rows.size(), all.size());
        }
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

}  // namespace
