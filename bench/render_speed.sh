#!/usr/bin/env bash
# selvane-render's speed around its frames, side by side with another version
# of it: PNG pictures on one core, pictures on both cores, start-up against a
# trivial C++ program, and a video through a pipe into ffmpeg. Whole-process
# times, medians of several runs (hyperfine), every pair measured one after
# the other on the same machine.
#
#   bench/render_speed.sh BUILD_DIR [BASE]
#
# BUILD_DIR: a build with tools/selvane-render and bench/startup-yardstick.
# BASE: another selvane-render to compare with, or a revision of this
# repository to build one from (default d256bed, the renderer before its PNG
# encoder, threads, start-up tables and video); a revision is built once into
# ${TMPDIR:-/tmp}/selvane-render-REV and kept.
#
# Before timing anything it checks that both give the same frame lines and
# raw grids (--every 16 --count 300 --raw) and pictures of the same pixels.
set -euo pipefail
build=$(realpath "${1:?usage: render_speed.sh BUILD_DIR [BASE]}")
base=${2:-d256bed}
repo=$(cd "$(dirname "$0")/.." && pwd)
render=$build/tools/selvane-render
yardstick=$build/bench/startup-yardstick
for tool in "$render" "$yardstick"; do
  [ -x "$tool" ] || { echo "render_speed.sh: $tool is missing; build first" >&2; exit 2; }
done
for tool in hyperfine ffmpeg taskset python3; do
  command -v $tool >/dev/null || { echo "render_speed.sh: $tool is needed (Debian: hyperfine, ffmpeg, util-linux, python3)" >&2; exit 2; }
done
[ "$(nproc)" -ge 2 ] || { echo "render_speed.sh: the two-core figure needs two processors" >&2; exit 2; }

if [ -f "$base" ] && [ -x "$base" ]; then
  old=$(realpath "$base")
else
  dir=${TMPDIR:-/tmp}/selvane-render-$base
  old=$dir/build/tools/selvane-render
  if [ ! -x "$old" ]; then
    echo "building selvane-render at $base into $dir ..."
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git -C "$repo" archive "$base" | tar -x -C "$dir/src"
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DSELVANE_BUILD_WINDOW=OFF \
      -DSELVANE_BUILD_TESTS=OFF -DSELVANE_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build "$dir/build" --target selvane-render -j2 >/dev/null
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median NAME RUNS COMMAND [PREPARE]: the median wall time in seconds of
# COMMAND, run by bash, over RUNS runs after two warm-up runs, each after
# PREPARE (not timed). The mean processor time (user and system) of the runs
# goes into $work/NAME.cpu: on a machine others are busy on, it says what the
# wall time cannot.
median() {
  local name=$1 runs=$2
  hyperfine --shell=bash --warmup 2 --runs "$runs" --prepare "${4:-true}" --style none \
    --export-json "$work/$name.json" "$3" >/dev/null 2>&1
  python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
open(sys.argv[2], "w").write("%.6f" % (r["user"] + r["system"]))
print(r["median"])' "$work/$name.json" "$work/$name.cpu"
}
# interleaved ROUNDS NAME=COMMAND...: for short runs, without a shell in
# between: each command 30 times in turn, ROUNDS times over, so that a change
# in what else the machine does falls on all of them alike; then for each,
# "NAME median-wall mean-processor-time" in seconds.
interleaved() {
  local rounds=$1 round entry names=() commands=()
  shift
  for entry in "$@"; do
    names+=("${entry%%=*}")
    commands+=("${entry#*=}")
  done
  for round in $(seq "$rounds"); do
    hyperfine -N --warmup 5 --runs 30 --style none --export-json "$work/round-$round.json" "${commands[@]}" >/dev/null 2>&1
  done
  python3 - "$work" "$rounds" "${names[@]}" <<'PY'
import json, statistics, sys
work, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for k, name in enumerate(names):
    times, cpu = [], []
    for r in range(1, rounds + 1):
        result = json.load(open(f"{work}/round-{r}.json"))["results"][k]
        times += result["times"]
        cpu.append(result["user"] + result["system"])
    print(name, statistics.median(times), statistics.mean(cpu))
PY
}
cpu() { cat "$work/$1.cpu"; }
# Bytes of the files in a directory.
bytes() { du -sb --apparent-size "$1" | cut -f1; }
# The pictures of a directory decoded to RGB, one stream, by ffmpeg.
decoded() { ffmpeg -nostdin -loglevel error -i "$1/frame-%05d.png" -f rawvideo -pix_fmt rgb24 -; }
say() { awk "BEGIN { printf $1 }"; }

echo "new: $render"
echo "old: $old"

# The same frames: lines and raw grids byte for byte, pictures pixel for pixel.
frames=(--every 16 --count 300)
"$old" "${frames[@]}" --raw "$work/old-raw" --png "$work/old-png" >"$work/old.lines"
"$render" "${frames[@]}" --raw "$work/new-raw" --png "$work/new-png" >"$work/new.lines"
(cd "$work/old-raw" && sha256sum -- *) >"$work/old.sums"
(cd "$work/new-raw" && sha256sum -- *) >"$work/new.sums"
if cmp -s "$work/old.lines" "$work/new.lines" && cmp -s "$work/old.sums" "$work/new.sums" &&
  cmp -s <(decoded "$work/old-png") <(decoded "$work/new-png"); then
  echo "the same frames (${frames[*]}): frame lines and raw grids byte for byte, pictures pixel for pixel"
