#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those
# that are missing. Runs as root or through sudo. Options add what other steps
# need: --bench for the benchmarks, --package for building and checking the
# .deb (dpkg-shlibdeps needs dpkg-dev and file; the check runs the installed
# program on a virtual X display), --fuzz for the fuzz targets (clang and its
# libFuzzer runtime).
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation fonts-symbola
)
for option in "$@"; do
  case "$option" in
    --bench) packages+=(ripgrep hyperfine time) ;;
    --package) packages+=(dpkg-dev file desktop-file-utils appstream xvfb x11-utils) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    *)
      echo "usage: $0 [--bench] [--package] [--fuzz]" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
