# shellcheck shell=bash
# Shared by scripts/build-windows.sh, scripts/package-windows.sh and
# scripts/test-windows.sh, sourced from the repository's root: where the
# cross-built libraries are cached, with which flags, and the build tree.

# shellcheck disable=SC2034  # read by the scripts that source this file
jobs=$(nproc 2>/dev/null || echo 2)
toolchain=$PWD/cmake/mingw-w64.cmake
cache=${TIVOZA_WINDOWS_CACHE:-/var/cache/tivoza-windows}
# shellcheck disable=SC2034
build=${TIVOZA_WINDOWS_BUILD:-$PWD/build-win}
triple=x86_64-w64-mingw32

qt_version=6.4.2
qt_debian=6.4.2+dfsg-10
# qtbase with Qt's bundled third-party libraries, so that nothing of the Linux
# host leaks in, and without the modules a Widgets program does not use.
# OpenGL is off through its input as well as its feature: with the feature
# alone, dynamic OpenGL stays on and the windows platform does not compile.
# Direct2D stays on: the windows platform's DirectWrite font database needs it.
# FreeType (bundled) is what the offscreen platform draws text with.
qt_flags=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DFEATURE_pkg_config=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_libb2=OFF
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF -DFEATURE_system_sqlite=OFF
  -DFEATURE_system_textmarkdownreader=OFF -DFEATURE_system_zlib=OFF
  -DFEATURE_freetype=ON -DFEATURE_zstd=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_opengl=OFF -DINPUT_opengl=no
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF
)

pcre2_version=10.42
pcre2_debian=10.42-1
pcre2_flags=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON
  -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
)

# cache_key FLAG...: a short hash of the flags, the toolchain file and the
# cross compiler's version, so that a change in any of them builds anew.
cache_key() {
  { printf '%s\n' "$@"; cat "$toolchain"; "$triple-g++-posix" --version | head -1; } |
    sha256sum | cut -c1-12
}
qt_prefix=$cache/qt-$qt_version-$(cache_key "$qt_debian" "${qt_flags[@]}")
pcre2_prefix=$cache/pcre2-$pcre2_version-$(cache_key "$pcre2_debian" "${pcre2_flags[@]}")
export TIVOZA_WINDOWS_PREFIXES="$qt_prefix $pcre2_prefix"
