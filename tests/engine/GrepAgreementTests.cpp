// For texts without a line break, the positions agree with
// `LC_ALL=C grep -boaF` (0-based offsets, hence the + 1).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "tests/support/SystemOnly.h"

using enginetest::TempDir;

namespace {

// Uses the system's grep as an independent reference: generated files are written to a temporary
// directory, each pattern is searched by both the engine and grep, and the two position lists must
// be equal. File sizes are built from the engine's block size, so matches and near misses fall
// across block boundaries.
constexpr std::int64_t B = engine::BlockSize;

// Returns null when neither path exists. Check that before calling GrepPositions, which appends
// the result to a std::string.
const char* Grep() {
    for (const char* path : {"/usr/bin/grep", "/bin/grep"}) {
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return nullptr;
}

std::vector<std::int64_t> GrepPositions(const TempDir& dir, const std::string& file,
                                        const std::string& pattern) {
    // The pattern goes through a file because a command-line argument cannot hold the NUL bytes
    // some patterns contain. It must have no line break: grep would read each line as a separate
    // pattern.
    const auto patternFile = dir.Write("pattern", pattern);
    const std::string command =
        std::string("LC_ALL=C ") + Grep() + " -boaF -f '" + patternFile + "' -- '" + file + "'";
    std::vector<std::int64_t> positions;
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return positions;
    }
    long long offset = 0;
    // A line such as "12:aab" yields offset 12 and is stored as 13. The inner loop then drops
    // "aab" up to the newline; left in the stream, it would make the next number fail to parse and
    // end the list early.
    while (std::fscanf(out, "%lld:", &offset) == 1) {
        positions.push_back(offset + 1);
        for (int c = std::fgetc(out); c != '\n' && c != EOF; c = std::fgetc(out)) {
        }
    }
    ::pclose(out);
    return positions;
}

// `size` bytes drawn from `alphabet`, with weights.
std::string Random(std::mt19937& random, std::int64_t size, const std::string& alphabet,
                   const std::vector<double>& weights) {
    // Weights are relative and pair with the alphabet by index, so there must be no more weights
    // than characters. With {6, 3, 0.05} the first character gets 6 / 9.05, about 66% of the
    // bytes.
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (char& c : bytes) {
        c = alphabet[static_cast<std::size_t>(pick(random))];
    }
    return bytes;
}

}  // namespace

TEST(GrepAgreement, SamePositionsOnGeneratedFiles) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("GNU grep, run through the shell");
#endif
    if (Grep() == nullptr) {
        GTEST_SKIP() << "grep is not installed";
    }
    // The fixed seed makes a failure repeatable with the same standard library. The files share
    // this generator, so changing one Random call also changes the contents drawn after it.
    std::mt19937 random(20240601);
    TempDir dir;
    struct Generated {
        std::string content;
        std::vector<std::string> patterns;
    };
    const std::string ab = "ab";
    // In the last file, seven 'a's must match at 1, 8, 15 and so on, as matches do not overlap,
    // while forty 'a's and a 'b' must give an empty list.
    const std::vector<Generated> files = {
        // Dense partial matches everywhere, including over the boundaries.
        {Random(random, 3 * B + 11, "ab\n", {6, 3, 0.05}),
         {"a", "aa", "ab", "aab", "aaab", "abab", "baab", "aaaaaaab", "abaabaaab"}},
        // Zero bytes and rarer letters.
        {Random(random, 2 * B + 5, std::string("ab\0z", 4), {5, 5, 1, 0.2}),
         {std::string("\0a", 2), "za", "aza", "zz", std::string("b\0b", 3)}},
        // A run of the pattern's rarest byte that keeps failing at the end.
        {Random(random, 4 * B, "ba", {9, 1}), {std::string(100, 'b') + "a", "bbbbbbbbbba"}},
        {std::string(3 * B, 'a'), {std::string(40, 'a') + "b", std::string(7, 'a')}},
    };
    int index = 0;
    for (const Generated& generated : files) {
        const auto file = dir.Write("file" + std::to_string(index++), generated.content);
        for (const std::string& pattern : generated.patterns) {
            EXPECT_EQ(enginetest::ScanFile(file, pattern).positions,
                      GrepPositions(dir, file, pattern))
                << "pattern of " << pattern.size() << " bytes in " << file;
        }
    }
}
