#!/usr/bin/env bash
# Builds directories of many small text files for the walk benchmarks:
#
#   make-small-files.sh --flat N OUT          N files in OUT itself
#   make-small-files.sh --tree F D OUT        F files spread over D directories,
#                                             two levels deep (about sqrt(D) per level)
#   make-small-files.sh --empty D OUT         D empty directories, two levels deep
#
# Each file holds one to two KiB of Spanish words; in a --tree every 1000th
# file also holds the needle "zqxj", elsewhere no file does. An existing OUT
# of the same shape is kept. OUT is best under bench/corpus* (git-ignored).
set -euo pipefail

usage() { echo "usage: $0 --flat N OUT | --tree FILES DIRS OUT | --empty DIRS OUT" >&2; exit 2; }
[[ $# -ge 1 ]] || usage
needle_every=0
case $1 in
    --flat) [[ $# -eq 3 ]] || usage; files=$2; dirs=0; out=$3 ;;
    --tree) [[ $# -eq 4 ]] || usage; files=$2; dirs=$3; out=$4; needle_every=1000 ;;
    --empty) [[ $# -eq 3 ]] || usage; files=0; dirs=$2; out=$3 ;;
    *) usage ;;
esac

stamp="$out/.shape"
shape="files=$files dirs=$dirs"
if [[ -f $stamp && $(cat "$stamp") == "$shape" ]]; then
    echo "$out is up to date ($shape)"
    exit 0
fi
rm -rf "$out"
mkdir -p "$out"

# Directory paths: top-level groups of about sqrt(D) subdirectories each.
dir_list=$(mktemp "${TMPDIR:-/tmp}/tivoza-dirs.XXXXXX")
trap 'rm -f "$dir_list"' EXIT
awk -v n="$dirs" -v out="$out" 'BEGIN {
    per = int(sqrt(n)); if (per < 1) per = 1
    for (i = 0; i < n; i++) {
        if (i % per == 0) { top = sprintf("%s/Grupo %03d", out, i / per); print top }
        else print sprintf("%s/sub-%04d", top, i)
    }
}' >"$dir_list"
[[ $dirs -eq 0 ]] || tr '\n' '\0' <"$dir_list" | xargs -0 mkdir -p

# One awk writes every file: no process per file.
awk -v n="$files" -v out="$out" -v listfile="$dir_list" -v ndirs="$dirs" \
    -v every="$needle_every" 'BEGIN {
    while ((getline d < listfile) > 0) dirs[m++] = d
    split("el la de que en un una por con para como los las del se no al lo mas pero sus le ya " \
          "este cuando muy sin sobre tambien me hasta hay donde quien desde todo nos durante " \
          "todos uno les ni contra otros ese eso ante ellos e esto antes algunos unos yo otro " \
          "otras otra tanto esa estos mucho quienes nada muchos cual poco ella estar estas algunas " \
          "algo nosotros mi mis tu te ti tus ellas nosotras vosotros vosotras os mio mia", words, " ")
    nw = length(words)
    for (i = 0; i < n; i++) {
        dir = ndirs > 0 ? dirs[i % m] : out
        name = sprintf("%s/nota-%06d.txt", dir, i)
        size = 1024 + (i * 7919) % 1024
        text = ""
        for (j = i; length(text) < size; j += 7) text = text words[j % nw + 1] ((j % 13) ? " " : "\n")
        text = substr(text, 1, size)
        if (every > 0 && i % every == every - 1) text = substr(text, 1, size / 2) "zqxj" substr(text, size / 2 + 1)
        printf "%s", text > name
        close(name)
    }
}'
echo "$shape" >"$stamp"
echo "$out: $shape"
