// Where the scanner finds a text: the positions it reports, across block
// boundaries and whatever number of bytes each read returns.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"

using namespace std::string_literals;
using enginetest::Filled;
using enginetest::TempDir;

namespace {

// Offsets handed to Filled count from 0, while the scanner reports positions from 1: a text
// inserted at offset B - 2 is expected at position B - 1.
constexpr std::int64_t B = engine::BlockSize;

struct Case {
    const char* name;
    std::string content;
    std::string pattern;
    // One-based and in ascending order, since the whole list is compared with what the scan
    // reports. An empty list means that nothing may be found.
    std::vector<std::int64_t> positions;
};

std::vector<Case> SmallCases() {
    // After a match the search resumes behind it: in "aaaa" the pattern "aa" is found at 1 and
    // then at 3, never at 2. A failed partial match resumes one byte after its start: in "aaab"
    // the try at 1 fails on the third a, and "aab" is found at 2.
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
    // p + 1 is the second byte of the pair and must still lie within the length. Length 5 gives 1
    // and 3; position 5 is left out because its byte has no partner.
    for (std::int64_t p = 1; p + 1 <= length; p += 2) {
        positions.push_back(p);
    }
    return positions;
}

std::vector<Case> BoundaryCases() {
    std::string longPattern;
    // Ten bytes longer than a block, so no single block holds the pattern. Inserted at offset B -
    // 5 it ends at offset 2 * B + 4 and touches three blocks.
    for (std::int64_t i = 0; i < B + 10; ++i) {
        // The bytes repeat after 23 letters, A to W, and the filler '.' is not among them, so a
        // match can begin only inside the inserted text.
        longPattern += static_cast<char>('A' + i % 23);
    }
    // Each row puts a match, or a near match, where one block ends and the next begins. With
    // "aaab" at offset B - 2, the first block ends in "aa"; the third a breaks that attempt, and
    // the match "aab" starts on the block's last byte, position B.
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

// The parameter is the largest number of bytes one read may return. Every test of the fixture runs
// once for each value, and the expected positions do not depend on it.
class ScanTest : public ::testing::TestWithParam<std::int64_t> {
  protected:
    // Caps the scanners that the ScanFile helpers create, for as long as the fixture lives. A
    // scanner built directly in a test does not take this cap, which is why Check also passes
    // GetParam() to its MemorySource.
    enginetest::CappedReads capped_{GetParam()};

    // Runs each case twice, from a file and from memory, against the same expected positions, so a
    // difference between the two ways of reading shows up under the case's name.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const auto file = dir_.Write(c.name, c.content);
            EXPECT_EQ(enginetest::ScanFile(file, c.pattern).positions, c.positions) << c.name;
            // The same bytes fed from memory, in reads of the same size.
            engine::MemorySource source(c.content, GetParam());
            // A fresh scanner for each case, because the pattern is fixed when the scanner is
            // built.
            engine::Scanner scanner{engine::PreparedPattern(c.pattern)};
            EXPECT_EQ(enginetest::ScanSource(scanner, source).positions, c.positions)
                << c.name << " from memory";
        }
    }

    // One directory for all cases of a test. Each case writes a file under its own name, so names
    // must be valid as file names.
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
    engine::Scanner scanner{engine::PreparedPattern("")};
    engine::Scan scan = scanner.OpenFile(file);
    ASSERT_TRUE(scan);
    EXPECT_TRUE(scan.ReadBlock());
    // "some text" is nine bytes long: the block is read in full although the empty pattern can
    // match nothing in it.
    EXPECT_EQ(scan.BufLen(), 9);
    EXPECT_FALSE(scan.FindFirstChar());
    EXPECT_TRUE(scan.Close());
}

TEST(ScanState, EmptyFileGivesNoBlock) {
    TempDir dir;
    const auto file = dir.Write("f", "");
    engine::Scanner scanner{engine::PreparedPattern("a")};
    engine::Scan scan = scanner.OpenFile(file);
    // An empty file still opens. That it has no bytes is first seen when ReadBlock returns false,
    // and FindFirstChar must then return false as well.
    ASSERT_TRUE(scan);
    EXPECT_FALSE(scan.ReadBlock());
    EXPECT_EQ(scan.BufLen(), 0);
    EXPECT_EQ(scan.BlocksRead(), 0);
    EXPECT_FALSE(scan.FindFirstChar());
    scan.Close();
}

