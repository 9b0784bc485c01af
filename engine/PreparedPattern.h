#pragma once
// A search text made ready to scan for, once per search: its forms (literal
// text and byte sequences, Forms.h) or its compiled regular expression
// (Regex.h). Immutable once made, so the scanners of every worker are
// prepared from one (Scanner.h); a copy costs the forms' bytes and shares
// the compiled expression.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Forms.h"

namespace engine {

class Regex;

class PreparedPattern {
  public:
    // Which search runs the pattern: the forms, a regular expression, or
    // none (a text that is not a valid pattern of its kind).
    enum class Searcher : std::uint8_t { Forms, Regex, None };

    // `utf8Text` under the options that its kind uses (EffectiveOptions).
    explicit PreparedPattern(std::string_view utf8Text, PatternOptions options = {});

    // False when the text is not a valid pattern of its kind (PatternError.h
    // says why); such a pattern finds nothing.
    bool Valid() const { return valid_; }
    const PatternOptions& Options() const { return options_; }
    Searcher Kind() const { return searcher_; }
    // The forms to look for; empty for a regular expression, for an invalid
    // pattern and for text that no encoding can write.
    const std::vector<Form>& Forms() const { return forms_; }
    // Whether a range of a file scanned on its own finds the matches that
    // begin in it: false for an expression whose matches may begin after
    // their attempt (\K), which the scan of the range before would miss.
    bool ScansInPieces() const;
    // The compiled expression; null unless Kind() is Regex.
    const std::shared_ptr<const Regex>& Expression() const { return regex_; }

  private:
    PatternOptions options_;
    Searcher searcher_ = Searcher::None;
    bool valid_ = true;
    std::vector<Form> forms_;
    std::shared_ptr<const Regex> regex_;
};

}  // namespace engine
