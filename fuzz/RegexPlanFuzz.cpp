// The regular expression front end: any text either compiles or is refused
// with a place inside it and a status line; and what the reading of a
// compiled pattern claims about its matches (RegexSyntax.h) holds for every
// match PCRE2 finds in a subject: one of the literals lies in the match, the
// text before it made of the anchor's prefix bytes and at least as long as
// its fewest, and an ASCII byte in it where the reading says so. The scan
// runs PCRE2 only where these claims allow a match, so a wrong claim would
// lose matches.
//
// With bit 2 of the options, the pattern and the subject are built from
// tables instead (classes negated or not, named, caseless letters that fold
// beyond ASCII, quantifiers and groups; text of those letters), and the
// engine's search of the subject as a file must find exactly the matches of
// a plain PCRE2 loop over the whole text: a claim that wrongly rules out a
// place loses matches there.
//
// Input: options (bit 0 ignore case, bit 1 whole words, bit 2 built), then
// the pattern up to the first NUL byte, then the subject.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/PatternError.h"
#include "engine/PreparedPattern.h"
#include "engine/Regex.h"
#include "engine/RegexSyntax.h"
#include "engine/Scanner.h"

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "regular expression plan: %s\n", what);
        std::abort();
    }
}

bool LiteralAt(const engine::Form& literal, std::string_view subject, std::size_t at) {
    const auto length = static_cast<std::size_t>(literal.Length());
    if (at + length > subject.size()) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(subject[at + i]);
        if ((b | static_cast<unsigned char>(literal.masks[i])) !=
            static_cast<unsigned char>(literal.values[i])) {
            return false;
        }
    }
    return true;
}

// Whether the anchor's literal lies in [start, end) with only prefix bytes,
// at least minBytes of them, between start and the literal.
bool AnchorHolds(const engine::RegexAnchor& anchor, std::string_view subject, std::size_t start,
                 std::size_t end) {
    for (std::size_t at = start; at < end; ++at) {
        if (at - start >= static_cast<std::size_t>(anchor.prefix.minBytes) &&
            at + static_cast<std::size_t>(anchor.literal.Length()) <= end &&
            LiteralAt(anchor.literal, subject, at)) {
            return true;
        }
        if (!anchor.prefix.bytes.test(static_cast<unsigned char>(subject[at]))) {
            return false;
        }
    }
    return false;
}

void CheckMatch(const engine::RegexPlan& plan, std::string_view subject, std::size_t start,
                std::size_t end) {
    if (!plan.anchors.empty()) {
        Require(std::any_of(plan.anchors.begin(), plan.anchors.end(),
                            [&](const engine::RegexAnchor& anchor) {
                                return AnchorHolds(anchor, subject, start, end);
                            }),
                "a match holds none of the literals");
    }
    if (plan.needsAscii) {
        Require(std::any_of(subject.begin() + std::ptrdiff_t(start),
                            subject.begin() + std::ptrdiff_t(end),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
                "a match without an ASCII byte");
    }
}

// Pieces of patterns: each byte of the input picks one.
constexpr const char* kPatternPieces[] = {
    "a",
    "b",
    "k",
    "s",
    "\xC3\xA9",
    "@",
    "\\.",
    "x",
    "[^[:space:]]",
    "[[:alnum:]]",
    "[^[:alnum:]]",
    "[^[:^alpha:]]",
    "[[:punct:]]",
    "[^[:upper:]]",
    "[^\\s]",
    "[^\\d]",
    "[^\\w]",
    "[\\w-]",
    "[^\xC3\xA9]",
    "[^k]",
    "[^a-c]",
    "[A-Z]",
    "[^\\h\\v]",
    "[^\\Wk]",
    "\\s",
    "\\w",
    "\\d",
    "\\S",
    ".",
    "(?:",
    ")",
    "|",
    "+",
    "*",
    "?",
    "{2}",
    "^",
    "$",
    "\\b",
    "[^\xE2\x84\xAA]",
};

// Pieces of subjects: letters whose cases fold beyond ASCII (the Kelvin sign,
// the long s), spaces and line ends, digits, signs.
constexpr const char* kSubjectPieces[] = {
    "a",        "A",    "b", "B", "k",  "K",  "s", "S", "x", "\xC3\xA9",
    "\xC3\x89", "@",    ".", " ", "\t", "\n", "1", "-", "_", "\xE2\x84\xAA",
    "\xC5\xBF", "\xFF",
};

template <std::size_t N>
std::string Build(std::string_view picks, const char* const (&pieces)[N]) {
    std::string built;
    for (const char pick : picks) {
        built += pieces[static_cast<unsigned char>(pick) % N];
    }
    return built;
}

using Span = std::pair<std::int64_t, std::int64_t>;  // 1-based position, length

// The engine's matches of the subject; nothing when it says it could not
// search the whole text.
std::optional<std::vector<Span>> EngineMatches(std::string_view subject, std::string_view pattern,
                                               const engine::PatternOptions& options) {
    const engine::PreparedPattern prepared(pattern, options);
    Require(prepared.Valid(), "a compiled pattern was refused");
    engine::Scanner scanner(prepared);
    engine::MemorySource source(subject);
    engine::Scan scan = scanner.Feed(source);
    Require(scan.IsOpen(), "the subject does not open");
    scan.ReadBlock();
    std::vector<Span> found;
    while (scan.FindFirstChar()) {
        if (scan.MatchRest()) {
            found.emplace_back(scan.MatchPosition(), scan.MatchLength());
        }
    }
    return scan.PartlySearched() ? std::nullopt : std::optional(found);
}

// The text between a match's ends, taken either way round (\K can put its
// start after its end).
std::string_view MatchedText(std::string_view subject, pcre2_match_data* match) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
    const auto [low, high] = std::minmax(ovector[0], ovector[1]);
    return subject.substr(low, high - low);
}

