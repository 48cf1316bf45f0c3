#!/usr/bin/env bash
# Installs what is missing, builds Selvane for every machine it is made for
# and runs every check, each build's checks through its own ctest:
#
#   build/           native Release: every test (labels quick, window,
#                    package, soak)
#   build-sanitize/  the quick tests under AddressSanitizer and
#                    UndefinedBehaviorSanitizer
#   build-soft/      the software extended type on x86-64   } scripts/cross_check.sh
#   build-arm64/     arm64 under qemu-user                    } (label cross)
#   build-win64/     64-bit Windows under Wine                } scripts/windows_check.sh
#   build-win32/     32-bit Windows under Wine                } (label wine)
#   build-web/       the browser: Node and headless Chromium  } scripts/web_check.sh (label web)
#
# Every lane runs, also when one before it failed; the run ends with the
# minutes each step took and how each lane ended, and fails when any lane
# failed.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
. scripts/steps.sh

selvane_lanes_expected setup native sanitize soft arm64 win64 win32 web
selvane_lane setup
selvane_step "install (native)" selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}"
# The other machines' packages come in while the native build compiles.
others() {
  selvane_ensure_architectures "${SELVANE_CROSS_ARCHITECTURES[@]}" "${SELVANE_WINDOWS_ARCHITECTURES[@]}"
  selvane_ensure_packages "${SELVANE_CROSS_PACKAGES[@]}" "${SELVANE_WINDOWS_PACKAGES[@]}" "${SELVANE_WEB_PACKAGES[@]}"
}
selvane_step_aside "install (other machines)" others

selvane_lane native "install (native)"
selvane_step "build native" selvane_build build -DSELVANE_BUILD_WINDOW=ON -DSELVANE_BUILD_TESTS=ON \
  -DSELVANE_BUILD_BENCH=ON
# The native checks wait more than they work (windows on a display, a minute
# of soak): the sanitizer build compiles meanwhile.
selvane_step_aside "ctest native" selvane_ctest build

# The quick tests again under the sanitizers, in a build of their own.
selvane_lane sanitize "install (native)"
sanitize="-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero -fno-sanitize-recover=all -fno-omit-frame-pointer"
selvane_step "build sanitize" selvane_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DSELVANE_BUILD_BENCH=OFF -DSELVANE_TEST_KINDS=quick \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
selvane_step_join "ctest native"
selvane_step "ctest sanitize" selvane_ctest build-sanitize

selvane_step_join "install (other machines)"
# Each lane script records its lanes; a script that fails ends only those.
scripts/cross_check.sh build || true
scripts/windows_check.sh build || true
scripts/web_check.sh build || true
