#!/usr/bin/env bash
# Builds one chain of nested directories for the deep-tree benchmarks:
#
#   make-deep-tree.sh LEVELS OUT
#
# OUT/d/d/d/... LEVELS deep; every level holds "nota.txt", a few hundred bytes
# of text, and every 1000th level's also holds the needle "zqxj". Paths grow
# two bytes a level, far past the system's path limit, so the chain is made
# one directory at a time relative to the last (perl, always there on Debian).
# An existing OUT of the same depth is kept. OUT is best under bench/corpus*
# (git-ignored).
set -euo pipefail

[[ $# -eq 2 && $1 =~ ^[0-9]+$ ]] || { echo "usage: $0 LEVELS OUT" >&2; exit 2; }
levels=$1
out=$2

stamp="$out/.shape"
if [[ -f $stamp && $(cat "$stamp") == "levels=$levels" ]]; then
    echo "$out is up to date (levels=$levels)"
    exit 0
fi
rm -rf "$out"
mkdir -p "$out"
(
    cd "$out"
    perl -e '
        my ($levels) = @ARGV;
        my $text = "el la de que en un una por con para como los las del se no al lo " x 6;
        for my $level (1 .. $levels) {
            mkdir "d" or die "mkdir at level $level: $!";
            chdir "d" or die "chdir at level $level: $!";
            open(my $note, ">", "nota.txt") or die "nota.txt at level $level: $!";
            print $note $text;
            print $note "zqxj\n" if $level % 1000 == 0;
            close($note);
        }
    ' "$levels"
)
echo "levels=$levels" >"$stamp"
echo "$out: levels=$levels"
