#!/usr/bin/env bash
# Installs what is missing, builds Selvane in Release and starts the
# animation. Without a display it says so and renders the first five seconds
# with selvane-render instead.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSELVANE_BUILD_WINDOW=ON -DSELVANE_BUILD_TESTS=OFF -DSELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/app/selvane ]; then
  status=0
  build/app/selvane || status=$?
  [ "$status" -ne 1 ] && exit "$status"
  echo "The window could not be opened; rendering frames instead." >&2
else
  echo "No display to open a window on; rendering frames instead." >&2
fi

out=frames
mkdir -p "$out"
build/tools/selvane-render --every 40 --count 125 --png "$out" >/dev/null
echo "Rendered the first five seconds (125 frames, one every 40 ms) to $out/frame-00000.png ... $out/frame-00124.png"