// Whether text is UTF-8 as PCRE2 takes it: shortest forms, no surrogates,
// nothing past U+10FFFF.
bool WellFormed(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size()) {
            return false;
        }
        std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = point << 6 | (next & 0x3Fu);
        }
        constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < Least[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
            return false;
        }
        i += length;
    }
    return true;
}

void PrintSpans(const char* who, const std::vector<Span>& spans) {
    std::fprintf(stderr, "%s:", who);
    for (const auto& [position, length] : spans) {
        std::fprintf(stderr, " %lld+%lld", static_cast<long long>(position),
                     static_cast<long long>(length));
    }
    std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const bool built = (data[0] & 4) != 0;
    std::string_view pattern = rest.substr(0, nul);
    std::string_view subject = nul == std::string_view::npos ? "" : rest.substr(nul + 1);
    if (pattern.size() > 256 || subject.size() > 4096) {
        return 0;
    }
    std::string builtPattern;
    std::string builtSubject;
    if (built) {
        builtPattern = Build(pattern, kPatternPieces);
        builtSubject = Build(subject, kSubjectPieces);
        pattern = builtPattern;
        subject = builtSubject;
    }
    const engine::PatternOptions options{.ignoreCase = (data[0] & 1) != 0,
                                         .kind = engine::PatternKind::Regex,
                                         .wholeWords = (data[0] & 2) != 0};
    const engine::CompiledRegex compiled = engine::CompileRegex(pattern, options);
    if (!compiled.regex) {
        Require(compiled.error.has_value(), "refused without a reason");
        Require(compiled.error->offset == engine::PatternError::NoOffset ||
                    compiled.error->offset <= pattern.size(),
                "a refusal outside the text");
        Require(
            !engine::PatternErrorText(engine::PatternKind::Regex, pattern, *compiled.error).empty(),
            "no status line");
        return 0;
    }
    const engine::RegexPlan& plan = compiled.regex->Plan();
    pcre2_match_data* match = pcre2_match_data_create(1, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, 100000);
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    std::vector<Span> whole;
    bool limited = false;
    PCRE2_SIZE from = 0;
    while (from <= subject.size()) {
        // PCRE2 as the engine runs it on the whole text: its JIT where the
        // pattern has one, except for a match over a byte that begins no
        // character, which PCRE2 10.42's JIT can make and the interpreter
        // does not. (The two also differ on what ends at a stray byte: the
        // interpreter takes it for the subject's end, so that no line starts
        // after a line end before it; the JIT does not.)
        int rc = pcre2_match(compiled.regex->Code(), bytes, subject.size(), from, PCRE2_NOTEMPTY,
                             match, context);
        if (rc >= 0 && !WellFormed(MatchedText(subject, match))) {
            rc = pcre2_match(compiled.regex->Code(), bytes, subject.size(), from,
                             PCRE2_NOTEMPTY | PCRE2_NO_JIT, match, context);
        }
        if (rc < 0) {
            limited = rc != PCRE2_ERROR_NOMATCH;
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        if (ovector[1] <= ovector[0]) {
            break;  // \K can report a match that ends before it starts
        }
        CheckMatch(plan, subject, ovector[0], ovector[1]);
        whole.emplace_back(static_cast<std::int64_t>(ovector[0]) + 1,
                           static_cast<std::int64_t>(ovector[1] - ovector[0]));
        from = ovector[1];
    }
    pcre2_match_context_free(context);
    pcre2_match_data_free(match);
    if (built && !limited) {
        const auto found = EngineMatches(subject, pattern, options);
        if (found && *found != whole) {
            PrintSpans("engine", *found);
            PrintSpans("whole text", whole);
        }
        Require(!found || *found == whole, "the engine and a search of the whole text differ");
    }
    return 0;
}
