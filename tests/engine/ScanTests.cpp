// Where the scanner finds a text: the positions it reports, across block
// boundaries and whatever number of bytes each read returns.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/ScanState.h"

using namespace std::string_literals;
using enginetest::Filled;
using enginetest::TempDir;

namespace {

constexpr std::int64_t B = engine::BlockSize;

struct Case {
    const char* name;
    std::string content;
    std::string pattern;
    std::vector<std::int64_t> positions;
};

std::vector<Case> SmallCases() {
    return {
        {"MatchEndsOnLastByte", "hello world", "world", {7}},
        {"NonOverlapping", "aaaa", "aa", {1, 3}},
        {"NonOverlappingOddRun", "aaaaa", "aa", {1, 3}},
        {"AfterPartialMatch", "aab", "ab", {2}},
        {"PartialMatchHidesNothing", "aaab", "aab", {2}},
        {"PeriodicNeedle", "abcabcabd", "abcabd", {4}},
        {"RepeatedPairs", "abababab", "abab", {1, 5}},
        {"AtStart", "XYZ and more", "XYZ", {1}},
        {"SingleByte", "banana", "a", {2, 4, 6}},
        {"CaseSensitive", "Hola hola HOLA", "hola", {6}},
        {"ZeroBytesAreOrdinary", "a\0b\0b"s, "\0b"s, {2, 4}},
        {"LineBreaksAreOrdinary", "x\ny\r\nx\ny", "x\ny", {1, 6}},
        {"HighBytes", "caf\xe9 \xe9t\xe9", "\xe9t", {6}},
        {"PatternLongerThanFile", "ab", "abc", {}},
        {"EmptyPattern", "abc", "", {}},
        {"EmptyFile", "", "a", {}},
        {"NotThere", "the quick brown fox", "fax", {}},
    };
}

// Every odd position up to the last full pair.
std::vector<std::int64_t> PairsIn(std::int64_t length) {
    std::vector<std::int64_t> positions;
    for (std::int64_t p = 1; p + 1 <= length; p += 2) {
        positions.push_back(p);
    }
    return positions;
}

std::vector<Case> BoundaryCases() {
    std::string longPattern;
    for (std::int64_t i = 0; i < B + 10; ++i) {
        longPattern += static_cast<char>('A' + i % 23);
    }
    return {
        {"StraddlesFirstBoundary", Filled(2 * B, '.', {{B - 2, "XYZW"}}), "XYZW", {B - 1}},
        {"EndsOnBlocksLastByteThenNextBlockStarts",
         Filled(2 * B, '.', {{B - 3, "XYZ"}, {B, "XYZ"}}),
         "XYZ",
         {B - 2, B + 1}},
        {"FileOfExactlyOneBlockEndingInMatch", Filled(B, '.', {{B - 3, "XYZ"}}), "XYZ", {B - 2}},
        {"PartialMatchStraddlingHidesNothing", Filled(2 * B, '.', {{B - 2, "aaab"}}), "aab", {B}},
        {"RunOverBoundaryStaysNonOverlapping", Filled(B + 1, 'a'), "aa", PairsIn(B + 1)},
        {"FarApartMatches",
         Filled(5 * B, '.', {{10, "XYZ"}, {B + 100, "XYZ"}, {3 * B + 7, "XYZ"}}),
         "XYZ",
         {11, B + 101, 3 * B + 8}},
        {"PatternLongerThanABlock",
         Filled(3 * B, '.', {{B - 5, longPattern}}),
         longPattern,
         {B - 4}},
        {"RareByteRunThenMatch", Filled(2 * B, 'q', {{2 * B - 4, "qqqz"}}), "qqqz", {2 * B - 3}},
    };
}

class ScanTest : public ::testing::TestWithParam<std::int64_t> {
  protected:
    enginetest::CappedReads capped_{GetParam()};

    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const auto file = dir_.Write(c.name, c.content);
            EXPECT_EQ(enginetest::ScanFile(file, c.pattern).positions, c.positions) << c.name;
        }
    }

    TempDir dir_;
};

}  // namespace

TEST_P(ScanTest, FindsEveryOccurrenceLeftmostAndNonOverlapping) {
    Check(SmallCases());
}

TEST_P(ScanTest, FindsOccurrencesAcrossBlockBoundaries) {
    Check(BoundaryCases());
}

// Reads of a whole block, of less than a block, and of a few bytes: the
// positions are the same, since they count the bytes the reads returned.
INSTANTIATE_TEST_SUITE_P(ReadSizes, ScanTest, ::testing::Values(engine::BlockSize, B / 3 + 1, 7),
                         [](const auto& info) { return "Reads" + std::to_string(info.param); });

