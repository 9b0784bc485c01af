// Which files a search takes: hidden names left out by the walk, sizes and days as the
// probe's options give them, and the bounds a file must keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "WalkTestSupport.h"
#include "walk/Directory.h"
#include "walk/FileLimits.h"
#include "walk/TreeWalk.h"

namespace {

std::vector<std::string> Walked(const std::string& root, bool skipHidden) {
    std::vector<std::string> visited;
    walk::TreeWalk tree(root, {.skipHidden = skipHidden});
    for (walk::TreeWalk::Step step; (step = tree.Next()) != walk::TreeWalk::Step::End;) {
        if (step == walk::TreeWalk::Step::File) {
            std::string folder = tree.DirectoryPath().substr(root.size());
            std::replace(folder.begin(), folder.end(), '\\', '/');  // Windows' separators
            visited.push_back(folder + "/" + tree.FileName());
        }
    }
    return visited;
}

}  // namespace

// A hidden folder is not entered at all, and a hidden file is not visited; a name
// with a dot further on is not hidden.
TEST(FileLimits, TheWalkLeavesHiddenNamesOutOnlyWhenAsked) {
    walktest::ScratchTree tree;
    tree.Dir(".git");
    tree.File(".git/config");
    tree.Dir("src");
    tree.File("src/.env");
    tree.File("src/a.b.txt");
    tree.File(".profile");
    EXPECT_EQ(Walked(tree.Root(), true), (std::vector<std::string>{"/src/a.b.txt"}));
    EXPECT_EQ(Walked(tree.Root(), false),
              (std::vector<std::string>{"/.profile", "/.git/config", "/src/.env", "/src/a.b.txt"}));
}

TEST(FileLimits, SizesTakeBinarySuffixes) {
    const struct {
        const char* text;
        std::optional<std::int64_t> size;
    } cases[] = {
        {"0", 0},
        {"1500", 1500},
        {"64K", 64 << 10},
        {"64k", 64 << 10},
        {"10M", 10 << 20},
        {"2G", 2LL << 30},
        {"", {}},
        {"K", {}},
        {"-1", {}},
        {"10KB", {}},
        {"1.5M", {}},
        {"10T", {}},
        {"9999999999999G", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(walk::ParseSize(c.text), c.size) << c.text;
    }
}

TEST(FileLimits, DaysStartAtLocalMidnight) {
    std::tm fields{};
    fields.tm_year = 2024 - 1900;
    fields.tm_mon = 1;
    fields.tm_mday = 29;
    fields.tm_isdst = -1;
    const std::int64_t leapDay = static_cast<std::int64_t>(std::mktime(&fields)) * 1000000000;
    EXPECT_EQ(walk::ParseDay("2024-02-29"), leapDay);
    for (const char* wrong : {"2023-02-29", "2024-13-01", "2024-04-31", "2024-2-29", "24-02-29",
                              "2024/02/29", "2024-02-29x", ""}) {
        EXPECT_EQ(walk::ParseDay(wrong), std::nullopt) << wrong;
    }
}

// Sizes bound both ends inclusively; a day range takes its first instant and not
// its last.
TEST(FileLimits, BoundsAreInclusiveExceptTheLastInstant) {
    const walk::FileLimits none;
    EXPECT_FALSE(none.Any());
    EXPECT_TRUE(none.Accepts(0, 0));
    const walk::FileLimits limits{
        .minSize = 10, .maxSize = 20, .modifiedFrom = 1000, .modifiedBefore = 2000};
    EXPECT_TRUE(limits.Any());
    const struct {
        std::int64_t size;
        std::int64_t modified;
        bool accepted;
    } cases[] = {
        {10, 1000, true},  {20, 1999, true}, {9, 1500, false},
        {21, 1500, false}, {15, 999, false}, {15, 2000, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(limits.Accepts(c.size, c.modified), c.accepted) << c.size << " " << c.modified;
    }
}

// A file's look is what the search's open finds: its size and the time it was last
// written, through a link too; a name that is not there gives none.
TEST(FileLimits, AFileIsLookedUpAsTheSearchFindsIt) {
    namespace fs = std::filesystem;
    walktest::ScratchTree tree;
    tree.File("a.txt");  // holds "a.txt"
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    fs::last_write_time(fs::path(tree.Root()) / "a.txt", written);
    const std::int64_t writtenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::file_clock::to_sys(written).time_since_epoch())
                                       .count();
    const walk::Directory directory = walk::Directory::Open(tree.Root());
    const std::optional<walk::FileLook> look = walk::LookUpFile(directory, "a.txt");
    ASSERT_TRUE(look.has_value());
    EXPECT_EQ(look->size, 5);
    // File systems keep times as finely as they can; none keeps them coarser than 2 s.
    EXPECT_LE(std::abs(look->modifiedNs - writtenNs), 2000000000);
    EXPECT_EQ(walk::LookUpFile(directory, "b.txt"), std::nullopt);
    EXPECT_EQ(walk::LookUpFile(walk::Directory(), "a.txt"), std::nullopt);
}
