#!/usr/bin/env bash
# Cross-builds Tivoza for 64-bit Windows on Debian, with mingw-w64.
#
#   scripts/build-windows.sh [STEP...]
#
# Steps, in order (all of them when none is named):
#   deps    Qt's qtbase (Core, Gui, Widgets, Test; the windows and offscreen
#           platforms; the Vista style) and PCRE2 (static, with its JIT), built
#           from Debian's own source packages once per machine into a cache
#           outside the work tree, keyed by version and configure flags.
#   build   Tivoza and its test programs, in build-win/.
#   package tivoza-<version>-win64.zip and tivoza-<version>-win64.msi, in
#           build-win/.
#
# The cache is $TIVOZA_WINDOWS_CACHE (/var/cache/tivoza-windows); Qt's build
# runs at a low priority (nice), as it takes most of an hour on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-common.sh
# A compiler cache where the machine has one: rebuilds after a change of
# flags then take minutes.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi

# Debian's source packages, fetched through a deb-src entry that lives only as
# long as the download.
fetch_sources() {
  local wanted=("$@") missing=() spec
  for spec in "${wanted[@]}"; do
    local name=${spec%%=*} version=${spec#*=}
    [[ -f $cache/src/${name}_${version#*:}.dsc ]] || missing+=("$spec")
  done
  [[ ${#missing[@]} -eq 0 ]] && return
  local entry=/etc/apt/sources.list.d/tivoza-deb-src.sources
  awk 'BEGIN { RS = "" } NR == 1 { sub(/Types: deb/, "Types: deb-src"); print; exit }' \
    /etc/apt/sources.list.d/debian.sources >"$entry"
  trap 'rm -f "$entry"; apt-get update -qq' EXIT
  apt-get update -qq
  mkdir -p "$cache/src"
  (cd "$cache/src" && apt-get source --download-only "${missing[@]}")
  rm -f "$entry"
  apt-get update -qq
  trap - EXIT
}

# unpack NAME VERSION DIR: the Debian source NAME_VERSION.dsc, with Debian's
# patches applied, into $cache/src/DIR.
unpack() {
  local dir=$cache/src/$3
  [[ -d $dir ]] || (cd "$cache/src" && dpkg-source -x --no-check "$1_$2.dsc" "$3" >/dev/null)
}

# build_cached PACKAGE DEBIAN_VERSION DIR PREFIX FLAG...: the Debian source
# PACKAGE, unpacked into $cache/src/DIR, built with CMake and the FLAGs and
# installed into PREFIX, unless PREFIX is complete already. The build tree
# goes once installed.
build_cached() {
  local package=$1 version=$2 dir=$3 prefix=$4
  shift 4
  [[ -f $prefix/.complete ]] && return
  fetch_sources "$package=$version"
  unpack "$package" "$version" "$dir"
  local work
  work=$cache/build/$(basename "$prefix")
  rm -rf "$work" "$prefix"
  cmake -S "$cache/src/$dir" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  nice -n 10 cmake --build "$work" --parallel "$jobs"
  cmake --install "$work" >/dev/null
  touch "$prefix/.complete"
  rm -rf "$work"
}

build_qt() {
  build_cached qt6-base "$qt_debian" "qtbase-$qt_version" "$qt_prefix" "${qt_flags[@]}"
}

build_pcre2() {
  build_cached pcre2 "$pcre2_debian" "pcre2-$pcre2_version" "$pcre2_prefix" "${pcre2_flags[@]}"
}

build_tivoza() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DTIVOZA_BUILD_BENCH=OFF
  cmake --build "$build" --parallel "$jobs"
}

steps=("$@")
[[ ${#steps[@]} -gt 0 ]] || steps=(deps build package)
scripts/install-deps.sh --windows
for step in "${steps[@]}"; do
  case "$step" in
    deps) build_qt && build_pcre2 ;;
    qt) build_qt ;;
    pcre2) build_pcre2 ;;
    build) build_tivoza ;;
    package) scripts/package-windows.sh ;;
    *)
      echo "usage: $0 [deps|qt|pcre2|build|package]..." >&2
      exit 2
      ;;
  esac
done
