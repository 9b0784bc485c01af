// The quote of each match: context on both sides of the bracketed text,
// clipped to the file, taken from the bytes actually read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"

using namespace std::string_literals;
using enginetest::Filled;
using enginetest::TempDir;

namespace {

constexpr std::int64_t B = engine::BlockSize;

struct QuoteCase {
    const char* name;
    std::string content;
    std::string pattern;
    int radius;
    std::vector<std::string> quotes;
};

std::string Digits(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += static_cast<char>('0' + i % 10);
    }
    return text;
}

std::vector<QuoteCase> QuoteCases() {
    const std::string hundred = Digits(100);
    return {
        {"WholeSmallFile", "hello world", "world", 10, {"hello [world]"}},
        {"TenEachSide", "abcdefghijXYZklmnopqrstu", "XYZ", 10, {"abcdefghij[XYZ]klmnopqrst"}},
        {"OnlyTheMatch", "XYZ", "XYZ", 10, {"[XYZ]"}},
        {"AtFileStart", "abXYZ" + Digits(30), "XYZ", 10, {"ab[XYZ]" + Digits(10)}},
        {"AtFileEnd", Digits(30) + "XYZ", "XYZ", 10, {Digits(30).substr(20) + "[XYZ]"}},
        {"RadiusFifty",
         hundred + "XYZ" + hundred,
         "XYZ",
         50,
         {hundred.substr(50) + "[XYZ]" + hundred.substr(0, 50)}},
        {"RadiusTen",
         hundred + "XYZ" + hundred,
         "XYZ",
         10,
         {hundred.substr(90) + "[XYZ]" + hundred.substr(0, 10)}},
        {"RawLineBreaksTabsAndZeros",
         "zero one\r\ntwo XYZ\tthree\0\n"s,
         "XYZ",
         10,
         {" one\r\ntwo [XYZ]\tthree\0\n"s}},
        {"NeighboursOverlapTheirContexts",
         "..XYZ-XYZ..",
         "XYZ",
         10,
         {"..[XYZ]-XYZ..", "..XYZ-[XYZ].."}},
        // The context before this match lies in the block read before it,
        // the context after the first one in the block not yet read.
        {"ContextInOtherBlocks",
         Filled(2 * B, '.', {{B - 13, "0123456789XYZ"}, {B, "XYZabc"}}),
         "XYZ",
         10,
         {"0123456789[XYZ]XYZabc....", "3456789XYZ[XYZ]abc......."}},
    };
}

}  // namespace

TEST(BuildQuote, PutsTheRadiusOfContextAroundTheBracketedText) {
    TempDir dir;
    for (const QuoteCase& c : QuoteCases()) {
        const auto file = dir.Write(c.name, c.content);
        EXPECT_EQ(enginetest::ScanFile(file, c.pattern, c.radius).quotes, c.quotes) << c.name;
    }
}

// The quote shows the bytes that matched even when the buffer has moved on
// since: the match's bytes are read where they lay when it was found.
TEST(BuildQuote, QuotesTheMatchAfterTheBufferMovedOn) {
    TempDir dir;
    const auto file = dir.Write("f", Filled(3 * B, '.', {{B - 20, "0123456789XYZabcdefghij"}}));
    engine::Scanner scanner{engine::PreparedPattern("XYZ")};
    engine::Scan scan = scanner.OpenFile(file);
    ASSERT_TRUE(scan);
    ASSERT_TRUE(scan.ReadBlock());
    ASSERT_TRUE(scan.FindFirstChar() && scan.MatchRest());
    ASSERT_EQ(scan.MatchPosition(), B - 9);
    ASSERT_TRUE(scan.ReadBlock());  // the next block takes the buffer's place
    ASSERT_TRUE(scan.ReadBlock());
    EXPECT_EQ(scan.BuildQuote(scan.MatchPosition(), 10), "0123456789[XYZ]abcdefghij");
    scan.Close();
}

namespace {

[[maybe_unused]] std::int64_t SeenOffset = -1;

// POSIX: the quote's addressed reads leave the descriptor's position, from
// which the scan reads on. Windows: every read names its offset and the handle
// keeps the scan's position itself, so the matches found after the quote are
// what shows it.
void CheckQuoteKeepsTheScanOffset([[maybe_unused]] engine::Scanner& scanner, engine::Scan& scan) {
#ifdef _WIN32
    scan.BuildQuote(scan.MatchPosition(), 50);
#else
    const int fd = scanner.FileHandle().NativeHandle();
    const off_t before = ::lseek(fd, 0, SEEK_CUR);
    scan.BuildQuote(scan.MatchPosition(), 50);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), before);
    SeenOffset = before;
#endif
}

}  // namespace

TEST(BuildQuote, LeavesTheScanWhereItWas) {
    TempDir dir;
    const auto file = dir.Write("f", Filled(4 * B, '.', {{B - 2, "XYZ"}, {3 * B + 1, "XYZ"}}));
    const auto found = enginetest::ScanFile(file, "XYZ", 10, CheckQuoteKeepsTheScanOffset);
    EXPECT_EQ(found.positions, (std::vector<std::int64_t>{B - 1, 3 * B + 2}));
#ifndef _WIN32
    EXPECT_GT(SeenOffset, 0);
#endif
}

