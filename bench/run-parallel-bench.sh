#!/usr/bin/env bash
# Measures the search on every core, page cache warm, with each pair of
# commands run in turn (A B A B ...) and the ratio taken pair by pair, so that
# a machine whose speed drifts slows both alike. Prints the median of each
# side and of the ratios:
#
#  - the window (from the button to idle, the probe's own figure) against
#    `rg -boaF` with its default threads (the whole process): a rare text and
#    a dense one over the 1 GiB corpus, 20,000 files in 2,000 directories
#    with subfolders, 100,000 small files;
#  - the engine with 2 threads against 1, rare text;
#  - one 1 GiB file in "Revisa este" with 2 threads against 1;
#  - with --baseline PROBE (a build of an earlier version), the window on one
#    thread against that build, and the engine alone (bench/engine_scan)
#    against that build's engine mode.
#
#   bench/run-parallel-bench.sh [--runs N] [--baseline PROBE]
#
# The corpora are made by bench/make-corpus.sh and bench/make-small-files.sh
# (git-ignored); the 1 GiB file is the corpus's files end to end. Needs
# ripgrep: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=7
baseline=""
parse_options "usage: $0 [--runs N] [--baseline PROBE]" --runs runs --baseline baseline -- "$@"
require_tools rg

probe=build/bench/tivoza-probe
scan=build/bench/engine_scan
build_if_missing "$probe" "$scan"
bash bench/make-corpus.sh --size 1024 >/dev/null
bash bench/make-small-files.sh --tree 20000 2000 bench/corpus-walk-tree >/dev/null
bash bench/make-small-files.sh --flat 100000 bench/corpus-walk-flat >/dev/null
corpus=bench/corpus
tree=bench/corpus-walk-tree
flat=bench/corpus-walk-flat
one=bench/corpus-one
if [[ ! -f $one/one.txt || $(stat -c %s "$one/one.txt") -ne $(cat "$corpus"/* | wc -c) ]]; then
    mkdir -p "$one"
    cat "$corpus"/* >"$one/one.txt"
fi
export QT_QPA_PLATFORM=offscreen
mkdir -p bench/out
warm_cache "$corpus" "$tree" "$flat" "$one"

# The seconds a command took: a probe's own figure ("seconds S"), or the
# whole process's for anything else, whose output goes to /dev/null.
seconds() {
    if [[ $(basename "$1") == tivoza-probe* || $(basename "$1") == engine_scan ]]; then
        "$@" 2>/dev/null | awk '{ for (i = 1; i < NF; i++) if ($i == "seconds") print $(i + 1) }'
        return
    fi
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

# pair LABEL TARGET -- A... -- B...: A and B in turn, one warm-up each.
pair() {
    local label=$1 target=$2
    shift 3
    local a=() b=()
    while [[ $1 != -- ]]; do a+=("$1"); shift; done
    shift
    b=("$@")
    seconds "${a[@]}" >/dev/null
    seconds "${b[@]}" >/dev/null
    : >bench/out/pair.txt
    for ((i = 0; i < runs; i++)); do
        echo "$(seconds "${a[@]}") $(seconds "${b[@]}")" >>bench/out/pair.txt
    done
    awk -v label="$label" -v target="$target" '
        { a[NR] = $1; b[NR] = $2; r[NR] = $1 / $2 }
        function median(v, n,    i, j, t) {
            for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        END { printf "%-46s %8.3f %8.3f %7.2f  %s\n", label, median(a, NR), median(b, NR), median(r, NR), target }
    ' bench/out/pair.txt
}

printf '%-46s %8s %8s %7s  %s\n' "A against B" A-s B-s A/B target
pair "window / rg, rare 'zqxj', 1 GiB" "<= 0.9" -- \
    "$probe" --quiet zqxj "$corpus" -- rg -boaF -uuu zqxj "$corpus"
pair "window / rg, dense 'the ', 1 GiB" "<= 0.8" -- \
    "$probe" --quiet 'the ' "$corpus" -- rg -boaF -uuu 'the ' "$corpus"
pair "window / rg, 20,000 files, subfolders" "<= 0.9" -- \
    "$probe" --quiet --subdirs zqxj "$tree" -- rg -boaF -uuu zqxj "$tree"
pair "window / rg, 100,000 small files" "<= 1.0" -- \
    "$probe" --quiet zqxj "$flat" -- rg -boaF -uuu zqxj "$flat"
pair "engine, 2 threads / 1, rare 'zqxj'" "<= 0.625" -- \
    "$probe" --engine --quiet --threads 2 zqxj "$corpus" -- \
    "$probe" --engine --quiet --threads 1 zqxj "$corpus"
pair "window, one 1 GiB file, 2 threads / 1" "<= 0.667" -- \
    "$probe" --quiet --threads 2 --file one.txt zqxj "$one" -- \
    "$probe" --quiet --threads 1 --file one.txt zqxj "$one"
if [[ -n $baseline ]]; then
    pair "window, 1 thread / baseline, rare" "<= 1.03" -- \
        "$probe" --quiet --threads 1 zqxj "$corpus" -- "$baseline" --quiet zqxj "$corpus"
    pair "window, 1 thread / baseline, dense" "<= 1.03" -- \
        "$probe" --quiet --threads 1 'the ' "$corpus" -- "$baseline" --quiet 'the ' "$corpus"
    # The engine alone, quotes included, against the baseline's engine mode,
    # which drove the engine the same way on the probe's own thread.
    pair "engine alone / baseline, rare" "<= 1.03" -- \
        "$scan" zqxj "$corpus" -- "$baseline" --engine --quiet zqxj "$corpus"
    pair "engine alone / baseline, dense" "<= 1.03" -- \
        "$scan" 'the ' "$corpus" -- "$baseline" --engine --quiet 'the ' "$corpus"
fi
