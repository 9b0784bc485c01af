// Regular expressions read block by block agree with a model that reads the
// whole file at once (RegexModel.h): across block boundaries, over bytes that
// are not UTF-8, in the Windows-1252 and UTF-16 views, with whole words; then
// what only the blocks decide: long matches, runaway patterns, quotes.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "RegexModel.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/RegexScan.h"
#include "engine/Scanner.h"

using namespace std::string_literals;
using engine::Encoding;
using engine::PatternKind;
using engine::PatternOptions;
using enginetest::Filled;
using enginetest::ModelMatch;
using enginetest::TempDir;

namespace {

constexpr std::int64_t B = engine::BlockSize;
constexpr PatternOptions Regex{.kind = PatternKind::Regex};
constexpr PatternOptions Caseless{.ignoreCase = true, .kind = PatternKind::Regex};
constexpr PatternOptions Encodings{.allEncodings = true, .kind = PatternKind::Regex};
constexpr PatternOptions Words{.kind = PatternKind::Regex, .wholeWords = true};
constexpr PatternOptions EncodingsWords{
    .allEncodings = true, .kind = PatternKind::Regex, .wholeWords = true};

std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

struct Case {
    const char* name;
    std::string content;
    std::string pattern;
    PatternOptions options;
    // When not empty, what the model must find too: a check of the model.
    std::vector<ModelMatch> expected = {};
};

std::vector<Case> Cases() {
    const std::string words = "alpha beta\ngamma delta\n";
    return {
        // Blocks: a match across each boundary, a lookbehind and a line
        // start reaching into the block before, CRLF cut in two.
        {"word across every boundary",
         Filled(3 * B + 50, '.',
                {{B - 3, "word123"}, {2 * B - 1, "word9"}, {3 * B - 6, "wordy42"}}),
         "[a-z]+\\d+",
         Regex,
         {{B - 2, 7}, {2 * B, 5}, {3 * B - 5, 7}}},
        {"lookbehind into the previous block",
         Filled(2 * B, '.', {{B - 3, "abcdef"}}),
         "(?<=abc)def",
         Regex,
         {{B + 1, 3}}},
        {"line start right after a boundary",
         Filled(2 * B, '.', {{B - 1, "\nfoo"}, {B + 10, "foo"}}),
         "^foo",
         Regex,
         {{B + 1, 3}}},
        {"line end before CRLF cut by a boundary",
         Filled(2 * B, '.', {{B - 4, "foo\r\n"}}),
         "o$",
         Regex,
         {{B - 1, 1}}},
        {"word boundary on the block's first byte", Filled(2 * B, 'x', {{B - 1, " ing "}}),
         "\\bing\\b", Regex},
        {"a match of 60 KiB across a boundary",
         Filled(2 * B, '.', {{B - 1000, "<" + std::string(60000, 'a') + ">"}}),
         "<[^>]*>",
         Regex,
         {{B - 999, 60002}}},
        {"a match of exactly the longest length",
         Filled(2 * B, '.', {{B - 10, "<" + std::string(engine::MaxMatchBytes - 2, 'a') + ">"}}),
         "<a+>",
         Regex,
         {{B - 9, engine::MaxMatchBytes}}},
        {"dense matches everywhere", Filled(B + 7, 'a'), "aa", Regex},
        // Bytes that are not UTF-8 are never matched and stop nothing.
        {"invalid bytes around a match",
         "\xFF"
         "abc\xFE\xC3(\xC3\xB1\x80",
         "\\w+",
         Regex,
         {{2, 3}, {8, 2}}},
        {"dot does not cross an invalid byte",
         "a\xFF"
         "b a-b",
         "a.b",
         Regex,
         {{5, 3}}},
        {"a character cut by the boundary",
         Filled(2 * B, '.', {{B - 1, "\xC3\xB1\xC3\xB1x"}}),
         "ñ+x",
         Regex,
         {{B, 5}}},
        {"caseless with Unicode folding", "ÉCOLE école ÉCOLE", "école", Caseless},
        // A line end as a block's last byte, then "^": PCRE2 sees no partial
        // match for a "^" at the end of its subject.
        {"a line end at a block's end, then a line start",
         Filled(2 * B, '.', {{B - 1, "\n#"}}),
         "\\R^#",
         Regex,
         {{B, 2}}},
        {"line ends on both sides of a block's end", Filled(2 * B, '.', {{B - 2, "\n\n\n"}}),
         "\\n^", Regex},
        // The cut of a match longer than the bound is no end of the text.
        {"\\z at the cut", std::string(300000, 'a') + "b\n", "a+\\z", Regex, {}},
        {"\\Z at the cut", std::string(300000, 'a') + "b\n", "a+\\Z", Regex, {}},
        {"\\b at the cut", std::string(300000, 'a') + "b\n", "a+\\b", Regex, {}},
        {"nothing after the cut", std::string(300000, 'a') + "b\n", "a+(?![\\s\\S])", Regex, {}},
        // Long runs that no match ends: searched in one pass, not once a start.
        {"a line of spaces without a line end after it",
         "x" + std::string(200000, ' ') + "x",
         " +$",
         Regex,
         {}},
        {"letters without a digit", std::string(300000, 'q'), "[a-z]+[0-9]", Regex, {}},
        {"(*NO_JIT) leaves the matching to PCRE2's interpreter",
         "hola mundo",
         "(*NO_JIT)o",
         Regex,
         {{2, 1}, {10, 1}}},
        // A verb that acts where it stands stays inside the word check.
        {"whole words after a leading (*FAIL)",
         "foo xfoo foo",
         "(*FAIL)|foo",
         Words,
         {{1, 3}, {10, 3}}},
        // Views of the other encodings.
        {"Windows-1252", "el a\xF1o", "año", Encodings, {{4, 3, Encoding::Windows1252}}},
        {"UTF-16LE with BOM",
         "\xFF\xFE"s + Utf16(u"el año", false),
         "a.o",
         Encodings,
         {{9, 6, Encoding::Utf16LE}}},
        {"UTF-16BE", Utf16(u"el año", true), "año", Encodings, {{7, 6, Encoding::Utf16BE}}},
        {"UTF-16 only from even offsets", "x"s + Utf16(u"año", false), "año", Encodings, {}},
        {"UTF-16 surrogate pair and a lone one",
         Utf16(u"a\U0001F600b a\xD800"
               u"b",
               false),
         "a.b",
         Encodings,
         {{1, 8, Encoding::Utf16LE}}},
        {"UTF-16 across a boundary", Filled(2 * B, '.', {{B - 6, Utf16(u"ñandú", false)}}), "ñandú",
         Encodings},
        {"leftmost, then longest across views",
         "xa\xC3\xB1y",
         "a.",
         Encodings,
         {{2, 3, Encoding::Utf8}}},
        {"views resume at the winner's end", "\xE9t\xC3\xA9t\xC3\xA9", "é.", Encodings},
        {"Windows-1252 in a buffer of ASCII, then high bytes",
         Filled(2 * B, '.', {{B - 2, "a\xF1o"}}),
         "año",
         Encodings,
         {{B - 1, 3, Encoding::Windows1252}}},
        {"UTF-16 after a block with no zero byte",
         Filled(2 * B, '.', {{B - 10, Utf16(u"año", false)}}), "año", Encodings},
        // Whole words, next to accented letters too.
        {"whole words",
         "sing singing ring\nbring",
         "\\w+ing",
         Words,
         {{1, 4}, {6, 7}, {14, 4}, {19, 5}}},
        {"whole words beside accented letters",
         "ñandú and ánd and",
         "and",
         Words,
         {{9, 3}, {18, 3}}},
        // The byte 0xF1 alone is no UTF-8 character, but "ñ" in Windows-1252.
        {"whole words in every encoding",
         "\xF1"
         "and and",
         "and",
         EncodingsWords,
         {{2, 3, Encoding::Utf8}, {6, 3, Encoding::Utf8}}},
        {"alternation of words", words + words, "gamma|beta", Regex},
    };
}

}  // namespace

