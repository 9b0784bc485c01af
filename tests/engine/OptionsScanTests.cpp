// Searches with the options: the text in its other case and in the other
// encodings. Which matches a scan reports, how long they are, which form
// matched, and the file's bytes in their quotes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"

using namespace std::string_literals;
using engine::Encoding;
using engine::PatternOptions;
using enginetest::Filled;
using enginetest::TempDir;

namespace {

// Cases place their text relative to this size, as in B - 2, so they straddle a block boundary
// whatever the block size is.
constexpr std::int64_t B = engine::BlockSize;
// These four initialise by position: the first member is ignoreCase, the second allEncodings.
// Reordering the members of PatternOptions would swap their meaning without an error.
constexpr PatternOptions Exact{};
constexpr PatternOptions IgnoreCase{true, false};
constexpr PatternOptions AllEncodings{false, true};
constexpr PatternOptions Both{true, true};

// The argument holds one byte per character, so 'ñ' is passed as \xF1 and not as its two UTF-8
// bytes.
std::string Le(std::string_view latin1) {
    return enginetest::Latin1AsUtf16(latin1);
}

std::string Be(std::string_view latin1) {
    return enginetest::Latin1AsUtf16(latin1, true);
}

// One expected match, measured in the file's bytes: "año" has length 4 in UTF-8, 3 in Windows-1252
// and 6 in UTF-16.
struct Match {
    // Counted from 1, so a match at byte offset 0 has position 1.
    std::int64_t position;
    std::int64_t length;
    Encoding encoding;
};

struct Case {
    const char* name;
    std::string content;
    std::string text;
    PatternOptions options;
    // In file order; an empty list means the scan must report nothing.
    std::vector<Match> matches;
};

// Splits the matches into three lists because Found keeps them that way. Comparing whole lists
// also catches a missing, extra or reordered match, and EXPECT lets all three differences show for
// one case.
void ExpectMatches(const enginetest::Found& found, const std::vector<Match>& matches,
                   const std::string& name) {
    std::vector<std::int64_t> positions;
    std::vector<std::int64_t> lengths;
    std::vector<Encoding> encodings;
    for (const Match& m : matches) {
        positions.push_back(m.position);
        lengths.push_back(m.length);
        encodings.push_back(m.encoding);
    }
    EXPECT_EQ(found.positions, positions) << name;
    EXPECT_EQ(found.lengths, lengths) << name;
    EXPECT_EQ(found.encodings, encodings) << name;
}

}  // namespace

// "año" stored five ways, searched as "año" and "AÑO" with every choice of
// options: found where the case and the encoding are allowed, at the byte
// where the form starts, and quoted with the file's own bytes.
TEST(SearchOptions, FindAnoInEveryEncodingItIsStoredIn) {
    struct Stored {
        const char* name;
        std::string content;
        std::int64_t position;
        std::int64_t length;
        Encoding encoding;
    };
    // In "El a" the 'a' follows three characters. In the one-byte forms it lies at offset 3,
    // position 4; in UTF-16 at offset 6, position 7; and the two bytes of the byte order mark push
    // that to 9.
    const std::vector<Stored> files = {
        {"utf8", "El a\xC3\xB1o.", 4, 4, Encoding::Utf8},
        {"windows1252", "El a\xF1o.", 4, 3, Encoding::Windows1252},
        {"utf16le", Le("El a\xF1o."), 7, 6, Encoding::Utf16LE},
        {"utf16le-bom", "\xFF\xFE"s + Le("El a\xF1o."), 9, 6, Encoding::Utf16LE},
        {"utf16be", Be("El a\xF1o."), 7, 6, Encoding::Utf16BE},
    };
    // An odd radius shows that context counts bytes, not characters: in the UTF-16LE file the
    // quote starts at offset 3, on the second byte of 'l'.
    constexpr int Radius = 3;
    TempDir dir;
    for (const Stored& file : files) {
        const auto path = dir.Write(file.name, file.content);
        // The element type is std::string so that the comparison with == below looks at the
        // characters and not at pointers.
        for (const std::string text : {"a\xC3\xB1o", "A\xC3\x91O"}) {
            for (const PatternOptions options : {Exact, IgnoreCase, AllEncodings, Both}) {
                // The files hold the lower-case word, so only the upper-case text depends on
                // ignoreCase.
                const bool caseFits = text == "a\xC3\xB1o" || options.ignoreCase;
                // UTF-8 is searched under every choice of options; the other encodings need
                // allEncodings.
                const bool encodingFits = file.encoding == Encoding::Utf8 || options.allEncodings;
                const auto found = enginetest::ScanFile(path, text, options, Radius);
                const std::string name = std::string(file.name) + " " + text +
                                         (options.ignoreCase ? " ignore-case" : "") +
                                         (options.allEncodings ? " all-encodings" : "");
                // Either mismatch alone must hide the word. There is then no match to quote, so
                // the remaining checks are skipped.
                if (!caseFits || !encodingFits) {
                    EXPECT_TRUE(found.positions.empty()) << name;
                    continue;
                }
                ExpectMatches(found, {{file.position, file.length, file.encoding}}, name);
                // From the 1-based position to an offset into the content.
                const auto at = static_cast<std::size_t>(file.position - 1);
                // The sizes are unsigned: without the minimum, a match nearer the start than the
                // radius would make at - before wrap round.
                const std::size_t before = std::min<std::size_t>(at, Radius);
                // Built from the stored bytes, not from the searched text, so "AÑO" must still
                // quote "año" as the file has it. The last substr stops at the end of the content,
                // where the UTF-8 file has just one byte of context.
                const std::string quote =
                    file.content.substr(at - before, before) + "[" +
                    file.content.substr(at, static_cast<std::size_t>(file.length)) + "]" +
                    file.content.substr(at + static_cast<std::size_t>(file.length), Radius);
                EXPECT_EQ(found.quotes, std::vector<std::string>{quote}) << name;
            }
        }
    }
}

