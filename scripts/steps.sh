# Sourced by test.sh and the lane scripts: runs the work as lanes of named
# steps and says where the time went and how each lane ended. A lane is one
# target's build and checks (native, sanitize, soft, arm64, win64, ...); a
# failed step ends its lane, never the others, and the outermost script
# exits non-zero when any lane failed. The records go to the files named by
# SELVANE_STEP_LOG, made by the outermost script, which prints the summary
# for all of them as it ends.
#
#   selvane_lane NAME [STEP...]    the steps from here on belong to lane NAME;
#                                  it runs only once the steps named have
#                                  passed (a build it needs)
#   selvane_lanes_expected NAME... lanes the summary lists even if no script
#                                  reached them (as not run)
#   selvane_step NAME COMMAND...   runs the command as a step of the lane,
#                                  unless a step it needs failed
#   selvane_step_aside NAME COMMAND...
#                                  starts a step that mostly waits (checks of
#                                  windows, checks under Wine) beside the next
#                                  ones, its output kept until it is joined
#   selvane_step_join NAME         waits for it and shows its output
#   selvane_step_passed NAME       whether that step ran and passed
#   selvane_note TEXT              a line for the lane in the summary (what it
#                                  could not run, or ran instead, and why)
#   selvane_summary                the steps, their minutes, the lanes so far
#   selvane_at_exit COMMAND        runs the command as the script ends
#
# A step runs in a subshell of its own: it changes nothing in the script,
# and its processor time (its own and that of every process it waited for)
# is counted for it alone, also when it runs beside another.
selvane_outermost=0
if [ -z "${SELVANE_STEP_LOG:-}" ]; then
  SELVANE_STEP_LOG=$(mktemp "${TMPDIR:-/tmp}/selvane-steps.XXXXXX")
  export SELVANE_STEP_LOG
  selvane_outermost=1
fi
selvane_lane_name=""
selvane_cleanups=()
selvane_at_exit() { selvane_cleanups+=("$*"); }
declare -A selvane_aside_pid=() selvane_aside_start=() selvane_aside_out=() selvane_aside_lane=()

# Every step's outcome, one line each: lane, step, status (a number, or
# "not run"), seconds.
selvane_status_file="$SELVANE_STEP_LOG.status"
# The lanes in the order they began, with the steps each needs, and the
# notes for each: "lane<TAB>text".
selvane_lanes_file="$SELVANE_STEP_LOG.lanes"
selvane_notes_file="$SELVANE_STEP_LOG.notes"

selvane_exit() {
  local status=$? cleanup name
  set +e
  # An aside step left running is ended with everything it started.
  for name in "${!selvane_aside_pid[@]}"; do
    kill -- "-${selvane_aside_pid[$name]}" 2>/dev/null
    selvane_record "${selvane_aside_lane[$name]}" "$name" $((SECONDS - selvane_aside_start[$name])) 0 ended \
      "  beside others, ended with the script"
  done
  for cleanup in "${selvane_cleanups[@]}"; do eval "$cleanup" || true; done
  # A lane script that ended on a command outside its steps ended its lane.
  if [ "$status" -ne 0 ] && [ -n "$selvane_lane_name" ] && ! selvane_lane_failed "$selvane_lane_name"; then
    printf '%s\t%s\t%s\n' "$selvane_lane_name" "(its script)" "$status" >>"$selvane_status_file"
  fi
  if [ "$selvane_outermost" -eq 1 ]; then
    selvane_summary
    selvane_lanes_ok || status=1
    rm -f "$SELVANE_STEP_LOG" "$SELVANE_STEP_LOG".*
  fi
  exit "$status"
}
trap selvane_exit EXIT

selvane_lane() {
  selvane_lane_name=$1
  shift
  (IFS=$'\t'; printf '%s\n' "$selvane_lane_name${*:+$'\t'$*}") >>"$selvane_lanes_file"
}

selvane_lanes_expected() { printf '%s\n' "$@" >>"$selvane_lanes_file"; }

# The status a step ended with ("not run" when it did not run; nothing when
# there is no such step).
selvane_step_status() { awk -F'\t' -v step="$1" '$2 == step { s = $3 } END { printf "%s", s }' "$selvane_status_file" 2>/dev/null; }
selvane_step_passed() { [ "$(selvane_step_status "$1")" = 0 ]; }

