# shellcheck shell=bash
# Shared by the scripts that build the project in a tree of their own with
# sanitizers and run it there (test-sanitizers.sh, test-tsan.sh, fuzz.sh),
# sourced from the repository's root. Each installs what it needs with
# scripts/install-deps.sh first.

# One job a core, for the builds and the test runs.
jobs=$(nproc 2>/dev/null || echo 2)

# Debug information enough for the reports to name each frame's file and
# line, and no more (no types, no variables): objects a third to a tenth the
# size of -g's, so quicker links, and about a tenth less compile time.
# shellcheck disable=SC2034  # read by the scripts that source this file
line_tables=-g1

# Sanitizer reports: AddressSanitizer looks for leaks at exit too, and
# UndefinedBehaviorSanitizer ends the program at its first report, with the
# stack that reached it. ThreadSanitizer reads neither.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# configure_sanitized DIR BUILD_TYPE FLAGS [CMAKE_ARGUMENT...]: configures
# the build tree DIR (Ninja) with every object compiled, and every program
# linked, with FLAGS.
configure_sanitized() {
  local dir=$1 type=$2 flags=$3
  shift 3
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@"
}

# build_tree DIR [TARGET...]: builds the TARGETs of DIR, or all of them.
build_tree() {
  local dir=$1
  shift
  [[ $# -eq 0 ]] || set -- --target "$@"
  cmake --build "$dir" --parallel "$jobs" "$@"
}
