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
#include "engine/PairScan.h"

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
