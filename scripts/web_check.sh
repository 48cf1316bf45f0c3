#!/usr/bin/env bash
# The same frames in the browser: a WebAssembly build (emscripten), built
# once and checked by its own ctest (label web): its test binaries and its
# renderer against the native build's under Node, and the page in headless
# Chromium against the native renderer's pictures.
#
#   scripts/web_check.sh NATIVE_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/steps.sh
selvane_lane web "build native" "install (other machines)"
native=$(realpath "${1:?usage: scripts/web_check.sh NATIVE_BUILD_DIR}")

web() {
  selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}" "${SELVANE_WEB_PACKAGES[@]}"
  # zlib, which Debian builds for no browser, from Debian's source.
  selvane_fetch_source zlib build-web/sources
  selvane_build build-web -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-emscripten.cmake \
    -DSELVANE_BUILD_WINDOW=ON -DSELVANE_BUILD_BENCH=OFF -DSELVANE_BUILD_TESTS=ON -DSELVANE_HOST_BUILD="$native" \
    -DSELVANE_ZLIB_SOURCE="$(realpath build-web/sources/zlib-*/ | head -1)"
}
selvane_step "build web" web
selvane_step "ctest web (node, chromium)" selvane_ctest build-web