else
  echo "render_speed.sh: the two renderers differ in their frames" >&2
  exit 1
fi
old_size=$(bytes "$work/old-png")
new_size=$(bytes "$work/new-png")
rm -rf "$work/old-raw" "$work/new-raw"

# Every render below writes into a directory made afresh, as a new render
# would: a file renamed over an older one can make the file system write the
# new one out at once (ext4 does), and then the disk is what is measured.
# 1. PNG pictures on one core: 300 frames, whole process.
png_old=$(median png-old 5 "taskset -c 0 '$old' ${frames[*]} --png '$work/old-png' >/dev/null" "rm -rf '$work/old-png'")
png_new=$(median png-new 9 "taskset -c 0 '$render' ${frames[*]} --png '$work/new-png' >/dev/null" "rm -rf '$work/new-png'")

# 2. 1,000 pictures on both cores against one.
many=(--every 16 --count 1000)
two_old=$(median two-old 3 "'$old' ${many[*]} --png '$work/many' >/dev/null" "rm -rf '$work/many'")
one_new=$(median one-new 7 "taskset -c 0 '$render' ${many[*]} --png '$work/many' >/dev/null" "rm -rf '$work/many'")
two_new=$(median two-new 7 "'$render' ${many[*]} --png '$work/many' >/dev/null" "rm -rf '$work/many'")
# What the machine gives two processes at once: two renders on the render's
# own thread side by side, against one. Near 1 when two cores are free; near 2
# when others' work leaves one, and then no program can be faster on two.
alone=$(median alone 5 "SELVANE_RENDER_THREADS=0 '$render' ${many[*]} --png '$work/many' >/dev/null" "rm -rf '$work/many'")
pair=$(median pair 5 "SELVANE_RENDER_THREADS=0 '$render' ${many[*]} --png '$work/many' >/dev/null &
  SELVANE_RENDER_THREADS=0 '$render' ${many[*]} --png '$work/many2' >/dev/null; wait" "rm -rf '$work/many' '$work/many2'")
rm -rf "$work/many" "$work/many2"

# 3. Start-up: one frame, against a trivial program built the same way.
interleaved 10 yardstick="$yardstick" start-old="$old --at 0" start-new="$render --at 0" >"$work/start"
read -r _ yard yard_cpu < <(grep '^yardstick ' "$work/start")
read -r _ start_old start_old_cpu < <(grep '^start-old ' "$work/start")
read -r _ start_new start_new_cpu < <(grep '^start-new ' "$work/start")

# 4. Ten seconds of video (600 frames at 60 a second) for ffmpeg, kept
# without loss: before, pictures written and then read; now, through a pipe.
ffmpeg_in=(ffmpeg -nostdin -loglevel error -y)
video_old=$(median video-old 3 "'$old' --every 16 --count 600 --png '$work/v' >/dev/null &&
  ${ffmpeg_in[*]} -framerate 60 -i '$work/v/frame-%05d.png' -c:v ffv1 '$work/old.mkv'" "rm -rf '$work/v'")
video_new=$(median video-new 5 "'$render' --every 16 --count 600 --rgb - |
  ${ffmpeg_in[*]} -f rawvideo -pixel_format rgb24 -video_size 400x400 -framerate 60 -i - -c:v ffv1 '$work/new.mkv'")

echo "whole process, median wall time (mean processor time, user and system):"
say "\"1. PNG, one core:    %6.2f ms a frame now (%.2f), %6.2f before (%.2f): %4.1fx faster (%.1fx in processor time; goal 5x)\\n\", $png_new * 1000 / 300, $(cpu png-new) * 1000 / 300, $png_old * 1000 / 300, $(cpu png-old) * 1000 / 300, $png_old / $png_new, $(cpu png-old) / $(cpu png-new)"
say "\"   files:            %+.1f%%: %d bytes for the 300 pictures, %d before (goal at most +25%%)\\n\", ($new_size / $old_size - 1) * 100, $new_size, $old_size"
say "\"2. 1,000 PNG frames: %6.0f ms on both cores (%.0f), %6.0f on one (%.0f): %4.2fx (goal 1.7x); before, %.0f ms (%.0f)\\n\", $two_new * 1000, $(cpu two-new) * 1000, $one_new * 1000, $(cpu one-new) * 1000, $one_new / $two_new, $two_old * 1000, $(cpu two-old) * 1000"
say "\"   (two such renders side by side took %.2f times as long as one: two free cores give about 1)\\n\", $pair / $alone"
say "\"3. start-up, --at 0: %5.2f ms now (%.2f), %5.2f before (%.2f); a trivial C++ program built the same way %5.2f ms (%.2f): %.2fx now, %.2fx before (goal 1.6x)\\n\", $start_new * 1000, $start_new_cpu * 1000, $start_old * 1000, $start_old_cpu * 1000, $yard * 1000, $yard_cpu * 1000, $start_new / $yard, $start_old / $yard"
say "\"4. video, 600 frames into ffmpeg (FFV1): %6.0f ms through a pipe (%.0f); before, PNG files then ffmpeg: %6.0f ms (%.0f)\\n\", $video_new * 1000, $(cpu video-new) * 1000, $video_old * 1000, $(cpu video-old) * 1000"
