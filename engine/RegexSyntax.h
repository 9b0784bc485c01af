#pragma once
// What a regular expression's own text says about its matches, read without
// PCRE2: the literal texts every match must hold (anchors), what may stand
// before them, and whether every match holds an ASCII character. The regular
// expression scan uses this to run PCRE2 only near an anchor's occurrences.
//
// The reading is conservative: it knows a plain subset of the syntax
// (literals, classes, the common escapes, groups, alternatives, quantifiers,
// lookarounds) and gives up on the rest (inline options, \Q...\E, verbs,
// references, recursion, conditionals...), which then leaves the search to
// PCRE2 alone. Anything it does say holds for every match PCRE2 finds.

#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Forms.h"

namespace engine {

// The bytes text may consist of before an anchor, and how many at least.
struct AnchorPrefix {
    std::bitset<256> bytes;     // every byte the text before the anchor may hold
    std::int64_t minBytes = 0;  // the fewest bytes it can have
};

struct RegexAnchor {
    Form literal;  // exact bytes, or ASCII letters in either case
    AnchorPrefix prefix;
};

struct RegexPlan {
    // Every match holds one of these literals (one from each alternative of
    // the pattern), and the text from the match's start up to that literal is
    // made of the anchor's prefix bytes. Empty when nothing is known.
    std::vector<RegexAnchor> anchors;
    // Every match holds at least one ASCII character.
    bool needsAscii = false;
};

// `caseless` is the compile option, with Unicode folding. Meant for a
// pattern that compiled; any other text gives an empty plan or one that holds
// only if PCRE2 would accept the text.
RegexPlan PlanRegex(std::string_view pattern, bool caseless);

}  // namespace engine
