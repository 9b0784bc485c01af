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

// A compiled pattern, and whether the JIT compiled it too (otherwise PCRE2's
// interpreter matches).
struct RegexCode {
    pcre2_real_code_8* code = nullptr;
    bool jit = false;
};

// What the scan must know of a pattern beyond its code.
struct RegexTraits {
    bool keepsOut = false;       // it holds \K
    bool checksWordEnd = false;  // whole words, and it may (*ACCEPT)
};

class Regex {
  public:
    // The most bytes before a start position the scan keeps for a pattern to
    // look at; a pattern whose lookbehinds may reach further is refused.
    static constexpr std::int64_t MaxContextBytes = 65536;
    // The longest lookbehind, in characters, that fits: each character up to
    // four bytes, and nested lookbehinds up to four times as far.
    static constexpr std::int64_t MaxLookbehind = (MaxContextBytes - 64) / 16;

    // Takes both codes; `bounded` may hold none.
    Regex(RegexTraits traits, RegexCode code, RegexCode bounded, RegexPlan plan);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    const pcre2_real_code_8* Code() const { return code_.code; }
    bool Jit() const { return code_.jit; }
    // The same pattern followed by a callout, number 1, that may refuse the
    // place where a match ends, its repeats never made possessive: the scan
    // asks it for the leftmost match that ends by a given place, the text
    // beyond seen as it is. No code where it did not compile.
    const pcre2_real_code_8* BoundedCode() const { return bounded_.code; }
    bool BoundedJit() const { return bounded_.jit; }
    // How many bytes before a start position a match attempt may look at
    // (lookbehinds, \b, ^), generously: the scan keeps them as context.
    std::int64_t ContextBytes() const { return contextBytes_; }
    // Whether a match may begin after the place its attempt began (\K): a
    // scan of a range then may not own the matches that begin in it, and a
    // file is scanned whole, not in pieces.
    bool KeepsOut() const { return traits_.keepsOut; }
    // Whether a match of whole words must be checked for a word character
    // right after it by the scan: (*ACCEPT) ends a match before the wrapper
    // looks there.
    bool ChecksWordEnd() const { return traits_.checksWordEnd; }
    // Whether every match holds an ASCII character.
    bool NeedsAscii() const { return needsAscii_; }
    const RegexPlan& Plan() const { return plan_; }

  private:
    RegexCode code_;
    RegexCode bounded_;
    RegexTraits traits_;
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
