#!/usr/bin/env bash
# Measures the running window over a stretch of the animation (default 10 s
# after 3 s of warming up), on a private Xvfb (1280x1024, 24 bits) with
# openbox made by selvane-x-session:
#
#   bench/measure_window.sh BUILD_DIR [WINDOWS_BUILD_DIR] [SECONDS]
#
# Linux: selvane's frames and hand-overs of its pixels to the display per
# second, counted by a small preloaded counter (tests/app/frame_counter.cpp),
# the share of one core the process uses and the X server's share meanwhile.
# With a Windows build, then its programs under Wine on the same display,
# each in turn: the program built with faults, without a fault
# (tests/support/selvane_faults.cpp: the real entry on the real Win32
# backend, logging every clock reading, one a frame), for its frames per
# second, and selvane.exe itself; for each, its share of one core, and
# wineserver's and the X server's meanwhile. Wine runs in a prefix of its
# own, made for the run.
#
# A number alone after BUILD_DIR is the seconds. Builds nothing: BUILD_DIR
# must hold app/selvane, tests/app/libselvane_frame_counter.so and
# tests/app/selvane-x-session; WINDOWS_BUILD_DIR app/selvane.exe and
# tests/app/selvane_faults.exe.
set -euo pipefail
usage="usage: measure_window.sh BUILD_DIR [WINDOWS_BUILD_DIR] [SECONDS]"
build=${1:?$usage}
windows=${2:-}
seconds=${3:-10}
if [ $# -eq 2 ] && [[ $windows =~ ^[0-9]+$ ]] && [ ! -d "$windows" ]; then
  seconds=$windows
  windows=
fi
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$usage (SECONDS: a whole number above 0)" >&2; exit 2; }
binary=$build/app/selvane
counter=$build/tests/app/libselvane_frame_counter.so
runner=$build/tests/app/selvane-x-session
needed=("$binary" "$counter" "$runner")
if [ -n "$windows" ]; then
  faults_exe=$windows/tests/app/selvane_faults.exe
  selvane_exe=$windows/app/selvane.exe
  wine=/usr/lib/wine/wine64
  needed+=("$faults_exe" "$selvane_exe" "$wine")
fi
for f in "${needed[@]}"; do
  [ -f "$f" ] || { echo "measure_window.sh: $f is missing: build selvane, selvane_frame_counter and selvane-x-session, and for Windows selvane and selvane_faults" >&2; exit 2; }
done

# The script runs itself on the private display.
[ -n "${SELVANE_X_SERVER_PID:-}" ] || exec "$runner" --screen 1280x1024x24 "$BASH" "$0" "$@"
server=$SELVANE_X_SERVER_PID

work=$(mktemp -d)
pids=()
wineserver=
serverdir=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Wine's programs of this prefix go with its server, before the display.
  if [ -n "$wineserver" ]; then
    timeout 20 /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
    kill "$wineserver" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
  # The server leaves its folder (and the one made for it) behind, with
  # only its lock in it.
  if [ -n "$serverdir" ]; then
    rm -f "$serverdir/lock"
    rmdir "$serverdir" "$(dirname "$serverdir")" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/processes.sh"
# Waits until the process shows a window and the probe (if any) holds;
# fails, with the program's errors, if it ends first or the time is up.
started() {  # pid, error file, name, probe...
  local pid=$1 err=$2 name=$3
  shift 3
  ready() {
    alive "$pid" || return 2
    shown "$pid" && { [ $# -eq 0 ] || "$@"; }
  }
  if ! wait_until 120 ready "$@"; then
    echo "$name did not start$(alive "$pid" || echo " (it ended)"):" >&2
    tail -n 20 "$err" >&2
    return 1
  fi
}
# Ends a program by its process: asked first, then made to.
finish() {
  kill "$1" 2>/dev/null || true
  wait_until 20 eval '! alive '"$1" || kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  local left=() pid
  for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || left+=("$pid"); done
  pids=("${left[@]}")
}

ticks=$(getconf CLK_TCK)
# utime + stime of all the process's threads, in clock ticks (the fields
# after its name, which ends at the last parenthesis).
cpu() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# Prints the lines of one measurement: frames FRAMES in MS (none if MS is
# 0), hand-overs HANDOVERS (none if empty), the program's CPU ticks, the X
# server's and, if given, wineserver's.
report() {  # frames, ms, hand-overs, cpu, X server cpu, wineserver cpu
  awk -v f="$1" -v ms="$2" -v h="$3" -v c="$4" -v x="$5" -v w="${6:-}" -v hz="$ticks" -v s="$seconds" 'BEGIN {
    if (ms > 0) printf "frames per second: %.1f (%d frames in %.1f s)\n", f * 1000 / ms, f, ms / 1000
    if (h != "" && ms > 0) printf "hand-overs to the display per second: %.1f\n", h * 1000 / ms
    printf "share of one core: %.1f %% (%.2f s of CPU in %d s)\n", 100 * c / hz / s, c / hz, s
    if (w != "") printf "wineserver meanwhile: %.1f %% of one core\n", 100 * w / hz / s
    printf "the X server meanwhile: %.1f %% of one core\n", 100 * x / hz / s
  }'
}

# Linux: the SDL build with its preloaded counter, whose lines are
# "<ms> <hand-overs so far> <frames so far>".
[ -z "$windows" ] || echo "Linux, selvane (SDL):"
SELVANE_FRAME_COUNT_FILE="$work/frames" LD_PRELOAD="$counter" "$binary" 2>"$work/selvane.err" &
app=$!
pids+=("$app")
started "$app" "$work/selvane.err" selvane test -s "$work/frames"
sleep 3  # warming up
last() { tail -n1 "$work/frames"; }
c0=$(cpu "$app"); x0=$(cpu "$server"); read -r t0 h0 f0 < <(last)
sleep "$seconds"
c1=$(cpu "$app"); x1=$(cpu "$server"); read -r t1 h1 f1 < <(last)
finish "$app"
report $((f1 - f0)) $((t1 - t0)) $((h1 - h0)) $((c1 - c0)) $((x1 - x0))
[ -n "$windows" ] || exit 0

# Wine: a prefix of its own, quiet (no Mono or Gecko, no menu entries on
# the host), with its server started here and kept for the run, so that
# its process is known; the programs are run by Wine's own loader, in the
# process it starts.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINELOADER=$wine
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver64 -f -p >"$work/wineserver.err" 2>&1 &
wineserver=$!
# It listens once its socket is in the folder it works in.
listening() {
  alive "$wineserver" || return 2
  [ "$(readlink "/proc/$wineserver/cwd")" != "$PWD" ] && [ -S "/proc/$wineserver/cwd/socket" ]
}
wait_until 30 listening || { echo "wineserver did not start:" >&2; cat "$work/wineserver.err" >&2; exit 1; }
serverdir=$(readlink "/proc/$wineserver/cwd")
timeout 600 "$wine" wineboot -u >"$work/wineboot.log" 2>&1 ||
  { echo "Wine cannot make its prefix here:" >&2; tail -n 20 "$work/wineboot.log" >&2; exit 1; }

# The log's clock readings so far and the last one: "<count> <ms>".
readings() {
  if [ -f "$work/faults.log" ]; then
    awk '$1 == "r" { n++; r = $2 } END { print n + 0, r + 0 }' "$work/faults.log"
  else
    echo 0 0
  fi
}
counting() { [ "$(readings | cut -d' ' -f1)" -ge 2 ]; }
measure_wine() {  # heading, program, probe...
  local heading=$1 program=$2
  shift 2
  echo "$heading"
  rm -f "$work/faults.log"
  SELVANE_FAULT_LOG="$work/faults.log" "$wine" "$program" >"$work/wine.out" 2>"$work/wine.err" &
  local pid=$!
  pids+=("$pid")
  started "$pid" "$work/wine.err" "$(basename "$program")" "$@"
  sleep 3  # warming up
  local c0 w0 x0 c1 w1 x1 n0 r0 n1 r1
  c0=$(cpu "$pid"); w0=$(cpu "$wineserver"); x0=$(cpu "$server"); read -r n0 r0 < <(readings)
  sleep "$seconds"
  c1=$(cpu "$pid"); w1=$(cpu "$wineserver"); x1=$(cpu "$server"); read -r n1 r1 < <(readings)
  finish "$pid"
  report $((n1 - n0)) $((r1 - r0)) "" $((c1 - c0)) $((x1 - x0)) $((w1 - w0))
}
measure_wine "Windows under Wine, selvane_faults.exe (frames: its clock readings):" "$faults_exe" counting
measure_wine "Windows under Wine, selvane.exe (frames not counted):" "$selvane_exe"
