#!/usr/bin/env bash
# Measures the running window on Windows (under Wine) beside the Linux build,
# one after the other under the same private Xvfb with openbox: frames per
# second and the share of one core the program uses, over a stretch of the
# animation (default 10 s after 3 s of warming up). Frames are counted by
# the fault probe without a fault (tests/windows/fault_probe.cpp, "count"):
# the real entry on the real Win32 backend, with a counter on the clock that
# every frame reads once. The Linux build is measured as
# tests/e2e/measure_window.sh measures it.
#
#   tests/windows/measure_window.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [SECONDS]
set -euo pipefail
linux=${1:?usage: measure_window.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [SECONDS]}
windows=${2:?usage: measure_window.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [SECONDS]}
seconds=${3:-10}
binary="$linux/app/selvane"
counter="$linux/tests/e2e/libselvane_frame_counter.so"
probe="$windows/tests/windows/selvane_fault_probe.exe"
selvane_exe="$windows/app/selvane.exe"
for f in "$binary" "$counter" "$probe" "$selvane_exe"; do
  [ -f "$f" ] || { echo "missing $f: build selvane and selvane_frame_counter, and the Windows selvane and probe" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  [ -d "$work/prefix" ] && WINEPREFIX="$work/prefix" timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

unset SDL_VIDEODRIVER
. "$(dirname "$0")/../../scripts/private_display.sh"
start_private_display "$work" 1280x1024x24

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
report() {  # name, frames, ms, program cpu ticks, other cpu ticks, other's name
  awk -v n="$1" -v f="$2" -v ms="$3" -v c="$4" -v x="$5" -v xn="$6" -v hz="$ticks" -v s="$seconds" 'BEGIN {
    printf "%-28s %6.1f frames/s  %5.1f %% of one core  (%s meanwhile: %.1f %%)\n", n, f * 1000 / ms, 100 * c / hz / s, xn, 100 * x / hz / s
  }'
}

# Linux: the SDL build with its preloaded counter.
SELVANE_FRAME_COUNT_FILE="$work/frames" LD_PRELOAD="$counter" "$binary" 2>"$work/selvane.err" &
app=$!
sleep 3
# (The counter's lines: milliseconds, hand-overs to the display, frames.)
last() { tail -n1 "$work/frames"; }
c0=$(cpu $app); x0=$(cpu $server); read -r t0 _ f0 < <(last)
sleep "$seconds"
c1=$(cpu $app); x1=$(cpu $server); read -r t1 _ f1 < <(last)
kill $app; wait $app 2>/dev/null || true
report "Linux (SDL):" $((f1 - f0)) $((t1 - t0)) $((c1 - c0)) $((x1 - x0)) "the X server"

# Windows under Wine: a prefix of its own, its server kept for the run.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
timeout 600 /usr/lib/wine/wine64 wineboot -u >/dev/null 2>&1
/usr/lib/wine/wineserver -p 60 >/dev/null 2>&1 || true
wineserver_pid() { pgrep -n -f "wineserver" ; }
measure_wine() {  # name, program, arguments...
  local name="$1"; shift
  /usr/lib/wine/wine64 "$@" >"$work/wine.out" 2>"$work/wine.err" &
  local launcher=$!
  sleep 3
  local exe pid
  exe=$(basename "$1")
  pid=$(pgrep -n -f "$exe" || true)
  [ -n "$pid" ] || { echo "$name: $exe did not start" >&2; return 1; }
  local ws c0 w0 c1 w1 t0 f0 t1 f1
  ws=$(wineserver_pid)
  c0=$(cpu "$pid"); w0=$(cpu "$ws"); read -r t0 f0 < <(tail -n1 "$work/wine.out") || true
  sleep "$seconds"
  c1=$(cpu "$pid"); w1=$(cpu "$ws"); read -r t1 f1 < <(tail -n1 "$work/wine.out") || true
  if [ -n "${f1:-}" ]; then report "$name" $((f1 - f0)) $((t1 - t0)) $((c1 - c0)) $((w1 - w0)) "wineserver"
  else awk -v n="$name" -v c="$((c1 - c0))" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%-28s                %5.1f %% of one core\n", n, 100 * c / hz / s }'; fi
  xdotool search --onlyvisible --name '^Selvane$' key --window %1 Escape 2>/dev/null || true
  wait $launcher 2>/dev/null || true
  xdotool keyup Escape 2>/dev/null || true
}
measure_wine "Windows (Win32, Wine):" "$probe" count
measure_wine "selvane.exe itself (Wine):" "$selvane_exe"
