#!/usr/bin/env bash
# Measures the window with each kind of pattern (tivoza-probe without
# --engine, offscreen, page cache warm): for a whole search of the 1 GiB
# corpus, the longest gap between two turns of the event loop; and how long
# "Detiene", pressed during the search, takes to end it. The runaway
# expression (a+)+b runs over a line of 100,000 'a's, made once under the
# git-ignored bench/corpus-runaway/.
#
#   bench/run-pattern-window-bench.sh [--runs N]
#
# Goals: no gap over 50 ms, no stop slower than 50 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=3
parse_options "usage: $0 [--runs N]" --runs runs -- "$@"

probe=build/bench/tivoza-probe
build_if_missing "$probe"
bash bench/make-corpus.sh >/dev/null
corpus=bench/corpus
runaway=bench/corpus-runaway
if [[ ! -f $runaway/line.txt ]]; then
    mkdir -p "$runaway"
    { head -c 100000 /dev/zero | tr '\0' a; printf '\nzz aab\n'; } >"$runaway/line.txt"
fi
warm_cache "$corpus"
export QT_QPA_PLATFORM=offscreen

# Label, directory, the probe's options, text.
searches=(
    "literal 'the'|$corpus||the"
    "literal 'the', whole words|$corpus|--word|the"
    "regex \\b[a-z]+ing\\b|$corpus|--regex|\\b[a-z]+ing\\b"
    "regex \\d{4}-\\d{2}-\\d{2}, all encodings|$corpus|--regex --all-encodings|\\d{4}-\\d{2}-\\d{2}"
    "bytes 74 68 ?? 20|$corpus|--hex|74 68 ?? 20"
    "runaway (a+)+b|$runaway|--regex|(a+)+b"
)

# The value after a label in the probe's summary line.
field() { awk -v label="$1" '{ for (i = 1; i < NF; i++) if ($i == label) print $(i + 1) }' <<<"$2"; }
most() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > a ? b : a) }'; }

printf '%-44s %12s %14s %16s\n' search seconds max-gap-ms stop-latency-ms
for entry in "${searches[@]}"; do
    IFS='|' read -r label dir arguments text <<<"$entry"
    read -ra options <<<"$arguments"
    worst_gap=0
    worst_stop=0
    seconds=()
    for (( i = 0; i < runs; i++ )); do
        # "rows R files F seconds S maxgap-ms G [stop-latency-ms L]"
        summary=$("$probe" --quiet "${options[@]}" -- "$text" "$dir" 2>/dev/null)
        seconds+=("$(field seconds "$summary")")
        worst_gap=$(most "$worst_gap" "$(field maxgap-ms "$summary")")
        # Stopped after a third of a second, when the search is well under way.
        summary=$("$probe" --quiet --stop-after 300 "${options[@]}" -- "$text" "$dir" 2>/dev/null)
        worst_stop=$(most "$worst_stop" "$(field stop-latency-ms "$summary")")
    done
    median_s=$(printf '%s\n' "${seconds[@]}" | median)
    printf '%-44s %12.3f %14.1f %16.1f\n' "$label" "$median_s" "$worst_gap" "$worst_stop"
done
