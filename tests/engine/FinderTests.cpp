// The in-memory search under the scanner: every way of skipping (each vector
// pair filter this processor runs, and memchr alone) gives the leftmost match,
// and inputs that defeat the skip hand over to the linear search, with the
// same results.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Finder.h"
#include "engine/Forms.h"
#include "engine/PairScan.h"

using namespace std::string_literals;

namespace {

// The memchr path is what processors without a pair filter run.
std::vector<engine::PairScanner> SkipPaths() {
    std::vector<engine::PairScanner> paths(engine::PairScanners().begin(),
                                           engine::PairScanners().end());
    paths.push_back({"memchr", nullptr});
    return paths;
}

engine::Finder FinderFor(const engine::PairScanner& path) {
    return engine::Finder(path.scan != nullptr ? &path : nullptr);
}

struct Outcome {
    std::vector<std::int64_t> starts;
    bool linear = false;
};

Outcome FindAll(engine::Finder& finder, std::string_view haystack, std::string_view needle) {
    finder.Prepare(needle);
    Outcome outcome;
    const auto* data = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto size = static_cast<std::int64_t>(haystack.size());
    const auto length = static_cast<std::int64_t>(needle.size());
    for (std::int64_t at = finder.Find(data, 0, size); at >= 0;
         at = finder.Find(data, at + length, size)) {
        outcome.starts.push_back(at);
    }
    outcome.linear = finder.UsesFallback();
    return outcome;
}

std::vector<std::int64_t> Expected(std::string_view haystack, std::string_view needle) {
    std::vector<std::int64_t> starts;
    for (auto at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + needle.size())) {
        starts.push_back(static_cast<std::int64_t>(at));
    }
    return starts;
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

}  // namespace

TEST(Finder, HandsAdversarialInputToTheLinearSearchWithTheSameResults) {
    std::string runs;
    for (int i = 0; i < 20000; ++i) {
        runs += std::string(static_cast<std::size_t>(i % 37), 'q') + "a";
    }
    struct Case {
        std::string haystack;
        std::string needle;
        bool defeatsPairs;  // the rarest two bytes are where they should be everywhere
    };
    const std::vector<Case> cases = {
        {std::string(1 << 20, 'q'), std::string(300, 'q') + "a", false},
        {runs, std::string(30, 'q') + "a", false},
        {runs, "qqa", false},
        {Repeat("qa", 1 << 19), Repeat("qa", 150) + "e", true},
    };
    for (const auto& path : SkipPaths()) {
        for (const auto& [haystack, needle, defeatsPairs] : cases) {
            engine::Finder finder = FinderFor(path);
            const Outcome outcome = FindAll(finder, haystack, needle);
            if (path.scan == nullptr || defeatsPairs) {
                EXPECT_TRUE(outcome.linear) << path.name << " " << needle.size();
            }
            EXPECT_EQ(outcome.starts, Expected(haystack, needle)) << path.name << " " << needle;
        }
    }
}

TEST(Finder, OrdinaryTextKeepsTheFastPath) {
    std::string text;
    while (text.size() < (1 << 20)) {
        text += "the system reads the file, then the manual page explains the option. ";
    }
    for (const auto& path : SkipPaths()) {
        for (const char* needle : {"the ", "e", "option", "zqxj"}) {
            engine::Finder finder = FinderFor(path);
            const Outcome outcome = FindAll(finder, text, needle);
            EXPECT_FALSE(outcome.linear) << path.name << " " << needle;
            EXPECT_EQ(outcome.starts, Expected(text, needle)) << path.name << " " << needle;
        }
    }
}

