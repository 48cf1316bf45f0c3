#!/usr/bin/env bash
# Measures the running window: frames per second, hand-overs of its pixels to
# the display per second and the share of one core the process uses, over a
# stretch of the animation (default 10 s after 3 s of warming up), under a
# private Xvfb with openbox. Frames (one clock reading each) and hand-overs
# are counted by a small preloaded counter.
#
#   tests/e2e/measure_window.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: measure_window.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}
binary="$build/app/selvane"
counter="$build/tests/e2e/libselvane_frame_counter.so"
[ -x "$binary" ] && [ -f "$counter" ] || { echo "build selvane and selvane_frame_counter first" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

unset SDL_VIDEODRIVER
. "$(dirname "$0")/../../scripts/private_display.sh"
start_private_display "$work" 1280x1024x24

SELVANE_FRAME_COUNT_FILE="$work/frames" LD_PRELOAD="$counter" "$binary" 2>"$work/selvane.err" &
app=$!
pids+=($app)
sleep 3

ticks=$(getconf CLK_TCK)
# utime + stime, in clock ticks; the name field "(selvane)" has no spaces.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
last() { tail -n1 "$work/frames"; }
cpu0=$(cpu $app); x0=$(cpu $server); read -r t0 h0 f0 < <(last)
sleep "$seconds"
cpu1=$(cpu $app); x1=$(cpu $server); read -r t1 h1 f1 < <(last)

awk -v f="$((f1 - f0))" -v h="$((h1 - h0))" -v ms="$((t1 - t0))" -v c="$((cpu1 - cpu0))" -v x="$((x1 - x0))" \
    -v hz="$ticks" -v s="$seconds" 'BEGIN {
  printf "frames per second: %.1f (%d frames in %.1f s)\n", f * 1000 / ms, f, ms / 1000
  printf "hand-overs to the display per second: %.1f\n", h * 1000 / ms
  printf "share of one core: %.1f %% (%.2f s of CPU in %d s)\n", 100 * c / hz / s, c / hz, s
  printf "the X server meanwhile: %.1f %% of one core\n", 100 * x / hz / s
}'
