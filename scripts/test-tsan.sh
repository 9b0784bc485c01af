#!/usr/bin/env bash
# Builds the tests that need no Qt (engine, walk, search, and the stress test
# of the parallel search) into build-tsan with ThreadSanitizer, and runs them;
# any report fails the test that caused it. Our own code must draw no report:
# the one suppression (tsan.supp) is for glibc's tzset, whose lock
# ThreadSanitizer cannot see.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/install-deps.sh

sanitize="-fsanitize=thread -fno-omit-frame-pointer"
# Optimized a little: the stress test runs several times faster, and the
# reports keep their lines.
configure_sanitized build-tsan RelWithDebInfo "$sanitize" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $line_tables -DNDEBUG"
tests=(engine_tests walk_tests search_tests search_stress_tests)
build_tree build-tsan "${tests[@]}"

# These scan large inputs on one thread, minutes under ThreadSanitizer; the
# other suites run them.
single="Finder.HandsAdversarialClassInputToTheLinearSearchWithTheSameResults"
single+=":LargeFiles.*:GrepAgreement.*:ReadSizes/ScanTest.*/Reads7"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
for test in "${tests[@]}"; do
  echo "--- $test"
  "build-tsan/tests/$test" --gtest_brief=1 --gtest_filter="-$single"
done