namespace {

// A random needle and haystack over `alphabet`, with the needle planted at
// the buffer's start or end, or at or just before a 16- or 32-byte lane edge.
struct Planted {
    std::string needle;
    std::string haystack;
};

Planted Plant(std::mt19937& random, std::string_view alphabet, std::size_t length, std::size_t size,
              int round) {
    const auto pick = [&random](std::size_t bound) { return random() % bound; };
    Planted planted;
    for (std::size_t i = 0; i < length; ++i) {
        planted.needle += alphabet[pick(alphabet.size())];
    }
    for (std::size_t i = 0; i < size; ++i) {
        planted.haystack += alphabet[pick(alphabet.size())];
    }
    if (size < length) {
        return planted;
    }
    static const std::size_t edges[] = {0, 1, 14, 15, 16, 17, 30, 31, 32, 33, 63, 64, 65};
    const std::size_t edge = edges[pick(std::size(edges))];
    const std::size_t at = round == 0   ? 0
                           : round == 1 ? size - length
                           : round % 2  ? std::min(edge, size - length)
                                        : std::min(edge - std::min(edge, length), size - length);
    planted.haystack.replace(at, length, planted.needle);
    return planted;
}

}  // namespace

// Small alphabets make matches and near misses everywhere; needles at the
// edges, and searches from every offset, catch a filter that drops or
// invents a start at a lane edge or looks at starts past the range.
TEST(Finder, EverySkipPathAgreesWithANaiveSearchAtLaneEdges) {
    const std::string alphabets[] = {"ab", "zq", "e z", std::string("\0\xffq", 3)};
    const std::size_t sizes[] = {0,  1,  2,  7,  15, 16, 17,  31,  32,  33,
                                 47, 63, 64, 65, 95, 96, 127, 128, 129, 200};
    std::mt19937 random(12345);
    for (const auto& path : SkipPaths()) {
        engine::Finder finder = FinderFor(path);
        for (const auto& alphabet : alphabets) {
            for (std::size_t length = 1; length <= 8; ++length) {
                for (const std::size_t size : sizes) {
                    for (int round = 0; round < 6; ++round) {
                        const auto [needle, haystack] =
                            Plant(random, alphabet, length, size, round);
                        // The bytes past the range hold the needle, so a start
                        // there would be found.
                        const std::string storage = haystack + needle + needle;
                        const auto* data = reinterpret_cast<const unsigned char*>(storage.data());
                        finder.Prepare(needle);
                        for (std::size_t from = 0; from <= size; ++from) {
                            const auto naive = haystack.find(needle, from);
                            ASSERT_EQ(
                                finder.Find(data, static_cast<std::int64_t>(from),
                                            static_cast<std::int64_t>(size)),
                                naive == std::string::npos ? -1 : static_cast<std::int64_t>(naive))
                                << path.name << " needle " << testing::PrintToString(needle)
                                << " in " << testing::PrintToString(haystack) << " from " << from;
                        }
                    }
                }
            }
        }
    }
}

namespace {

// Leftmost non-overlapping starts of `form` in `haystack`, byte by byte.
std::vector<std::int64_t> NaiveFormStarts(std::string_view haystack, const engine::Form& form) {
    std::vector<std::int64_t> starts;
    const std::size_t length = form.values.size();
    for (std::size_t at = 0; at + length <= haystack.size();) {
        bool fits = !form.evenOnly || at % 2 == 0;
        for (std::size_t i = 0; fits && i < length; ++i) {
            fits = (static_cast<unsigned char>(haystack[at + i]) |
                    static_cast<unsigned char>(form.masks[i])) ==
                   static_cast<unsigned char>(form.values[i]);
        }
        if (fits) {
            starts.push_back(static_cast<std::int64_t>(at));
            at += length;
        } else {
            ++at;
        }
    }
    return starts;
}

Outcome FindAllOfForm(engine::Finder& finder, std::string_view haystack, const engine::Form& form) {
    finder.Prepare(form);
    Outcome outcome;
    const auto* data = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto size = static_cast<std::int64_t>(haystack.size());
    for (std::int64_t at = finder.Find(data, 0, size); at >= 0;
         at = finder.Find(data, at + form.Length(), size)) {
        outcome.starts.push_back(at);
    }
    outcome.linear = finder.UsesFallback();
    return outcome;
}

engine::Form FormOf(std::string_view text, bool allEncodings, engine::Encoding encoding) {
    for (engine::Form& form : engine::BuildForms(text, {true, allEncodings})) {
        if (form.encoding == encoding) {
            return form;
        }
    }
    ADD_FAILURE() << "no such form";
    return {};
}

}  // namespace

