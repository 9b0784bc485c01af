// tivoza-probe: drives the search engine, or the whole window offscreen, from
// the command line, for the benchmarks and the checks.

#include <cstdio>
#include <exception>
#include <string_view>

#include "Modes.h"
#include "walk/OpenFileLimit.h"

namespace {

struct Mode {
    std::string_view flag;
    int (*run)(const probe::Arguments&);
};

// A new mode adds its line here and its own file.
constexpr Mode Modes[] = {
    {"--engine", probe::RunEngineMode},
};

int Usage() {
    std::fputs(
        "usage: tivoza-probe --engine [--radius N] [--quiet] [OPTIONS] TEXT DIR\n"
        "       tivoza-probe [--radius N] [--quiet] [OPTIONS] [--file NAME] [--stop-after MS] "
        "[--export PATH] [--copy-all] [--settings FILE] TEXT DIR\n"
        "OPTIONS: [--ignore-case] [--all-encodings] [--regex | --hex] [--word] [--subdirs] "
        "[--threads N]\n"
        "         [--mask LIST] [--exclude LIST] [--skip-binary] [--inside | --no-inside]\n"
        "ENGINE:  [--min-size N[K|M|G]] [--max-size N[K|M|G]] [--newer YYYY-MM-DD]\n"
        "         [--older YYYY-MM-DD] [--skip-hidden]\n",
        stderr);
    return probe::ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    walk::RaiseOpenFileLimit();  // as the program does
    // A mode flag picks its mode; without one the window is driven.
    int (*run)(const probe::Arguments&) = probe::RunWindowMode;
    int first = 1;
    for (const Mode& mode : Modes) {
        if (mode.flag == argv[1]) {
            run = mode.run;
            first = 2;
        }
    }
    try {
        return run(probe::Arguments(argv + first, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tivoza-probe: %s\n", error.what());
        return probe::ExitFailure;
    }
}
