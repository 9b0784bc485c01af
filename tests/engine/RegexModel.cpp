/*
 * Finds the expected matches by turning the file into one UTF-8 text per encoding and running the
 * same compiled pattern over each. Next to each text goes a table from its bytes back to file
 * offsets, so matches from different encodings can be compared and merged in file terms. The merge
 * loop keeps one pending match per view, takes the best, and moves a shared file offset past it
 * before asking again. The engine's own results are brought into the same match type, and both
 * lists can be printed as text for comparison.
 */
#include "RegexModel.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

#include "TestSupport.h"

namespace enginetest {

namespace {

using engine::Encoding;

// The file's characters as UTF-8, with the file offset of every byte and one
// more for the end.
struct Decoded {
    std::string text;
    std::vector<std::int64_t> offsets;
};

// Every byte of c gets the offset where c starts in the file, so the entry just after a match
// tells where the next character starts, and lengths come out in file bytes. Windows-1252 "h\xE9"
// becomes three bytes with offsets 0, 1, 1 and the end 2: a match of both is 2 long.
void AppendUtf8(Decoded& decoded, char32_t c, std::int64_t offset) {
    const std::string bytes = Utf8Of(c);
    decoded.text += bytes;
    decoded.offsets.insert(decoded.offsets.end(), bytes.size(), offset);
}

Decoded Decode(std::string_view file, Encoding encoding) {
    Decoded decoded;
    const auto byte = [file](std::size_t i) { return static_cast<unsigned char>(file[i]); };
    switch (encoding) {
        case Encoding::Utf8:
            decoded.text = file;
            // Runs one past the last byte to add the end entry here, which is why this case
            // returns before the shared push below.
            for (std::size_t i = 0; i <= file.size(); ++i) {
                decoded.offsets.push_back(static_cast<std::int64_t>(i));
            }
            return decoded;
        case Encoding::Windows1252:
            for (std::size_t i = 0; i < file.size(); ++i) {
                AppendUtf8(decoded, engine::Windows1252Char(byte(i)), static_cast<std::int64_t>(i));
            }
            break;
        case Encoding::Utf16LE:
        case Encoding::Utf16BE: {
            const bool big = encoding == Encoding::Utf16BE;
            const auto unit = [&](std::size_t i) -> char32_t {
                return big ? (byte(i) << 8 | byte(i + 1)) : (byte(i + 1) << 8 | byte(i));
            };
            std::size_t i = 0;
            for (; i + 1 < file.size(); i += 2) {
                const char32_t u = unit(i);
                const auto at = static_cast<std::int64_t>(i);
                const bool high = u >= 0xD800 && u <= 0xDBFF;
                const bool low = u >= 0xDC00 && u <= 0xDFFF;
                // The bound on i + 3 keeps the look at the second unit inside the file. D83D DE00
                // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one character at the first
                // unit's offset, 4 file bytes long.
                if (high && i + 3 < file.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
                    AppendUtf8(decoded, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00),
                               at);
                    i += 2;
                } else if (high || low) {
                    decoded.text += '\xFF';  // no character: never matched
                    decoded.offsets.push_back(at);
                } else {
                    AppendUtf8(decoded, u, at);
                }
            }
            // An odd last byte belongs to no unit, so the end is where the units stop: 4 in a file
            // of 5 bytes, not 5.
            decoded.offsets.push_back(static_cast<std::int64_t>(i));
            return decoded;
        }
    }
    decoded.offsets.push_back(static_cast<std::int64_t>(file.size()));
    return decoded;
}

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

std::unique_ptr<pcre2_code, CodeFree> Compile(const std::string& pattern,
                                              engine::PatternOptions options) {
    // The group keeps an alternation whole: without it, the lookbehind would bind to the first
    // branch of "a|b" and the lookahead to the last. Lookarounds take no characters, so the
    // match's length stays that of the pattern.
    const std::string text = options.wholeWords ? "(?<!\\w)(?:" + pattern + ")(?!\\w)" : pattern;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE |
                                (options.ignoreCase ? PCRE2_CASELESS : 0);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), flags,
                                     &error, &offset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) {
        throw std::invalid_argument("the model cannot compile " + pattern);
    }
    // PCRE2's interpreter checks the subject's UTF-8 from the start offset on
    // at every call: over a file of many matches, the JIT is the one that
    // finishes.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return std::unique_ptr<pcre2_code, CodeFree>(code);
}

}  // namespace

