// Scanning a part of a file: the matches that start in [start, end), with
// start and end at every place around a match and a block boundary.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/RegexScan.h"
#include "engine/Scanner.h"

using namespace std::string_literals;
using enginetest::Filled;
using enginetest::TempDir;

namespace {

constexpr std::int64_t B = engine::BlockSize;
constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max();

struct Match {
    std::int64_t position;
    std::int64_t length;
    std::string quote;
    bool operator==(const Match&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Match& m) {
    return out << m.position << "+" << m.length;
}

using Matches = std::vector<Match>;

Match Current(engine::Scan& scan, int radius) {
    std::string quote;
    scan.BuildQuote(scan.MatchPosition(), radius, quote);
    return {scan.MatchPosition(), scan.MatchLength(), quote};
}

Matches WholeScan(const std::string& path, const std::string& text,
                  engine::PatternOptions options) {
    const auto found = enginetest::ScanFile(path, text, options);
    Matches matches;
    for (std::size_t i = 0; i < found.positions.size(); ++i) {
        matches.push_back({found.positions[i], found.lengths[i], found.quotes[i]});
    }
    return matches;
}

struct RangeScan {
    Matches matches;
    bool completed = false;
    std::int64_t readTo = 0;  // the file offset the reads went up to
};

// The matches of [start, end); with extendAfterFirst, the range is made
// unbounded right after its first match. `hook` runs between blocks.
RangeScan ScanRange(const std::string& path, const std::string& text,
                    engine::PatternOptions options, std::int64_t start, std::int64_t end,
                    bool extendAfterFirst = false, engine::BlockHook hook = {}) {
    RangeScan result;
    const auto scanner = enginetest::NewScanner(text, options);
    scanner->SetBetweenBlocks(std::move(hook));
    engine::Scan scan = scanner->OpenFile(path);
    EXPECT_TRUE(scan);
    scan.StartRange(start, end);
    while (scan.FindFirstChar()) {
        EXPECT_GE(scan.Offset(), start);
        if (scan.MatchRest()) {
            result.matches.push_back(Current(scan, 10));
            if (extendAfterFirst) {
                scan.ExtendRange(Unbounded);
            }
        }
    }
    result.completed = scan.Completed();
    result.readTo = scan.BufStart() + scan.BufLen();
    scan.Close();
    return result;
}

Matches StartingIn(const Matches& all, std::int64_t start, std::int64_t end) {
    Matches some;
    for (const Match& m : all) {
        if (m.position - 1 >= start && m.position - 1 < end) {
            some.push_back(m);
        }
    }
    return some;
}

// A regular expression decides a start once its longest match and some
// slack are in: its reads go past a range's end by that and a block.
constexpr std::int64_t RegexReach = engine::MaxMatchBytes + engine::CutSlack + B;

engine::PatternOptions Regex(bool allEncodings = false) {
    return {.allEncodings = allEncodings, .kind = engine::PatternKind::Regex};
}

struct Case {
    const char* name;
    std::string content;
    std::string text;
    engine::PatternOptions options;
    char filler;  // a byte no form of the text holds
    // Whether matches depend on the bytes before them (lookbehind, word
    // edges): a file with its start masked is then no model of a range.
    bool looksBehind = false;
    // How far past a range's end the reads may go.
    std::int64_t reach = 3;
};

std::vector<Case> Cases() {
    // "hé" in every encoding, forms of three lengths; the UTF-16 ones only at
    // even offsets. A short form ends the file, where the reads end before
    // the longest form could fit.
    const std::string he8 = "h\xC3\xA9";
    const std::string heLe = "h\0\xE9\0"s;
    const std::string heBe = "\0h\0\xE9"s;
    return {
        {"sparse text around a block boundary",
         Filled(2 * B + 40, '.', {{3, "abc"}, {B - 2, "abc"}, {B + 1, "abc"}, {2 * B + 30, "abc"}}),
         "abc",
         {},
         '.'},
        {"a run where matches touch", Filled(B + 9, '.', {{B - 5, "aaaaaaaaaaa"}}), "aa", {}, '.'},
        {"other case",
         Filled(B + 20, '-', {{5, "XYZ"}, {B - 1, "xYz"}, {B + 3, "XyZ"}}),
         "xyz",
         {true, false},
         '-'},
        {"forms of different lengths and parities",
         Filled(B + 40, '.',
                {{B - 3, he8},
                 {B + 2, heLe},
                 {B + 12, heBe},
                 {B + 20, "h\xE9"},
                 {B + 27, heBe},
                 {B + 38, "h\xE9"}}),
         "hé",
         {false, true},
         '.'},
        {"whole words, beside words across a block boundary",
         Filled(B + 40, ' ',
                {{3, "cat"}, {B - 2, "cat"}, {B + 5, "concat"}, {B + 15, "cat_"}, {B + 25, "cat"}}),
         "cat",
         {.wholeWords = true},
         ' ',
         true},
        {"bytes with any byte between",
         Filled(B + 20, '.',
                {{2, "abc"},
                 {B - 1,
                  "a\xFF"
                  "c"},
                 {B + 5, "a\0c"s}}),
         "61 ?? 63",
         {.kind = engine::PatternKind::Bytes},
         '.'},
        {"a regular expression around a block boundary",
         Filled(2 * B + 40, '.',
                {{3, "abbc"}, {B - 2, "abbbc"}, {B + 4, "ac"}, {2 * B + 30, "abc"}}),
         "ab*c", Regex(), '.', false, RegexReach},
        {"a regular expression whose matches touch", Filled(B + 9, '.', {{B - 5, "aaaaaaaaaaa"}}),
         "a{2}", Regex(), '.', false, RegexReach},
        {"a regular expression that looks behind, at word edges",
         Filled(B + 60, ' ',
                {{10, "key=123"}, {B - 5, "key=4567"}, {B + 10, "xkey=89"}, {B + 30, "key=5"}}),
         "(?<=\\bkey=)\\d+", Regex(), ' ', true, RegexReach},
        {"a regular expression in every encoding",
         Filled(B + 60, '.',
                {{B - 3, "h\xC3\xA9llo"},
                 {B + 2, "h\0\xE9\0l\0l\0o\0"s},
                 {B + 20, "\0h\0\xE9\0l\0l\0o"s},
                 {B + 40, "h\xE9llo"}}),
         "h\\w+o", Regex(true), '.', false, RegexReach},
        {"a regular expression's long match across a block boundary",
         Filled(B + 400, '.',
                {{5, "<a>"}, {B - 100, "<" + std::string(300, 'x') + ">"}, {B + 350, "<b>"}}),
         "<[^>]*>", Regex(), '.', false, RegexReach},
    };
}

// Offsets around each match and each block boundary: every place relative to
// a match, from just before it to just after it.
std::set<std::int64_t> PlacesAround(const Matches& matches, std::int64_t size) {
    std::set<std::int64_t> places = {0, size, size + 1};
    for (const Match& m : matches) {
        for (std::int64_t d = -2; d <= m.length + 1; ++d) {
            places.insert(m.position - 1 + d);
        }
    }
    for (const std::int64_t boundary : {B, 2 * B}) {
        for (std::int64_t d = -2; d <= 2; ++d) {
            places.insert(boundary + d);
        }
    }
    std::erase_if(places, [size](std::int64_t p) { return p < 0 || p > size + 1; });
    return places;
}

class RangeTest : public ::testing::TestWithParam<std::int64_t> {
  protected:
    enginetest::CappedReads capped_{GetParam()};
    TempDir dir_;
};

// A scan from `start` matches a whole scan of the same file with every byte
// before start made one that no form holds: offsets, and so the parities
// of UTF-16 forms, stay the same.
TEST_P(RangeTest, ScanFromAnyStartIsTheScanOfTheFileFromThere) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.Write("file", c.content);
        const Matches whole = WholeScan(path, c.text, c.options);
        ASSERT_GE(whole.size(), 3u);
        const auto size = static_cast<std::int64_t>(c.content.size());
        for (const std::int64_t start : PlacesAround(whole, size)) {
            SCOPED_TRACE("start " + std::to_string(start));
            const RangeScan scan = ScanRange(path, c.text, c.options, start, Unbounded);
            EXPECT_TRUE(scan.completed);
            if (!c.looksBehind) {
                std::string masked = c.content;
                masked.replace(0, static_cast<std::size_t>(std::min(start, size)),
                               static_cast<std::size_t>(std::min(start, size)), c.filler);
                const Matches fromStart =
                    WholeScan(dir_.Write("masked", masked), c.text, c.options);
                ASSERT_EQ(scan.matches.size(), fromStart.size());
                for (std::size_t i = 0; i < fromStart.size(); ++i) {
                    EXPECT_EQ(scan.matches[i].position, fromStart[i].position);
                    EXPECT_EQ(scan.matches[i].length, fromStart[i].length);
                }
            }
            // Where no match of the whole scan spans start, the two agree.
            const bool spanned = std::any_of(whole.begin(), whole.end(), [&](const Match& m) {
                return m.position - 1 < start && m.position - 1 + m.length > start;
            });
            if (!spanned) {
                EXPECT_EQ(scan.matches, StartingIn(whole, start, Unbounded));
            }
        }
    }
}

