// What the reading of a regular expression's text says about its matches
// (RegexSyntax.h), and that searching with it finds what the search without
// it finds.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RegexModel.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/RegexSyntax.h"

using engine::PatternKind;
using engine::PatternOptions;
using enginetest::TempDir;

namespace {

// The anchors as text: "literal<min,bytes>" each, letters of either case in
// upper case, the prefix's bytes counted.
std::string Describe(const engine::RegexPlan& plan) {
    std::string text;
    for (const engine::RegexAnchor& anchor : plan.anchors) {
        for (std::size_t i = 0; i < anchor.literal.values.size(); ++i) {
            const char c = anchor.literal.values[i];
            text += anchor.literal.masks[i] == '\x20' ? static_cast<char>(c & ~0x20) : c;
        }
        text += "<" + std::to_string(anchor.prefix.minBytes) + "," +
                std::to_string(anchor.prefix.bytes.count()) + "> ";
    }
    return text + (plan.needsAscii ? "ascii" : "any");
}

}  // namespace

TEST(RegexPlan, FindsTheLiteralsEveryMatchHolds) {
    struct Case {
        const char* pattern;
        bool caseless;
        const char* plan;
    };
    // 128 high bytes go with every class that reaches beyond ASCII.
    const Case cases[] = {
        {"Zanahoria_\\w+", false, "Zanahoria_<0,0> ascii"},
        {"\\w+@gnu\\.org", false, "@gnu.org<1,191> ascii"},
        {"\\d{4}-\\d{2}-\\d{2}", false, "-<4,138> ascii"},
        {"[A-Z]{2,}_[A-Z]{2,}", false, "_<2,26> ascii"},
        {"error|warning|failed", false, "error<0,0> warning<0,0> failed<0,0> ascii"},
        {"\\b[a-z]+ing\\b", false, "ing<1,26> ascii"},
        {"(?:foo|ba+r)\\s*=", false, "foo<0,0> ba<0,0> ascii"},
        {"(?:foo|ba+r)\\s*=", true, "FOO<0,0> BA<0,0> ascii"},
        {"año.*x", false, "año<0,0> ascii"},
        {"año|x", true, "A<0,0> X<0,0> ascii"},  // 'ñ' folds beyond ASCII: no literal
        {"ask", true, "A<0,0> ascii"},  // 's' and 'k' fold with the long s and the Kelvin sign
        {"[^\"]*\"", false, "\"<0,255> ascii"},
        {"a?b*", false, "any"},
        {"(?i)abc", false, "any"},
        {"\\Qa.b\\E", false, "any"},
        {"x{2,}yz", false, "yz<2,1> ascii"},
        {"(?<=ab)cd(?=ef)", false, "cd<0,0> ascii"},
        {"[a-z\\d]+\\.[[:alpha:]]", false, ".<1,164> ascii"},
        // "[:" that names no class is two members: the class ends at the
        // first "]", and "c:]]" is a second alternative without "zz".
        {"zz[a[:b]|c:]]", false, "any"},
        {"[[:^alpha:]]x", false, "any"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(engine::PlanRegex(c.pattern, c.caseless)), c.plan) << c.pattern;
    }
}

// Random text of a few letters, digits, punctuation, line ends and bytes
// beyond ASCII over two blocks: every pattern finds with its anchors what the
// whole-file model finds, as it is and caseless in every encoding.
TEST(RegexPlan, SearchingNearAnchorsFindsWhatTheModelFinds) {
    std::mt19937 random(20250321);
    const std::string alphabet = "aabbcxyz  .-_@\n\r09\xC3\xB1\xC3\x91\xFF";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string content(2 * engine::BlockSize + 99, 'a');
    for (char& c : content) {
        c = alphabet[pick(random)];
    }
    const char* patterns[] = {
        "ab+c",         "\\w+@\\w+", "[a-c]+-\\d", "(?:xy|b\\.)z", "\\bab\\b", "a[^\\n]*z",
        "[xyz]{2}_",    "ñ\\w*b",    "(a|b)+c",    "\\d\\s+\\d",   "y$",       "^ab",
        "[[:alpha:]]@", "(?<=a)bc",  "..-",        "xyz|abc|\\d9",
    };
    TempDir dir;
    const auto path = dir.Write("f", content);
    for (const char* pattern : patterns) {
        for (const bool both : {false, true}) {
            const PatternOptions options{
                .ignoreCase = both, .allEncodings = both, .kind = PatternKind::Regex};
            EXPECT_EQ(enginetest::Describe(enginetest::EngineMatches(path, pattern, options)),
                      enginetest::Describe(enginetest::RegexModel(content, pattern, options)))
                << pattern << (both ? ", caseless in every encoding" : "");
        }
    }
}

// A negated class holds every byte that its class does not surely hold: a
// named class or a caseless member beyond ASCII must not make the reader
// think that the negation leaves out ASCII bytes it keeps.
TEST(RegexPlan, NegatedClassesKeepEveryMatch) {
    struct Case {
        const char* pattern;
        bool caseless;
        const char* text;
    };
    const Case cases[] = {
        {"[^[:space:]]+@example\\.com", false, "mail user@example.com now"},
        {"[^[:alnum:]]x", false, "a-x bx .x"},
        {"[^[:^alpha:]]-", false, "a- 1- b-"},
        {"[^\\s]+@example\\.com", true, "user@example.com USER@EXAMPLE.COM"},
        {"[^\\d]z", true, "az 1z Bz"},
        {"[^\\wé]k", true, "ak -k éK"},
        {"[^é]x", true, "ax éx Éx"},
        {"[^\\h\\v]y", true, "Ay \ty"},
        {"[^k]s", true, "as ks Ks"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.Write("f", c.text);
        const PatternOptions options{.ignoreCase = c.caseless, .kind = PatternKind::Regex};
        const auto model = enginetest::RegexModel(c.text, c.pattern, options);
        EXPECT_FALSE(model.empty()) << c.pattern;
        EXPECT_EQ(enginetest::Describe(enginetest::EngineMatches(path, c.pattern, options)),
                  enginetest::Describe(model))
            << c.pattern << (c.caseless ? ", caseless" : "");
    }
}
