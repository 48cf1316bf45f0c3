#!/usr/bin/env bash
# The same frames on every machine: builds Selvane three ways and compares
# what each makes with what the x87 build makes.
#
#   x87     native x86-64, Real is the x87's long double (the reference)
#   soft    native x86-64, the software extended type forced (SELVANE_SOFT_REAL=ON)
#   arm64   cross built for arm64 (software type), run under qemu-aarch64
#
# Compared: selvane-render's frame lines and its raw frames (sha256 of each
# --raw file) over a handful of timelines, and selvane-scene-facts (the
# orientation, the star table and every cell of the arm thresholds). Under
# qemu it also runs the digest tests (the frames of long timelines and every
# crossing of the thresholds, against the digests kept in the tests) and the
# scene and present tests that need no window.
#
#   scripts/cross_check.sh [--tests quick|all|none] [--keep]
#
#   --tests quick   (default) the tests that take seconds under qemu; the
#                   slow whole-frame and every-crossing tests are left out
#   --tests all     every case of the test binaries (most of an hour)
#   --tests none    frames and facts only
#   --keep          keep the facts files and frame lists in build-cross/out
#
# Prints what it compared and exits non-zero on any difference or failed test.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=quick
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) tests="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--tests quick|all|none] [--keep]" >&2; exit 2 ;;
  esac
done
case "$tests" in quick|all|none) ;; *) echo "--tests takes quick, all or none" >&2; exit 2 ;; esac

. scripts/deps.sh
selvane_ensure_architecture arm64 "The arm64 libraries"
selvane_ensure_packages g++ cmake make libstb-dev libcli11-dev googletest libgtest-dev \
  g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64

root=build-cross
jobs=$(nproc)
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
common=(-DCMAKE_BUILD_TYPE=Release -DSELVANE_BUILD_WINDOW=OFF -DSELVANE_BUILD_BENCH=OFF -DSELVANE_BUILD_TESTS=ON)

configure() {  # dir, extra cmake arguments...
  local dir="$1"; shift
  cmake -S . -B "$root/$dir" "${common[@]}" "$@" >"$root/$dir.configure.log" 2>&1 ||
    { cat "$root/$dir.configure.log" >&2; exit 1; }
  grep -h "Real:" "$root/$dir.configure.log" | sed "s/^-- /  $dir: /"
}
build() {  # dir, targets...
  local dir="$1"; shift
  cmake --build "$root/$dir" -j"$jobs" --target "$@" >"$root/$dir.build.log" 2>&1 ||
    { tail -40 "$root/$dir.build.log" >&2; exit 1; }
}

mkdir -p "$root"
SECONDS=0
echo "Building (logs in $root/):"
configure x87 -DSELVANE_SOFT_REAL=OFF
configure soft -DSELVANE_SOFT_REAL=ON
configure arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
build x87 selvane-render selvane-scene-facts
build soft selvane-render selvane-scene-facts
arm_targets=(selvane-render selvane-scene-facts)
[ "$tests" != none ] && arm_targets+=(digest_tests scene_tests present_tests allocation_tests)
build arm64 "${arm_targets[@]}"
echo "  built in ${SECONDS} s"

run() {  # build, program, arguments...
  local dir="$1" program="$2"; shift 2
  local exe
  exe=$(find "$root/$dir" -type f -name "$program" -perm -u+x | head -1)
  if [ "$dir" = arm64 ]; then "${qemu[@]}" "$exe" "$@"; else "$exe" "$@"; fi
}

out="$root/out"
rm -rf "$out"
mkdir -p "$out"
# Frames are written, hashed and deleted one timeline at a time, in memory
# where the system offers it.
scratch_base=${TMPDIR:-/tmp}
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/selvane-cross.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
differences=0

# Each build's frames for one timeline: the frame lines, and the sha256 of
# each raw frame; the frames themselves are deleted at once.
frames() {  # build, name, render arguments...
  local dir="$1" name="$2"; shift 2
  local raw="$scratch/raw-$dir"
  rm -rf "$raw"
  run "$dir" selvane-render "$@" --raw "$raw" >"$out/$name.$dir.lines"
  (cd "$raw" && sha256sum -- *.raw) >"$out/$name.$dir.sha256"
  rm -rf "$raw"
}

compare() {  # what, name, suffix
  local what="$1" name="$2" suffix="$3" dir verdict
  local line="  $(printf '%-34s' "$what")"
  for dir in soft arm64; do
    if cmp -s "$out/$name.x87.$suffix" "$out/$name.$dir.$suffix"; then
      verdict="same"
    else
      differences=$((differences + 1))
      local changed first
      changed=$( (diff "$out/$name.x87.$suffix" "$out/$name.$dir.$suffix" || true) | grep -c '^<' || true)
      first=$( (diff "$out/$name.x87.$suffix" "$out/$name.$dir.$suffix" || true) | grep -m1 '^<' | cut -c3-70 || true)
      verdict="DIFFERENT in $changed lines, first x87 line: $first"
    fi
    line+="  $dir: $verdict"
  done
  echo "$line"
}

