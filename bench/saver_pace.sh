#!/usr/bin/env bash
# What the screen saver costs next to the window: selvane --root drawing the
# picture scaled over the whole screen, against selvane in its own 400x400
# window, side by side on one private Xvfb with openbox (made by
# selvane-x-session), both running at once so that both meet the same
# machine. Each round measures both for SECONDS after 3 s of warming up from
# when both show, as the share of one core each process used (the time its
# threads ran, from /proc/PID/task/*/schedstat); the hack's share over the
# window's is the ratio. Two screens:
#
#   1920x1080   the picture at scale 2 (each cell a 2x2 block)    goal: <= 1.5
#   3840x2160   the picture at scale 5 (each cell a 5x5 block)    goal: <= 2.5
#
#   bench/saver_pace.sh BUILD_DIR [SECONDS] [ROUNDS]    (default: 10 s, 5 rounds)
#
# Prints each round, the medians and their ratio for each screen, and ends
# with status 1 when a ratio is above its goal. Builds nothing: BUILD_DIR
# must hold app/selvane and tests/app/selvane-x-session.
set -euo pipefail
build=${1:?usage: saver_pace.sh BUILD_DIR [SECONDS] [ROUNDS]}
seconds=${2:-10}
rounds=${3:-5}
selvane=$build/app/selvane
runner=$build/tests/app/selvane-x-session
for tool in "$selvane" "$runner"; do
  [ -x "$tool" ] || { echo "saver_pace.sh: $tool is missing; build first" >&2; exit 2; }
done
[[ $seconds =~ ^[1-9][0-9]*$ ]] && [[ $rounds =~ ^[1-9][0-9]*$ ]] ||
  { echo "usage: saver_pace.sh BUILD_DIR [SECONDS] [ROUNDS] (whole numbers above 0)" >&2; exit 2; }
. "$(dirname "$0")/processes.sh"

# Each screen is a display of its own: the script runs itself under
# selvane-x-session with the screen's results going to
# SELVANE_SAVER_PACE_OUT.
if [ -z "${SELVANE_X_SERVER_PID:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  for screen in 1920x1080:1.5 3840x2160:2.5; do
    size=${screen%%:*} goal=${screen##*:}
    echo "$size, the picture scaled to fit, against the 400x400 window (${seconds} s a round, both at once)"
    SELVANE_SAVER_PACE_OUT=$work/$size "$runner" --screen "${size}x24" "$BASH" "$0" "$build" "$seconds" "$rounds"
    hack=$(cut -d' ' -f1 "$work/$size" | median)
    window=$(cut -d' ' -f2 "$work/$size" | median)
    if ! awk -v h="$hack" -v w="$window" -v g="$goal" 'BEGIN {
      r = h / w
      printf "   medians: the hack %.2f %%, the window %.2f %%; ratio %.2f (goal at most %s)%s\n", h, w, r, g, r <= g ? "" : ": ABOVE"
      exit !(r <= g)
    }'; then
      status=1
    fi
  done
  exit $status
fi

server=$SELVANE_X_SERVER_PID
out=$SELVANE_SAVER_PACE_OUT
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
width=${size%x*} height=${size#*x}
for round in $(seq "$rounds"); do
  "$selvane" --root 2>>"$out.err" &
  hack=$!
  "$selvane" 2>>"$out.err" &
  window=$!
  pids=("$hack" "$window")
  if ! wait_until 60 shown "$window" || ! alive "$hack"; then
    echo "saver_pace.sh: the programs did not both come up" >&2
    cat "$out.err" >&2
    exit 1
  fi
  sleep 3  # warming up
  h0=$(cpu_ns "$hack"); w0=$(cpu_ns "$window"); x0=$(cpu_ns "$server")
  sleep "$seconds"
  h1=$(cpu_ns "$hack"); w1=$(cpu_ns "$window"); x1=$(cpu_ns "$server")
  kill "$hack" "$window"
  wait "$hack" "$window" 2>/dev/null || true
  awk -v h="$((h1 - h0))" -v w="$((w1 - w0))" -v x="$((x1 - x0))" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f %.2f\n", 100 * h / 1e9 / s, 100 * w / 1e9 / s, 100 * x / 1e9 / s }' >>"$out"
  read -r h w x < <(tail -n 1 "$out")
  printf "   round %d: the hack (%dx%d) %5.2f %%   the window %5.2f %%   (the X server meanwhile %.2f %%)\n" \
    "$round" "$width" "$height" "$h" "$w" "$x"
done
