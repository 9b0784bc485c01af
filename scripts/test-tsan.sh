#!/usr/bin/env bash
# Builds the tests that need no Qt (engine, walk, search, and the stress test
# of the parallel search) into build-tsan with ThreadSanitizer, and runs them;
# any report fails the test that caused it. No suppressions: our own code
# must draw none.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
sanitize="-fsanitize=thread -fno-omit-frame-pointer"
# Optimized a little: the stress test runs several times faster, and the
# reports keep their lines.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
tests=(engine_tests walk_tests search_tests search_stress_tests)
cmake --build build-tsan --parallel "$jobs" --target "${tests[@]}"

# These scan large inputs on one thread, minutes under ThreadSanitizer; the
# other suites run them.
single="Finder.HandsAdversarialClassInputToTheLinearSearchWithTheSameResults"
single+=":LargeFiles.*:GrepAgreement.*:ReadSizes/ScanTest.*/Reads7"

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
for test in "${tests[@]}"; do
  echo "--- $test"
  "build-tsan/tests/$test" --gtest_brief=1 --gtest_filter="-$single"
done
