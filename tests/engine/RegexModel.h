#pragma once
// A model of the regular expression search for the tests: the whole file in
// memory, each encoding decoded whole by code of its own, PCRE2 run over each
// view with no blocks at all, and the views merged match by match (leftmost,
// then longest, then the first encoding; every view resumes at the winner's
// end). The engine, reading blocks, must find the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Engine.h"

namespace enginetest {

struct ModelMatch {
    std::int64_t position = 0;  // 1-based
    std::int64_t length = 0;
    engine::Encoding encoding = engine::Encoding::Utf8;

    bool operator==(const ModelMatch&) const = default;
};

std::vector<ModelMatch> RegexModel(std::string_view file, const std::string& pattern,
                                   engine::PatternOptions options);

// The engine's matches of the same, read from `path`.
std::vector<ModelMatch> EngineMatches(const std::string& path, const std::string& pattern,
                                      engine::PatternOptions options);

std::string Describe(const std::vector<ModelMatch>& matches);

}  // namespace enginetest
