/*
 * Turns the words of a probe command line into an Options value, or into nothing when they do not
 * fit. ParseOptions walks them once from left to right, flags first, then exactly two words for
 * the text and the directory. Numeric values pass through ParseNumber, sizes and days through the
 * walk helpers, and a bad one ends the parse at once. PatternOptionsOf later picks out of the
 * result the part that describes the pattern.
 */
#include <cstdlib>
#include <exception>
#include <string>

#include "Modes.h"
#include "engine/Engine.h"

namespace probe {

namespace {

// Rejects trailing characters by comparing how much stoi consumed with the length: "12x" uses 2 of
// 3 characters and fails. Text without digits and values too big for an int arrive as exceptions.
// `number` is already overwritten when the range check fails, so the caller must drop it on false.
bool ParseNumber(const std::string& value, int& number, int least, int most) {
    std::size_t used = 0;
    try {
        number = std::stoi(value, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == value.size() && number >= least && number <= most;
}

}  // namespace

std::optional<Options> ParseOptions(const Arguments& arguments, bool takesWindowOptions) {
    Options options;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Guards every ++i below. A flag that lacks its value matches no branch and ends up in the
        // last one, as if it were the text.
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--radius" && hasValue) {
            if (!ParseNumber(arguments[++i], options.radius, 0, engine::QuoteReadSize)) {
                return std::nullopt;
            }
        } else if (arg == "--threads" && hasValue) {
            // The least value is 1, so the 0 that means one thread per core comes only from
            // leaving the flag out.
            if (!ParseNumber(arguments[++i], options.threads, 1, 1024)) {
                return std::nullopt;
            }
        } else if (arg == "--ignore-case") {
            options.ignoreCase = true;
        } else if (arg == "--all-encodings") {
            options.allEncodings = true;
        } else if (arg == "--regex") {
            options.kind = engine::PatternKind::Regex;
        } else if (arg == "--hex") {
            options.kind = engine::PatternKind::Bytes;
        } else if (arg == "--word") {
            options.wholeWords = true;
        } else if (arg == "--subdirs") {
            options.subdirs = true;
        } else if (arg == "--mask" && hasValue) {
            options.mask = arguments[++i];
        } else if (arg == "--exclude" && hasValue) {
            options.exclude = arguments[++i];
        } else if (arg == "--skip-binary") {
            options.skipBinary = true;
        } else if (arg == "--inside" || arg == "--no-inside") {
            options.inside = arg == "--inside";
        } else if (!takesWindowOptions && arg == "--skip-hidden") {
            options.skipHidden = true;
        } else if (!takesWindowOptions && (arg == "--min-size" || arg == "--max-size") &&
                   hasValue) {
            const std::optional<std::int64_t> size = walk::ParseSize(arguments[++i]);
            if (!size) {
                return std::nullopt;
            }
            (arg == "--min-size" ? options.limits.minSize : options.limits.maxSize) = *size;
        } else if (!takesWindowOptions && (arg == "--newer" || arg == "--older") && hasValue) {
            const std::optional<std::int64_t> day = walk::ParseDay(arguments[++i]);
            if (!day) {
                return std::nullopt;
            }
            (arg == "--newer" ? options.limits.modifiedFrom : options.limits.modifiedBefore) = *day;
        } else if (arg == "--file" && hasValue && takesWindowOptions) {
            options.file = arguments[++i];
        } else if (arg == "--stop-after" && hasValue && takesWindowOptions) {
            options.stopAfterMs = std::atoi(arguments[++i].c_str());
        } else if (arg == "--export" && hasValue && takesWindowOptions) {
            options.exportPath = arguments[++i];
        } else if (arg == "--settings" && hasValue && takesWindowOptions) {
            options.settingsFile = arguments[++i];
        } else if (arg == "--copy-all" && takesWindowOptions) {
            options.copyAll = true;
        } else if (arg == "--") {
            // Steps past the marker, so that a text spelled like a flag can be searched: "--
            // --quiet DIR" looks for "--quiet".
            ++i;
            break;
        } else {
            break;
        }
    }
    // Here i is at most the size, so the unsigned subtraction cannot wrap. An unknown flag before
    // TEXT and DIR leaves three words and is refused.
    if (arguments.size() - i != 2) {
        return std::nullopt;
    }
    options.text = arguments[i];
    options.dir = arguments[i + 1];
    return options;
}

engine::PatternOptions PatternOptionsOf(const Options& options) {
    return {.ignoreCase = options.ignoreCase,
            .allEncodings = options.allEncodings,
            .kind = options.kind,
            .wholeWords = options.wholeWords,
            .skipBinary = options.skipBinary};
}

}  // namespace probe
