# Shared by the bench/run-*.sh scripts, sourced from the repository's root.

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

# Makes the 128 MiB corpus of the window's benchmarks (bench/make-corpus.sh),
# reads it into the page cache, and prints its directory.
warm_corpus_128() {
    bash bench/make-corpus.sh --size 128 --files 32 --out corpus-128 >/dev/null
    cat bench/corpus-128/* >/dev/null
    echo bench/corpus-128
}