TEST(ScanState, AfterAMatchTheScanGoesOnRightBehindIt) {
    TempDir dir;
    const auto file = dir.Write("f", "xxabyy");
    engine::Scanner scanner{engine::PreparedPattern("ab")};
    engine::Scan scan = scanner.OpenFile(file);
    ASSERT_TRUE(scan);
    ASSERT_TRUE(scan.ReadBlock());
    ASSERT_TRUE(scan.FindFirstChar());
    // FindFirstChar stops on the first byte of the candidate: the a of "xxabyy" is byte 3, counted
    // from 1.
    EXPECT_EQ(scan.BufPos(), 3);
    ASSERT_TRUE(scan.MatchRest());
    EXPECT_EQ(scan.MatchPosition(), 3);
    // MatchRest has moved past both bytes of "ab", from 3 to 5, and the position in the pattern is
    // back at its start, ready for the next search.
    EXPECT_EQ(scan.BufPos(), 5);
    EXPECT_EQ(scan.PatPos(), 1);
    EXPECT_FALSE(scan.FindFirstChar());
    scan.Close();
}

TEST(ScanState, OneReadPerBlock) {
    TempDir dir;
    const auto file = dir.Write("f", Filled(3 * B + 1, '.'));
    engine::Scanner scanner{engine::PreparedPattern("x")};
    engine::Scan scan = scanner.OpenFile(file);
    ASSERT_TRUE(scan);
    ASSERT_TRUE(scan.ReadBlock());
    EXPECT_FALSE(scan.FindFirstChar());
    // The file holds no x, so the single FindFirstChar call reads on to the end. 3 * B + 1 bytes
    // make three full blocks and one of a single byte, four in all.
    EXPECT_EQ(scan.BlocksRead(), 4);
    scan.Close();
}

// A source in memory is scanned as a file of its bytes: the same matches,
// encodings and quotes, for every kind of pattern, whole or in short reads;
// and skipped as such a file is where it looks binary.
TEST(ScanState, ASourceInMemoryIsScannedAsAFileOfItsBytes) {
    using engine::PatternKind;
    struct Case {
        const char* name;
        std::string content;
        std::string text;
        engine::PatternOptions options;
    };
    // Eight bytes, two for each letter. Inserted at B - 3, the text is cut after its third byte,
    // in the middle of a character.
    const std::string utf16 = enginetest::Latin1AsUtf16("Hola");
    // The zero bytes in the last row need the explicit length 9; without it the string would end
    // after "MZ".
    const Case cases[] = {
        {"literal", Filled(2 * B, '.', {{B - 2, "hola"}, {B + 9, "hola"}}), "hola", {}},
        {"every form",
         Filled(B + 50, '.', {{B - 3, utf16}, {20, "HOLA"}}),
         "hola",
         {.ignoreCase = true, .allEncodings = true}},
        {"whole words", "hola holas hola_ (hola)", "hola", {.wholeWords = true}},
        {"regular expression",
         Filled(2 * B, '.', {{B - 4, "ab@gnu.org"}}),
         "\\w+@gnu\\.org",
         {.kind = PatternKind::Regex}},
        {"bytes",
         Filled(B + 10, '.', {{B - 1, "\x01\x02"}}),
         "01 02",
         {.kind = PatternKind::Bytes}},
        {"binary skipped", std::string("MZ\0\0 hola", 9), "hola", {.skipBinary = true}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto file = dir.Write("f", c.content);
        // The result from the file is the reference. Both capped runs from memory are compared
        // with it field by field.
        const enginetest::Found fromFile = enginetest::ScanFile(file, c.text, c.options);
        for (const std::int64_t cap : {std::int64_t{0}, std::int64_t{7}}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(cap));
            engine::MemorySource source(c.content, cap);
            engine::Scanner scanner{engine::PreparedPattern(c.text, c.options)};
            const enginetest::Found fed = enginetest::ScanSource(scanner, source);
            EXPECT_EQ(fed.positions, fromFile.positions);
            EXPECT_EQ(fed.lengths, fromFile.lengths);
            EXPECT_EQ(fed.encodings, fromFile.encodings);
            EXPECT_EQ(fed.quotes, fromFile.quotes);
        }
        // The row is recognised by its name, so renaming it in the table means changing this text
        // too.
        const bool skipped = std::string_view(c.name) == "binary skipped";
        // Two empty results would also be equal. This makes sure that every row except the skipped
        // one really finds something.
        EXPECT_EQ(fromFile.positions.empty(), skipped) << c.name;
        // A new source, since those in the loop above have already been read.
        engine::MemorySource source(c.content);
        engine::Scanner scanner{engine::PreparedPattern(c.text, c.options)};
        const engine::Scan scan = scanner.Feed(source);
        EXPECT_EQ(scan.IsOpen(), !skipped) << c.name;
        EXPECT_EQ(scan.SkippedAsBinary(), skipped) << c.name;
        // Bytes from memory belong to no file, so the identity stays the default one, whether the
        // scan was opened or skipped.
        EXPECT_EQ(scan.Identity(), engine::FileIdentity{}) << c.name;
    }
}