TEST_P(RangeTest, ScanToAnyEndReportsTheMatchesStartingBeforeItAndReadsLittleMore) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.Write("file", c.content);
        const Matches whole = WholeScan(path, c.text, c.options);
        const auto size = static_cast<std::int64_t>(c.content.size());
        engine::Scanner scanner{engine::PreparedPattern(c.text, c.options)};
        for (const std::int64_t end : PlacesAround(whole, size)) {
            SCOPED_TRACE("end " + std::to_string(end));
            const RangeScan scan = ScanRange(path, c.text, c.options, 0, end);
            EXPECT_EQ(scan.matches, StartingIn(whole, 0, end));
            EXPECT_TRUE(scan.completed);
            // The longest form of "hé" is 4 bytes: a match that starts at
            // end - 1 needs 3 bytes past end.
            EXPECT_LE(scan.readTo, std::min(size, end + c.reach));
        }
    }
}

TEST_P(RangeTest, RangesBetweenPlacesAroundMatchesAgreeWithTheScanFromTheirStart) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.Write("file", c.content);
        const Matches whole = WholeScan(path, c.text, c.options);
        const auto size = static_cast<std::int64_t>(c.content.size());
        const auto places = PlacesAround(whole, size);
        for (const std::int64_t start : places) {
            const Matches fromStart = ScanRange(path, c.text, c.options, start, Unbounded).matches;
            for (const std::int64_t end : places) {
                if (end < start) {
                    continue;
                }
                SCOPED_TRACE("range " + std::to_string(start) + ".." + std::to_string(end));
                EXPECT_EQ(ScanRange(path, c.text, c.options, start, end).matches,
                          StartingIn(fromStart, start, end));
            }
        }
    }
}

