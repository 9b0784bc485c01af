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
export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache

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

build_qt() {
  if [[ -f $qt_prefix/.complete ]]; then
    return
  fi
  fetch_sources "qt6-base=$qt_debian"
  unpack qt6-base "$qt_debian" "qtbase-$qt_version"
  local work=$cache/build/$(basename "$qt_prefix")
  rm -rf "$work" "$qt_prefix"
  cmake -S "$cache/src/qtbase-$qt_version" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_flags[@]}"
  nice -n 10 cmake --build "$work" --parallel "$jobs"
  cmake --install "$work" >/dev/null
  touch "$qt_prefix/.complete"
  rm -rf "$work"
}

build_pcre2() {
  if [[ -f $pcre2_prefix/.complete ]]; then
    return
  fi
  fetch_sources "pcre2=$pcre2_debian"
  unpack pcre2 "$pcre2_debian" "pcre2-$pcre2_version"
  local work=$cache/build/$(basename "$pcre2_prefix")
  rm -rf "$work" "$pcre2_prefix"
  cmake -S "$cache/src/pcre2-$pcre2_version" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$pcre2_prefix" "${pcre2_flags[@]}"
  nice -n 10 cmake --build "$work" --parallel "$jobs"
  cmake --install "$work" >/dev/null
  touch "$pcre2_prefix/.complete"
  rm -rf "$work"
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
