#!/usr/bin/env bash
# Packs the Windows build (scripts/build-windows.sh) for shipping, in build-win/:
#   tivoza-<version>-win64.zip  the program, the DLLs it needs (stripped), Qt's
#                               Spanish translation, and the licence notices of
#                               Qt, PCRE2 and the MinGW runtime; runs from any
#                               folder it is unpacked into;
#   tivoza-<version>-win64.msi  the same, installed into Program Files, with a
#                               Start menu entry, "Buscar con Tivoza" on folders
#                               in Explorer, and Windows' own uninstaller.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-common.sh

version=$(sed -n 's/^project(Tivoza VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tivoza-$version-win64
stage=$build/package/$name
runtime=/usr/lib/gcc/$triple/$($triple-g++-posix -dumpversion)
rm -rf "$build/package"
mkdir -p "$stage"/{platforms,styles,translations,licencias}

cp "$build/app/tivoza.exe" "$stage/"
for module in Core Gui Widgets; do
  cp "$qt_prefix/bin/Qt6$module.dll" "$stage/"
done
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" /usr/$triple/lib/libwinpthread-1.dll "$stage/"
cp app/windows/qt.conf "$stage/"
# Qt's own texts (dialog buttons, context menus) in Spanish: the same files on
# every system (Debian: qt6-translations-l10n).
cp /usr/share/qt6/translations/qtbase_es.qm "$stage/translations/"
"$triple-strip" --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

cp "$cache/src/qtbase-$qt_version/LICENSES/LGPL-3.0-only.txt" "$stage/licencias/Qt-LGPL-3.0.txt"
cp "$cache/src/qtbase-$qt_version/LICENSES/GPL-3.0-only.txt" "$stage/licencias/Qt-GPL-3.0.txt"
cp "$cache/src/pcre2-$pcre2_version/LICENCE" "$stage/licencias/PCRE2.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licencias/MinGW-GCC-runtime.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licencias/MinGW-w64-winpthreads.txt"

(cd "$build/package" && rm -f "../$name.zip" && zip -q -r -9 "../$name.zip" "$name")

# The files' components, listed by wixl-heat, and the installer around them.
(cd "$build/package" && find "$name" -type f | sort |
  wixl-heat --prefix "$name/" --directory-ref INSTALLDIR --component-group CG.files \
    --var var.SourceDir --win64) >"$build/package/files.wxs"
# wixl takes the files' paths relative to the folder it runs in.
cp app/windows/tivoza.wxs "$build/package/"
(cd "$build/package" && wixl --arch x64 -D Version="$version" -D SourceDir="$name" -D Win64=yes \
  -o "../$name.msi" tivoza.wxs files.wxs)
ls -l "$build/$name.zip" "$build/$name.msi"
