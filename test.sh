#!/usr/bin/env bash
# Installs what is missing, builds Selvane for every machine it is made for
# and runs every check, each build's checks through its own ctest:
#
#   build/           native Release: every test (labels quick, window,
#                    package, soak)
#   build-sanitize/  the quick tests under AddressSanitizer and  } scripts/sanitize_check.sh
#                    UndefinedBehaviorSanitizer
#   build-soft/      the software extended type on x86-64   } scripts/cross_check.sh
#   build-arm64/     arm64 under qemu-user                    } (label cross)
#   build-win64/     64-bit Windows under Wine                } scripts/windows_check.sh
#   build-win32/     32-bit Windows under Wine                } (label wine)
#   build-web/       the browser: Node and headless Chromium  } scripts/web_check.sh (label web)
#
# Every lane runs, also when one before it failed (once the native build is
# made, the Windows lanes beside the others); the run ends with the minutes
# each step took and how each lane ended, and fails when any lane failed.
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
# of soak): all that follows runs meanwhile.
selvane_step_aside "ctest native" selvane_ctest build

# Two tracks side by side from here, each lane script recording its own
# lanes (a script that fails ends only those): the Windows lanes, whose
# checks mostly wait on Wine, then the web lane; and beside them the
# sanitizer's and the other Linux machines' lanes, their output shown once
# they end.
selvane_step_join "install (other machines)"
others_log=$(mktemp "${TMPDIR:-/tmp}/selvane-lanes.XXXXXX")
set -m  # (a process group of their own, ended with the script if it ends first)
(
  scripts/sanitize_check.sh || true
  scripts/cross_check.sh build || true
) >"$others_log" 2>&1 </dev/null &
others=$!
set +m
selvane_at_exit 'kill -- "-$others" 2>/dev/null; rm -f "$others_log"'
scripts/windows_check.sh build || true
scripts/web_check.sh build || true
wait "$others" || true
echo "== the lanes sanitize, soft and arm64, run beside the Windows and web lanes:" >&2
cat "$others_log" >&2
selvane_step_join "ctest native"
