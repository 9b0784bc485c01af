#!/usr/bin/env bash
# Measures the kinds of pattern on the benchmark corpus (page cache warm):
#  - regular expressions of six shapes, the engine on one thread, against
#    `rg -j1 -boa -e PATTERN`;
#  - each of them with --all-encodings against itself without;
#  - literal text with --word against the same text without.
# The commands run in rounds, each once a round and in turn, so that a machine
# that slows down or speeds up weighs on all of them alike. Prints from that
# one run each command's median, and for each pair the median of the ratios
# of its two runs in the same round. First checks that the engine finds as
# many matches as rg, pattern by pattern.
#
#   bench/run-regex-bench.sh [--rounds N] [--size MiB]
#
# Needs ripgrep and hyperfine: scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

rounds=7
size_mib=1024
parse_options "usage: $0 [--rounds N] [--size MiB]" --rounds rounds --size size_mib -- "$@"
require_tools rg hyperfine

probe=build/bench/tivoza-probe
build_if_missing "$probe"
bash bench/make-corpus.sh --size "$size_mib"
corpus=bench/corpus
warm_cache "$corpus"
mkdir -p bench/out

# Name, pattern, shape.
patterns=(
    prefix 'Zanahoria_\w+' 'a rare literal prefix'
    inner '\w+@gnu\.org' 'an inner literal'
    date '\d{4}-\d{2}-\d{2}' 'classes only'
    caps '[A-Z]{2,}_[A-Z]{2,}' 'classes only'
    words 'error|warning|failed' 'an alternation of words'
    suffix '\b[a-z]+ing\b' 'a word-bounded suffix'
)
# Literal texts searched with and without "Palabras completas".
texts=(zqxj the)

# The corpus lies inside the repository, whose .gitignore leaves it out:
# -uuu makes rg search it anyway and changes nothing else here.
rg_cmd=(rg -j1 -boa -uuu -e)

echo "checking that the engine and rg agree on the number of matches..."
for (( i = 0; i < ${#patterns[@]}; i += 3 )); do
    pattern=${patterns[i + 1]}
    ours=$("$probe" --engine --quiet --regex -- "$pattern" "$corpus" | awk '{print $2}')
    theirs=$( (rg -j1 -oa -uuu --no-filename -e "$pattern" "$corpus" || true) | wc -l)
    echo "  $pattern: engine $ours, rg $theirs"
    [[ $ours == "$theirs" ]] || { echo "the engine and rg disagree on $pattern" >&2; exit 1; }
done

# One hyperfine run of every command is one round.
names=()
commands=()
add() {
    names+=("$1")
    commands+=("$2")
}
for (( i = 0; i < ${#patterns[@]}; i += 3 )); do
    name=${patterns[i]}
    quoted=$(printf '%q' "${patterns[i + 1]}")
    add "re-$name" "$probe --engine --threads 1 --regex -- $quoted $corpus"
    add "rg-$name" "${rg_cmd[*]} $quoted $corpus"
    add "all-$name" "$probe --engine --threads 1 --regex --all-encodings -- $quoted $corpus"
done
for text in "${texts[@]}"; do
    add "text-$text" "$probe --engine --threads 1 -- $text $corpus"
    add "word-$text" "$probe --engine --threads 1 --word -- $text $corpus"
done
arguments=()
for (( k = 0; k < ${#names[@]}; k++ )); do
    arguments+=(-n "${names[k]}" "${commands[k]}")
done

results=bench/out/regex-rounds.txt
: >"$results"
for (( round = 1; round <= rounds; round++ )); do
    echo "round $round of $rounds..."
    # -i: rg ends with status 1 where it finds nothing.
    hyperfine --style none -i --runs 1 --export-csv bench/out/regex-round.csv "${arguments[@]}" \
        >/dev/null
    awk -F, -v round="$round" 'NR > 1 { print round, $1, $2 }' bench/out/regex-round.csv >>"$results"
done

bytes=$(find "$corpus/" -maxdepth 1 -type f -printf '%s\n' | awk '{s += $1} END {print s}')
printf '%s\n' "${patterns[@]}" | paste - - - >bench/out/regex-patterns.txt
awk -v bytes="$bytes" -v texts="${texts[*]}" '
    FNR == NR { split($0, f, "\t"); order[++n] = f[1]; pattern[f[1]] = f[2]; shape[f[1]] = f[3]; next }
    { time[$2, $1] = $3; rounds = $1 > rounds ? $1 : rounds }
    function median(values, count,    i, j, t) {
        for (i = 2; i <= count; i++) {
            t = values[i]
            for (j = i - 1; j >= 1 && values[j] > t; j--) values[j + 1] = values[j]
            values[j + 1] = t
        }
        return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
    }
    function med(name,    r, v) { for (r = 1; r <= rounds; r++) v[r] = time[name, r]; return median(v, rounds) }
    function ratio(a, b,    r, v) { for (r = 1; r <= rounds; r++) v[r] = time[a, r] / time[b, r]; return median(v, rounds) }
    END {
        printf "corpus: %.2f GiB in the page cache; %d rounds; medians, and medians of the ratios within a round\n\n", bytes / 1073741824, rounds
        printf "%-22s %-24s %8s %8s %7s   %8s %7s\n", "pattern", "shape", "engine", "rg", "ratio", "all-enc", "ratio"
        logs = 0; worst = 0
        for (k = 1; k <= n; k++) {
            name = order[k]
            r = ratio("re-" name, "rg-" name)
            a = ratio("all-" name, "re-" name)
            logs += log(r); if (r > worst) worst = r
            if (a > worstAll) worstAll = a
            printf "%-22s %-24s %7.3fs %7.3fs %6.2fx   %7.3fs %6.2fx\n", pattern[name], shape[name], med("re-" name), med("rg-" name), r, med("all-" name), a
        }
        printf "\nregular expressions / rg -j1 -boa: geometric mean %.2fx (goal <= 1.0), worst %.2fx (goal <= 1.5)\n", exp(logs / n), worst
        printf "--all-encodings / plain regular expression: worst %.2fx (goal <= 3)\n\n", worstAll
        split(texts, list, " ")
        for (k = 1; k in list; k++) {
            t = list[k]
            printf "literal \x27%s\x27: %.3fs, with --word %.3fs: %.3fx (goal <= 1.1)\n", t, med("text-" t), med("word-" t), ratio("word-" t, "text-" t)
        }
    }' bench/out/regex-patterns.txt "$results"
