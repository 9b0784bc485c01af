// Regular expressions find, block by block, what `pcre2grep -M -U
// --file-offsets` finds in the whole file: the same PCRE2 over files with
// line ends, UTF-8 and bytes that are not UTF-8, across block boundaries.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "RegexModel.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "tests/support/SystemOnly.h"

using enginetest::ModelMatch;
using enginetest::TempDir;

namespace {

const char* Pcre2grep() {
    for (const char* path : {"/usr/bin/pcre2grep", "/bin/pcre2grep"}) {
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return nullptr;
}

// Its matches as 1-based positions and lengths; the pattern is read from a
// file, so no shell quoting stands between it and pcre2grep.
std::vector<ModelMatch> Pcre2grepMatches(const TempDir& dir, const std::string& file,
                                         const std::string& pattern, bool caseless) {
    // pcre2grep 10.42 has no option for Unicode properties: the pattern asks.
    const auto patternFile = dir.Write("pattern", "(*UCP)" + pattern);
    const std::string command = std::string(Pcre2grep()) + " -M -U --file-offsets " +
                                (caseless ? "-i " : "") + "-f '" + patternFile + "' -- '" + file +
                                "'";
    std::vector<ModelMatch> matches;
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return matches;
    }
    long long offset = 0;
    long long length = 0;
    while (std::fscanf(out, "%lld,%lld\n", &offset, &length) == 2) {
        matches.push_back({offset + 1, length, engine::Encoding::Utf8});
    }
    ::pclose(out);
    return matches;
}

}  // namespace

TEST(Pcre2grepAgreement, SameMatchesOnGeneratedFiles) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("pcre2grep, run through the shell");
#endif
    if (Pcre2grep() == nullptr) {
        GTEST_SKIP() << "pcre2grep is not installed";
    }
    std::mt19937 random(20250322);
    // Line ends, letters, digits, 'é' in UTF-8, and 0xFF, which is no UTF-8.
    const std::vector<std::string> alphabet = {"a", "b", "c", "x", "y",        " ",    " ", "\n",
                                               "1", "2", "-", "@", "\xC3\xA9", "\xFF", "É"};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string content;
    while (content.size() < 2 * static_cast<std::size_t>(engine::BlockSize) + 777) {
        content += alphabet[pick(random)];
    }
    TempDir dir;
    const auto file = dir.Write("f", content);
    const char* patterns[] = {
        "[a-c]+\\d+",  "(?<=ab)c+", "\\bx\\w*",  "a[^a]*?a", "c\\ny",
        "^[^\\n]{3}$", "é+",        "\\w+@\\w+", "\\s\\d-",  "(?:xy|ba)+",
    };
    for (const char* pattern : patterns) {
        for (const bool caseless : {false, true}) {
            const engine::PatternOptions options{.ignoreCase = caseless,
                                                 .kind = engine::PatternKind::Regex};
            const auto theirs = Pcre2grepMatches(dir, file, pattern, caseless);
            EXPECT_FALSE(theirs.empty()) << pattern;  // each pattern occurs
            EXPECT_EQ(enginetest::Describe(enginetest::EngineMatches(file, pattern, options)),
                      enginetest::Describe(theirs))
                << pattern << (caseless ? ", caseless" : "");
        }
    }
}
