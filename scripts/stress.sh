#!/usr/bin/env bash
# Runs the checks that wait for windows, boxes, Wine and the toolkit's own
# loop many times over while both cores are kept busy, and counts how often
# each failed. A check that fails here even once is broken: CI runs on a
# loaded machine too.
#
#   scripts/stress.sh [ROUNDS] [BUILD_DIR...]
#
# ROUNDS defaults to 20; the build directories to build, build-win64,
# build-win32 and build-web where they exist (run test.sh first). Wine's checks need
# WINEPREFIX, as scripts/windows_check.sh makes it.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
shift || true
builds=("$@")
[ ${#builds[@]} -gt 0 ] || for dir in build build-win64 build-win32 build-web; do [ -d "$dir" ] && builds+=("$dir"); done

hogs=()
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  hogs+=($!)
done
trap 'kill "${hogs[@]}" 2>/dev/null' EXIT

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
failed=0
# The logs of the rounds where something failed, for reading afterwards.
keep=${SELVANE_STRESS_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/selvane-stress.XXXXXX")}
mkdir -p "$keep"
echo "the logs of failed rounds go to $keep"
report() {  # what, runs, failures (lines "count name")
  echo "$1: $2 runs, $(echo -n "$3" | grep -c .) checks failed at least once"
  [ -z "$3" ] || { echo "$3" | sed 's/^/  /'; failed=1; }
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
  [ "$labels" = wine ] && display=(build/tests/e2e/selvane-x-session --no-window-manager)
  for round in $(seq "$rounds"); do
    "${display[@]}" ctest --test-dir "$dir" -L "$labels" -j"$(nproc)" >"$logs/$round" 2>&1 || true
    # What failed, kept to read.
    grep -qE 'Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)' "$logs/$round" &&
      cp "$dir/Testing/Temporary/LastTest.log" "$keep/$(basename "$dir")-round$round.log"
  done
  runs=$(cat "$logs"/* | grep -cE 'Test +#[0-9]+: ')
  failures=$(cat "$logs"/* | grep -E 'Test +#[0-9]+: ' | grep -vE ' Passed ' |
    sed -E 's/.*Test +#[0-9]+: ([^ ]+).*/\1/' | sort | uniq -c)
  report "$dir ($labels)" "$runs" "$failures"
  # The toolkit's own loop on SDL's dummy driver, and the program on it.
  for binary in "$dir"/tests/platform/platform_sdl_tests "$dir"/tests/app/app_tests; do
    [ -x "$binary" ] || continue
    "$binary" --gtest_repeat="$rounds" >"$logs/binary" 2>&1 || true
    runs=$(grep -c '^\[       OK \]\|^\[  FAILED  \] [A-Za-z]' "$logs/binary")
    failures=$(grep '^\[  FAILED  \] [A-Za-z].*(' "$logs/binary" | sed -E 's/^\[  FAILED  \] ([^ ]+).*/\1/' | sort | uniq -c)
    report "$binary" "$runs" "$failures"
  done
  rm -rf "$logs"
done
exit "$failed"
