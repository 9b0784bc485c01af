#!/usr/bin/env bash
# Measures the directory walk and many small files, page cache warm, and
# prints from one run:
#
#  (a) a tree of 20,000 small files in 2,000 directories: the engine with
#      --subdirs against `rg -j1 -boaF --no-ignore --hidden` (hyperfine
#      medians of the whole processes; target <= 1.0);
#  (b) 100,000 small files in one directory, none with a match: the window's
#      search against the engine's over the same files (medians of the
#      probe's own search times, runs taken in turn; target <= 1.1). The
#      window's whole process also starts Qt and fills the file list, which
#      is not the search, so its own figure is the one compared;
#  (c) 100,000 empty directories: the subfolder search's longest wait
#      between two dispatches of window events, and how soon it ends after a
#      stop (bench/walk_latency, a recording window in place of the real one).
#
# --threads sets the workers of the engine and the window (default: one per
# core).
#
#   bench/run-walk-bench.sh [--runs N] [--base DIR] [--threads N]
#
# The trees are made by bench/make-small-files.sh under bench/ (git-ignored),
# or under DIR, and kept for later runs. A tmpfs DIR (/dev/shm) keeps them in
# memory while something else on the machine drops the page cache. Needs ripgrep and hyperfine:
# scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=7
base=bench
threads=""
parse_options "usage: $0 [--runs N] [--base DIR] [--threads N]" \
    --runs runs --base base --threads threads -- "$@"
thread_options=()
[[ -z $threads ]] || thread_options=(--threads "$threads")
require_tools rg hyperfine

probe=build/bench/tivoza-probe
latency=build/bench/walk_latency
build_if_missing "$probe" "$latency"
tree=$base/corpus-walk-tree
flat=$base/corpus-walk-flat
empty=$base/corpus-walk-empty
bash bench/make-small-files.sh --tree 20000 2000 "$tree" >/dev/null
bash bench/make-small-files.sh --flat 100000 "$flat" >/dev/null
bash bench/make-small-files.sh --empty 100000 "$empty" >/dev/null
export QT_QPA_PLATFORM=offscreen
mkdir -p bench/out

echo "(a) $tree: 20,000 files in 2,000 directories, needle 'zqxj'"
warm_cache "$tree"
probe_matches=$("$probe" --engine --subdirs --quiet "${thread_options[@]}" zqxj "$tree" | awk '{ print $2 }')
rg_matches=$(rg -j1 -boaF --no-ignore --hidden zqxj "$tree" | wc -l)
if [[ $probe_matches != "$rg_matches" ]]; then
    echo "the engine found $probe_matches matches and rg $rg_matches: not the same files" >&2
    exit 1
fi
hyperfine --style none --warmup 2 --runs "$runs" --export-csv bench/out/walk-tree.csv \
    -n engine "$probe --engine --subdirs --quiet ${thread_options[*]} zqxj $tree" \
    -n rg "rg -j1 -boaF --no-ignore --hidden zqxj $tree" >/dev/null
awk -F, -v m="$probe_matches" 'NR > 1 { t[$1] = $4 } END {
    printf "  engine --subdirs %.3f s   rg %.3f s   ratio %.2f (target <= 1.0), %d matches each\n",
        t["engine"], t["rg"], t["engine"] / t["rg"], m
}' bench/out/walk-tree.csv

echo "(b) $flat: 100,000 files in one directory, no match"
warm_cache "$flat"
: >bench/out/walk-flat-engine.txt
: >bench/out/walk-flat-window.txt
for (( i = 0; i < runs; i++ )); do
    "$probe" --engine --quiet "${thread_options[@]}" zqxj "$flat" | awk '{ print $8 }' >>bench/out/walk-flat-engine.txt
    "$probe" --quiet "${thread_options[@]}" zqxj "$flat" 2>/dev/null | awk '{ print $6 }' >>bench/out/walk-flat-window.txt
done
engine_s=$(median <bench/out/walk-flat-engine.txt)
window_s=$(median <bench/out/walk-flat-window.txt)
awk -v e="$engine_s" -v w="$window_s" 'BEGIN {
    printf "  window %.3f s   engine %.3f s   ratio %.2f (target <= 1.1)\n", w, e, w / e
}'

echo "(c) $empty: 100,000 empty directories"
warm_cache "$empty"
"$latency" "$empty" -1 | awk '{
    printf "  whole walk %.3f s, %d dispatches, longest wait between two %.1f ms\n", $2, $4, $6
}'
for ms in 50 500; do
    "$latency" "$empty" "$ms" | awk -v ms="$ms" '{
        printf "  stopped after %d ms: ended %.2f ms after the stop\n", ms, $8
    }'
done
