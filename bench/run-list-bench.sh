#!/usr/bin/env bash
# Times how long the real window (offscreen) takes to list a directory of
# 100,000 and one of 200,000 empty files, and prints from one run the median
# of each, its target, the median processor time of the listing (what it
# costs on a machine shared with other work) and the ratio of the two sizes'
# times (about 2 when the time grows linearly). The directories are made
# once, under the git-ignored bench/corpus-list-N/.
#
#   bench/run-list-bench.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=5
parse_options "usage: $0 [--runs N]" --runs runs -- "$@"

bench=build/bench/list_bench
build_if_missing "$bench"

# Names with accents, capitals and numbers, so that the collation has work to do.
make_directory() {
    local count=$1 dir=bench/corpus-list-$1
    if [[ -d $dir ]] && [[ $(find "$dir" -maxdepth 1 -type f | wc -l) -eq $count ]]; then
        return
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && awk -v n="$count" 'BEGIN {
        split("Árbol abeja avión Nube ñandú oso Zeta informe", prefix, " ")
        for (i = 1; i <= n; i++) printf "%s %d.txt\n", prefix[i % 8 + 1], i
    }' | xargs -d '\n' touch)
}

export QT_QPA_PLATFORM=offscreen
# The medians of the wall time and of the processor time over the runs.
medians() {
    local dir=$1
    for (( i = 0; i < runs; i++ )); do
        "$bench" "$dir" 2>/dev/null
    done >bench/out/list.txt
    echo "$(awk '{ print $4 }' bench/out/list.txt | median) $(awk '{ print $6 }' bench/out/list.txt | median)"
}

mkdir -p bench/out
printf '%-10s %10s %10s %10s\n' files median-s target cpu-s
declare -A seconds
for count in 100000 200000; do
    make_directory "$count"
    read -r wall cpu < <(medians "bench/corpus-list-$count")
    seconds[$count]=$wall
    target=$([[ $count == 100000 ]] && echo '<= 0.5' || echo '<= 1.0')
    printf '%-10s %10.3f %10s %10.3f\n' "$count" "$wall" "$target" "$cpu"
done
awk -v a="${seconds[100000]}" -v b="${seconds[200000]}" \
    'BEGIN { printf "growth 200000 / 100000: %.2f (linear: 2)\n", b / a }'