TEST(RegexScan, AgreesWithTheWholeFileModel) {
    TempDir dir;
    for (const std::int64_t cap : {std::int64_t{0}, B / 3 + 1, std::int64_t{7}}) {
        const enginetest::CappedReads capped(cap);
        for (const Case& c : Cases()) {
            if (cap == 7 && c.content.size() > 20000) {
                continue;  // reads of 7 bytes: the small files only
            }
            const auto path = dir.Write("f", c.content);
            const auto model = enginetest::RegexModel(c.content, c.pattern, c.options);
            if (!c.expected.empty()) {
                EXPECT_EQ(enginetest::Describe(model), enginetest::Describe(c.expected)) << c.name;
            }
            EXPECT_EQ(enginetest::Describe(enginetest::EngineMatches(path, c.pattern, c.options)),
                      enginetest::Describe(model))
                << c.name << ", reads of " << cap;
        }
    }
}

// (*ACCEPT) ends a match before the whole-word wrapper looks after it: the
// scan checks the match's end itself, also where it falls on a block's end.
TEST(RegexScan, WholeWordsHoldThroughAccept) {
    TempDir dir;
    const auto path = dir.Write("f", Filled(2 * B, '.', {{5, "foobar foo"}, {B - 3, "foo"}}) + "x");
    const auto plain = dir.Write("g", Filled(2 * B, '.', {{5, "foobar foo"}, {B - 3, "fooz"}}));
    EXPECT_EQ(enginetest::ScanFile(path, "foo(*ACCEPT)", Words).positions,
              (std::vector<std::int64_t>{13, B - 2}));
    EXPECT_EQ(enginetest::ScanFile(plain, "foo(*ACCEPT)", Words).positions,
              (std::vector<std::int64_t>{13}));
}