TEST_P(RangeTest, ARangeMadeLongerGoesOnAsIfItHadBeenLongFromTheStart) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.Write("file", c.content);
        const Matches whole = WholeScan(path, c.text, c.options);
        const auto size = static_cast<std::int64_t>(c.content.size());
        for (const std::int64_t end : PlacesAround(whole, size)) {
            SCOPED_TRACE("end " + std::to_string(end));
            // Made unbounded at its first match, whose end may lie past end.
            const RangeScan scan = ScanRange(path, c.text, c.options, 0, end, true);
            if (!StartingIn(whole, 0, end).empty()) {
                EXPECT_EQ(scan.matches, whole);
            }
        }
    }
    // And made longer after it ended: the scan goes on from where it stood.
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.Write("file", c.content);
        const Matches whole = WholeScan(path, c.text, c.options);
        const auto scanner = enginetest::NewScanner(c.text, c.options);
        engine::Scan scan = scanner->OpenFile(path);
        ASSERT_TRUE(scan);
        scan.StartRange(0, 0);
        Matches got;
        for (const std::int64_t end : {std::int64_t{0}, B - 1, B, B + 2, 2 * B, Unbounded}) {
            scan.ExtendRange(end);
            while (scan.FindFirstChar()) {
                if (scan.MatchRest()) {
                    got.push_back(Current(scan, 10));
                }
            }
            EXPECT_TRUE(scan.Completed());
            EXPECT_EQ(got, StartingIn(whole, 0, end)) << "end " << end;
        }
        scan.Close();
    }
}

// Reads of a whole block and reads that return less than asked.
INSTANTIATE_TEST_SUITE_P(ReadSizes, RangeTest, ::testing::Values(0, B / 3 + 1),
                         [](const auto& info) { return "Reads" + std::to_string(info.param); });

TEST(Range, ShortReadsNeverReportAMatchBeforeTheStart) {
    TempDir dir;
    const std::string path = dir.Write("f", "abab.abab.abab");
    const enginetest::CappedReads capped(3);
    for (std::int64_t start = 0; start <= 14; ++start) {
        const Matches got = ScanRange(path, "ab", {}, start, Unbounded).matches;
        for (const Match& m : got) {
            EXPECT_GE(m.position - 1, start);
        }
        const Matches whole = WholeScan(path, "ab", {});
        EXPECT_EQ(got, StartingIn(whole, start, Unbounded)) << start;
    }
}

TEST(Range, AStopOrAFileShorterThanTheRange) {
    TempDir dir;
    const std::string path = dir.Write("f", Filled(3 * B, '.', {{10, "abc"}}));
    // The file ends before the range does: every start it has was looked at.
    EXPECT_TRUE(ScanRange(path, "abc", {}, B, 5 * B).completed);
    // A stop between blocks is no completed scan.
    const RangeScan stopped = ScanRange(path, "zzz", {}, 0, 3 * B, false, [] { return false; });
    EXPECT_FALSE(stopped.completed);
}

}  // namespace
