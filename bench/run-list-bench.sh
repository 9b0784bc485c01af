#!/usr/bin/env bash
# Times how long the real window (offscreen) takes to list a directory of
# 100,000 and one of 200,000 empty files, and prints from one run the median
# of each, its target and the ratio of the two (about 2 when the time grows
# linearly). The directories are made once, under the git-ignored
# bench/corpus-list-N/.
#
#   bench/run-list-bench.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
while [[ $# -gt 0 ]]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
    esac
done

bench=build/bench/list_bench
[[ -x $bench ]] || { [[ -d build ]] || bash scripts/build.sh >/dev/null; cmake --build build --target list_bench >/dev/null; }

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
median() {
    local dir=$1
    for (( i = 0; i < runs; i++ )); do
        "$bench" "$dir" 2>/dev/null
    done | sort -n -k4 | awk -v n="$runs" 'NR == int((n + 1) / 2) { print $4 }'
}

printf '%-22s %10s %10s\n' files median-s target
declare -A seconds
for count in 100000 200000; do
    make_directory "$count"
    seconds[$count]=$(median "bench/corpus-list-$count")
done
printf '%-22s %10.3f %10s\n' 100000 "${seconds[100000]}" '<= 0.5'
printf '%-22s %10.3f %10s\n' 200000 "${seconds[200000]}" '<= 1.0'
awk -v a="${seconds[100000]}" -v b="${seconds[200000]}" \
    'BEGIN { printf "growth 200000 / 100000: %.2f (linear: 2)\n", b / a }'
