#!/usr/bin/env bash
# Builds the .deb with CPack, installs it with apt-get and checks what a desktop
# user gets: the installed program shows its window; its menu entry, icon,
# software-centre description and file-manager actions are in place and valid;
# its dependencies and Maintainer field are there, and it never becomes the
# desktop's opener of folders. Uses the Release tree
# in build/ (scripts/build.sh), building only the program if it is missing.
# Installs the package system-wide; removes it again unless it was there before.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
work=$(mktemp -d)
xvfb_pid=
app_pid=
was_installed=$(dpkg-query -W -f='${Status}' tivoza 2>/dev/null | grep -c 'install ok installed' || true)
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  if [[ $was_installed == 0 ]]; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y -qq tivoza >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "test-package: $*" >&2
  exit 1
}

# --- Build and look inside the package: the program, its PDF reader and its
# desktop files only.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tivoza tivoza-pdftext
rm -f build/tivoza_*.deb
(cd build && cpack -G DEB >/dev/null)
debs=(build/tivoza_*_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, found: ${debs[*]}"
deb=$PWD/${debs[0]}

expected="./usr/bin/tivoza
./usr/bin/tivoza-pdftext
./usr/share/applications/tivoza.desktop
./usr/share/icons/hicolor/scalable/apps/tivoza.svg
./usr/share/kio/servicemenus/tivoza-servicemenu.desktop
./usr/share/metainfo/org.tivoza.Tivoza.metainfo.xml
./usr/share/nemo/actions/tivoza.nemo_action"
contents=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[[ $contents == "$expected" ]] || fail "unexpected package contents:"$'\n'"$contents"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "dependencies not worked out by dpkg-shlibdeps: $depends"
# Opening files and folders needs xdg-open; Qt's Spanish texts need its translations.
for package in xdg-utils qt6-translations-l10n; do
  [[ ", $depends," == *", $package"[,\ ]* ]] || fail "no dependency on $package: $depends"
done
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer without an address: $maintainer"
echo "package: $(basename "$deb"), depends: $depends, maintainer: $maintainer"

# --- Install it the way a user would.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$deb" >/dev/null
for file in $expected; do
  [[ -f ${file#.} ]] || fail "not installed: ${file#.}"
done
desktop-file-validate /usr/share/applications/tivoza.desktop
metainfo=/usr/share/metainfo/org.tivoza.Tivoza.metainfo.xml
# Pedantic hints are printed, not failed on: the component's id keeps its capital.
appstreamcli validate --pedantic --no-net "$metainfo"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release entry for $version"
grep -qx 'Exec=tivoza %f' /usr/share/applications/tivoza.desktop || fail "menu entry does not pass a path"
# "Abrir con Tivoza" comes from the file managers' actions, never from a MIME type
# of the menu entry: a handler of folders becomes the folder opener of a desktop
# with no file manager set as the default (the desktop-file-utils trigger has
# rebuilt mimeinfo.cache by now).
! grep -q '^MimeType=' /usr/share/applications/tivoza.desktop || fail "menu entry handles MIME types"
! grep -q 'tivoza\.desktop' /usr/share/applications/mimeinfo.cache 2>/dev/null ||
  fail "tivoza.desktop is a MIME handler"
[[ $(xdg-mime query default inode/directory 2>/dev/null) != tivoza.desktop ]] ||
  fail "tivoza.desktop opens folders by default"
for action in /usr/share/kio/servicemenus/tivoza-servicemenu.desktop \
  /usr/share/nemo/actions/tivoza.nemo_action; do
  grep -qx 'Name=Abrir con Tivoza' "$action" || fail "no \"Abrir con Tivoza\" in $action"
done
[[ -f /usr/share/qt6/translations/qtbase_es.qm ]] || fail "Qt's Spanish translation is missing"

# --- Start the installed program, handed a folder as a file manager would, on a
# virtual X display, and wait for its window to be mapped.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[[ -s $work/display ]] || fail "Xvfb gave no display"
export DISPLAY=":$(cat "$work/display")"
(cd "$work" && exec env -u QT_QPA_PLATFORM /usr/bin/tivoza /usr/share/applications \
  >"$work/tivoza.log" 2>&1) &
app_pid=$!

window_shown() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Tivoza"/ { print $1 }'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
for _ in $(seq 600); do
  window_shown && break
  kill -0 "$app_pid" 2>/dev/null || fail "tivoza ended early: $(cat "$work/tivoza.log")"
  sleep 0.1
done
window_shown || fail "no Tivoza window after 60 s: $(cat "$work/tivoza.log")"
echo "test-package: the installed tivoza shows its window; desktop entry, icon and metainfo in place"
