#!/usr/bin/env bash
# Selvane on Windows, checked on Debian: both targets cross built with
# mingw-w64 (programs, tests, installer and zip) and checked by their own
# ctest under Wine (label wine), against the native build: the test
# binaries, the frames, the renderer's files, stop and command line, the
# window and the system's boxes, the installer.
#
#   scripts/windows_check.sh NATIVE_BUILD_DIR
#
# Wine that cannot start fails the check; SELVANE_SKIP_WINE=1 builds the
# targets without running them, and the summary says so. Where the kernel
# runs no 32-bit code (so neither does Wine's 32-bit side), the i686
# arithmetic is checked by an i386 Linux build under qemu-i386 instead.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath "${1:?usage: scripts/windows_check.sh NATIVE_BUILD_DIR}")
. scripts/deps.sh
. scripts/steps.sh
selvane_ensure_architectures "${SELVANE_WINDOWS_ARCHITECTURES[@]}"
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}" "${SELVANE_WINDOWS_PACKAGES[@]}"

# One Wine prefix for the run, made quietly (no Mono or Gecko, no menu
# entries on the host) while the first target compiles.
export WINEPREFIX=${WINEPREFIX:-$(mktemp -d "${TMPDIR:-/tmp}/selvane-wine.XXXXXX")/prefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The installer's pages need a display; the window's checks start their own.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 30 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
selvane_at_exit 'wineserver -k >/dev/null 2>&1; kill "$xvfb" 2>/dev/null'
run_wine=1
[ "${SELVANE_SKIP_WINE:-}" = 1 ] && run_wine=0
if [ "$run_wine" -eq 1 ]; then
  timeout 600 wineboot -u >"$SELVANE_STEP_LOG.wineboot" 2>&1 &
  boot=$!
fi
booted() { wait "$boot" || { echo "Wine cannot start here:" >&2; cat "$SELVANE_STEP_LOG.wineboot" >&2; return 1; }; }

target() {  # name, toolchain
  selvane_build "build-$1" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2.cmake" -DSELVANE_BUILD_BENCH=OFF \
    -DSELVANE_BUILD_TESTS=ON -DSELVANE_HOST_BUILD="$native" &&
    (cd "build-$1" && rm -f Selvane-*.exe Selvane-*.zip && cpack -G "NSIS;ZIP" >cpack.log 2>&1)
}
selvane_step "build win64" target win64 mingw-x86_64
if [ "$run_wine" -eq 1 ]; then
  selvane_step "wine prefix" booted
  selvane_step "ctest win64 (wine)" selvane_ctest build-win64
else
  selvane_note "SELVANE_SKIP_WINE=1: the Windows targets were built, not run"
fi

if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  selvane_step "build win32" target win32 mingw-i686
  [ "$run_wine" -eq 0 ] || selvane_step "ctest win32 (wine)" selvane_ctest build-win32
else
  selvane_note "this kernel runs no 32-bit code: the i686 arithmetic was checked as i386 Linux under qemu-i386"
  selvane_ensure_packages "${SELVANE_I386_PACKAGES[@]}"
  selvane_step "build win32" target win32 mingw-i686
  selvane_fetch_source zlib build-i386/sources
  selvane_step "build i386" selvane_build build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake \
    -DSELVANE_BUILD_WINDOW=OFF -DSELVANE_BUILD_BENCH=OFF -DSELVANE_BUILD_TESTS=ON -DSELVANE_HOST_BUILD="$native" \
    -DSELVANE_ZLIB_SOURCE="$(realpath build-i386/sources/zlib-*/ | head -1)"
  selvane_step "ctest i386 (qemu)" selvane_ctest build-i386
fi
