#!/usr/bin/env bash
# Builds the project and its tests into build-asan with AddressSanitizer (leak
# detection on) and UndefinedBehaviorSanitizer, and runs every test there; any
# report fails the test that caused it. The benchmarks are left out: no test
# runs them (the probe, whose output a test checks, is built with the tests).
# Debug: the sanitized build compiles much faster unoptimized, and the suite
# still runs in a couple of minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/install-deps.sh

sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer"
configure_sanitized build-asan Debug "$sanitize" -DCMAKE_CXX_FLAGS_DEBUG="$line_tables" \
  -DTIVOZA_BUILD_BENCH=OFF
build_tree build-asan

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=$ASAN_OPTIONS:check_initialization_order=1:strict_init_order=1
if ! ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$jobs"; then
  # Qt is built without frame pointers, so the fast unwinder stops at its
  # frames; the slow one, twice as slow for the whole suite, shows where an
  # allocation came from in our code.
  echo "test-sanitizers: the failed tests again, with complete allocation stacks"
  ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
    ctest --test-dir build-asan --rerun-failed --output-on-failure --timeout 900 || true
  exit 1
fi
