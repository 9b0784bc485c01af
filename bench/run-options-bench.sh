#!/usr/bin/env bash
# Measures what the search options cost the engine on the benchmark corpus
# (page cache warm): a rare needle searched plainly against the same search
# with --ignore-case --all-encodings, and --ignore-case alone against
# `rg -j1 -i -F -boa`. Prints the medians and the ratios from one hyperfine
# run, in wall-clock and in processor time.
#
#   bench/run-options-bench.sh [--runs N] [--size MiB] [--needle TEXT]
#
# Needs ripgrep and hyperfine: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=10
size_mib=1024
needle=zqxj  # once in every corpus file
parse_options "usage: $0 [--runs N] [--size MiB] [--needle TEXT]" \
    --runs runs --size size_mib --needle needle -- "$@"
require_tools rg hyperfine

probe=build/bench/tivoza-probe
build_if_missing "$probe"
bash bench/make-corpus.sh --size "$size_mib"
corpus=bench/corpus

warm_cache "$corpus"
mkdir -p bench/out
csv=bench/out/options-bench.csv

# The corpus lies inside the repository, whose .gitignore leaves it out:
# -uuu makes rg search it anyway and changes nothing else here.
rg_icase=(rg -j1 -i -F -boa -uuu)
echo "checking that the engine and rg agree on the number of matches..."
plain=$("$probe" --engine --quiet "$needle" "$corpus" | awk '{print $2}')
icase=$("$probe" --engine --quiet --ignore-case "$needle" "$corpus" | awk '{print $2}')
all=$("$probe" --engine --quiet --ignore-case --all-encodings "$needle" "$corpus" | awk '{print $2}')
theirs=$("${rg_icase[@]}" --no-filename -o -- "$needle" "$corpus" | wc -l)
echo "  '$needle': plain $plain, ignore case $icase (rg -i $theirs), all options $all"
[[ $icase == "$theirs" ]] || { echo "ignoring case, the engine and rg disagree" >&2; exit 1; }

hyperfine --style basic --warmup 2 --runs "$runs" --export-csv "$csv" \
    -n plain "$probe --engine --quiet $needle $corpus" \
    -n all-options "$probe --engine --quiet --ignore-case --all-encodings $needle $corpus" \
    -n ignore-case "$probe --engine --quiet --ignore-case $needle $corpus" \
    -n rg-ignore-case "${rg_icase[*]} $needle $corpus" >bench/out/options-hyperfine.txt

bytes=$(find "$corpus/" -maxdepth 1 -type f -printf '%s\n' | awk '{s += $1} END {print s}')
# Wall-clock medians, and processor time (user + system, means), which a
# machine busy with other work disturbs less.
awk -F, -v bytes="$bytes" -v needle="$needle" '
    NR > 1 { median[$1] = $4; cpu[$1] = $5 + $6 }
    END {
        gib = bytes / 1073741824
        printf "corpus: %.2f GiB in the page cache; medians of the runs (cpu: user + system):\n", gib
        n = split("plain all-options ignore-case rg-ignore-case", names, " ")
        for (i = 1; i <= n; i++) {
            printf "  %-15s %7.3f s  %6.2f GiB/s  cpu %6.3f s\n", names[i], median[names[i]], \
                gib / median[names[i]], cpu[names[i]]
        }
        printf "all options / plain, \x27%s\x27: %.2fx the time, %.2fx the cpu (goal <= 1.5)\n", \
            needle, median["all-options"] / median["plain"], cpu["all-options"] / cpu["plain"]
        printf "ignore case / rg -j1 -i -F, \x27%s\x27: %.2fx the time, %.2fx the cpu (goal <= 1.0)\n", \
            needle, median["ignore-case"] / median["rg-ignore-case"], \
            cpu["ignore-case"] / cpu["rg-ignore-case"]
    }' "$csv"
