#!/usr/bin/env bash
# What the SDL backend's own wait on the X connection (platform/sdl/x11_wait.h)
# saves, next to SDL's own wait (SELVANE_SDL_WAIT=1), on a private Xvfb
# (1280x1024, 24 bits) with openbox made by selvane-x-session:
#
#   bench/x11_wait.sh BUILD_DIR [SECONDS] [ROUNDS]    (default: 10 s, 3 rounds)
#
# Two states of the program, each with and without the own wait, one after
# the other, alternating, ROUNDS times each:
#   running  selvane with its animation;
#   idle     the start-up error box up and nothing else to do (the program
#            built with its faults, the timer-resolution request refused).
# Each run is measured for SECONDS after 3 s of warming up from when its
# window (or box) is shown: the share of one core the process used (the time
# its threads ran, from /proc/PID/task/*/schedstat) and its wake-ups a second
# (the growth of its threads' voluntary context switches: each is a sleep the
# process went into and came back from). Prints each run and the medians.
#
# SELVANE and SELVANE_FAULTS name other binaries to measure (an older build).
# Builds nothing: BUILD_DIR must hold app/selvane, tests/app/selvane_faults and
# tests/app/selvane-x-session.
set -euo pipefail
build=${1:?usage: x11_wait.sh BUILD_DIR [SECONDS] [ROUNDS]}
seconds=${2:-10}
rounds=${3:-3}
selvane=${SELVANE:-$build/app/selvane}
faults=${SELVANE_FAULTS:-$build/tests/app/selvane_faults}
runner=$build/tests/app/selvane-x-session
for tool in "$selvane" "$faults" "$runner"; do
  [ -x "$tool" ] || { echo "x11_wait.sh: $tool is missing; build first" >&2; exit 2; }
done

# The script runs itself on the private display.
[ -n "${SELVANE_X_SERVER_PID:-}" ] || exec "$runner" --screen 1280x1024x24 "$BASH" "$0" "$@"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset SELVANE_SDL_WAIT

. "$(dirname "$0")/processes.sh"
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n }'; }

# Runs a program for SECONDS after warming up; prints "cpu% wake-ups/s".
measure() {
  "$@" >/dev/null 2>>"$work/programs.err" &
  local app=$!
  pids+=("$app")
  if ! wait_until 60 shown "$app"; then
    echo "x11_wait.sh: $* showed no window" >&2
    tail -n 20 "$work/programs.err" >&2
    kill "$app" 2>/dev/null || true
    return 1
  fi
  sleep 3  # warming up
  local c0 w0 c1 w1
  c0=$(cpu_ns $app); w0=$(wakeups $app)
  sleep "$seconds"
  c1=$(cpu_ns $app); w1=$(wakeups $app)
  kill "$app"
  wait "$app" 2>/dev/null || true
  awk -v c="$((c1 - c0))" -v w="$((w1 - w0))" -v s="$seconds" \
    'BEGIN { printf "%.2f %.1f\n", 100 * c / 1e9 / s, w / s }'
}

echo "share of one core and wake-ups a second, ${seconds} s a run (Xvfb 24 bits, openbox)"
for round in $(seq "$rounds"); do
  for state in running idle; do
    for wait in own sdl; do
      cmd=("$selvane")
      [ "$state" = idle ] && cmd=(env SELVANE_FAULT_RESOLUTION=1 "$faults")
      [ "$wait" = sdl ] && cmd=(env SELVANE_SDL_WAIT=1 "${cmd[@]}")
      read -r c w < <(measure "${cmd[@]}")
      echo "$c" >>"$work/$state-$wait.cpu"
      echo "$w" >>"$work/$state-$wait.wake"
      printf "   round %d: %-7s %-3s wait  %6.2f %%  %8.1f wake-ups/s\n" "$round" "$state" "$wait" "$c" "$w"
    done
  done
done
for state in running idle; do
  for wait in own sdl; do
    printf "   median: %-7s %-3s wait  %6.2f %%  %8.1f wake-ups/s\n" "$state" "$wait" \
      "$(median <"$work/$state-$wait.cpu")" "$(median <"$work/$state-$wait.wake")"
  done
done
