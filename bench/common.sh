# Shared by the bench/run-*.sh scripts, sourced from the repository's root.
# shellcheck shell=bash

# parse_options USAGE [--NAME TARGET]... -- ARGUMENT...
#
# Reads a script's arguments against the options it takes. TARGET says what
# --NAME does:
#   VARIABLE        sets VARIABLE to the value that follows (--runs 3);
#   VARIABLE=VALUE  sets VARIABLE to VALUE, and takes no value (a switch);
#   ARRAY[]         adds the value that follows to ARRAY (an option that may
#                   be given more than once).
# -h or --help prints USAGE and ends the script. An unknown option, an option
# without its value, or any other argument prints USAGE on standard error and
# ends the script with status 2. The variables are the script's own, set
# before the call to their defaults; none may be named like the locals below.
parse_options() {
    local parse_usage=$1 parse_target
    local -A parse_targets=()
    shift
    while [[ $1 != -- ]]; do
        parse_targets[$1]=$2
        shift 2
    done
    shift
    while [[ $# -gt 0 ]]; do
        if [[ $1 == -h || $1 == --help ]]; then
            echo "$parse_usage"
            exit 0
        fi
        if [[ -z $1 || -z ${parse_targets[$1]+set} ]]; then
            echo "$parse_usage" >&2
            exit 2
        fi
        parse_target=${parse_targets[$1]}
        if [[ $parse_target == *=* ]]; then
            printf -v "${parse_target%%=*}" '%s' "${parse_target#*=}"
            shift
            continue
        fi
        if [[ $# -lt 2 ]]; then
            echo "$1 needs a value" >&2
            echo "$parse_usage" >&2
            exit 2
        fi
        if [[ $parse_target == *'[]' ]]; then
            local -n parse_array=${parse_target%'[]'}
            parse_array+=("$2")
            unset -n parse_array
        else
            printf -v "$parse_target" '%s' "$2"
        fi
        shift 2
    done
}

# Stops the script with a hint when one of the named tools is missing.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            { echo "$tool is missing: run scripts/install-deps.sh --bench" >&2; exit 1; }
    done
}

# Prints the median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Builds the project when one of the named programs is not built yet.
build_if_missing() {
    local program
    for program in "$@"; do
        if [[ ! -x $program ]]; then
            bash scripts/build.sh >/dev/null
            return
        fi
    done
}

# warm_cache DIR...: reads every file under the DIRs into the page cache, and
# walks their folders, so that a benchmark times the search and not the disk.
# Twice: a page read a second time counts as in use, and the kernel evicts it
# after the pages read once (the scripts' own writes, other work on the
# machine).
warm_cache() {
    find -H "$@" -type f -exec cat {} + >/dev/null
    find -H "$@" -type f -exec cat {} + >/dev/null
}

# Makes the 128 MiB corpus of the window's benchmarks (bench/make-corpus.sh),
# reads it into the page cache, and prints its directory.
warm_corpus_128() {
    bash bench/make-corpus.sh --size 128 --files 32 --out corpus-128 >/dev/null
    warm_cache bench/corpus-128
    echo bench/corpus-128
}