// The match that starts first wins; at the same start the longest form wins; the search then
// resumes after its end. UTF-16 forms count only at even offsets from the start of the file.
TEST(SearchOptions, LeftmostThenLongestAcrossFormsWithoutOverlap) {
    // In NoOverlapAcrossForms, UTF-16LE takes offsets 0-1 and 2-3. Offset 4 holds 'a' followed by
    // another 'a', so UTF-8 takes one byte. At offset 5 "a\0" looks like UTF-16LE, but the offset
    // is odd and UTF-8 wins again. The folding cases guard against flipping bit 0x20 blindly: ×
    // and ÷ (D7, F7) differ by it as letter pairs do, and so do ß and ÿ (DF, FF), yet neither is a
    // case pair.
    const std::vector<Case> cases = {
        {"LongerFormAtTheSameStart", "a\0"s, "a", AllEncodings, {{1, 2, Encoding::Utf16LE}}},
        {"BigEndianBeforeUtf8Inside", "\0a\0"s, "a", AllEncodings, {{1, 2, Encoding::Utf16BE}}},
        {"LeftmostBeatsLonger", "aba\0b\0a\0"s, "aba", AllEncodings, {{1, 3, Encoding::Utf8}}},
        {"NoOverlapAcrossForms",
         "a\0a\0aa\0"s,
         "a",
         AllEncodings,
         {{1, 2, Encoding::Utf16LE},
          {3, 2, Encoding::Utf16LE},
          {5, 1, Encoding::Utf8},
          {6, 1, Encoding::Utf8}}},
        {"Utf16OnlyAtEvenOffsets", "xa\0"s, "a", AllEncodings, {{2, 1, Encoding::Utf8}}},
        {"Utf16TextAtAnOddOffsetIsNotRead", "x"s + Le("a\xF1o"), "a\xC3\xB1o", Both, {}},
        {"PartialMatchOfOneFormHidesNoOther",
         "a\0ab"s,
         "ab",
         AllEncodings,
         {{3, 2, Encoding::Utf8}}},
        {"PartialMatchHidesTheSameFormLater",
         Le("aab"),
         "ab",
         AllEncodings,
         {{3, 4, Encoding::Utf16LE}}},
        {"IdenticalFormsCountOnceAsUtf8", "xabc", "abc", AllEncodings, {{2, 3, Encoding::Utf8}}},
        {"EuroIsOneByteInWindows1252",
         "5 \x80 = 5 \xE2\x82\xAC",
         "\xE2\x82\xAC",
         AllEncodings,
         {{3, 1, Encoding::Windows1252}, {9, 3, Encoding::Utf8}}},
        {"SurrogatePairAboveFfff",
         Le("x") + "\x3D\xD8\x00\xDE"s + Be("y") + "\xD8\x3D\xDE\x00"s,
         "\xF0\x9F\x98\x80",
         AllEncodings,
         {{3, 4, Encoding::Utf16LE}, {9, 4, Encoding::Utf16BE}}},
        {"TimesAndDivideDoNotFold",
         "\xC3\xB7 \xF7"s + Le("\xF7") + Be("\xF7"),
         "\xC3\x97",
         Both,
         {}},
        {"SharpSDoesNotFoldToYDiaeresis", "\xC3\xBF \xFF", "\xC3\x9F", Both, {}},
        {"ScaronDoesNotFold", "\x8A\x9A", "\xC5\xA1", Both, {{2, 1, Encoding::Windows1252}}},
        {"Latin1LettersFoldInEveryForm",
         "\xC3\x89 \xC9"s + Le("\xC9") + Be("\xC9"),
         "\xC3\xA9",
         Both,
         {{1, 2, Encoding::Utf8},
          {4, 1, Encoding::Windows1252},
          {5, 2, Encoding::Utf16LE},
          {7, 2, Encoding::Utf16BE}}},
        {"IgnoreCaseAloneKeepsUtf8",
         "HOLA hola \xC3\x91",
         "hola",
         IgnoreCase,
         {{1, 4, Encoding::Utf8}, {6, 4, Encoding::Utf8}}},
        {"NoFormCanWriteText", "\xFF\xFE", "\xFF", AllEncodings, {}},
        {"BytesOfATextThatIsNotUtf8WithoutAllEncodings",
         "\xFF\xFE",
         "\xFF",
         IgnoreCase,
         {{1, 1, Encoding::Utf8}}},
        {"EmptyText", "abc", "", Both, {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.Write(c.name, c.content);
        ExpectMatches(enginetest::ScanFile(path, c.text, c.options), c.matches, c.name);
    }
}

namespace {

// The parameter caps how many bytes a read may return. GoogleTest builds a new fixture for each
// test, so the cap, held as a member, lasts for the whole test body.
class FormsAcrossBlocks : public ::testing::TestWithParam<std::int64_t> {
  protected:
    enginetest::CappedReads capped_{GetParam()};
};

}  // namespace

// Every form is found across block boundaries; near the end of the file a
// shorter form still matches where the longest one no longer fits, but not
// where a longer form starts at or before it.
TEST_P(FormsAcrossBlocks, FindsEveryFormOverBoundariesAndUpToTheEnd) {
    const std::string ano = "a\xC3\xB1o";
    // Filled takes offsets from 0 while matches count from 1, so text placed at B - 2 is expected
    // at B - 1. There the UTF-16LE form has two bytes in the first block and four in the second.
    // In ShortFormEndsTheFile just three bytes remain from the match's start, too few for the
    // 4-byte UTF-8 form or the 6-byte UTF-16 ones.
    const std::vector<Case> cases = {
        {"Utf16LEStraddles",
         Filled(2 * B, '.', {{B - 2, Le("a\xF1o")}}),
         ano,
         AllEncodings,
         {{B - 1, 6, Encoding::Utf16LE}}},
        {"Utf16BEStraddles",
         Filled(2 * B, '.', {{B - 4, Be("A\xD1O")}}),
         ano,
         Both,
         {{B - 3, 6, Encoding::Utf16BE}}},
        {"OtherCaseStraddles",
         Filled(2 * B, '.', {{B - 1, "A\xC3\x91O"}}),
         ano,
         IgnoreCase,
         {{B, 4, Encoding::Utf8}}},
        {"ShortFormEndsTheFile",
         Filled(B, '.', {{B - 3, "a\xF1o"}}),
         ano,
         AllEncodings,
         {{B - 2, 3, Encoding::Windows1252}}},
        {"ShortFormsInTheLastBytes",
         Filled(B + 7, '.', {{B, "a\xF1o"}, {B + 3, ano}}),
         ano,
         AllEncodings,
         {{B + 1, 3, Encoding::Windows1252}, {B + 4, 4, Encoding::Utf8}}},
        // "a\0\0" is 3 bytes in UTF-8 and 6 in UTF-16: the UTF-16BE form
        // starting a byte earlier, and the UTF-16LE one at the same start,
        // end past the first block.
        {"LongerFormStartingEarlierWins",
         Filled(2 * B, '.', {{B - 4, "\0a\0\0\0\0"s}}),
         "a\0\0"s,
         AllEncodings,
         {{B - 3, 6, Encoding::Utf16BE}}},
        {"LongerFormAtTheSameStartWins",
         Filled(2 * B, '.', {{B - 4, "a\0\0\0\0\0"s}}),
         "a\0\0"s,
         AllEncodings,
         {{B - 3, 6, Encoding::Utf16LE}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.Write(c.name, c.content);
        ExpectMatches(enginetest::ScanFile(path, c.text, c.options), c.matches, c.name);
    }
}

// B / 3 + 1 makes three reads add up to slightly more than a block, so read ends and block ends do
// not line up; 7 splits the forms at many different places. The values must differ, since they
// form the test names and those must be unique.
INSTANTIATE_TEST_SUITE_P(ReadSizes, FormsAcrossBlocks,
                         ::testing::Values(engine::BlockSize, B / 3 + 1, 7),
                         [](const auto& info) { return "Reads" + std::to_string(info.param); });

// No block is read, so these are the values a scan starts with: length 0 and UTF-8.
TEST(SearchOptions, MatchLengthAndEncodingBeforeAnyMatch) {
    TempDir dir;
    const auto path = dir.Write("f", "nothing");
    engine::Scanner scanner{engine::PreparedPattern("x", Both)};
    engine::Scan scan = scanner.OpenFile(path);
    // An assertion, because the calls below need an open scan.
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan.MatchLength(), 0);
    EXPECT_EQ(scan.MatchEncoding(), Encoding::Utf8);
    scan.Close();
}
