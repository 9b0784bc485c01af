#!/usr/bin/env bash
# Measures a search through one chain of 40,000 nested folders (two bytes a
# level, so 80,000 bytes of path at the bottom), page cache warm, and prints
# from one run:
#
#  (a) the engine (tivoza-probe --engine --subdirs): its peak memory, from
#      /usr/bin/time (target <= 300 MB);
#  (b) the window (tivoza-probe --subdirs, offscreen): the longest wait
#      between two turns of its event loop (target <= 50 ms) and its peak
#      memory.
#
#   bench/run-deep-bench.sh [--runs N] [--levels N] [--base DIR]
#
# The tree is made by bench/make-deep-tree.sh under bench/ (git-ignored), or
# under DIR, and kept for later runs; the medians of N runs are printed.
# Needs GNU time: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=3
levels=40000
base=bench
parse_options "usage: $0 [--runs N] [--levels N] [--base DIR]" \
    --runs runs --levels levels --base base -- "$@"
require_tools /usr/bin/time

probe=build/bench/tivoza-probe
build_if_missing "$probe"
tree=$base/corpus-deep
bash bench/make-deep-tree.sh "$levels" "$tree" >/dev/null
export QT_QPA_PLATFORM=offscreen
mkdir -p bench/out
# Past the path limit cat cannot open the files: the levels above it are read.
warm_cache "$tree" 2>/dev/null || true

: >bench/out/deep-engine.txt
: >bench/out/deep-window.txt
for (( i = 0; i < runs; i++ )); do
    # "<seconds> <peak KB>" from time, then the probe's own line.
    /usr/bin/time -f '%e %M' -o bench/out/deep-time.txt \
        "$probe" --engine --subdirs --quiet zqxj "$tree" >/dev/null
    awk '{ print $2 }' bench/out/deep-time.txt >>bench/out/deep-engine.txt
    /usr/bin/time -f '%e %M' -o bench/out/deep-time.txt \
        "$probe" --subdirs --quiet zqxj "$tree" 2>/dev/null >bench/out/deep-probe.txt
    gap=$(awk '{ for (f = 1; f < NF; f++) if ($f == "maxgap-ms") print $(f + 1) }' bench/out/deep-probe.txt)
    echo "$gap $(awk '{ print $2 }' bench/out/deep-time.txt)" >>bench/out/deep-window.txt
done
engine_kb=$(median <bench/out/deep-engine.txt)
window_gap=$(awk '{ print $1 }' bench/out/deep-window.txt | median)
window_kb=$(awk '{ print $2 }' bench/out/deep-window.txt | median)
echo "$tree: $levels nested folders, medians of $runs runs"
awk -v e="$engine_kb" -v g="$window_gap" -v w="$window_kb" 'BEGIN {
    printf "  (a) engine peak memory %.1f MB (target <= 300)\n", e / 1024
    printf "  (b) window longest gap %.1f ms (target <= 50), peak memory %.1f MB\n", g, w / 1024
}'
