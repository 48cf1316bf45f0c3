#!/usr/bin/env bash
# Makes docs/dialog.png: the start-up error box as the user sees it, frame
# and title bar included, screenshot on a private Xvfb display with openbox.
# The box comes from the test build of the program whose timer-resolution
# request is refused (build/tests/e2e/selvane_faults).
# Usage: docs/make_dialog_picture.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/private_display.sh
build=${1:-build}
program=$build/tests/e2e/selvane_faults
[ -x "$program" ] || { echo "build $program first (cmake --build $build --target selvane_faults)" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  # The program first, the display last.
  for ((k = ${#pids[@]} - 1; k >= 0; k--)); do
    kill "${pids[k]}" 2>/dev/null || true
    wait "${pids[k]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work" 800x600x24

SELVANE_FAULT_RESOLUTION=1 "$program" &
pids+=($!)
id=
for _ in $(seq 100); do
  id=$(wmctrl -l | awk '$4 == "エラー" { print $1 }')
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "no box appeared" >&2; exit 1; }
xdotool windowactivate "$id" 2>/dev/null || true
sleep 2  # the window manager places it and it is painted

# The client area on the screen, and the frame around it.
read -r X Y width height < <(xwininfo -id "$id" |
  awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
x=$((X - left)) y=$((Y - top))
xwd -root -silent | xwdtopnm 2>/dev/null |
  pamcut "$x" "$y" $((width + left + right)) $((height + top + bottom)) |
  pnmtopng -compression 9 >docs/dialog.png
echo "docs/dialog.png: $((width + left + right)) x $((height + top + bottom))"
