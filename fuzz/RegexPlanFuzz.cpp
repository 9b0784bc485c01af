// The regular expression front end: any text either compiles or is refused
// with a place inside it and a status line; and what the reading of a
// compiled pattern claims about its matches (RegexSyntax.h) holds for every
// match PCRE2 finds in a subject: one of the literals lies in the match, the
// text before it made of the anchor's prefix bytes and at least as long as
// its fewest, and an ASCII byte in it where the reading says so. The scan
// runs PCRE2 only where these claims allow a match, so a wrong claim would
// lose matches.
//
// Input: options (bit 0 ignore case, bit 1 whole words), then the pattern up
// to the first NUL byte, then the subject.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/Engine.h"
#include "engine/PatternError.h"
#include "engine/Regex.h"
#include "engine/RegexSyntax.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view pattern = rest.substr(0, nul);
    const std::string_view subject = nul == std::string_view::npos ? "" : rest.substr(nul + 1);
    if (pattern.size() > 256 || subject.size() > 4096) {
        return 0;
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
    PCRE2_SIZE from = 0;
    while (from <= subject.size()) {
        const int rc = pcre2_match(compiled.regex->Code(), bytes, subject.size(), from,
                                   PCRE2_NOTEMPTY, match, context);
        if (rc < 0) {
            break;  // no more matches, or a limit
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        if (ovector[1] <= ovector[0]) {
            break;  // \K can report a match that ends before it starts
        }
        CheckMatch(plan, subject, ovector[0], ovector[1]);
        from = ovector[1];
    }
    pcre2_match_context_free(context);
    pcre2_match_data_free(match);
    return 0;
}