namespace {

int HookCalls = 0;
// The number of the call at which the hook returns false. With 0 it never does, because the count
// is already 1 when it is first compared.
int HookStopsAt = 0;

// Counts first and compares afterwards, so calls are numbered from 1: with HookStopsAt at 2, the
// first call returns true and the second false. Both globals must be set before each scan, as they
// keep their values between scans.
bool CountingHook() {
    ++HookCalls;
    return HookCalls != HookStopsAt;
}

}  // namespace

TEST(BetweenBlocks, RunsAfterEachBlockReadWhileSkippingAndCanStopTheScan) {
    TempDir dir;
    // The only match is the last three bytes of the fourth block, so the scan must pass every
    // block to reach it.
    const auto file = dir.Write("f", Filled(4 * B, '.', {{4 * B - 3, "XYZ"}}));
    engine::Scanner scanner{engine::PreparedPattern("XYZ")};
    scanner.SetBetweenBlocks(CountingHook);

    HookCalls = 0;
    HookStopsAt = 0;
    EXPECT_EQ(enginetest::ScanFile(scanner, file).positions, std::vector<std::int64_t>{4 * B - 2});
    EXPECT_EQ(HookCalls, 3);  // blocks 2, 3 and 4; the first is read by the caller

    HookCalls = 0;
    // The second call comes after block 3 has been read. It stops the scan before block 4, which
    // holds the match, so nothing is found.
    HookStopsAt = 2;
    EXPECT_TRUE(enginetest::ScanFile(scanner, file).positions.empty());
    EXPECT_EQ(HookCalls, 2);

    // Another scanner on the thread has no hook of its own.
    HookCalls = 0;
    EXPECT_EQ(enginetest::ScanFile(file, "XYZ").positions, std::vector<std::int64_t>{4 * B - 2});
    EXPECT_EQ(HookCalls, 0);
}