TEST(BuildQuote, TakesOnlyTheBytesAFileThatShrankStillHolds) {
    TempDir dir;
    const auto file = dir.Write("f", Filled(2 * B, '.', {{B - 10, "abcdefghij"}, {B, "XYZ"}}));
    engine::Scanner scanner{engine::PreparedPattern("XYZ")};
    engine::Scan scan = scanner.OpenFile(file);
    ASSERT_TRUE(scan);
    ASSERT_TRUE(scan.ReadBlock());
    ASSERT_TRUE(scan.FindFirstChar());
    ASSERT_TRUE(scan.MatchRest());
    ASSERT_EQ(scan.MatchPosition(), B + 1);
    std::error_code cut;
    std::filesystem::resize_file(file, B - 4, cut);
    ASSERT_FALSE(cut);
    // The context before the match lay in the block read earlier, so it is
    // read anew and only the 6 bytes still there are quoted. The context
    // after it was read with the current block and is quoted as read.
    EXPECT_EQ(scan.BuildQuote(B + 1, 10), "abcdef[XYZ]..........");
    scan.Close();

    // A match that ends its block: the context after it is read for the
    // quote, from a file now cut 4 bytes into the next block.
    const auto second = dir.Write("g", Filled(2 * B, '.', {{B - 3, "XYZ"}, {B, "klmnopq"}}));
    engine::Scan next = scanner.OpenFile(second);
    ASSERT_TRUE(next);
    ASSERT_TRUE(next.ReadBlock());
    ASSERT_TRUE(next.FindFirstChar());
    ASSERT_TRUE(next.MatchRest());
    std::filesystem::resize_file(second, B + 4, cut);
    ASSERT_FALSE(cut);
    EXPECT_EQ(next.BuildQuote(B - 2, 10), "..........[XYZ]klmn");
    next.Close();
}

namespace {

// Up to `radius` bytes of `content` each side of its first `pattern`.
std::string QuoteIn(const std::string& content, const std::string& pattern, std::size_t radius) {
    const std::size_t at = content.find(pattern);
    const std::size_t start = at > radius ? at - radius : 0;
    return content.substr(start, at - start) + "[" + pattern + "]" +
           content.substr(at + pattern.size(), radius);
}

}  // namespace

// A read may return fewer bytes than asked before the end of the file, as
// network, FUSE and /proc files do. The quote still holds its whole context
// on each side; one read would keep, before the match, the farthest bytes.
TEST(BuildQuote, ReadsTheContextWholeFromShortReads) {
    const std::vector<QuoteCase> cases = {
        {"MatchAtFileStart", "XYZ0123456789", "XYZ", 10, {"[XYZ]0123456789"}},
        {"MatchAtFileEnd", "0123456789XYZ", "XYZ", 10, {"0123456789[XYZ]"}},
        {"BothSides", "abcdefghijXYZklmnopqrstu", "XYZ", 10, {"abcdefghij[XYZ]klmnopqrst"}},
    };
    TempDir dir;
    for (const std::int64_t cap : {1, 3, 7}) {
        const enginetest::CappedReads capped(cap);
        for (const QuoteCase& c : cases) {
            const auto file = dir.Write(c.name, c.content);
            EXPECT_EQ(enginetest::ScanFile(file, c.pattern, c.radius).quotes, c.quotes)
                << c.name << ", reads of " << cap;
        }
    }
}

// A file may report size 0 yet have content, as files of some file systems
// do (the engine never reads /proc's own): here, a file empty when it was
// opened and written to before its first read. The context after a match is
// what the reads return, wherever the read that found the match ended.
TEST(BuildQuote, QuotesAFileThatReportedSizeZeroAtItsOpen) {
    TempDir dir;
    const std::string content = "Name:\tengine_tests\nUmask:\t0022\nState:\tR (running)\n";
    for (const std::int64_t cap : {0, 7}) {
        for (const std::string pattern : {"Name:", "Umask:"}) {
            const std::string path = dir.Write("status", "");
            engine::Scanner scanner{engine::PreparedPattern(pattern)};
            const enginetest::CappedReads capped(scanner, cap);
            engine::Scan scan = scanner.OpenFile(path);
            ASSERT_TRUE(scan);
            ASSERT_EQ(scan.SizeAtOpen(), 0);
            std::ofstream(path, std::ios::binary | std::ios::app) << content;
            std::vector<std::string> quotes;
            scan.ReadBlock();
            while (scan.FindFirstChar()) {
                if (scan.MatchRest()) {
                    quotes.push_back(scan.BuildQuote(scan.MatchPosition(), 10));
                }
            }
            scan.Close();
            EXPECT_EQ(quotes, std::vector<std::string>{QuoteIn(content, pattern, 10)})
                << pattern << ", reads of " << cap;
        }
    }
}

TEST(BuildQuote, SizeQueryFailureThrows) {
    TempDir dir;
    engine::Scanner scanner{engine::PreparedPattern("x")};
    engine::Scan scan = scanner.OpenFile(dir.Write("f", "x"));
    scan.Close();
    EXPECT_THROW(scan.Size(), std::system_error);
}
