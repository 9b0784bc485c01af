#include "engine/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>

#include "engine/RegexErrors.h"

namespace engine {

namespace {

constexpr std::uint32_t CompileOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF |
                                         PCRE2_MULTILINE | PCRE2_NEVER_BACKSLASH_C |
                                         PCRE2_USE_OFFSET_LIMIT;

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using CodeHandle = std::unique_ptr<pcre2_code, CodeDeleter>;

struct ContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

struct Compiled {
    CodeHandle code;
    int error = 0;
    PCRE2_SIZE offset = 0;
};

Compiled Compile(std::string_view text, std::uint32_t options) {
    const std::unique_ptr<pcre2_compile_context, ContextDeleter> context(
        pcre2_compile_context_create(nullptr));
    if (context) {
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    }
    Compiled compiled;
    compiled.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                      options, &compiled.error, &compiled.offset, context.get()));
    return compiled;
}

// The options a pattern may set only at its very start, "(*UTF)" or
// "(*LIMIT_MATCH=1000)": they must stay in front of the whole-word wrapper.
// Verbs that act where they stand, "(*FAIL)" or "(*ACCEPT)", belong inside it.
std::size_t LeadingVerbsLength(std::string_view text) {
    static constexpr std::string_view Settings[] = {
        "UTF",
        "UCP",
        "NOTEMPTY",
        "NOTEMPTY_ATSTART",
        "NO_AUTO_POSSESS",
        "NO_DOTSTAR_ANCHOR",
        "NO_JIT",
        "NO_START_OPT",
        "CR",
        "LF",
        "CRLF",
        "ANYCRLF",
        "ANY",
        "NUL",
        "BSR_ANYCRLF",
        "BSR_UNICODE",
    };
    static constexpr std::string_view Limits[] = {
        "LIMIT_HEAP=", "LIMIT_MATCH=", "LIMIT_DEPTH=", "LIMIT_RECURSION="};
    std::size_t at = 0;
    while (text.substr(at, 2) == "(*") {
        const std::size_t end = text.find(')', at + 2);
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view name = text.substr(at + 2, end - at - 2);
        const auto isLimit = [name](std::string_view limit) {
            return name.starts_with(limit) && name.size() > limit.size() &&
                   std::all_of(name.begin() + std::ptrdiff_t(limit.size()), name.end(),
                               [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        };
        if (std::find(std::begin(Settings), std::end(Settings), name) == std::end(Settings) &&
            std::none_of(std::begin(Limits), std::end(Limits), isLimit)) {
            break;
        }
        at = end + 1;
    }
    return at;
}

// `before` TEXT `after`, with the settings TEXT opens with kept in front, after
// `settings`. \E ends a \Q that the text left open; a line end, tried when
// that is not enough, ends a comment of the extended syntax that ran to its
// end. `compiledText` gets the text that compiled.
Compiled CompileAround(std::string_view text, std::string_view settings, std::string_view before,
                       std::string_view after, std::uint32_t options,
                       std::string* compiledText = nullptr) {
    const std::size_t verbs = LeadingVerbsLength(text);
    const std::string front =
        std::string(settings) + std::string(text.substr(0, verbs)) + std::string(before);
    for (const char* close : {"\\E", "\n\\E"}) {
        std::string wrapped = front + std::string(text.substr(verbs)) + close + std::string(after);
        Compiled compiled = Compile(wrapped, options);
        if (compiled.code) {
            if (compiledText != nullptr) {
                *compiledText = std::move(wrapped);
            }
            return compiled;
        }
    }
    return {};
}

std::size_t InfoSize(const pcre2_code* code, std::uint32_t what);

// PCRE2 10.42's JIT, on subjects that are not all UTF-8, can miss matches
// of a caseless negated class of one character with more than one other case
// (`[^k]`: k, K and the Kelvin sign; s, the long s; sigma, micro...) and
// report false ones. Such a pattern is left to the interpreter. Any class
// `[^c]` of one letter among k and s, one character past ASCII or one given by
// its code counts, in a pattern that may be caseless.
bool JitMayMiss(std::string_view text, bool ignoreCase) {
    if (!ignoreCase && text.find("(?") == std::string_view::npos) {
        return false;
    }
    for (std::size_t at = text.find("[^"); at != std::string_view::npos;
         at = text.find("[^", at + 2)) {
        const std::string_view member = text.substr(at + 2, text.find(']', at + 3) - at - 2);
        if (member.empty()) {
            continue;
        }
        const auto first = static_cast<unsigned char>(member[0]);
        const bool foldsWide = member.size() == 1 &&
                               std::string_view("kKsS").find(member[0]) != std::string_view::npos;
        const bool wide = first >= 0x80 && member.size() <= 4;
        const bool byCode =
            first == '\\' && member.size() > 1 &&
            std::string_view("xoNu0123456789").find(member[1]) != std::string_view::npos;
        if (foldsWide || wide || byCode) {
            return true;
        }
    }
    return false;
}

RegexCode ForMatching(Compiled compiled, std::uint32_t jitOptions, bool interpreted = false) {
    if (!compiled.code) {
        return {};
    }
    if (interpreted) {
        return {compiled.code.release(), false};
    }
    // A pattern that opens with (*NO_JIT) compiles for the JIT "successfully"
    // into nothing, and the JIT's match then fails every time.
    const bool jit = pcre2_jit_compile(compiled.code.get(), jitOptions) == 0 &&
                     InfoSize(compiled.code.get(), PCRE2_INFO_JITSIZE) > 0;
    return {compiled.code.release(), jit};
}

// Where the text holds the escape `\letter` outside \Q...\E.
std::optional<std::size_t> EscapeAt(std::string_view text, char letter) {
    bool quoted = false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\\') {
            continue;
        }
        const char next = text[i + 1];
        if (quoted) {
            quoted = next != 'E';  // any other backslash is itself there
            i += quoted ? 0 : 1;
            continue;
        }
        if (next == letter) {
            return i;
        }
        quoted = next == 'Q';
        ++i;  // the escaped character
    }
    return std::nullopt;
}

