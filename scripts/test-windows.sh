#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the engine, walk and search tests
# (GoogleTest), then the window's tests (Qt Test) on the offscreen platform.
# scripts/build-windows.sh builds them, in build-win/.
#
#   scripts/test-windows.sh [NAME...]   only the test programs named
#
# Tests that make sense on one system only are skipped on the other with a tag
# ("[POSIX only]"); their count is printed with each program's totals. Exits
# non-zero when any test failed or a program could not run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-common.sh
scripts/install-deps.sh --windows

# Wine's own prefix, made once per machine; its first start takes a while.
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true

# A Linux path as Wine names it: drive Z: is the Linux tree.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The DLLs the programs need, found where they are instead of copied: the
# MinGW runtime and Qt.
runtime=/usr/lib/gcc/$triple/$($triple-g++-posix -dumpversion)
WINEPATH="$(windows_path "$runtime");$(windows_path /usr/$triple/lib);$(windows_path "$qt_prefix/bin")"
export WINEPATH
# Wine drops every variable whose name starts with QT_, so these are set
# inside Wine's own shell. The offscreen platform finds fonts only there.
# DejaVu's text faces only: the offscreen platform falls back on the folder's
# first font, which in the whole folder is a mathematical face whose lines are
# short for its size.
font_dir=$build/test-fonts
rm -rf "$font_dir"
mkdir -p "$font_dir"
ln -s /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$font_dir/"
fonts=$(windows_path "$font_dir")
qt_plugins=$(windows_path "$qt_prefix/plugins")
# Qt's Spanish translation, which the package puts beside the program, is
# found here where Qt looks for it: its translations are not cross-built.
# (qt.conf takes '/', where a backslash would be an escape.)
printf '[Paths]\nPrefix = Z:%s\nTranslations = Z:/usr/share/qt6/translations\n' "$qt_prefix" \
  >"$build/tests/qt.conf"

logs=$build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
googletest=(engine_tests walk_tests search_tests)
failed=0

# run_googletest NAME: its totals from its own output.
run_googletest() {
  local name=$1 log=$logs/$1.txt status=0
  wine "$build/tests/$name.exe" >"$log" 2>&1 || status=$?
  local passed skipped failures posix
  passed=$(grep -oP '^\[  PASSED  \] \K[0-9]+' "$log" || echo 0)
  skipped=$(grep -oP '^\[  SKIPPED \] \K[0-9]+(?= test)' "$log" || echo 0)
  failures=$(grep -oP '^\[  FAILED  \] \K[0-9]+(?= test)' "$log" || echo 0)
  posix=$(grep -c '^\[POSIX only\]' "$log" || true)
  report "$name" "$status" "$passed" "$failures" "$skipped" "$posix"
}

# run_qttest NAME: on the offscreen platform, named in the environment since a
# program without widgets takes no -platform. A program may run several test
# objects, each with its own totals. Under Wine, Qt Test writes its text log
# to OutputDebugString unless told to log to the console; a log file named
# with -o would be started anew by each test object, so the log is the
# program's standard output.
run_qttest() {
  local name=$1 log=$logs/$1.txt status=0
  wine cmd /c "set QT_FORCE_STDERR_LOGGING=1&& set QT_QPA_PLATFORM=offscreen&& set QT_QPA_FONTDIR=$fonts&& set QT_PLUGIN_PATH=$qt_plugins&& $(windows_path "$build/tests/$name.exe") -o -,txt" \
    2>"$logs/$name.stderr" | tr -d '\r' >"$log" || status=${PIPESTATUS[0]}
  local passed failures skipped posix
  read -r passed failures skipped < <(awk '/^Totals: / { p += $2; f += $4; s += $6 }
    END { print p + 0, f + 0, s + 0 }' "$log")
  posix=$(grep -c 'POSIX only' "$log" || true)
  report "$name" "$status" "$passed" "$failures" "$skipped" "$posix"
}

report() {
  local name=$1 status=$2 passed=$3 failures=$4 skipped=$5 posix=$6
  printf '%-24s %4d passed %3d failed %3d skipped (%d POSIX only)  exit %d\n' \
    "$name" "$passed" "$failures" "$skipped" "$posix" "$status"
  if [[ $status -ne 0 || $failures -ne 0 ]]; then
    failed=1
    echo "  log: $logs/$name.txt"
  fi
}

wanted=("$@")
if [[ ${#wanted[@]} -eq 0 ]]; then
  for program in "$build"/tests/*.exe; do
    wanted+=("$(basename "$program" .exe)")
  done
fi
for name in "${wanted[@]}"; do
  [[ -f $build/tests/$name.exe ]] || { echo "$name: not built" >&2; failed=1; continue; }
  if [[ " ${googletest[*]} search_stress_tests " == *" $name "* ]]; then
    run_googletest "$name"
  else
    run_qttest "$name"
  fi
done
exit "$failed"