# Why the lane cannot go on, if it cannot: a step of its own failed, or a
# step it needs did not pass.
selvane_lane_blocked() {
  local lane=$1 needed status
  while IFS= read -r needed; do
    status=$(selvane_step_status "$needed")
    [ -z "$status" ] || [ "$status" = 0 ] || { echo "it needs the step \"$needed\", which did not pass"; return 0; }
  done < <(awk -F'\t' -v lane="$lane" '$1 == lane { for (i = 2; i <= NF; i++) print $i }' "$selvane_lanes_file" 2>/dev/null)
  awk -F'\t' -v lane="$lane" '$1 == lane && $3 != 0 { found = 1 } END { exit !found }' "$selvane_status_file" 2>/dev/null &&
    { echo "an earlier step of the lane did not pass"; return 0; }
  return 1
}
selvane_lane_failed() { awk -F'\t' -v lane="$1" '$1 == lane && $3 != 0 { f = 1 } END { exit !f }' "$selvane_status_file" 2>/dev/null; }

# One line of the time table: name, seconds, clock ticks of processor time,
# exit status, and what else to say of the step.
selvane_record() {
  local lane=$1 name=$2 seconds=$3 ticks=$4 status=$5 also=${6:-}
  printf '%s\t%s\t%s\t%s\n' "$lane" "$name" "$status" "$seconds" >>"$selvane_status_file"
  awk -v name="$name" -v seconds="$seconds" -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" -v status="$status" \
    -v also="$also" 'BEGIN {
      printf "%-34s %5.1f min  (%5.1f min of processor time)%s%s\n", name, seconds / 60, ticks / hz / 60,
        also, status ? "  FAILED (" status ")" : ""
    }' >>"$SELVANE_STEP_LOG"
}

# Runs "$@" in a subshell whose processor time, and that of everything it
# waited for, is written as clock ticks to the file $1 when it ends.
selvane_timed() {
  local ticks=$1
  shift
  (
    status=0 began=$SECONDS
    "$@" || status=$?
    echo $((SECONDS - began)) >"$ticks.seconds"
    # `times`: the shell's own user and system time, then its children's.
    # (Written by this very shell: in a pipe it would be another's.)
    times >"$ticks"
    awk -v hz="$(getconf CLK_TCK)" '
      { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] } }
      END { printf "%d\n", total * hz + 0.5 }' "$ticks" >"$ticks.sum" && mv "$ticks.sum" "$ticks"
    exit "$status"
  )
}

selvane_step() {
  local name=$1 start=$SECONDS status=0 why
  shift
  if why=$(selvane_lane_blocked "$selvane_lane_name"); then
    echo "== $name: not run ($why)" >&2
    printf '%s\t%s\t%s\n' "$selvane_lane_name" "$name" "not run" >>"$selvane_status_file"
    return 0
  fi
  echo "== $name" >&2
  # (Files of this script's own: the lane scripts may run side by side.)
  selvane_timed "$SELVANE_STEP_LOG.ticks.$$" "$@" || status=$?
  selvane_record "$selvane_lane_name" "$name" $((SECONDS - start)) "$(cat "$SELVANE_STEP_LOG.ticks.$$")" "$status"
  return 0
}

