#!/usr/bin/env bash
# What the running window costs next to the least a 1 ms SDL2 animation can
# do, and what it sends to a display that has no shared memory.
#
#   bench/window_pace.sh BUILD_DIR [SECONDS] [ROUNDS]    (default: 10 s, 5 rounds)
#
# 1. CPU. On a private Xvfb (1280x1024, 24 bits) with openbox (made by
#    selvane-x-session, as each part's display is), selvane and
#    bare-sdl-window (bench/bare_sdl_window.cpp: a 400x400 window drawn
#    through its surface, woken every millisecond by SDL's own wait, pushing
#    one 4x4 rectangle to the display on each wake-up) run one after the
#    other, alternating, ROUNDS times each. Each run is measured for SECONDS
#    after 3 s of warming up from when its window is shown, as the share of
#    one core the process used (the time its threads ran, in nanoseconds,
#    from /proc/PID/task/*/schedstat).
#    Prints each run (with the X server's share meanwhile), the medians and
#    selvane's median over the bare program's.
# 2. Bytes. On a private Xvfb without the shared-memory extension ("-extension
#    MIT-SHM", as any remote display is), each runs once for SECONDS: the
#    bytes a second it sends to the X server, read as the growth of wchar in
#    /proc/PID/io (everything the process writes; it writes nothing but the
#    requests Xlib sends on the display's socket). With tests/app built,
#    selvane's frames and hand-overs a second are counted too, and the test
#    that compares the window's picture with the frame worked out for a held
#    clock runs on such a display.
#
# Builds nothing: BUILD_DIR must hold app/selvane, bench/bare-sdl-window and
# tests/app/selvane-x-session.
set -euo pipefail
build=${1:?usage: window_pace.sh BUILD_DIR [SECONDS] [ROUNDS]}
seconds=${2:-10}
rounds=${3:-5}
selvane=$build/app/selvane
bare=$build/bench/bare-sdl-window
counter=$build/tests/app/libselvane_frame_counter.so
e2e=$build/tests/app/e2e_tests
runner=$build/tests/app/selvane-x-session
for tool in "$selvane" "$bare" "$runner"; do
  [ -x "$tool" ] || { echo "window_pace.sh: $tool is missing; build first" >&2; exit 2; }
done

# Each part runs on a display of its own: the script runs itself under
# selvane-x-session with the part in SELVANE_WINDOW_PACE_PART and the
# folder the parts share in SELVANE_WINDOW_PACE_WORK.
part=${SELVANE_WINDOW_PACE_PART:-}
if [ -z "$part" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  run_part() {  # part, selvane-x-session's options...
    local name=$1
    shift
    SELVANE_WINDOW_PACE_PART=$name SELVANE_WINDOW_PACE_WORK=$work \
      "$runner" --screen 1280x1024x24 "$@" "$BASH" "$0" "$build" "$seconds" "$rounds"
  }
else
  work=$SELVANE_WINDOW_PACE_WORK
  server=$SELVANE_X_SERVER_PID
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
fi

. "$(dirname "$0")/processes.sh"
written() { awk '/^wchar:/ {print $2}' "/proc/$1/io"; }

# Runs a program for SECONDS after warming up; prints "cpu% bytes/s
# server-cpu%".
measure() {
  "$@" 2>>"$work/programs.err" &
  local app=$!
  pids+=("$app")
  if ! wait_until 60 shown "$app"; then
    echo "window_pace.sh: $* showed no window" >&2
    tail -n 20 "$work/programs.err" >&2
    kill "$app" 2>/dev/null || true
    return 1
  fi
  sleep 3  # warming up
  local c0 w0 x0 c1 w1 x1
  c0=$(cpu_ns $app); w0=$(written $app); x0=$(cpu_ns $server)
  sleep "$seconds"
  c1=$(cpu_ns $app); w1=$(written $app); x1=$(cpu_ns $server)
  kill "$app"
  wait "$app" 2>/dev/null || true
  awk -v c="$((c1 - c0))" -v w="$((w1 - w0))" -v x="$((x1 - x0))" -v s="$seconds" \
    'BEGIN { printf "%.2f %.0f %.2f\n", 100 * c / 1e9 / s, w / s, 100 * x / 1e9 / s }'
}

# The parts, each on its own display.
case $part in
  cpu)
    for round in $(seq "$rounds"); do
      read -r s _ sx < <(measure "$selvane")
      read -r b _ bx < <(measure "$bare")
      echo "$s" >>"$work/selvane.cpu"
      echo "$b" >>"$work/bare.cpu"
      printf "   round %d: selvane %5.2f %%   bare-sdl-window %5.2f %%   (the X server meanwhile %.2f %% and %.2f %%)\n" \
        "$round" "$s" "$b" "$sx" "$bx"
    done
    exit 0
    ;;
  bytes)
    read -r _ sb _ < <(measure "$bare")
    if [ -f "$counter" ]; then
      read -r _ ss _ < <(measure env SELVANE_FRAME_COUNT_FILE="$work/frames" LD_PRELOAD="$counter" "$selvane")
    else
      read -r _ ss _ < <(measure "$selvane")
    fi
    echo "$sb $ss" >"$work/bytes"
    exit 0
    ;;
esac

echo "1. share of one core, ${seconds} s a run, alternating (Xvfb 24 bits with MIT-SHM, openbox)"
run_part cpu
s=$(median <"$work/selvane.cpu")
b=$(median <"$work/bare.cpu")
awk -v s="$s" -v b="$b" 'BEGIN {
  printf "   medians: selvane %.2f %%, bare-sdl-window %.2f %%; ratio %.2f\n", s, b, s / b
}'

echo "2. bytes to the X server, ${seconds} s (Xvfb without MIT-SHM, openbox)"
run_part bytes --no-shared-memory
read -r sb ss <"$work/bytes"
awk -v s="$ss" -v b="$sb" 'BEGIN {
  printf "   selvane %.3f MB/s, bare-sdl-window %.3f MB/s\n", s / 1e6, b / 1e6
}'
if [ -s "$work/frames" ]; then
  # The counter's lines: "<ms> <hand-overs> <frames>", once a second.
  awk 'NR == 1 { t0 = $1; h0 = $2; f0 = $3 } { t = $1; h = $2; f = $3 } END {
    if (t > t0) printf "   selvane: %.0f frames a second, %.1f hand-overs a second\n", (f - f0) * 1000 / (t - t0), (h - h0) * 1000 / (t - t0)
  }' "$work/frames"
fi
if [ -x "$e2e" ]; then
  if "$e2e" --gtest_filter='Screens/HeldPictureTest.*NoSharedMemory*' --gtest_brief=1 >"$work/e2e.out" 2>&1 &&
    grep -q '^\[  PASSED  \] [1-9]' "$work/e2e.out"; then
    echo "   the picture without MIT-SHM: exact (e2e HeldPictureTest, NoSharedMemory cases)"
  else
    echo "   the picture without MIT-SHM: WRONG" >&2
    tail -n 20 "$work/e2e.out" >&2
    exit 1
  fi
fi
