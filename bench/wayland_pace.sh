#!/usr/bin/env bash
# What the window costs as a native Wayland client, next to the same window
# through Xwayland in the same compositor, and next to the X11 window under
# Xvfb:
#
#   bench/wayland_pace.sh BUILD_DIR [SECONDS] [ROUNDS]    (default: 10 s, 5 rounds)
#
# 1. A private headless sway with Xwayland (1280x1024, scale 1, its software
#    renderer; made by selvane-wayland-session, as the Wayland tests make
#    theirs), selvane run as sway's user: natively (WAYLAND_DISPLAY alone)
#    and through Xwayland (DISPLAY set too, so X11 is used, as for anyone
#    with an X display), one after the other, alternating, ROUNDS times
#    each. Each run is measured for SECONDS after 3 s of warming up from
#    when sway shows its window, as the share of one core the process used
#    (the time its threads ran, from /proc/PID/task/*/schedstat), with
#    sway's and Xwayland's shares meanwhile. Prints each run, the medians,
#    and the native median over the Xwayland one: the program's own, and the
#    program's with the compositor's and Xwayland's.
# 2. The X11 window on a private Xvfb with openbox (selvane-x-session),
#    ROUNDS runs of SECONDS: its median, and the native Wayland median over
#    it.
#
# Builds nothing: BUILD_DIR must hold app/selvane,
# tests/app/selvane-wayland-session and tests/app/selvane-x-session.
set -euo pipefail
build=${1:?usage: wayland_pace.sh BUILD_DIR [SECONDS] [ROUNDS]}
seconds=${2:-10}
rounds=${3:-5}
selvane=$build/app/selvane
sway_session=$build/tests/app/selvane-wayland-session
x_session=$build/tests/app/selvane-x-session
for tool in "$selvane" "$sway_session" "$x_session"; do
  [ -x "$tool" ] || { echo "wayland_pace.sh: $tool is missing; build first" >&2; exit 2; }
done

# Each part runs beside a compositor or display of its own: the script runs
# itself there with the part in SELVANE_WAYLAND_PACE_PART and the folder the
# parts share in SELVANE_WAYLAND_PACE_WORK.
part=${SELVANE_WAYLAND_PACE_PART:-}
if [ -z "$part" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  run_part() {  # part, the session program and its options...
    local name=$1
    shift
    SELVANE_WAYLAND_PACE_PART=$name SELVANE_WAYLAND_PACE_WORK=$work "$@" "$BASH" "$0" "$build" "$seconds" "$rounds"
  }
else
  work=$SELVANE_WAYLAND_PACE_WORK
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
fi

. "$(dirname "$0")/processes.sh"

# sway shows a window of the process; 2 if it has ended.
on_sway() {
  alive "$1" || return 2
  swaymsg -r -t get_tree 2>/dev/null | grep -Eq "\"pid\": $1,"
}

# The process of this sway's Xwayland, if it runs (wlroots starts it detached).
xwayland_pid() {
  local pid
  for pid in $(pgrep -x Xwayland); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "^Xwayland $SELVANE_XWAYLAND_DISPLAY "; then
      echo "$pid"
      return
    fi
  done
}

# The process's share of one core between two readings of cpu_ns, as %.
share() { awk -v a="$1" -v b="$2" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * (b - a) / 1e9 / s }'; }

# Runs selvane (its environment given) beside sway for SECONDS after warming
# up; prints "selvane% sway% xwayland%".
measure_on_sway() {
  local xwayland
  # shellcheck disable=SC2086  # the words that switch the user
  env "$@" $SELVANE_AS_SESSION_USER "$selvane" 2>>"$work/programs.err" &
  local app=$!
  pids+=("$app")
  if ! wait_until 60 on_sway "$app"; then
    echo "wayland_pace.sh: selvane ($*) showed no window" >&2
    tail -n 20 "$work/programs.err" >&2
    kill "$app" 2>/dev/null || true
    return 1
  fi
  sleep 3  # warming up
  # This sway's Xwayland, by its display, runs from the first X client on.
  xwayland=$(xwayland_pid)
  local c0 s0 x0=0 c1 s1 x1=0
  c0=$(cpu_ns "$app"); s0=$(cpu_ns "$SELVANE_COMPOSITOR_PID"); [ -z "$xwayland" ] || x0=$(cpu_ns "$xwayland")
  sleep "$seconds"
  c1=$(cpu_ns "$app"); s1=$(cpu_ns "$SELVANE_COMPOSITOR_PID"); [ -z "$xwayland" ] || x1=$(cpu_ns "$xwayland")
  kill "$app"
  wait "$app" 2>/dev/null || true
  echo "$(share "$c0" "$c1") $(share "$s0" "$s1") $(share "$x0" "$x1")"
}

# The same on the X display, as bench/window_pace.sh measures it.
measure_on_x() {
  "$selvane" 2>>"$work/programs.err" &
  local app=$!
  pids+=("$app")
  wait_until 60 shown "$app" || { echo "wayland_pace.sh: selvane showed no window on Xvfb" >&2; return 1; }
  sleep 3
  local c0 c1
  c0=$(cpu_ns "$app")
  sleep "$seconds"
  c1=$(cpu_ns "$app")
  kill "$app"
  wait "$app" 2>/dev/null || true
  share "$c0" "$c1"
  echo
}

case $part in
  sway)
    for round in $(seq "$rounds"); do
      read -r n ns nx < <(measure_on_sway -u DISPLAY)
      read -r x xs xx < <(measure_on_sway DISPLAY="$SELVANE_XWAYLAND_DISPLAY")
      echo "$n $ns $nx" >>"$work/native"
      echo "$x $xs $xx" >>"$work/xwayland"
      printf "   round %d: native %5.2f %% (sway %.2f %%)   through Xwayland %5.2f %% (sway %.2f %%, Xwayland %.2f %%)\n" \
        "$round" "$n" "$ns" "$x" "$xs" "$xx"
    done
    exit 0
    ;;
  xvfb)
    for round in $(seq "$rounds"); do
      s=$(measure_on_x)
      echo "$s" >>"$work/xvfb"
      printf "   round %d: %5.2f %%\n" "$round" "$s"
    done
    exit 0
    ;;
esac

echo "1. share of one core, ${seconds} s a run, alternating (headless sway 1280x1024, pixman, Xwayland beside it)"
run_part sway "$sway_session" --xwayland
n=$(awk '{ print $1 }' "$work/native" | median)
x=$(awk '{ print $1 }' "$work/xwayland" | median)
nt=$(awk '{ print $1 + $2 + $3 }' "$work/native" | median)
xt=$(awk '{ print $1 + $2 + $3 }' "$work/xwayland" | median)
awk -v n="$n" -v x="$x" -v nt="$nt" -v xt="$xt" 'BEGIN {
  printf "   medians: native %.2f %%, through Xwayland %.2f %%; ratio %.2f\n", n, x, n / x
  printf "   with sway and Xwayland: native %.2f %%, through Xwayland %.2f %%; ratio %.2f\n", nt, xt, nt / xt
}'

echo "2. the X11 window under Xvfb (1280x1024x24, openbox), ${seconds} s a run"
run_part xvfb "$x_session" --screen 1280x1024x24
v=$(median <"$work/xvfb")
awk -v n="$n" -v v="$v" 'BEGIN {
  printf "   median %.2f %%; native Wayland over it: %.2f\n", v, n / v
}'
