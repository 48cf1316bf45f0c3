#!/usr/bin/env bash
# How much faster selvane-render makes its frames than the literal frame kept
# in the tests, doing the same work side by side in one run: the same frames,
# checked line for line (phase and runs painted included).
#
#   bench/ratio.sh BUILD_DIR [EVERY_MS COUNT]     (default: 16 3000)
#
# Builds nothing: BUILD_DIR must hold tools/selvane-render and
# bench/frame-timeline. Reports whole-process times (wall and CPU) of
# selvane-render against the literal frames run by frame-timeline, the
# per-frame medians of both, and selvane-render's start-up (a run of one
# frame: scene ready, first frame drawn).
set -euo pipefail
build=${1:?usage: ratio.sh BUILD_DIR [EVERY_MS COUNT]}
every=${2:-16}
count=${3:-3000}
render=$build/tools/selvane-render
timeline=$build/bench/frame-timeline
for tool in "$render" "$timeline"; do
  [ -x "$tool" ] || { echo "ratio.sh: $tool is missing; build first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/processes.sh"
frames=(--every "$every" --count "$count")

# Runs a command with its output in a file; prints "wall user sys" in seconds.
timed() {
  local out=$1
  shift
  local TIMEFORMAT='%3R %3U %3S'
  { time "$@" >"$out" 2>"$out.err"; } 2>&1
}
# Seconds to milliseconds, for reading.
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }

echo "frames: ${frames[*]}"

# The fast renderer, several times: its runs are short enough for the noise of
# a busy machine to matter, so the median counts.
for k in 1 2 3 4 5 6 7; do
  timed "$work/fast.txt" "$render" "${frames[@]}" >>"$work/fast.times"
  timed "$work/start.txt" "$render" --every "$every" --count 1 >>"$work/start.times"
done
fast_wall=$(cut -d' ' -f1 "$work/fast.times" | median)
fast_cpu=$(awk '{ print $2 + $3 }' "$work/fast.times" | median)
start_wall=$(cut -d' ' -f1 "$work/start.times" | median)

# The literal frames, once: they take seconds.
read -r lit_wall lit_user lit_sys < <(timed "$work/literal.txt" "$timeline" literal --times "${frames[@]}")
lit_cpu=$(awk -v u="$lit_user" -v s="$lit_sys" 'BEGIN { print u + s }')

if cmp -s "$work/fast.txt" "$work/literal.txt"; then
  echo "the same frames: every frame line (phase, elapsed, runs painted) identical"
else
  echo "ratio.sh: the frame lines differ between selvane-render and the literal frames" >&2
  diff "$work/fast.txt" "$work/literal.txt" | head -5 >&2
  exit 1
fi

# Per-frame times of both, measured around each frame inside one process.
for k in 1 2 3; do
  "$timeline" fast --times "${frames[@]}" 2>>"$work/fast.frames" >/dev/null
done
fast_median=$(sed -n 's/.*median \([0-9.]*\) us.*/\1/p' "$work/fast.frames" | median)
lit_median=$(sed -n 's/.*median \([0-9.]*\) us.*/\1/p' "$work/literal.txt.err")

awk -v lw="$lit_wall" -v lc="$lit_cpu" -v fw="$fast_wall" -v fc="$fast_cpu" -v sw="$start_wall" \
  -v lm="$lit_median" -v fm="$fast_median" -v n="$count" 'BEGIN {
  printf "literal frames:  %8.1f ms wall, %8.1f ms CPU (whole process)\n", lw * 1000, lc * 1000
  printf "selvane-render:  %8.1f ms wall, %8.1f ms CPU (whole process, median of 7 runs)\n", fw * 1000, fc * 1000
  printf "ratio:           %8.0fx wall, %7.0fx CPU\n", lw / fw, lc / fc
  printf "per frame:       literal median %.1f us, frame step median %.2f us: %.0fx\n", lm, fm, lm / fm
  printf "start-up:        %8.1f ms wall for selvane-render with one frame (process, scene ready, first frame drawn)\n", sw * 1000
}'
