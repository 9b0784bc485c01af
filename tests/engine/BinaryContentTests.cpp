// The rule that tells binary files from text by their first bytes.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/BinaryContent.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"

namespace {

// Tests the rule at two levels: LooksBinary on byte strings in memory, then the skipBinary option
// on real files, where a PreparedPattern carries the option, a Scanner opens the path and the Scan
// reports the outcome. Both tables place their boundary NULs relative to BinaryProbeSize, so the
// cases keep their meaning if that size changes.
struct Case {
    const char* name;
    std::string bytes;
    bool binary;
};

// Filler without a NUL, so the byte appended to it decides the case. Text(probe - 1) + '\0' puts
// the NUL at index probe - 1, the last one looked at; Text(probe) + '\0' puts it at index probe,
// just outside.
std::string Text(std::size_t size) {
    return std::string(size, 'a');
}

}  // namespace

TEST(LooksBinary, NulInTheFirstBytesUnlessUtf16) {
    using engine::BinaryProbeSize;
    const auto probe = static_cast<std::size_t>(BinaryProbeSize);
    // Strings with an embedded NUL give their length, because std::string would otherwise stop at
    // the first NUL: "\0abc" without the 4 would be an empty string.
    const Case cases[] = {
        {"empty file", "", false},
        {"plain text", "hola, mundo\n", false},
        {"UTF-8 with its mark", "\xEF\xBB\xBFhola", false},
        {"controls other than NUL", "\x01\x02\x1B[0m\x7F\xFF", false},
        {"NUL first", std::string("\0abc", 4), true},
        {"NUL in the middle", std::string("ab\0c", 4), true},
        {"NUL as the last byte looked at", Text(probe - 1) + '\0', true},
        {"NUL just past the bytes looked at", Text(probe) + '\0', false},
        {"UTF-16LE with its mark", std::string("\xFF\xFEh\0o\0", 6), false},
        {"UTF-16BE with its mark", std::string("\xFE\xFF\0h\0o", 6), false},
        {"UTF-16LE without a mark", std::string("h\0o\0", 4), true},
        {"mark not at the start", std::string("x\xFF\xFEh\0", 5), true},
        {"a mark's first byte alone", std::string("\xFF\0", 2), true},
        {"UTF-8 mark, then NUL", std::string("\xEF\xBB\xBF\0", 4), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::LooksBinary(c.bytes), c.binary) << c.name;
    }
}

// With skipBinary the engine refuses a binary file as not opened, and says it
// was skipped rather than unreadable; a text file is scanned from its start.
TEST(SkipBinary, OpensOnlyFilesThatLookLikeText) {
    using engine::BinaryProbeSize;
    struct FileCase {
        const char* name;
        std::string bytes;
        bool skipped;
    };
    const auto probe = static_cast<std::int64_t>(BinaryProbeSize);
    // Offsets given to Filled count from 0, so its NUL lands at offset probe, the first byte not
    // looked at, and "hola" follows at probe + 10.
    const FileCase cases[] = {
        {"NUL early", std::string("MZ\0\0 hola", 9), true},
        {"NUL after the bytes looked at",
         enginetest::Filled(probe + 10, 'a', {{probe, {'\0'}}}) + "hola", false},
        {"UTF-16 mark with NULs", std::string("\xFF\xFE", 2) + enginetest::Latin1AsUtf16("x hola"),
         false},
        {"empty file", "", false},
        {"plain text", "dice hola", false},
    };
    enginetest::TempDir dir;
    for (const FileCase& c : cases) {
        const std::string path = dir.Write("file", c.bytes);
        // allEncodings is needed for the UTF-16 case: its "hola" has a NUL in each character and
        // the UTF-8 bytes alone would not match it.
        const engine::PatternOptions options{.allEncodings = true, .skipBinary = true};
        const engine::PreparedPattern skipping("hola", options);
        ASSERT_TRUE(skipping.Valid());
        engine::Scanner scanner(skipping);
        engine::Scan scan = scanner.OpenFile(path);
        EXPECT_EQ(scan.IsOpen(), !c.skipped) << c.name;
        EXPECT_EQ(scan.SkippedAsBinary(), c.skipped) << c.name;
        EXPECT_EQ(scan.Failure(), engine::OpenFailure::None) << c.name;
        // Closed before the same path is scanned again below and rewritten in the next round.
        scan.Close();
        const bool found = !enginetest::ScanFile(path, "hola", options).positions.empty();
        // Each file but the empty one contains "hola", so a match is due exactly when the file was
        // opened and has bytes. The empty file opens, yet finds nothing.
        EXPECT_EQ(found, !c.skipped && !c.bytes.empty()) << c.name;
        // Off, every file opens.
        const engine::PreparedPattern plain("hola", {.allEncodings = true});
        ASSERT_TRUE(plain.Valid());
        engine::Scanner plainScanner(plain);
        engine::Scan plainScan = plainScanner.OpenFile(path);
        EXPECT_TRUE(plainScan) << c.name;
        EXPECT_FALSE(plainScan.SkippedAsBinary()) << c.name;
        plainScan.Close();
    }
}

TEST(SkipBinary, AFileThatCannotBeOpenedIsNotSkipped) {
    enginetest::TempDir dir;
    const engine::PreparedPattern pattern("hola", {.skipBinary = true});
    ASSERT_TRUE(pattern.Valid());
    engine::Scanner scanner(pattern);
    engine::Scan scan = scanner.OpenFile((dir.Path() / "missing").string());
    // A closed scan alone does not tell a missing file from a refused binary one; the skipped flag
    // does, so it must stay false here.
    EXPECT_FALSE(scan);
    EXPECT_FALSE(scan.SkippedAsBinary());
}
