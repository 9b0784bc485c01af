#!/usr/bin/env bash
# Builds the benchmark corpus: text files made from this machine's own
# documentation (manual pages, /usr/share/doc, info manuals, word lists).
#
#   make-corpus.sh [--size MiB] [--files N] [--out DIR] [--force]
#
# Defaults: 1024 MiB in 256 files under bench/corpus/ (git-ignored). An
# existing corpus of the requested shape is kept unless --force is given.
# Every file holds the rare needle "zqxj" once, at a varying offset.
set -euo pipefail
cd "$(dirname "$0")"

size_mib=1024
files=256
out=corpus
force=0
while [[ $# -gt 0 ]]; do
    case $1 in
        --size) size_mib=$2; shift 2 ;;
        --files) files=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --force) force=1; shift ;;
        *) echo "usage: $0 [--size MiB] [--files N] [--out DIR] [--force]" >&2; exit 2 ;;
    esac
done

per_file=$(( size_mib * 1024 * 1024 / files ))
if [[ $force -eq 0 && -d $out ]]; then
    # "$out/": a corpus reached through a link to its directory counts too.
    have_files=$(find "$out/" -maxdepth 1 -type f -name 'corpus-*.txt' | wc -l)
    have_bytes=$(find "$out/" -maxdepth 1 -type f -name 'corpus-*.txt' -printf '%s\n' |
        awk '{s += $1} END {print s + 0}')
    if [[ $have_files -eq $files && $have_bytes -eq $(( per_file * files )) ]]; then
        echo "corpus in $out is up to date ($files files, $have_bytes bytes)"
        exit 0
    fi
fi

rm -rf "$out"
mkdir -p "$out"
pool=$(mktemp "${TMPDIR:-/tmp}/tivoza-pool.XXXXXX")
trap 'rm -f "$pool" "$pool.twice" "$pool.tail"' EXIT

# The pool of text: as much as the corpus needs, up to 256 MiB; files
# repeat it from different starting points.
pool_cap=$(( size_mib < 256 ? size_mib : 256 ))
pool_cap=$(( pool_cap * 1024 * 1024 ))
{
    find /usr/share/dict -type f 2>/dev/null -print0 | xargs -0 -r cat 2>/dev/null || true
    find /usr/share/man /usr/share/info /usr/share/doc -type f \
        \( -name '*.gz' -o -name '*.txt' -o -name '*.md' -o -name 'README*' -o -name '*.rst' \
        -o -name 'copyright' -o -name 'changelog*' -o -name '*.html' \) -print0 2>/dev/null |
        xargs -0 -r zcat -f 2>/dev/null || true
} | head -c "$pool_cap" >"$pool" || true
pool_size=$(stat -c %s "$pool")
if [[ $pool_size -lt 4096 ]]; then
    echo "not enough documentation text on this machine to build a corpus" >&2
    exit 1
fi
echo "text pool: $pool_size bytes"

# Let every starting point have a whole file's worth of text after it.
while [[ $(stat -c %s "$pool") -lt $per_file ]]; do
    cat "$pool" "$pool" >"$pool.twice" && mv "$pool.twice" "$pool"
done
head -c "$per_file" "$pool" >>"$pool.tail"
cat "$pool.tail" >>"$pool" && rm -f "$pool.tail"

for (( i = 0; i < files; i++ )); do
    name=$(printf '%s/corpus-%03d.txt' "$out" "$i")
    start=$(( (i * 7919 * 4099) % pool_size ))
    tail -c +$(( start + 1 )) "$pool" | head -c "$per_file" >"$name" || true
    needle_at=$(( (i * 104729) % (per_file - 4) ))
    printf 'zqxj' | dd of="$name" bs=1 seek="$needle_at" conv=notrunc status=none
done
echo "corpus: $files files of $per_file bytes in $out"
