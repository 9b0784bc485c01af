#!/usr/bin/env bash
# Measures "Copia todo" through the real window (tivoza-probe --copy-all,
# offscreen) after a search over 128 MiB (bench/make-corpus.sh), page cache
# warm, and prints the medians of N runs:
#
#  (a) 'e', 9.7 million rows: far more text than a copy takes, so the copy
#      stops at its limit and asks whether to export instead (answered no);
#  (b) 'and', 335,000 rows: about 30 MB of text, copied.
#
# For each: the copy's time, the longest gap of the event loop during it
# (target <= 50 ms), the bytes put on the clipboard, and how far the peak
# memory rose above what the process had before the copy (bounded by the
# copy's limit, 64 MiB).
#
#   bench/run-copy-bench.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=3
parse_options "usage: $0 [--runs N]" --runs runs -- "$@"

probe=build/bench/tivoza-probe
build_if_missing "$probe"
corpus=$(warm_corpus_128)
export QT_QPA_PLATFORM=offscreen
mkdir -p bench/out

field() { awk -v name="$1" '{ for (f = 1; f < NF; f++) if ($f == name) print $(f + 1) }'; }

for text in e and; do
    out=bench/out/copy-$text.txt
    : >"$out"
    for (( i = 0; i < runs; i++ )); do
        "$probe" --quiet --copy-all "$text" "$corpus" 2>/dev/null | grep '^copy-' >>"$out"
    done
    rows=$("$probe" --engine --quiet "$text" "$corpus" | awk '{ print $2 }')
    seconds=$(field copy-seconds <"$out" | median)
    gap=$(field copy-maxgap-ms <"$out" | median)
    bytes=$(field copy-bytes <"$out" | median)
    asked=$(field copy-asked <"$out" | median)
    rise=$(awk '{ for (f = 1; f < NF; f++) {
        if ($f == "peak-before-mib") b = $(f + 1); if ($f == "peak-after-mib") a = $(f + 1) }
        print a - b }' "$out" | median)
    awk -v t="$text" -v r="$rows" -v s="$seconds" -v g="$gap" -v b="$bytes" -v a="$asked" \
        -v m="$rise" 'BEGIN {
        printf "'\''%s'\'', %d rows: copy %.2f s, longest gap %.1f ms (target <= 50), ", t, r, s, g
        printf "%s, peak memory +%.1f MiB\n", a == 1 ? "asked to export instead" : \
            sprintf("%.1f MB copied", b / 1e6), m
    }'
done
