#!/usr/bin/env bash
# Screenshots of the Windows build running under Wine, on a virtual X display
# with a window manager (openbox), into OUT:
#   1-first.png     the first start (no settings), in a folder of samples
#   2-results.png   after a search for "año" with "Codificaciones" and
#                   "Subcarpetas" on: one file in each encoding
#   3-wide.png      the same window at 1600 x 1000
# scripts/build-windows.sh builds and packs the program first (the packed
# folder is what runs: the DLLs beside the program, as a user has them).
#
#   scripts/screenshots-windows.sh [OUT]   (default OUT: build-win/screenshots)
#
# Not run in CI. Needs: scripts/install-deps.sh --windows --screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-common.sh
bash scripts/install-deps.sh --windows --screenshots

out=${1:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -n 's/^project(Tivoza VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
program=$build/package/tivoza-$version-win64/tivoza.exe
[[ -f $program ]] || { echo "$program is missing: scripts/build-windows.sh build package" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# --- A folder with "año" in every encoding, and in a subfolder.
sample=$work/muestras
mkdir -p "$sample/sub"
printf 'Feliz año nuevo\nel año pasado\n' >"$sample/utf8.txt"
printf 'Un año en Windows-1252\n' | iconv -f UTF-8 -t CP1252 >"$sample/cp1252.txt"
{ printf '\xff\xfe'; printf 'año dieciséis\n' | iconv -f UTF-8 -t UTF-16LE; } >"$sample/utf16le.txt"
{ printf '\xfe\xff'; printf 'otro año\n' | iconv -f UTF-8 -t UTF-16BE; } >"$sample/utf16be.txt"
printf 'sub: año\n' >"$sample/sub/nota.md"

# --- A virtual screen, a window manager, and a Wine of our own (no settings).
export DISPLAY=:$((90 + RANDOM % 9)) WINEPREFIX=$work/wine WINEDEBUG=-all
Xvfb "$DISPLAY" -screen 0 1600x1000x24 >/dev/null 2>&1 &
pids+=($!)
disown
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
disown
wineboot --init >/dev/null 2>&1 || true

wine "$program" "Z:${sample//\//\\}" >"$work/wine.log" 2>&1 &
pids+=($!)
disown
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Tivoza$' | head -1)
sleep 4
import -window root "$out/1-first.png"
# The text box has the focus at start; the options bar's access keys turn on
# "Codificaciones" and "Subcarpetas". The ñ goes as its key name: Wine drops
# the keys xdotool types beyond ASCII.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 200 alt+n alt+u
xdotool type --delay 80 a
xdotool key --delay 80 ntilde
xdotool type --delay 80 o
xdotool key Return
sleep 5
import -window root "$out/2-results.png"
xdotool windowsize --sync "$window" 1600 1000
xdotool windowmove --sync "$window" 0 0
sleep 2
import -window root "$out/3-wide.png"
ls "$out"
