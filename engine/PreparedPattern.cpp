/*
 * Turns a search text into forms or a compiled expression, by its kind. The constructor settles
 * the options first, and each later step reads that settled copy.
 */
#include "engine/PreparedPattern.h"

#include <utility>

#include "engine/HexBytes.h"
#include "engine/Regex.h"

namespace engine {

PatternOptions EffectiveOptions(PatternOptions options) {
    if (options.kind == PatternKind::Bytes) {
        options.ignoreCase = false;
        options.allEncodings = false;
        options.wholeWords = false;
    }
    return options;
}

PreparedPattern::PreparedPattern(std::string_view utf8Text, PatternOptions options)
    : options_(EffectiveOptions(options)) {
    switch (options_.kind) {
        case PatternKind::Literal:
            forms_ = BuildForms(utf8Text, options_);
            searcher_ = Searcher::Forms;
            break;
        case PatternKind::Bytes: {
            HexBytes bytes = ParseHexBytes(utf8Text);
            valid_ = !bytes.error;
            if (valid_) {
                forms_.push_back(std::move(bytes.form));
            }
            // Invalid bytes still give Forms here, over an empty list, so Valid() tells the
            // failure and Searcher::None does not.
            searcher_ = Searcher::Forms;
            break;
        }
        case PatternKind::Regex: {
            CompiledRegex compiled = CompileRegex(utf8Text, options_);
            valid_ = !compiled.error;
            regex_ = std::move(compiled.regex);
            searcher_ = valid_ ? Searcher::Regex : Searcher::None;
            break;
        }
    }
}

bool PreparedPattern::ScansInPieces() const {
    // A null regex_, as with forms or a failed compile, answers true; testing it first also guards
    // the call.
    return regex_ == nullptr || !regex_->KeepsOut();
}

}  // namespace engine