// A byte that begins no character is one byte that no class matches, also
// in a caseless class holding k or s (which fold with the Kelvin sign and the
// long s): PCRE2 10.42's JIT reads such a byte as the start of a character
// and matches across the bytes after it, or misses a match after it.
TEST(RegexScan, AStrayByteIsNoCharacterInACaselessClass) {
    struct Case {
        std::string text;
        const char* pattern;
        std::vector<std::int64_t> positions;
        std::vector<std::int64_t> lengths;
    };
    const Case cases[] = {
        {"x\xFFkbbb"s, "[^k]b", {4}, {2}},
        {"x\xC3kbbb"s, "[^k]?b", {4, 6}, {2, 1}},
        {"x\xFFkbbb"s, "[^k]*b", {4}, {3}},
        {"\xE2ksss."s, "[^s]s", {2}, {2}},
        {"x\xFFkbbb"s, "[^a]b", {3, 5}, {2, 2}},
        {"x\xFF-bb"s, "[^k]+b", {3}, {3}},  // missed by the JIT
        {"x\xFF-bb"s, "(?i)[^\\x{3c3}]+b", {3}, {3}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.Write("f", c.text);
        const auto found = enginetest::ScanFile(path, c.pattern, Caseless);
        EXPECT_EQ(found.positions, c.positions) << c.pattern;
        EXPECT_EQ(found.lengths, c.lengths) << c.pattern;
    }
}

// A match longer than MaxMatchBytes is cut there, the search goes on after
// the cut, and a match after it is found.
TEST(RegexScan, ALongerMatchIsCutAndTheSearchGoesOn) {
    TempDir dir;
    const std::int64_t at = B - 100;
    const auto path =
        dir.Write("f", Filled(3 * B, '.', {{at, "x" + std::string(100000, 'a')}, {2 * B, "xaaa"}}));
    const auto found = enginetest::ScanFile(path, "xa+", Regex);
    EXPECT_EQ(found.positions, (std::vector<std::int64_t>{at + 1, 2 * B + 1}));
    EXPECT_EQ(found.lengths, (std::vector<std::int64_t>{engine::MaxMatchBytes, 4}));
}

// A pattern that takes exponential time at every position of a long line:
// PCRE2's limit stops each attempt, the search goes on from the next
// position, finds the match after the line, and says the file was not
// searched whole.
TEST(RegexScan, AnExplodingPatternStopsAtTheLimitAndGoesOn) {
    TempDir dir;
    const auto path = dir.Write("f", std::string(5000, 'a') + "\nzz aab\n");
    engine::Scanner scanner{engine::PreparedPattern("(a+)+b", Regex)};
    engine::Scan scan = scanner.OpenFile(path);
    ASSERT_TRUE(scan);
    scan.ReadBlock();
    std::vector<std::int64_t> positions;
    while (scan.FindFirstChar()) {
        if (scan.MatchRest()) {
            positions.push_back(scan.MatchPosition());
        }
    }
    EXPECT_TRUE(scan.PartlySearched());
    scan.Close();
    EXPECT_EQ(positions, std::vector<std::int64_t>{5005});

    // The same text without the runaway part is searched whole.
    const auto calm = dir.Write("g", "zz aab\n");
    engine::Scan calmScan = scanner.OpenFile(calm);
    ASSERT_TRUE(calmScan);
    calmScan.ReadBlock();
    while (calmScan.FindFirstChar()) {
        calmScan.MatchRest();
    }
    EXPECT_FALSE(calmScan.PartlySearched());
    calmScan.Close();
}

// The quote of a match longer than QuoteMatchBytes shows its first bytes, cut
// before a character its last byte would split, and says it was cut.
TEST(RegexScan, QuotesOfLongMatchesAreCutBetweenCharacters) {
    TempDir dir;
    std::string n;
    for (int i = 0; i < 1500; ++i) {
        n += "ñ";
    }
    struct Long {
        std::string content;
        std::string pattern;
        PatternOptions options;
        std::int64_t shown;
    };
    const Long cases[] = {
        {"<x" + n + ">", "x.+", Regex, 1023},  // byte 1024 is the second of a 'ñ'
        {n + ">", ".+", Regex, 1024},
        {"<" + Utf16(u"x\U0001F600\U0001F600" + std::u16string(600, u'a'), false), "x.+", Encodings,
         1024},
    };
    for (const Long& c : cases) {
        const auto path = dir.Write("f", c.content);
        engine::Scanner scanner{engine::PreparedPattern(c.pattern, c.options)};
        engine::Scan scan = scanner.OpenFile(path);
        ASSERT_TRUE(scan);
        scan.ReadBlock();
        ASSERT_TRUE(scan.FindFirstChar());
        ASSERT_TRUE(scan.MatchRest());
        std::string quote;
        const engine::QuoteShape shape = scan.BuildQuote(scan.MatchPosition(), 10, quote);
        scan.Close();
        EXPECT_TRUE(shape.cut);
        EXPECT_EQ(static_cast<std::int64_t>(quote.size()) - shape.before - shape.after - 2, c.shown)
            << c.pattern;
    }
}

// Threads scan side by side, each with its own compiled pattern, match data
// and views: regular expressions in every encoding, byte sequences and
// literal text, interleaved, find on every thread what they find alone.
TEST(RegexScan, EachThreadSearchesWithItsOwnState) {
    TempDir dir;
    const auto file = dir.Write(
        "f",
        Filled(2 * B + 30, '.', {{7, "ab12 a\xF1o"}, {B - 3, "cd345"}, {2 * B + 9, "PK\x03\x04"}}));
    struct Search {
        std::string text;
        PatternOptions options;
    };
    const Search searches[] = {
        {"[a-z]+\\d+", Regex},
        {"año|ab", Encodings},
        {"50 4B ?? 04", PatternOptions{.kind = PatternKind::Bytes}},
        {"cd", PatternOptions{}},
    };
    std::vector<std::vector<std::int64_t>> expected;
    for (const Search& search : searches) {
        expected.push_back(enginetest::ScanFile(file, search.text, search.options).positions);
        ASSERT_FALSE(expected.back().empty()) << search.text;
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 12; ++round) {
                const std::size_t k = static_cast<std::size_t>(t + round) % std::size(searches);
                if (enginetest::ScanFile(file, searches[k].text, searches[k].options).positions !=
                    expected[k]) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

// A text that is no regular expression finds nothing, also where the same
// text as literal text is found.
TEST(RegexScan, AnInvalidPatternFindsNothingAfterAnotherText) {
    TempDir dir;
    const auto path = dir.Write("f", "a(b hola a(b");
    EXPECT_EQ(enginetest::ScanFile(path, "a(b", PatternOptions{}).positions.size(), 2u);
    const engine::PreparedPattern pattern("a(b", Regex);
    EXPECT_FALSE(pattern.Valid());
    engine::Scanner scanner(pattern);
    engine::Scan scan = scanner.OpenFile(path);
    ASSERT_TRUE(scan);
    scan.ReadBlock();
    EXPECT_FALSE(scan.FindFirstChar());
    scan.Close();
}
