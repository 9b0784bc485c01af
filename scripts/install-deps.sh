#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those
# that are missing. Runs as root or through sudo. Options add what other steps
# need: --bench for the benchmarks, --package for building and checking the
# .deb (dpkg-shlibdeps needs dpkg-dev and file; the check runs the installed
# program on a virtual X display), --screenshots for scripts/screenshots.sh
# (a virtual X display, its tools, and Qt's GTK platform theme, which takes the
# desktop font from GTK's settings), --fuzz for the fuzz targets (clang and its
# libFuzzer runtime), --windows for scripts/build-windows.sh and
# scripts/test-windows.sh (the mingw-w64 cross compilers, Wine, wixl for the
# MSI, zip, and dpkg-dev to unpack Debian's sources of Qt and PCRE2).
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n libpcre2-dev
  libgtest-dev libbenchmark-dev
  libarchive-dev libexpat1-dev libpoppler-cpp-dev  # archives, document XML, PDF text
  libisal-dev  # igzip: a .tar.gz inflated faster than by zlib
  pcre2-utils  # pcre2grep: the tests compare regular expression matches with it
  fonts-dejavu-core fonts-liberation fonts-symbola
)
for option in "$@"; do
  case "$option" in
    --bench) packages+=(ripgrep hyperfine time ugrep poppler-utils unzip zip) ;;
    --package) packages+=(dpkg-dev file desktop-file-utils appstream xvfb x11-utils) ;;
    --screenshots) packages+=(xvfb xdotool imagemagick qt6-gtk-platformtheme openbox) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    --windows)
      packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        mingw-w64-tools wine64 wine wixl zip dpkg-dev xz-utils)
      ;;
    *)
      echo "usage: $0 [--bench] [--package] [--screenshots] [--fuzz] [--windows]" >&2
      exit 2
      ;;
  esac
done

# One query for all: dpkg-query takes tens of milliseconds a call, and CI
# calls this script once a step.
declare -A installed=()
while read -r status name; do
  if [[ $status == installed ]]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]-} ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
