#pragma once
// The regular expression front end: a search text and the search options in,
// a compiled PCRE2 pattern out, or the reason it is not one. Patterns are
// UTF-8 with Unicode properties (\w, \d, \b and caseless matching follow
// Unicode); subjects need not be valid UTF-8 (a byte that is not part of a
// valid character never matches); ^ and $ match at every line's start and end,
// where a line ends at LF, CR or CRLF, and . matches no line end. Whole words
// wrap the pattern as (?<!\w)(?:PATTERN)(?!\w).
//
// A Regex is immutable once made, so threads may share it; what a match
// needs that changes (match data, limits, JIT stack) belongs to each scanner
// (RegexScan.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/PatternError.h"
#include "engine/RegexSyntax.h"

struct pcre2_real_code_8;

namespace engine {

class Regex {
  public:
    // The most bytes before a start position the scan keeps for a pattern to
    // look at; a pattern whose lookbehinds may reach further is refused.
    static constexpr std::int64_t MaxContextBytes = 65536;
    // The longest lookbehind, in characters, that fits: each character up to
    // four bytes, and nested lookbehinds up to four times as far.
    static constexpr std::int64_t MaxLookbehind = (MaxContextBytes - 64) / 16;

    Regex(pcre2_real_code_8* code, bool jit, RegexPlan plan);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    const pcre2_real_code_8* Code() const { return code_; }
    // Whether the JIT compiled it; otherwise PCRE2's interpreter matches.
    bool Jit() const { return jit_; }
    // How many bytes before a start position a match attempt may look at
    // (lookbehinds, \b, ^), generously: the scan keeps them as context.
    std::int64_t ContextBytes() const { return contextBytes_; }
    // Whether every match holds an ASCII character.
    bool NeedsAscii() const { return needsAscii_; }
    const RegexPlan& Plan() const { return plan_; }

  private:
    pcre2_real_code_8* code_;
    bool jit_;
    std::int64_t contextBytes_ = 0;
    bool needsAscii_ = false;
    RegexPlan plan_;
};

struct CompiledRegex {
    std::shared_ptr<const Regex> regex;  // null when the text is refused
    std::optional<PatternError> error;
};

// Uses options.ignoreCase and options.wholeWords; the encodings are the
// scan's business.
CompiledRegex CompileRegex(std::string_view text, const PatternOptions& options);

}  // namespace engine
