# Sourced by test.sh and the scripts of the other targets: runs the work in
# named steps and says where the time went. Each step's minutes go to the
# file named by SELVANE_STEP_LOG, made by the outermost script, which prints
# the summary for all of them as it ends.
#
#   selvane_step NAME COMMAND...   runs the command; a failure ends the script
#   selvane_note TEXT              a line for the summary (a check not run)
#   selvane_summary                the steps, their minutes and the notes so far
#   selvane_at_exit COMMAND        runs the command as the script ends
selvane_outermost=0
if [ -z "${SELVANE_STEP_LOG:-}" ]; then
  SELVANE_STEP_LOG=$(mktemp "${TMPDIR:-/tmp}/selvane-steps.XXXXXX")
  export SELVANE_STEP_LOG
  selvane_outermost=1
fi
selvane_cleanups=()
selvane_at_exit() { selvane_cleanups+=("$*"); }
selvane_exit() {
  local status=$? cleanup
  for cleanup in "${selvane_cleanups[@]}"; do eval "$cleanup" || true; done
  if [ "$selvane_outermost" -eq 1 ]; then
    selvane_summary
    rm -f "$SELVANE_STEP_LOG" "$SELVANE_STEP_LOG".*
  fi
  exit "$status"
}
trap selvane_exit EXIT

# The processor time of the script's finished children, in clock ticks.
selvane_cpu_ticks() { awk '{ print $16 + $17 }' "/proc/$$/stat"; }

selvane_step() {
  local name=$1 start=$SECONDS status=0 cpu
  shift
  echo "== $name" >&2
  cpu=$(selvane_cpu_ticks)
  "$@" || status=$?
  awk -v name="$name" -v seconds=$((SECONDS - start)) -v ticks=$(($(selvane_cpu_ticks) - cpu)) \
    -v hz="$(getconf CLK_TCK)" -v status="$status" 'BEGIN {
      printf "%-34s %5.1f min  (%5.1f min of processor time)%s\n", name, seconds / 60, ticks / hz / 60,
        status ? "  FAILED (" status ")" : ""
    }' >>"$SELVANE_STEP_LOG"
  [ "$status" -eq 0 ] || exit "$status"
}

selvane_note() { echo "note: $*" >>"$SELVANE_STEP_LOG"; }

selvane_summary() {
  echo
  echo "Where the time went ($((SECONDS / 60)) min $((SECONDS % 60)) s in all):"
  sed 's/^/  /' "$SELVANE_STEP_LOG"
}

# Configures a build directory (quietly; the log is kept beside it when it
# fails) and builds it: selvane_build DIR [TARGETS --] CMAKE_ARGUMENTS...
selvane_build() {
  local dir=$1 targets=()
  shift
  if [ "${1:-}" = --targets ]; then
    shift
    while [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
    shift
  fi
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  mkdir -p "$dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; return 1; }
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}" >"$dir/build.log" 2>&1 ||
    { grep -E -B2 -A12 'error|Error' "$dir/build.log" | head -80 >&2; return 1; }
}

# Runs a build's checks: selvane_ctest DIR [CTEST_ARGUMENTS...]
selvane_ctest() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"
}