TEST(ScanState, EmptyPatternStillOpensAndReadsTheFirstBlock) {
    TempDir dir;
    const auto file = dir.Write("f", "some text");
    engine::SetPattern("");
    ASSERT_TRUE(engine::OpenScanFile(file));
    EXPECT_TRUE(engine::ReadBlock());
    EXPECT_EQ(engine::BufLen, 9);
    EXPECT_FALSE(engine::FindFirstChar());
    EXPECT_TRUE(engine::CloseScanFile());
}

TEST(ScanState, EmptyFileGivesNoBlock) {
    TempDir dir;
    const auto file = dir.Write("f", "");
    engine::SetPattern("a");
    ASSERT_TRUE(engine::OpenScanFile(file));
    EXPECT_FALSE(engine::ReadBlock());
    EXPECT_EQ(engine::BufLen, 0);
    EXPECT_EQ(engine::BlocksRead, 0);
    EXPECT_FALSE(engine::FindFirstChar());
    engine::CloseScanFile();
}

TEST(ScanState, AfterAMatchTheScanGoesOnRightBehindIt) {
    TempDir dir;
    const auto file = dir.Write("f", "xxabyy");
    engine::SetPattern("ab");
    ASSERT_TRUE(engine::OpenScanFile(file));
    ASSERT_TRUE(engine::ReadBlock());
    ASSERT_TRUE(engine::FindFirstChar());
    EXPECT_EQ(engine::BufPos, 3);
    ASSERT_TRUE(engine::MatchRest());
    EXPECT_EQ(engine::MatchPosition(), 3);
    EXPECT_EQ(engine::BufPos, 5);
    EXPECT_EQ(engine::PatPos, 1);
    EXPECT_FALSE(engine::FindFirstChar());
    engine::CloseScanFile();
}

TEST(ScanState, OneReadPerBlock) {
    TempDir dir;
    const auto file = dir.Write("f", Filled(3 * B + 1, '.'));
    engine::SetPattern("x");
    ASSERT_TRUE(engine::OpenScanFile(file));
    ASSERT_TRUE(engine::ReadBlock());
    EXPECT_FALSE(engine::FindFirstChar());
    EXPECT_EQ(engine::BlocksRead, 4);
    engine::CloseScanFile();
}

namespace {

int HookCalls = 0;
int HookStopsAt = 0;

bool CountingHook() {
    ++HookCalls;
    return HookCalls != HookStopsAt;
}

}  // namespace

TEST(BetweenBlocks, RunsAfterEachBlockReadWhileSkippingAndCanStopTheScan) {
    TempDir dir;
    const auto file = dir.Write("f", Filled(4 * B, '.', {{4 * B - 3, "XYZ"}}));
    engine::BetweenBlocks = CountingHook;
    struct Reset {
        ~Reset() { engine::BetweenBlocks = nullptr; }
    } reset;

    HookCalls = 0;
    HookStopsAt = 0;
    EXPECT_EQ(enginetest::ScanFile(file, "XYZ").positions, std::vector<std::int64_t>{4 * B - 2});
    EXPECT_EQ(HookCalls, 3);  // blocks 2, 3 and 4; the first is read by the caller

    HookCalls = 0;
    HookStopsAt = 2;
    EXPECT_TRUE(enginetest::ScanFile(file, "XYZ").positions.empty());
    EXPECT_EQ(HookCalls, 2);
}

TEST(ScanState, EachThreadScansWithItsOwnState) {
    // Different texts, options and files on each thread, interleaved many
    // times: any state shared between threads mixes them up.
    TempDir dir;
    const auto rare = dir.Write("rare", Filled(3 * B, '.', {{5, "XYZ"}, {2 * B - 1, "XYZ"}}));
    const auto dense = dir.Write("dense", Filled(B + 100, 'a', {{B - 2, "Ab"}}));
    const auto expectedRare = enginetest::ScanFile(rare, "XYZ").positions;
    const auto expectedDense = enginetest::ScanFile(dense, "AB", {.ignoreCase = true}).positions;
    ASSERT_EQ(expectedRare.size(), 2u);
    ASSERT_EQ(expectedDense.size(), 1u);

    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const bool even = (t + round) % 2 == 0;
                const auto got =
                    even ? enginetest::ScanFile(rare, "XYZ").positions
                         : enginetest::ScanFile(dense, "AB", {.ignoreCase = true}).positions;
                if (got != (even ? expectedRare : expectedDense)) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}