selvane_step_aside() {
  local name=$1 why key
  shift
  key=$$.${name//[^A-Za-z0-9]/_}
  if why=$(selvane_lane_blocked "$selvane_lane_name"); then
    echo "== $name: not run ($why)" >&2
    printf '%s\t%s\t%s\n' "$selvane_lane_name" "$name" "not run" >>"$selvane_status_file"
    return 0
  fi
  echo "== $name (beside the next steps; its output comes when it is joined)" >&2
  selvane_aside_out[$name]="$SELVANE_STEP_LOG.aside.$key"
  selvane_aside_lane[$name]=$selvane_lane_name
  # In a process group of its own, so that ending it ends all it started.
  set -m
  selvane_timed "$SELVANE_STEP_LOG.ticks.$key" "$@" >"${selvane_aside_out[$name]}" 2>&1 </dev/null &
  selvane_aside_pid[$name]=$!
  set +m
  selvane_aside_start[$name]=$SECONDS
}
selvane_step_join() {
  local name=$1 status=0 key=$$.${1//[^A-Za-z0-9]/_}
  [ -n "${selvane_aside_pid[$name]:-}" ] || return 0
  wait "${selvane_aside_pid[$name]}" || status=$?
  echo "== $name (joined)" >&2
  cat "${selvane_aside_out[$name]}" >&2
  # How long it ran, which may be well before it was joined.
  selvane_record "${selvane_aside_lane[$name]}" "$name" \
    "$(cat "$SELVANE_STEP_LOG.ticks.$key.seconds" 2>/dev/null || echo $((SECONDS - selvane_aside_start[$name])))" \
    "$(cat "$SELVANE_STEP_LOG.ticks.$key" 2>/dev/null || echo 0)" "$status" "  beside others"
  unset "selvane_aside_pid[$name]"
  return 0
}

selvane_note() { printf '%s\t%s\n' "$selvane_lane_name" "$*" >>"$selvane_notes_file"; }

# How a lane ended: "passed", "FAILED: the steps that failed", or "not run:
# why"; selvane_lanes_ok is false when any lane did not pass.
selvane_lane_result() {
  local lane=$1 failed why
  failed=$(awk -F'\t' -v lane="$lane" '$1 == lane && $3 != 0 && $3 != "not run" {
      printf "%s%s (%s)", sep, $2, $3; sep = ", " }' "$selvane_status_file" 2>/dev/null)
  if [ -n "$failed" ]; then
    echo "FAILED: $failed"
  elif awk -F'\t' -v lane="$lane" '$1 == lane && $3 == 0 { f = 1 } END { exit !f }' "$selvane_status_file" 2>/dev/null &&
    ! awk -F'\t' -v lane="$lane" '$1 == lane && $3 == "not run" { f = 1 } END { exit !f }' "$selvane_status_file"; then
    echo "passed"
  else
    why=$(selvane_lane_blocked "$lane") || why="no step ran"
    echo "not run: $why"
  fi
}
selvane_lanes() { cut -f1 "$selvane_lanes_file" 2>/dev/null | awk '!seen[$0]++'; }
selvane_lanes_ok() {
  local lane
  for lane in $(selvane_lanes); do [ "$(selvane_lane_result "$lane")" = passed ] || return 1; done
}

selvane_summary() {
  local lane
  echo
  echo "Where the time went ($((SECONDS / 60)) min $((SECONDS % 60)) s in all):"
  sed 's/^/  /' "$SELVANE_STEP_LOG"
  echo
  echo "How each lane ended:"
  for lane in $(selvane_lanes); do
    printf '  %-9s %5.1f min  %s\n' "$lane" "$(awk -F'\t' -v lane="$lane" '$1 == lane { s += $4 } END { print s / 60 }' \
      "$selvane_status_file" 2>/dev/null)" "$(selvane_lane_result "$lane")"
    awk -F'\t' -v lane="$lane" '$1 == lane { print "                       " $2 }' "$selvane_notes_file" 2>/dev/null
  done
}

# Configures a build directory (quietly; the log is kept beside it when it
# fails) and builds it: selvane_build DIR CMAKE_ARGUMENTS...
selvane_build() {
  local dir=$1
  shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  mkdir -p "$dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; return 1; }
  cmake --build "$dir" -j"$(nproc)" >"$dir/build.log" 2>&1 ||
    { grep -E -B2 -A12 'error|Error' "$dir/build.log" | head -80 >&2; return 1; }
}

# Runs a build's checks (a build that registered none fails), then says
# which were skipped and why, and gives the lane the counts:
# selvane_ctest DIR [CTEST_ARGUMENTS...]
selvane_ctest() {
  local dir=$1 status=0 counts
  shift
  rm -f "$dir/ctest.xml"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$(nproc)" --output-junit ctest.xml "$@" ||
    status=$?
  if [ -f "$dir/ctest.xml" ]; then
    counts=$(python3 scripts/ctest_report.py "$dir/ctest.xml") && selvane_note "ctest $dir: $counts"
  fi
  return "$status"
}
