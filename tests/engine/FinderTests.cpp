// The in-memory search under the scanner: inputs that defeat the rare-byte
// skip hand over to the linear search, with the same results.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Finder.h"

namespace {

struct Outcome {
    std::vector<std::int64_t> starts;
    bool linear = false;
};

Outcome FindAll(std::string_view haystack, std::string_view needle) {
    engine::Finder finder;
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

}  // namespace

TEST(Finder, HandsAdversarialInputToTheLinearSearchWithTheSameResults) {
    std::string runs;
    for (int i = 0; i < 20000; ++i) {
        runs += std::string(static_cast<std::size_t>(i % 37), 'q') + "a";
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(1 << 20, 'q'), std::string(300, 'q') + "a"},
        {runs, std::string(30, 'q') + "a"},
        {runs, "qqa"},
    };
    for (const auto& [haystack, needle] : cases) {
        const Outcome outcome = FindAll(haystack, needle);
        EXPECT_TRUE(outcome.linear) << needle.size();
        EXPECT_EQ(outcome.starts, Expected(haystack, needle)) << needle.size();
    }
}

TEST(Finder, OrdinaryTextKeepsTheFastPath) {
    std::string text;
    while (text.size() < (1 << 20)) {
        text += "the system reads the file, then the manual page explains the option. ";
    }
    for (const char* needle : {"the ", "e", "option", "zqxj"}) {
        const Outcome outcome = FindAll(text, needle);
        EXPECT_FALSE(outcome.linear) << needle;
        EXPECT_EQ(outcome.starts, Expected(text, needle)) << needle;
    }
}
