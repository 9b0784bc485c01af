#!/usr/bin/env bash
# Builds the whole project into build-asan with AddressSanitizer (leak detection
# on) and UndefinedBehaviorSanitizer, and runs every test there; any report
# fails the test that caused it. Debug: the sanitized build compiles much
# faster unoptimized, and the suite still runs in a couple of minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build build-asan --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if ! ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$jobs"; then
  # Qt is built without frame pointers, so the fast unwinder stops at its
  # frames; the slow one, twice as slow for the whole suite, shows where an
  # allocation came from in our code.
  echo "test-sanitizers: the failed tests again, with complete allocation stacks"
  ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
    ctest --test-dir build-asan --rerun-failed --output-on-failure --timeout 900 || true
  exit 1
fi
