#!/usr/bin/env bash
# The same frames on the other Linux machines: the software extended type
# on x86-64, and an arm64 build under qemu-user. Each is built once and
# checked by its own ctest (label cross): its test binaries through the
# emulator the toolchain names, and its renderer and show-time facts against
# those of the native build (tests/tools/timelines.txt). Lanes soft and
# arm64.
#
#   scripts/cross_check.sh NATIVE_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/steps.sh
selvane_lane soft "build native"
native=$(realpath "${1:?usage: scripts/cross_check.sh NATIVE_BUILD_DIR}")
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}"

common=(-DSELVANE_BUILD_WINDOW=OFF -DSELVANE_BUILD_BENCH=OFF -DSELVANE_BUILD_TESTS=ON -DSELVANE_HOST_BUILD="$native")
selvane_step "build soft" selvane_build build-soft "${common[@]}" -DSELVANE_SOFT_REAL=ON
selvane_step "ctest soft" selvane_ctest build-soft

selvane_lane arm64 "build native" "install (other machines)"
arm64() {
  selvane_ensure_architectures "${SELVANE_CROSS_ARCHITECTURES[@]}"
  selvane_ensure_packages "${SELVANE_CROSS_PACKAGES[@]}"
  selvane_build build-arm64 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
}
selvane_step "build arm64" arm64
selvane_step "ctest arm64 (qemu)" selvane_ctest build-arm64