std::vector<ModelMatch> RegexModel(std::string_view file, const std::string& pattern,
                                   engine::PatternOptions options) {
    const auto code = Compile(pattern, options);
    std::vector<Decoded> views;
    std::vector<Encoding> encodings{Encoding::Utf8};
    if (options.allEncodings) {
        encodings = {Encoding::Utf8, Encoding::Windows1252, Encoding::Utf16LE, Encoding::Utf16BE};
    }
    for (const Encoding encoding : encodings) {
        views.push_back(Decode(file, encoding));
    }
    // One pair is enough, as just the whole match is read. A pattern with groups then makes
    // pcre2_match return 0, which is still a match, hence the test for rc >= 0 below.
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    std::vector<ModelMatch> matches;
    std::int64_t from = 0;
    std::vector<std::size_t> starts(views.size(), 0);
    // Each view's first match from its start on (-1: none), kept while it
    // starts at or after `from`.
    std::vector<ModelMatch> next(views.size(), ModelMatch{0, 0, Encoding::Utf8});
    for (;;) {
        ModelMatch best{-1, 0, Encoding::Utf8};
        for (std::size_t v = 0; v < views.size(); ++v) {
            const Decoded& view = views[v];
            // Position 0 means not searched yet. A view at -1 is never searched again: `from` only
            // grows, so a later start would find nothing either.
            if (next[v].position == 0 || (next[v].position > 0 && next[v].position - 1 < from)) {
                std::size_t& start = starts[v];
                // Skips characters that begin before `from`. The whole text is still passed with a
                // start index, not cut there, so lookbehinds and word edges see what comes before.
                // PCRE2_NOTEMPTY makes every match move `from` on, without which the outer loop
                // might not end.
                while (start < view.text.size() && view.offsets[start] < from) {
                    ++start;
                }
                const int rc =
                    pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(view.text.data()),
                                view.text.size(), start, PCRE2_NOTEMPTY, data, nullptr);
                next[v].position = -1;
                if (rc >= 0) {
                    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
                    const std::int64_t begin = view.offsets[ovector[0]];
                    next[v] = {begin + 1, view.offsets[ovector[1]] - begin, encodings[v]};
                }
            }
            const ModelMatch& found = next[v];
            // With "h\w*" on "h\0i\0", UTF-8 finds 1+1 and UTF-16LE 1+4: the longer wins. On plain
            // "hi", UTF-8 and Windows-1252 both find 1+2, and the strict comparison keeps the
            // earlier view.
            if (found.position > 0 &&
                (best.position < 0 || found.position < best.position ||
                 (found.position == best.position && found.length > best.length))) {
                best = found;
            }
        }
        if (best.position < 0) {
            break;
        }
        matches.push_back(best);
        // Turns the 1-based position into the 0-based offset after the match: position 5 and
        // length 4 give 8.
        from = best.position - 1 + best.length;
    }
    pcre2_match_data_free(data);
    return matches;
}

std::vector<ModelMatch> EngineMatches(const std::string& path, const std::string& pattern,
                                      engine::PatternOptions options) {
    const Found found = ScanFile(path, pattern, options);
    std::vector<ModelMatch> matches;
    for (std::size_t i = 0; i < found.positions.size(); ++i) {
        matches.push_back({found.positions[i], found.lengths[i], found.encodings[i]});
    }
    return matches;
}

std::string Describe(const std::vector<ModelMatch>& matches) {
    std::string text;
    for (const ModelMatch& match : matches) {
        // The encoding is part of the text, so two lists that agree on places but not on encodings
        // compare as different.
        text += std::to_string(match.position) + "+" + std::to_string(match.length) + "/" +
                engine::EncodingName(match.encoding) + " ";
    }
    return text.empty() ? "(none)" : text;
}

}  // namespace enginetest
