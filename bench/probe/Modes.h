#pragma once
// The probe's modes. Each mode lives in its own file and takes the arguments
// that follow its flag; it returns the process exit status.

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "walk/FileLimits.h"

namespace probe {

using Arguments = std::vector<std::string>;

// What the modes are asked: [--radius N] [--quiet] [--ignore-case]
// [--all-encodings] [--regex | --hex] [--word] [--subdirs] [--threads N]
// [--mask LIST] [--exclude LIST] [--skip-binary] [--inside | --no-inside] [--file NAME]
// [--stop-after MS] [--export PATH] [--copy-all] TEXT DIR.
struct Options {
    int radius = 10;
    int threads = 0;  // threads that scan files; 0: one per core
    bool quiet = false;
    bool ignoreCase = false;
    bool allEncodings = false;
    engine::PatternKind kind = engine::PatternKind::Literal;
    bool wholeWords = false;
    bool subdirs = false;
    // Which files: masks as typed in the filter box ("*.c;*.h"), names left
    // out, and binary files skipped.
    std::string mask = "*.*";
    std::string exclude;
    bool skipBinary = false;
    // Archives and documents searched inside, as the window does at first.
    bool inside = true;
    // Engine mode: files by size and date (--min-size, --max-size with K, M, G; --newer,
    // --older as YYYY-MM-DD: modified on or after that day, before that day), and
    // names starting with '.' left out (--skip-hidden).
    walk::FileLimits limits;
    bool skipHidden = false;
    std::optional<std::string> file;  // only where the mode takes it
    int stopAfterMs = -1;             // presses "Detiene" this long after the start
    // Window mode: the table exported after the search (--export PATH), as
    // JSON Lines where PATH ends in .jsonl, as CSV otherwise.
    std::optional<std::string> exportPath;
    // Window mode: "Copia todo" after the search (--copy-all).
    bool copyAll = false;
    // Window mode: the window starts with the settings of this file, as the
    // program does with its own (--settings FILE); without it, none.
    std::optional<std::string> settingsFile;
    std::string text;
    std::string dir;
};
// Nothing when the arguments are not of that form.
std::optional<Options> ParseOptions(const Arguments& arguments, bool takesWindowOptions);
// The options the engine is given.
engine::PatternOptions PatternOptionsOf(const Options& options);
// The pattern options as usage text.
inline constexpr const char* PatternUsage =
    "[--ignore-case] [--all-encodings] [--regex | --hex] [--word] [--subdirs] [--threads N] "
    "[--mask LIST] [--exclude LIST] [--skip-binary] [--inside | --no-inside]";

// --engine [--radius N] [--quiet] PATTERN OPTIONS TEXT DIR. A text that is
// not a valid pattern ends the probe with status 2 and the window's message
// on standard error.
int RunEngineMode(const Arguments& arguments);

// [--radius N] [--quiet] PATTERN OPTIONS [--file NAME] [--stop-after MS]
// [--export PATH] [--copy-all] [--settings FILE] TEXT DIR: the real window, offscreen, with the
// options ticked in its Opciones menu. A text that is not a valid pattern
// prints no rows, then the status line the window shows.
int RunWindowMode(const Arguments& arguments);

// Exit statuses shared by the modes.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

}  // namespace probe
