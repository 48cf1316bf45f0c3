#!/usr/bin/env bash
# Makes docs/dialog.png: the start-up error box as the user sees it, frame
# and title bar included, screenshot on a private Xvfb display with openbox
# (made by selvane-x-session). The box comes from the test build of the
# program whose timer-resolution request is refused
# (build/tests/app/selvane_faults).
# Usage: docs/make_dialog_picture.sh [build dir]
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/tests/app/selvane_faults
runner=$build/tests/app/selvane-x-session
for tool in "$program" "$runner"; do
  [ -x "$tool" ] || { echo "build $tool first (cmake --build $build --target selvane_faults selvane-x-session)" >&2; exit 1; }
done

# The script runs itself on the private display.
[ -n "${SELVANE_X_SERVER_PID:-}" ] || exec "$runner" --screen 800x600x24 "$BASH" "$self" "$build"

work=$(mktemp -d)
app=
cleanup() {
  # The program goes before the display does.
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

SELVANE_FAULT_RESOLUTION=1 "$program" 2>"$work/program.err" &
app=$!

# Repeats a probe until it holds, for at most LIMIT seconds.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# The box: the window the window manager lists with its title (wmctrl lists
# the UTF-8 title).
box() {
  id=$(wmctrl -l | awk '$4 == "エラー" { print $1 }')
  [ -n "$id" ]
}
wait_until 30 box || { echo "no box appeared" >&2; cat "$work/program.err" >&2; exit 1; }

# The framed box on the screen, "x y width height", and the frame's widths,
# "left top": nothing while the window manager has not framed it yet.
framed() {
  local X Y width height left right top bottom
  read -r X Y width height < <(xwininfo -id "$id" |
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //; s/,//gp')
  [ -n "${bottom:-}" ] || return 1
  echo "$((X - left)) $((Y - top)) $((width + left + right)) $((height + top + bottom)) $left $top $width $height"
}

# The picture is taken once the box has the keyboard (its title bar drawn as
# the active window's), its text and icon are painted (more than two colours
# inside the frame) and the window manager has stopped moving it: the same
# place and the same pixels twice running.
last=
settled() {
  local now x y w h left top width height
  if [ "$(xdotool getactivewindow 2>/dev/null)" != "$((id))" ]; then
    xdotool windowactivate "$id" 2>/dev/null || true
    return 1
  fi
  now=$(framed) || return 1
  read -r x y w h left top width height <<<"$now"
  xwd -root -silent | xwdtopnm 2>/dev/null | pamcut "$x" "$y" "$w" "$h" >"$work/box.pnm" || return 1
  [ "$(pamcut "$left" "$top" "$width" "$height" "$work/box.pnm" | ppmhist -noheader | wc -l)" -gt 2 ] || return 1
  now="$now $(md5sum <"$work/box.pnm")"
  [ "$now" = "$last" ] && return 0
  last=$now
  return 1
}
wait_until 30 settled || { echo "the box was not shown whole and still" >&2; exit 1; }

read -r _ _ w h _ <<<"$last"
pnmtopng -compression 9 <"$work/box.pnm" >docs/dialog.png
echo "docs/dialog.png: $w x $h"
