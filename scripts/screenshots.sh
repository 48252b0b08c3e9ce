#!/usr/bin/env bash
# Takes the README's pictures of Kodex on the demo collection under a virtual X server: the act
# list, an act with amended places, a search result and the comparison of two versions.
#
#   bash scripts/screenshots.sh [OUTFOLDER]     (default docs/pictures)
#
# Needs a built program (build/, or KODEX_BUILD_DIR), Xvfb, xdotool and ImageMagick. The demo
# collection, the settings and the X server live in a temporary folder that is removed at the
# end; the pictures are PNG files 1200 pixels wide with a palette of 256 colours.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KODEX_BUILD_DIR:-$top/build}
out=${1:-$top/docs/pictures}
kodex=$build/src/app/kodex
datagen=$build/tools/datagen/kodex-datagen
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "Chybí program $tool" >&2; exit 2; }
done
[ -x "$kodex" ] && [ -x "$datagen" ] || { echo "Kodex není přeložen v $build" >&2; exit 2; }

work=$(mktemp -d /tmp/kodex-screenshots.XXXXXX)
xvfb_pid=
kodex_pid=
cleanup() {
  [ -n "$kodex_pid" ] && kill "$kodex_pid" 2>/dev/null && wait "$kodex_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Ukázková data"
"$datagen" build "$top/data/demo" "$work/demo" >/dev/null

echo "== Virtuální X server"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(cat "$work/display")"

mkdir -p "$work/home" "$work/config" "$work/runtime" "$out"
chmod 0700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8

# The window whose whole title is $1, once it is shown.
window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }
# Keys (xdotool names) into window $1.
keys() {
  local w=$1
  shift
  xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers --delay 60 "$@"
}
typetext() {
  xdotool windowfocus --sync "$1"
  xdotool type --delay 40 "$2"
}
# The picture of window $1 as $out/$2.png, 1200 pixels wide.
shoot() {
  sleep 1.5
  import -window "$1" "$work/shot.png"
  # A palette of 256 colours keeps the files small; a window's flat colours lose nothing.
  convert "$work/shot.png" -resize '1200x>' -strip -dither None -colors 256 "PNG8:$out/$2.png"
  echo "   $out/$2.png"
}

echo "== Kodex"
"$kodex" -d="$work/demo" >"$work/kodex.log" 2>&1 &
kodex_pid=$!
main=$(window 'Kodex .*')
intro=$(xdotool search --sync --onlyvisible --name '^Úvod$' | head -n1)
keys "$intro" Escape
xdotool windowmove "$main" 0 0 windowsize "$main" 1200 820
sleep 1

echo "== Seznam předpisů"
shoot "$main" seznam

echo "== Předpis s novelizovanými místy"
keys "$main" ctrl+j
find=$(window 'Jdi na předpis')
keys "$find" Tab
typetext "$find" 118
keys "$find" Tab
typetext "$find" 1992
keys "$find" Return
sleep 1
keys "$main" Return
sleep 2
keys "$main" ctrl+g
section=$(window 'Jdi na paragraf')
typetext "$section" 6
keys "$section" Return
shoot "$main" predpis

echo "== Porovnání znění"
keys "$main" alt+c Down Down Return
news=$(window 'Poslední změny v předpisu')
sleep 1
keys "$news" Return
compare=$(window '.*změna od.*')
xdotool windowmove "$compare" 0 0 windowsize "$compare" 1200 820
shoot "$compare" porovnani
keys "$compare" Escape
keys "$news" Escape

echo "== Výsledek hledání"
keys "$main" ctrl+f
search=$(window 'Hledání slov')
typetext "$search" "vodoměr"
keys "$search" Return
sleep 2
searching=$(xdotool search --onlyvisible --name '^Hledání slov$' | head -n1 || true)
[ -n "$searching" ] && keys "$searching" Return
sleep 2
# The hits in the text rather than their table.
keys "$main" F4
shoot "$main" hledani

echo "== Hotovo"
