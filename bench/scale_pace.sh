#!/usr/bin/env bash
# What the window costs on a desktop at 200 %: selvane at scale 2 (an 800x800
# client area, each cell a 2x2 block) against selvane at scale 1 (400x400),
# side by side on one private Xvfb with openbox (made by selvane-x-session),
# both running at once so that both meet the same machine; the scale is each
# one's GDK_SCALE. Each round measures both for SECONDS after 3 s of warming
# up from when both show, as the share of one core each process used (the
# time its threads ran, from /proc/PID/task/*/schedstat); the share at scale 2
# over the share at scale 1 is the ratio.
#
#   goal: at most 1.3
#
#   bench/scale_pace.sh BUILD_DIR [SECONDS] [ROUNDS]    (default: 10 s, 5 rounds)
#
# Prints each round, the medians and their ratio, and ends with status 1 when
# the ratio is above the goal. Builds nothing: BUILD_DIR must hold
# app/selvane and tests/app/selvane-x-session.
set -euo pipefail
build=${1:?usage: scale_pace.sh BUILD_DIR [SECONDS] [ROUNDS]}
seconds=${2:-10}
rounds=${3:-5}
goal=1.3
selvane=$build/app/selvane
runner=$build/tests/app/selvane-x-session
for tool in "$selvane" "$runner"; do
  [ -x "$tool" ] || { echo "scale_pace.sh: $tool is missing; build first" >&2; exit 2; }
done
[[ $seconds =~ ^[1-9][0-9]*$ ]] && [[ $rounds =~ ^[1-9][0-9]*$ ]] ||
  { echo "usage: scale_pace.sh BUILD_DIR [SECONDS] [ROUNDS] (whole numbers above 0)" >&2; exit 2; }
. "$(dirname "$0")/processes.sh"

# The display is one of its own: the script runs itself under
# selvane-x-session, its rounds going to SELVANE_SCALE_PACE_OUT.
if [ -z "${SELVANE_X_SERVER_PID:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "the window at scale 2 against the window at scale 1 (${seconds} s a round, both at once)"
  SELVANE_SCALE_PACE_OUT=$work/rounds "$runner" --screen 1920x1080x24 "$BASH" "$0" "$build" "$seconds" "$rounds"
  two=$(cut -d' ' -f1 "$work/rounds" | median) one=$(cut -d' ' -f2 "$work/rounds" | median)
  awk -v t="$two" -v o="$one" -v g="$goal" 'BEGIN {
    r = t / o
    printf "   medians: scale 2 %.2f %%, scale 1 %.2f %%; ratio %.2f (goal at most %s)%s\n", t, o, r, g, r <= g ? "" : ": ABOVE"
    exit !(r <= g)
  }'
  exit
fi

server=$SELVANE_X_SERVER_PID
out=$SELVANE_SCALE_PACE_OUT
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

# Each window where the other does not cover it, as its own window manager
# would leave them: the larger at the left, the smaller at the right.
place() {
  local id
  id=$(xdotool search --onlyvisible --pid "$1" | head -1)
  xdotool windowmove --sync "$id" "$2" 0
}

for round in $(seq "$rounds"); do
  GDK_SCALE=2 "$selvane" 2>>"$out.err" &
  two=$!
  GDK_SCALE=1 "$selvane" 2>>"$out.err" &
  one=$!
  pids=("$two" "$one")
  if ! wait_until 60 shown "$two" || ! wait_until 60 shown "$one"; then
    echo "scale_pace.sh: the programs did not both come up" >&2
    cat "$out.err" >&2
    exit 1
  fi
  place "$two" 0
  place "$one" 1000
  sleep 3  # warming up
  t0=$(cpu_ns "$two"); o0=$(cpu_ns "$one"); x0=$(cpu_ns "$server")
  sleep "$seconds"
  t1=$(cpu_ns "$two"); o1=$(cpu_ns "$one"); x1=$(cpu_ns "$server")
  kill "$two" "$one"
  wait "$two" "$one" 2>/dev/null || true
  awk -v t="$((t1 - t0))" -v o="$((o1 - o0))" -v x="$((x1 - x0))" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f %.2f\n", 100 * t / 1e9 / s, 100 * o / 1e9 / s, 100 * x / 1e9 / s }' >>"$out"
  read -r t o x < <(tail -n 1 "$out")
  printf "   round %d: scale 2 (800x800) %5.2f %%   scale 1 (400x400) %5.2f %%   (the X server meanwhile %.2f %%)\n" \
    "$round" "$t" "$o" "$x"
done