std::uint32_t Info(const pcre2_code* code, std::uint32_t what) {
    std::uint32_t value = 0;
    pcre2_pattern_info(code, what, &value);
    return value;
}

std::size_t InfoSize(const pcre2_code* code, std::uint32_t what) {
    std::size_t value = 0;
    pcre2_pattern_info(code, what, &value);
    return value;
}

}  // namespace

Regex::Regex(RegexTraits traits, RegexCode code, RegexCode bounded, RegexPlan plan)
    : code_(code), bounded_(bounded), traits_(traits), plan_(std::move(plan)) {
    const std::int64_t lookbehind = Info(code_.code, PCRE2_INFO_MAXLOOKBEHIND);
    // A lookbehind moves back at most that many characters of up to 4 bytes;
    // nested ones may move further, which the factor 4 allows for.
    contextBytes_ = std::clamp<std::int64_t>(16 * lookbehind + 64, 64, MaxContextBytes);
    const auto asciiUnit = [this](std::uint32_t type, std::uint32_t unit) {
        return Info(code_.code, type) == 1 && Info(code_.code, unit) < 0x80;
    };
    needsAscii_ = plan_.needsAscii ||
                  asciiUnit(PCRE2_INFO_FIRSTCODETYPE, PCRE2_INFO_FIRSTCODEUNIT) ||
                  asciiUnit(PCRE2_INFO_LASTCODETYPE, PCRE2_INFO_LASTCODEUNIT);
}

Regex::~Regex() {
    pcre2_code_free(bounded_.code);
    pcre2_code_free(code_.code);
}

CompiledRegex CompileRegex(std::string_view text, const PatternOptions& options) {
    const std::uint32_t compileOptions = CompileOptions | (options.ignoreCase ? PCRE2_CASELESS : 0);
    // The text alone first: its faults are reported at their place in it.
    Compiled compiled = Compile(text, compileOptions);
    if (!compiled.code) {
        return {nullptr, PatternError{std::min<std::size_t>(compiled.offset, text.size()),
                                      RegexErrorReason(compiled.error)}};
    }
    // \G names the start of a match attempt: a search that starts PCRE2 at
    // the places a match may lie, block by block, has no single start for it.
    if (const auto at = EscapeAt(text, 'G')) {
        return {nullptr,
                PatternError{*at, "no se admite \\G: la búsqueda no empieza en un único punto"}};
    }
    if (16 * std::int64_t{Info(compiled.code.get(), PCRE2_INFO_MAXLOOKBEHIND)} + 64 >
        Regex::MaxContextBytes) {
        return {nullptr, PatternError{PatternError::NoOffset,
                                      "la aserción hacia atrás es demasiado larga (" +
                                          std::to_string(Regex::MaxLookbehind) +
                                          " caracteres como máximo)"}};
    }
    std::string matched(text);
    if (options.wholeWords) {
        compiled = CompileAround(text, "", "(?<!\\w)(?:", ")(?!\\w)", compileOptions, &matched);
        if (!compiled.code) {
            return {nullptr, PatternError{text.size(), "no admite \"Palabras completas\""}};
        }
    }
    // The repeats stay greedy, not possessive, so that a match that the
    // callout refuses can end earlier.
    Compiled bounded =
        CompileAround(matched, "(*NO_AUTO_POSSESS)", "(?:", ")(?C1)", compileOptions);
    RegexPlan plan = PlanRegex(text, options.ignoreCase);
    const bool keepsOut = EscapeAt(text, 'K').has_value();
    const bool interpreted = JitMayMiss(text, options.ignoreCase);
    // (*ACCEPT) ends a match where it stands, before the wrapper's check of
    // what follows: the scan checks it on the match instead.
    const bool checksEnd = options.wholeWords && text.find("(*ACCEPT") != std::string_view::npos;
    return {std::make_shared<const Regex>(
                RegexTraits{.keepsOut = keepsOut, .checksWordEnd = checksEnd},
                ForMatching(std::move(compiled),
                            PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_SOFT | PCRE2_JIT_PARTIAL_HARD,
                            interpreted),
                ForMatching(std::move(bounded), PCRE2_JIT_COMPLETE, interpreted), std::move(plan)),
            std::nullopt};
}

}  // namespace engine
