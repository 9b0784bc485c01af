#!/usr/bin/env bash
# Times the window's two exports of about ten million rows: the 'e' search
# over 128 MiB (bench/make-corpus.sh, 9.7 million matches) through the real
# window (tivoza-probe, offscreen), then "Exporta resultados..." to a CSV
# file and to a JSON Lines file, runs taken in turn. Prints the medians of
# the probe's own export times, their ratio (target: JSON Lines <= 1.5 x
# CSV) and the ratio of the files' sizes.
#
#   bench/run-export-bench.sh [--runs N] [--to DIR]
#
# The files go to DIR (default bench/out) and are removed after each run; a
# tmpfs DIR (/dev/shm) leaves the disk out of the times.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=3
to=bench/out
parse_options "usage: $0 [--runs N] [--to DIR]" --runs runs --to to -- "$@"

probe=build/bench/tivoza-probe
build_if_missing "$probe"
corpus=$(warm_corpus_128)
export QT_QPA_PLATFORM=offscreen
mkdir -p bench/out "$to"

: >bench/out/export-csv.txt
: >bench/out/export-jsonl.txt
for (( i = 0; i < runs; i++ )); do
    for kind in csv jsonl; do
        file=$to/tivoza-export.$kind
        "$probe" --quiet --export "$file" e "$corpus" 2>/dev/null |
            awk '$1 == "export-seconds" { print $2 }' >>"bench/out/export-$kind.txt"
        stat -c %s "$file" >"bench/out/export-$kind-bytes.txt"
        rm -f "$file"
    done
done
csv_s=$(median <bench/out/export-csv.txt)
jsonl_s=$(median <bench/out/export-jsonl.txt)
awk -v c="$csv_s" -v j="$jsonl_s" -v cb="$(cat bench/out/export-csv-bytes.txt)" \
    -v jb="$(cat bench/out/export-jsonl-bytes.txt)" -v to="$to" -v n="$runs" 'BEGIN {
    printf "exports of the %s search to %s, medians of %d runs\n", "e", to, n
    printf "  CSV %.2f s (%.0f MB)   JSON Lines %.2f s (%.0f MB)\n", c, cb / 1e6, j, jb / 1e6
    printf "  time ratio %.2f (target <= 1.5), size ratio %.2f\n", j / c, jb / cb
}'
