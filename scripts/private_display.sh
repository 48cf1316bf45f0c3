# A private X display for the scripts that show windows: Xvfb, with openbox
# as its window manager. Sourced, not run.
#
#   start_private_display DIR SCREEN [Xvfb arguments...]
#
# DIR holds the display's number, the two programs' error logs and openbox's
# configuration (DIR/config: an openbox/rc.xml put there beforehand is used).
# SCREEN is Xvfb's WIDTHxHEIGHTxDEPTH. Exports DISPLAY, sets server to the X
# server's pid and adds the server and openbox to the array pids, which the
# caller ends. Returns once openbox manages the display.
start_private_display() {
  local dir=$1 screen=$2
  shift 2
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$dir/display" 2>>"$dir/xvfb.err" &
  server=$!
  pids+=("$server")
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$dir/display")"
  unset WAYLAND_DISPLAY
  XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" openbox --sm-disable >/dev/null 2>>"$dir/openbox.err" &
  pids+=($!)
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
}
