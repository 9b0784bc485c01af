#!/usr/bin/env bash
# Measures how soon the preview shows a match 4 GiB into a 5 GiB file (target: within
# 50 ms of selecting the row), and how long its line number takes to follow. The file is
# sparse: 5 GiB of holes, with 64 KiB of text lines at 4 GiB, made once under the
# git-ignored bench/corpus-preview/ (it takes 64 KiB of disk). Prints from one run the
# first showing (the file's cached pages dropped before it), the median and the longest
# of the runs, the time to count the lines before the match on the worker thread, and
# the next match's showing once the file's line index is kept; then the same showing in
# the main window, from a click on the row to the window painted.
#
#   bench/run-preview-bench.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=21
parse_options "usage: $0 [--runs N]" --runs runs -- "$@"

bench=build/bench/preview_bench
window_bench=build/bench/preview_window_bench
build_if_missing "$bench" "$window_bench"

dir=bench/corpus-preview
file=$dir/sparse-5g.txt
at=$((4 << 30))
if [[ ! -f $file ]] || [[ $(stat -c %s "$file") -ne $((5 << 30)) ]]; then
    mkdir -p "$dir"
    rm -f "$file"
    truncate -s 5G "$file"
    # head stops reading the lines early: their writer, in a pipeline, would end
    # the script (pipefail) on the first run; from a process substitution it
    # does not.
    head -c 65536 < <(for i in $(seq 1 4000); do
        printf 'línea %d de texto cerca del final: aguja %d\n' "$i" "$i"
    done) | dd of="$file" bs=64K seek=$((at / 65536)) conv=notrunc status=none
fi
# The match: "aguja 100" in the text at 4 GiB.
offset=$(dd if="$file" bs=64K skip=$((at / 65536)) count=1 status=none | grep -abo 'aguja 100$' |
    head -1 | cut -d: -f1)
position=$((at + offset + 1))

echo "match at position $position of a 5 GiB sparse file ($file)"
QT_QPA_PLATFORM=offscreen "$bench" "$file" "$position" 9 "$runs" | awk '
    /^shown/ { printf "  shown: first %.1f ms, median %.1f ms, longest %.1f ms over %d runs (target <= 50 ms)\n", $3, $5, $7, $9 }
    /^counted/ { printf "  line number: counted on the worker in %.2f s over %d MB; next match nearby %.1f ms\n", $2, $4, $6 }'
QT_QPA_PLATFORM=offscreen "$window_bench" "$file" "$position" 9 "$runs" | awk '
    /^window/ { printf "  in the window, row clicked to window painted: first %.1f ms, median %.1f ms, longest %.1f ms over %d runs (target <= 50 ms)\n", $3, $5, $7, $9 }'
