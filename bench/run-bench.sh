#!/usr/bin/env bash
# Measures the engine on the benchmark corpus (page cache warm) against a
# plain read()+memchr loop and against `rg -j1 -boaF`, and prints the ratios
# from one hyperfine run (medians).
#
# --threads sets the engine's workers (default: one per core); the rg
# commands keep -j1.
#
#   bench/run-bench.sh [--runs N] [--size MiB] [--threads N]
#
# Needs ripgrep and hyperfine: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=7
size_mib=1024
threads=""
parse_options "usage: $0 [--runs N] [--size MiB] [--threads N]" \
    --runs runs --size size_mib --threads threads -- "$@"
thread_options=()
[[ -z $threads ]] || thread_options=(--threads "$threads")
require_tools rg hyperfine

probe=build/bench/tivoza-probe
readloop=build/bench/tivoza-readloop
build_if_missing "$probe" "$readloop"
bash bench/make-corpus.sh --size "$size_mib"
corpus=bench/corpus

# The rare needle occurs once per file; the engine skips to its rarest byte,
# 'z', so the reference loop looks for that byte. The dense needle occurs
# millions of times and every match gets its quote.
rare=zqxj
rare_byte=z
dense='the '

warm_cache "$corpus"
mkdir -p bench/out
csv=bench/out/bench.csv

echo "checking that the engine and rg agree on the number of matches..."
for needle in "$rare" "$dense"; do
    ours=$("$probe" --engine --quiet "${thread_options[@]}" "$needle" "$corpus" | awk '{print $2}')
    theirs=$(rg -j1 -oaF -uuu --no-filename -- "$needle" "$corpus" | wc -l)
    echo "  '$needle': engine $ours, rg $theirs"
    [[ $ours == "$theirs" ]] || { echo "the engine and rg disagree on '$needle'" >&2; exit 1; }
done

hyperfine --style basic --warmup 2 --runs "$runs" --export-csv "$csv" \
    -n readloop "$readloop $rare_byte $corpus" \
    -n engine-rare "$probe --engine ${thread_options[*]} $rare $corpus" \
    -n rg-rare "rg -j1 -boaF -uuu $rare $corpus" \
    -n engine-dense "$probe --engine ${thread_options[*]} '$dense' $corpus" \
    -n rg-dense "rg -j1 -boaF -uuu '$dense' $corpus" >bench/out/hyperfine.txt

bytes=$(find "$corpus/" -maxdepth 1 -type f -printf '%s\n' | awk '{s += $1} END {print s}')
awk -F, -v bytes="$bytes" -v rare="$rare" -v dense="$dense" '
    NR > 1 { median[$1] = $4 }
    END {
        gib = bytes / 1073741824
        printf "corpus: %.2f GiB in the page cache; medians of the runs:\n", gib
        n = split("readloop engine-rare rg-rare engine-dense rg-dense", names, " ")
        for (i = 1; i <= n; i++) {
            printf "  %-13s %7.3f s  %6.2f GiB/s\n", names[i], median[names[i]], gib / median[names[i]]
        }
        printf "engine speed / read+memchr loop speed, rare \x27%s\x27: %.2f (target >= 0.80)\n", \
            rare, median["readloop"] / median["engine-rare"]
        printf "engine vs rg -j1 -boaF, rare \x27%s\x27: %.2fx as fast\n", \
            rare, median["rg-rare"] / median["engine-rare"]
        printf "engine vs rg -j1 -boaF, dense \x27%s\x27 (quotes built): %.2fx as fast\n", \
            dense, median["rg-dense"] / median["engine-dense"]
    }' "$csv"
