#!/usr/bin/env bash
# Measures searches through the real window (tivoza-probe without --engine,
# offscreen) against `rg -boaF` with its default threads on the same files,
# page cache warm, and prints from one run: the medians of the search times
# (from the button to idle) and their ratio to rg, the longest event-loop
# gap, the latency of "Detiene", and the peak memory of a search with about
# ten million matches. --threads sets the window's workers (default: one per
# core).
#
#   bench/run-window-bench.sh [--runs N] [--threads N]
#
# Needs ripgrep, hyperfine and GNU time: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=7
threads=""
parse_options "usage: $0 [--runs N] [--threads N]" --runs runs --threads threads -- "$@"
thread_options=()
[[ -z $threads ]] || thread_options=(--threads "$threads")
require_tools rg hyperfine /usr/bin/time

probe=build/bench/tivoza-probe
build_if_missing "$probe"
bash bench/make-corpus.sh --size 1024 >/dev/null
bash bench/make-corpus.sh --size 128 --files 32 --out corpus-128 >/dev/null
big=bench/corpus
small=bench/corpus-128
warm_cache "$big" "$small"
export QT_QPA_PLATFORM=offscreen
mkdir -p bench/out

# Median of the probe's own search time over the runs, and the worst gap.
window() {
    local name=$1 needle=$2 dir=$3
    for (( i = 0; i < runs; i++ )); do
        "$probe" --quiet "${thread_options[@]}" "$needle" "$dir" 2>/dev/null
    done >"bench/out/window-$name.txt"
    sort -n -k6 "bench/out/window-$name.txt" | awk -v n="$runs" '
        NR == int((n + 1) / 2) { median = $6 } { if ($8 > gap) gap = $8; rows = $2 }
        END { printf "%s %s %s\n", median, gap, rows }'
}

rg_median() {
    local needle=$1 dir=$2
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv bench/out/rg.csv \
        "rg -boaF -uuu -- '$needle' $dir" >/dev/null
    awk -F, 'NR == 2 { print $4 }' bench/out/rg.csv
}

printf '%-34s %9s %9s %8s %10s %12s\n' search window-s rg-s ratio target max-gap-ms
report() {
    local label=$1 needle=$2 dir=$3 target=$4
    read -r seconds gap rows < <(window "$label" "$needle" "$dir")
    local rg_s
    rg_s=$(rg_median "$needle" "$dir")
    awk -v l="$label ($rows rows)" -v w="$seconds" -v r="$rg_s" -v t="$target" -v g="$gap" \
        'BEGIN { printf "%-34s %9.3f %9.3f %8.2f %10s %12.1f\n", l, w, r, w / r, "<= " t, g }'
}
report "rare 'zqxj', 1 GiB" zqxj "$big" 0.9
report "dense 'the ', 1 GiB" 'the ' "$big" 0.8
report "'e', 128 MiB" e "$small" 1.0

echo
echo "stop latency (\"Detiene\" pressed during a 1 GiB search of 'the '):"
for ms in 50 150 300 450; do
    "$probe" --quiet "${thread_options[@]}" --stop-after "$ms" 'the ' "$big" 2>/dev/null |
        awk -v ms="$ms" '{ printf "  after %3d ms: ended %.1f ms later\n", ms, $10 }'
done

echo
/usr/bin/time -f '%M' "$probe" --quiet "${thread_options[@]}" e "$small" 2>&1 >bench/out/e-summary.txt | tail -n 1 >bench/out/e-peak.txt
peak_kib=$(cat bench/out/e-peak.txt)
# The quotes' raw bytes: each escape (\xHH or a doubled backslash) stands for one.
quote_bytes=$("$probe" --engine e "$small" | awk -F'\t' '{
    q = $3; gsub(/\\x[0-9a-f][0-9a-f]/, "x", q); gsub(/\\\\/, "x", q); n += length(q)
} END { print n }')
rows=$(awk '{ print $2 }' bench/out/e-summary.txt)
baseline_kib=$( /usr/bin/time -f '%M' "$probe" --quiet "${thread_options[@]}" zzzzqqqq "$small" 2>&1 >/dev/null | tail -n 1)
awk -v peak="$peak_kib" -v base="$baseline_kib" -v q="$quote_bytes" -v rows="$rows" 'BEGIN {
    grown = (peak - base) * 1024
    printf "peak memory of the \x27e\x27 search: %.0f MiB, %.0f MiB over a search without matches\n", peak / 1024, grown / 1048576
    printf "  per row: %.1f bytes, of which quotes %.1f: %.1f bytes beyond the quotes (budget 32)\n", grown / rows, q / rows, (grown - q) / rows
}'
