#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (into build-fuzz/), and runs each for
# FUZZ_SECONDS (30 by default) from its seeds in fuzz/corpus/<name>/. The
# seeds stay as they are: what a run adds goes to build-fuzz/corpus/<name>/,
# and an input that fails to build-fuzz/artifacts/. Any crash, report or
# leak fails the step.
#
#   scripts/fuzz.sh [NAME...]     (default: every target below)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

# A target fuzz_<name> in fuzz/CMakeLists.txt, seeds in fuzz/corpus/<name>/.
targets=(quote_display literal_forms hex_bytes regex_plan)
[[ $# -gt 0 ]] && targets=("$@")
seconds=${FUZZ_SECONDS:-30}

bash scripts/install-deps.sh --fuzz
compiler=$(command -v clang++-14 || command -v clang++)
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer $line_tables"
configure_sanitized build-fuzz Release "$flags" -DCMAKE_CXX_COMPILER="$compiler" \
  -DTIVOZA_BUILD_FUZZ=ON -DTIVOZA_BUILD_TESTS=OFF -DTIVOZA_BUILD_BENCH=OFF >/dev/null
build_tree build-fuzz "${targets[@]/#/fuzz_}"

failed=()
for name in "${targets[@]}"; do
  work=build-fuzz/corpus/$name
  mkdir -p "$work" build-fuzz/artifacts
  echo "--- fuzz_$name, $seconds s"
  if ! "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" \
      "$work" "fuzz/corpus/$name" 2>"build-fuzz/fuzz-$name.log"; then
    tail -n 40 "build-fuzz/fuzz-$name.log" >&2
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "build-fuzz/fuzz-$name.log" || true
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
