#!/usr/bin/env bash
# Measures the results grid under millions of rows, through the real window
# (tivoza-probe, offscreen), page cache warm, and prints from one run:
#   - the longest event-loop gap of the 'e' search over 128 MiB (about 9.6
#     million rows) and over 672 MiB (about 50 million rows): the median of
#     the runs and the worst run;
#   - the bytes per row beyond the quotes' bytes: the peak memory of the 'e'
#     search over 128 MiB minus that of a search without matches, minus the
#     quote bytes, per row;
#   - bench/results_memory with the grid shown: memory per row and the
#     longest announcement of a batch of rows.
#
#   bench/run-grid-bench.sh [--runs N] [--bin DIR]
#
# --bin takes the directory holding tivoza-probe and results_memory (default
# build/bench), so that two builds can be compared with the same corpus.
# Needs GNU time: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=5
bin=build/bench
parse_options "usage: $0 [--runs N] [--bin DIR]" --runs runs --bin bin -- "$@"
require_tools /usr/bin/time

probe=$bin/tivoza-probe
memory=$bin/results_memory
if [[ ! -x $probe || ! -x $memory ]]; then
    [[ $bin == build/bench ]] || { echo "no tivoza-probe and results_memory in $bin" >&2; exit 1; }
    bash scripts/build.sh >/dev/null
fi
bash bench/make-corpus.sh --size 128 --files 32 --out corpus-128 >/dev/null
bash bench/make-corpus.sh --size 672 --files 168 --out corpus-672 >/dev/null
small=bench/corpus-128
large=bench/corpus-672
export QT_QPA_PLATFORM=offscreen
mkdir -p bench/out

# Median and worst of the longest gap over the runs, and the row count; each
# run's peak memory (KiB) goes to bench/out/grid-NAME-peak.txt.
gaps() {
    local name=$1 dir=$2
    warm_cache "$dir"
    rm -f "bench/out/grid-$name-peak.txt"
    for (( i = 0; i < runs; i++ )); do
        /usr/bin/time -f '%M' -a -o "bench/out/grid-$name-peak.txt" \
            "$probe" --quiet e "$dir" 2>/dev/null
    done >"bench/out/grid-$name.txt"
    sort -n -k8 "bench/out/grid-$name.txt" | awk -v n="$runs" '
        NR == int((n + 1) / 2) { median = $8 } { worst = $8; rows = $2; s += $6 }
        END { printf "%s %s %s %.2f\n", median, worst, rows, s / n }'
}

printf '%-16s %10s %8s %15s %15s\n' search rows mean-s max-gap-median max-gap-worst
report() {
    local label=$1 name=$2 dir=$3 target=$4
    read -r median worst rows seconds < <(gaps "$name" "$dir")
    printf '%-16s %10s %8s %12.1f ms %12.1f ms  (goal <= %s ms)\n' \
        "$label" "$rows" "$seconds" "$median" "$worst" "$target"
}
report "'e', 128 MiB" e-128 "$small" 50
report "'e', 672 MiB" e-672 "$large" 100

echo
peak_kib=$(median <bench/out/grid-e-128-peak.txt)
baseline_kib=$(/usr/bin/time -f '%M' "$probe" --quiet zzzzqqqq "$small" 2>&1 >/dev/null | tail -n 1)
rows=$(awk 'NR == 1 { print $2 }' bench/out/grid-e-128.txt)
# The quotes' raw bytes: each escape (\xHH or a doubled backslash) stands for one.
quote_bytes=$("$probe" --engine e "$small" | awk -F'\t' '{
    q = $3; gsub(/\\x[0-9a-f][0-9a-f]/, "x", q); gsub(/\\\\/, "x", q); n += length(q)
} END { print n }')
awk -v peak="$peak_kib" -v base="$baseline_kib" -v q="$quote_bytes" -v rows="$rows" 'BEGIN {
    grown = (peak - base) * 1024
    printf "peak memory of the \x27e\x27 search over 128 MiB: %.0f MiB over a search without matches\n", grown / 1048576
    printf "  per row: %.1f bytes, of which quotes %.1f: %.1f bytes beyond the quotes (goal <= 16)\n", grown / rows, q / rows, (grown - q) / rows
}'

echo
echo "results_memory, 10 million matches shown in a grid:"
"$memory" 10000000 --view 2>/dev/null | sed 's/^/  /'