// Scanners on one thread, each with its own pattern, file and hook, their
// calls interleaved one by one: each scan's rows are those it finds alone.
TEST(ScanState, ScansInterleavedOnOneThreadKeepTheirOwnState) {
    TempDir dir;
    // The second XYZ has its X on the last byte of block 2 and YZ in block 3, so this scan is in
    // the middle of a match when a block changes.
    const auto rare = dir.Write("rare", Filled(3 * B, '.', {{5, "XYZ"}, {2 * B - 1, "XYZ"}}));
    // "Ab" ends on the last byte of the first block and "ab" lies in the second. Ignoring case,
    // "AB" is found at B - 1 and B + 51; the regular expression, which needs a small a first, is
    // found only at B + 51.
    const auto dense = dir.Write("dense", Filled(B + 100, 'a', {{B - 2, "Ab"}, {B + 50, "ab"}}));
    struct Side {
        std::string file;
        std::string text;
        engine::PatternOptions options;
        // The least number of hook calls expected: the blocks of the file without the first, which
        // the test reads itself.
        int blocksAfterTheFirst;
        std::unique_ptr<engine::Scanner> scanner;
        int hookCalls = 0;
        enginetest::Found found;
    };
    std::vector<Side> sides;
    sides.push_back({rare, "XYZ", {}, 2, nullptr, 0, {}});
    sides.push_back({dense, "AB", {.ignoreCase = true}, 1, nullptr, 0, {}});
    sides.push_back({dense, "a[Bb]a+", {.kind = engine::PatternKind::Regex}, 1, nullptr, 0, {}});
    // Declared after sides, so the scans are destroyed before the scanners that opened them.
    std::vector<engine::Scan> scans;
    for (Side& side : sides) {
        side.scanner =
            std::make_unique<engine::Scanner>(engine::PreparedPattern(side.text, side.options));
        // The hook holds a reference to this element, so sides must not grow from here on; all
        // rows are added before this loop. The count is above 0 after the increment, so the hook
        // never stops the scan.
        side.scanner->SetBetweenBlocks([&side] { return ++side.hookCalls > 0; });
        scans.push_back(side.scanner->OpenFile(side.file));
        ASSERT_TRUE(scans.back());
        scans.back().ReadBlock();
    }
    // One step of each in turn until all end.
    std::vector<bool> going(sides.size(), true);
    while (std::find(going.begin(), going.end(), true) != going.end()) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            engine::Scan& scan = scans[i];
            // Once a scan has ended its flag stays false, and the short circuit keeps
            // FindFirstChar from being called on it again while the others go on.
            going[i] = going[i] && scan.FindFirstChar();
            // A candidate from FindFirstChar may still fail here. Then nothing is recorded and the
            // scan takes its next step in the following turn.
            if (going[i] && scan.MatchRest()) {
                sides[i].found.positions.push_back(scan.MatchPosition());
                sides[i].found.quotes.push_back(scan.BuildQuote(scan.MatchPosition(), 10));
            }
        }
    }
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& side = sides[i];
        SCOPED_TRACE(side.text);
        const enginetest::Found alone = enginetest::ScanFile(side.file, side.text, side.options);
        EXPECT_FALSE(alone.positions.empty());
        EXPECT_EQ(side.found.positions, alone.positions);
        EXPECT_EQ(side.found.quotes, alone.quotes);
        // Only a lower bound, since the three kinds of pattern need not call the hook equally
        // often.
        EXPECT_GE(side.hookCalls, side.blocksAfterTheFirst);
        EXPECT_TRUE(scans[i].Completed());
    }
    EXPECT_EQ(sides[0].hookCalls, 2);  // blocks 2 and 3: the forms call it once a block
}

TEST(ScanState, EachThreadScansWithItsOwnState) {
    // Different texts, options and files on each thread, interleaved many
    // times: any state shared between threads mixes them up.
    TempDir dir;
    const auto rare = dir.Write("rare", Filled(3 * B, '.', {{5, "XYZ"}, {2 * B - 1, "XYZ"}}));
    const auto dense = dir.Write("dense", Filled(B + 100, 'a', {{B - 2, "Ab"}}));
    const auto expectedRare = enginetest::ScanFile(rare, "XYZ").positions;
    const auto expectedDense = enginetest::ScanFile(dense, "AB", {.ignoreCase = true}).positions;
    // The expected lists come from the code under test, so their sizes are checked first; two
    // empty lists would otherwise agree on every thread.
    ASSERT_EQ(expectedRare.size(), 2u);
    ASSERT_EQ(expectedDense.size(), 1u);

    std::vector<std::thread> threads;
    // Threads only count differences here, and the main thread checks the total after joining
    // them.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Each thread changes between the two searches every round, and neighbouring
                // threads begin with different ones: in round 0, threads 0 and 2 take the rare
                // text, 1 and 3 the dense one.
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