// Forms that ignore case, and UTF-16 forms, can defeat the pair filter as
// exact needles do (the two rare classes present at nearly every start) and
// must end up linear with the same results. In the last two
// the same byte stands for a folding letter at one position and for itself
// at another (0x80 of "À" and of "Ā", 0x41 of "A" and the high byte of
// U+4141), which the linear search must still get right.
TEST(Finder, HandsAdversarialClassInputToTheLinearSearchWithTheSameResults) {
    using engine::Encoding;
    const std::string a = "\xC4\x80";  // Ā
    struct Case {
        std::string haystack;
        engine::Form form;
    };
    const std::vector<Case> cases = {
        {Repeat("Qa", 1 << 19), FormOf(Repeat("qa", 150) + "e", false, Encoding::Utf8)},
        {Repeat("Q\0a\0"s, 1 << 18), FormOf(Repeat("qa", 50) + "e", true, Encoding::Utf16LE)},
        {Repeat("\0q\0A"s, 1 << 18), FormOf(Repeat("qa", 50) + "e", true, Encoding::Utf16BE)},
        {Repeat(a, 1 << 19) + Repeat(a, 99) + "\xC3\xA0",
         FormOf(Repeat(a, 99) + "\xC3\x80", false, Encoding::Utf8)},
        {Repeat("\x41\x41"s, 1 << 19) + "a\0"s,
         FormOf(Repeat("\xE4\x85\x81", 50) + "A", true, Encoding::Utf16LE)},
    };
    for (const auto& path : SkipPaths()) {
        for (const auto& [haystack, form] : cases) {
            engine::Finder finder = FinderFor(path);
            const Outcome outcome = FindAllOfForm(finder, haystack, form);
            EXPECT_TRUE(outcome.linear) << path.name << " " << form.values.size();
            EXPECT_EQ(outcome.starts, NaiveFormStarts(haystack, form))
                << path.name << " " << form.values.size();
        }
    }
}

// Random letters in either case and 0x00 bytes around forms that ignore case
// and forms that start only at even offsets: every skip path finds what a
// byte-by-byte search finds, at lane edges too.
TEST(Finder, ClassFormsAgreeWithANaiveSearchOnEverySkipPath) {
    using engine::Encoding;
    const std::string alphabet = "aAbB\0"s;
    std::mt19937 random(4242);
    const auto pick = [&random](std::size_t bound) { return random() % bound; };
    for (const auto& path : SkipPaths()) {
        engine::Finder finder = FinderFor(path);
        for (int round = 0; round < 300; ++round) {
            std::string text;
            for (std::size_t i = 0, length = 1 + pick(4); i < length; ++i) {
                text += "ab"[pick(2)];
            }
            const Encoding encoding = round % 3 == 0   ? Encoding::Utf8
                                      : round % 3 == 1 ? Encoding::Utf16LE
                                                       : Encoding::Utf16BE;
            const engine::Form form = FormOf(text, encoding != Encoding::Utf8, encoding);
            std::string haystack;
            for (std::size_t i = 0, size = pick(140); i < size; ++i) {
                haystack += alphabet[pick(alphabet.size())];
            }
            const Outcome outcome = FindAllOfForm(finder, haystack, form);
            ASSERT_EQ(outcome.starts, NaiveFormStarts(haystack, form))
                << path.name << " " << testing::PrintToString(form.values) << " in "
                << testing::PrintToString(haystack);
        }
    }
}
