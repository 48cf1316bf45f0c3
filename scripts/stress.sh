#!/usr/bin/env bash
# Runs the checks that wait for windows, boxes, Wine and the toolkit's own
# loop many times over while both cores are kept busy, and counts how often
# each failed. A check that fails here even once is broken: CI runs on a
# loaded machine too.
#
#   scripts/stress.sh [ROUNDS] [BUILD_DIR...]
#
# ROUNDS defaults to 20; the build directories to build, build-win64,
# build-win32 and build-web where they exist (run test.sh first). Wine's
# checks need WINEPREFIX, as scripts/windows_check.sh makes it.
#
# A run counts as good only by its exit status: a round whose ctest or
# test binary failed, crashed or ran fewer tests than it lists counts as
# failed, and the script fails when fewer runs happened than it planned.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
shift || true
builds=("$@")
[ ${#builds[@]} -gt 0 ] || for dir in build build-win64 build-win32 build-web; do [ -d "$dir" ] && builds+=("$dir"); done
[ ${#builds[@]} -gt 0 ] || { echo "stress.sh: no build directory to run (run test.sh first)" >&2; exit 2; }

hogs=()
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  hogs+=($!)
done
trap 'kill "${hogs[@]}" 2>/dev/null' EXIT

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
failed=0
# The logs of the rounds where something failed, for reading afterwards.
keep=${SELVANE_STRESS_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/selvane-stress.XXXXXX")}
mkdir -p "$keep"
echo "the logs of failed rounds go to $keep"
# what, planned runs, runs, failures (lines "count name")
report() {
  local what=$1 planned=$2 runs=$3 failures=$4
  echo "$what: $runs of $planned runs, $(echo -n "$failures" | grep -c .) checks failed at least once"
  [ -z "$failures" ] || { echo "$failures" | sed 's/^/  /'; failed=1; }
  [ "$runs" -eq "$planned" ] || { echo "  $((planned - runs)) planned runs did not happen"; failed=1; }
  [ "$planned" -gt 0 ] || { echo "  nothing to run"; failed=1; }
}
for dir in "${builds[@]}"; do
  case "$dir" in
    *win*) labels=wine ;;
    *web*) labels=web ;;
    *) labels='window|wayland' ;;
  esac
  logs=$(mktemp -d)
  # The installer's pages want a display of their own, as windows_check.sh
  # gives them; the window's checks start theirs.
  display=()
  [ "$labels" = wine ] && display=(build/tests/app/selvane-x-session --no-window-manager)
  listed=$(ctest --test-dir "$dir" -N -L "$labels" 2>/dev/null | sed -n 's/^Total Tests: //p')
  planned=$((${listed:-0} * rounds)) runs=0 failures=""
  for round in $(seq "$rounds"); do
    status=0
    rm -f "$dir/stress.xml"
    "${display[@]}" ctest --test-dir "$dir" -L "$labels" -j"$(nproc)" --no-tests=error --output-junit stress.xml \
      >"$logs/$round" 2>&1 || status=$?
    # The tests the round ran, then the names of those that failed, a line each.
    result=$(python3 - "$dir/stress.xml" <<'PY' 2>/dev/null || echo 0
import sys, xml.etree.ElementTree as ET
cases = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
print(len(cases))
for c in cases:
    if c.find("failure") is not None or c.get("status") == "fail":
        print(c.get("name"))
PY
)
    runs=$((runs + $(head -1 <<<"$result")))
    round_failures=$(tail -n +2 <<<"$result")
    [ "$status" -eq 0 ] || [ -n "$round_failures" ] || round_failures="(ctest itself: status $status)"
    if [ -n "$round_failures" ]; then
      failures+="$round_failures"$'\n'
      cp "$logs/$round" "$keep/$(basename "$dir")-round$round.out"
      cp "$dir/Testing/Temporary/LastTest.log" "$keep/$(basename "$dir")-round$round.log" 2>/dev/null
    fi
  done
  report "$dir ($labels)" "$planned" "$runs" "$(echo -n "$failures" | grep . | sort | uniq -c)"
  # The toolkit's own loop on SDL's dummy driver, and the program on it.
  for binary in "$dir"/tests/platform/platform_sdl_tests "$dir"/tests/app/app_tests; do
    [ -x "$binary" ] || continue
    cases=$("$binary" --gtest_list_tests | grep -c '^  ')
    status=0
    "$binary" --gtest_repeat="$rounds" >"$logs/binary" 2>&1 || status=$?
    runs=$(grep -c '^\[       OK \]\|^\[  FAILED  \] [A-Za-z].*(' "$logs/binary")
    failures=$(grep '^\[  FAILED  \] [A-Za-z].*(' "$logs/binary" | sed -E 's/^\[  FAILED  \] ([^ ]+).*/\1/' | sort | uniq -c)
    if [ "$status" -ne 0 ] && [ -z "$failures" ]; then
      failures="      1 (the binary itself: status $status)"
    fi
    [ -z "$failures" ] || cp "$logs/binary" "$keep/$(basename "$binary").out"
    report "$binary" $((cases * rounds)) "$runs" "$failures"
  done
  rm -rf "$logs"
done
exit "$failed"
