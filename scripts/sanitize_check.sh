#!/usr/bin/env bash
# The quick tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build of their own (build-sanitize/). Lane sanitize.
#
#   scripts/sanitize_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/steps.sh
selvane_lane sanitize "install (native)"
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}"

sanitize="-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero -fno-sanitize-recover=all -fno-omit-frame-pointer"
selvane_step "build sanitize" selvane_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DSELVANE_BUILD_BENCH=OFF -DSELVANE_TEST_KINDS=quick \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
selvane_step "ctest sanitize" selvane_ctest build-sanitize
