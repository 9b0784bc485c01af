#!/usr/bin/env bash
# Measures a rare needle over the benchmark corpus with the page cache empty:
# the engine (through `tivoza-probe --engine`) with 1, 2, 3 and 4 threads,
# that is, reading that many files at once, against `rg -j1 -boaF`, rg with
# its default threads, and the plain read()+memchr loop, with reads of the
# engine's block size and of 128 KiB (the usual readahead window). Prints
# medians and ratios.
#
#   sudo bench/run-cold-bench.sh [--runs N] [--size MiB] [--programs-cold]
#                                [--threads "1 2 3 4"] [--also NAME=COMMAND]...
#
# Runs as root: before every command the caches are dropped (sync; echo 3 >
# /proc/sys/vm/drop_caches). Then each program is run once on an empty
# directory, so that only the corpus is read from the disk: the window has
# its libraries in memory long before a search starts, while the probe would
# otherwise load Qt from the disk on every run (the other two load next to
# nothing). --programs-cold leaves that out.
#
# Each of the N rounds is one hyperfine call that runs every command once, in
# a new random order, so that a machine whose speed drifts slows them alike;
# the medians are over the rounds. --also adds a command to the rounds (an
# older build of the probe, say) to compare with in the same run.
#
# Needs ripgrep and hyperfine: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=9
size_mib=1024
programs_cold=0
threads="1 2 3 4"
extra=()
parse_options "usage: $0 [--runs N] [--size MiB] [--programs-cold] [--threads LIST] [--also NAME=COMMAND]..." \
    --runs runs --size size_mib --programs-cold programs_cold=1 --threads threads --also 'extra[]' \
    -- "$@"
if [[ $(id -u) -ne 0 ]]; then
    echo "dropping the page cache needs root: run it with sudo" >&2
    exit 1
fi
require_tools rg hyperfine shuf

probe=build/bench/tivoza-probe
readloop=build/bench/tivoza-readloop
build_if_missing "$probe" "$readloop"
bash bench/make-corpus.sh --size "$size_mib"
corpus=bench/corpus
rare=zqxj

commands=()
for t in $threads; do
    commands+=("engine-t$t=$probe --engine --quiet --threads $t $rare $corpus")
done
commands+=(
    "rg=rg -j1 -boaF -uuu $rare $corpus"
    "rg-threads=rg -boaF -uuu $rare $corpus"
    "readloop=$readloop z $corpus"
    "readloop-128k=$readloop --block 131072 z $corpus"
)
[[ ${#extra[@]} -eq 0 ]] || commands+=("${extra[@]}")

out=bench/out
empty=$out/empty
rounds=$out/cold-rounds
rm -rf "$rounds"
mkdir -p "$rounds" "$empty"
prepare=$out/prepare-cold.sh
{
    echo 'sync; echo 3 > /proc/sys/vm/drop_caches'
    if [[ $programs_cold -eq 0 ]]; then
        for named in "${commands[@]}"; do
            command=${named#*=}
            echo "${command//$corpus/$empty} >/dev/null 2>&1 || true"
        done
    fi
} >"$prepare"

for ((round = 1; round <= runs; round++)); do
    echo "round $round of $runs..."
    args=()
    while IFS= read -r named; do
        args+=(-n "${named%%=*}" "${named#*=}")
    done < <(printf '%s\n' "${commands[@]}" | shuf)
    hyperfine --style none -N --runs 1 --prepare "sh $prepare" \
        --export-csv "$rounds/$round.csv" "${args[@]}" >/dev/null
done

# Each command's median over the rounds, then the ratios.
names=$(printf '%s\n' "${commands[@]}" | cut -d= -f1 | tr '\n' ' ')
awk -F, -v rare="$rare" -v cold="$programs_cold" -v names="$names" '
    $1 != "command" { times[$1] = times[$1] " " $2 }
    function median(list,    values, count, i, j, t) {
        count = split(list, values, " ")
        for (i = 2; i <= count; i++) {
            t = values[i]
            for (j = i - 1; j >= 1 && values[j] > t; j--) values[j + 1] = values[j]
            values[j + 1] = t
        }
        return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
    }
    END {
        printf "page cache empty before each run (%s); medians of %d rounds:\n", \
            cold ? "programs too" : "programs loaded", split(times["rg"], x, " ")
        n = split(names, order, " ")
        for (i = 1; i <= n; i++) {
            m[order[i]] = median(times[order[i]])
            printf "  %-14s %7.3f s\n", order[i], m[order[i]]
        }
        for (i = 1; i <= n; i++) {
            if (order[i] !~ /^engine-t/) continue
            e = m[order[i]]
            printf "%s, rare \x27%s\x27: / rg -j1 %.2f (target <= 0.90), / rg %.2f (target <= 1.0)," \
                " / read+memchr loop %.2f\n", order[i], rare, e / m["rg"], e / m["rg-threads"], \
                e / m["readloop"]
        }
    }' "$rounds"/*.csv | tee "$out/cold-bench.txt"