echo
echo "Show time (selvane-scene-facts: orientation, 2000 stars, every cell of the arm thresholds), against x87:"
for dir in x87 soft arm64; do run "$dir" selvane-scene-facts >"$out/facts.$dir.txt"; done
compare "$(grep -c '^cell' "$out/facts.x87.txt") cells, $(grep -c '^star' "$out/facts.x87.txt") stars" facts txt

# name|render arguments
timelines=(
  "steady-16ms|--every 16 --count 600"
  "steady-7ms|--every 7 --count 400"
  "steady-1ms|--every 1 --count 300"
  "long-pauses|--at 16,32,48,5048,5064,5080,65000,65016,1065016,1065032,86400032,86400048,2147483000,2147483016,4294000000,4294000016"
  "unsigned-wrap|--start 4294967000 --every 16 --count 100"
  "signed-wrap|--start 2147483000 --every 16 --count 100"
  "clock-going-back|--every 4294967295 --count 40"
)
echo
echo "Frames (selvane-render: frame lines, and sha256 of every --raw frame), against x87:"
for entry in "${timelines[@]}"; do
  name="${entry%%|*}"
  read -r -a arguments <<<"${entry#*|}"
  for dir in x87 soft arm64; do frames "$dir" "$name" "${arguments[@]}"; done
  count=$(wc -l <"$out/$name.x87.lines")
  compare "$name ($count frames) lines" "$name" lines
  compare "$name ($count frames) raw" "$name" sha256
done

echo "  compared in ${SECONDS} s so far"

failed_tests=0
if [ "$tests" != none ]; then
  echo
  echo "Tests under qemu-aarch64 ($tests):"
  scene_filter='*'
  present_filter='*'
  if [ "$tests" = quick ]; then
    # Left out: the cases that take minutes each under qemu, mostly whole
    # literal frames over many phases and the thresholds at every crossing.
    # The frames, facts and digests cover the same arithmetic.
    scene_filter='-DrawGalaxy.MatchesTheLiteralRenderingOverManyPhases:ArmThresholds.LevelsAtEveryCrossingToTheLastDouble'
    scene_filter+=':ArmThresholds.LevelsAtRandomPhasesWithinAndBeyondOneTurn'
    scene_filter+=':ArmThresholds.FramesEitherSideOfCrossingsMatchTheLiteralRendering'
    present_filter='PresenterTest.*:FrameTick.*:FrameLine.*:FrameStep.LongPausesAndAClockGoingBack'
    present_filter+=':FrameStep.DirectWritesToTheGridsAndTheScenesOwnOperations'
  fi
  # The digests first, on their own: the crossings of every 16th cell, which
  # is what their digest covers.
  SELVANE_CROSSING_STRIDE=$([ "$tests" = all ] && echo 1 || echo 16) \
    run arm64 digest_tests >"$out/digest_tests.arm64.log" 2>&1 && digest_status=0 || digest_status=$?
  # Two at a time, one per core.
  run arm64 scene_tests --gtest_filter="$scene_filter" >"$out/scene_tests.arm64.log" 2>&1 &
  scene_pid=$!
  run arm64 present_tests --gtest_filter="$present_filter" >"$out/present_tests.arm64.log" 2>&1 &
  present_pid=$!
  status=()
  wait "$scene_pid" && status+=(0) || status+=($?)
  wait "$present_pid" && status+=(0) || status+=($?)
  run arm64 allocation_tests >"$out/allocation_tests.arm64.log" 2>&1 && status+=(0) || status+=($?)
  status=("$digest_status" "${status[@]}")
  i=0
  for t in digest_tests scene_tests present_tests allocation_tests; do
    summary=$(grep -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ test' "$out/$t.arm64.log" | tr -s ' ' | paste -sd ' ' -)
    if [ "${status[$i]}" -ne 0 ]; then
      failed_tests=$((failed_tests + 1))
      echo "  $t: FAILED (exit ${status[$i]}) $summary"
      grep -E '^\[  FAILED  \] [A-Za-z]' "$out/$t.arm64.log" | sed 's/^/    /' | sort -u
    else
      echo "  $t: $summary"
    fi
    i=$((i + 1))
  done
  echo "  all done in ${SECONDS} s"
fi

echo
if [ "$keep" -eq 1 ]; then
  echo "Outputs kept in $out"
else
  rm -rf "$out"
fi
if [ "$differences" -ne 0 ] || [ "$failed_tests" -ne 0 ]; then
  echo "cross check: $differences comparisons differ from the x87 build, $failed_tests test binaries failed"
  exit 1
fi
echo "cross check: the software type on x86-64 and on arm64 gives the x87 build's frames and show-time facts"
