#!/usr/bin/env bash
# Screenshots of the main window as a user sees it, on a virtual X display with
# Qt's GTK platform theme, which takes the desktop's font from GTK's settings.
# For a desktop font of 10 and of 12 points it writes into OUT:
#   <pt>pt-1-design.png     the window at its design size, with results
#   <pt>pt-2-1300x850.png   the same at 1300 x 850
#   <pt>pt-3-maximized.png  the same filling the screen (there is no window
#                           manager to maximize it: it takes the screen's size)
#   <pt>pt-4-about.png      the About box over the window
# The results come from a sample folder made for the purpose: long names, Spanish
# text, a UTF-16 file, lines cut by the quote radius.
#
#   scripts/screenshots.sh [--program PATH] [OUT]   (default OUT: build/screenshots)
#
# Not run in CI. Needs: scripts/install-deps.sh --screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/app/tivoza
out=build/screenshots
while [[ $# -gt 0 ]]; do
  case $1 in
    --program) program=$2; shift 2 ;;
    -*) echo "usage: $0 [--program PATH] [OUT]" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps.sh --screenshots" >&2; exit 1; }
done
[[ -x $program ]] || bash scripts/build.sh >/dev/null
program=$(readlink -f "$program")
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- A folder worth searching for "año".
sample=$work/Documentos/informes-del-segundo-trimestre-de-la-oficina-de-Valparaíso
mkdir -p "$sample"
printf 'El año pasado fue un buen año para la cosecha.\nEste año, en cambio, llovió poco.\n' \
  >"$sample/cosecha.txt"
printf 'Resumen anual: el año fiscal cierra en marzo; el próximo año, en abril.\n' \
  >"$sample/resumen-anual-de-cuentas-y-presupuestos-para-el-consejo.txt"
printf 'Notas sueltas sin nada que ver.\n' >"$sample/notas.txt"
printf '\xff\xfe' >"$sample/utf16.txt"
printf 'Texto en UTF-16: feliz año nuevo' | iconv -f UTF-8 -t UTF-16LE >>"$sample/utf16.txt"
for i in $(seq 1 40); do
  printf 'Línea %d del registro, año %d: sin novedad.\n' "$i" $((1990 + i))
done >"$sample/registro.log"

# --- A virtual screen.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

shoot_window() {  # FILE: the window itself, as it lies on the screen
  local id=$1 file=$2
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
}

for points in 10 12; do
  mkdir -p "$work/config-$points/gtk-3.0"
  printf '[Settings]\ngtk-font-name=DejaVu Sans %s\n' "$points" \
    >"$work/config-$points/gtk-3.0/settings.ini"
  (cd "$work" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config-$points" \
    QT_QPA_PLATFORMTHEME=gtk3 "$program" "$sample" >"$work/tivoza-$points.log" 2>&1) &
  app_pid=$!
  id=$(xdotool search --sync --onlyvisible --name '^Tivoza$' | head -n 1)
  sleep 1
  # Type the text and search, as a user would: the text box has the focus.
  xdotool windowfocus --sync "$id"
  xdotool type --delay 30 'a'
  xdotool key ntilde
  xdotool type --delay 30 'o'
  xdotool key Return
  sleep 2
  shoot_window "$id" "$out/${points}pt-1-design.png"
  xdotool windowsize --sync "$id" 1300 850
  xdotool windowmove --sync "$id" 0 0
  sleep 1
  shoot_window "$id" "$out/${points}pt-2-1300x850.png"
  xdotool windowsize --sync "$id" 1600 1000
  sleep 1
  shoot_window "$id" "$out/${points}pt-3-maximized.png"
  xdotool key alt+a
  sleep 1
  import -window root "$out/${points}pt-4-about.png"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
done
ls "$out"/*.png
