#!/usr/bin/env bash
# Selvane on Windows, checked on Debian: both targets cross built with
# mingw-w64 (programs, tests, installer and zip) and checked by their own
# ctest under Wine (label wine), against the native build: the test
# binaries, the frames, the renderer's files, stop and command line, the
# window and the system's boxes, the installer. Lanes win64 and win32.
#
#   scripts/windows_check.sh NATIVE_BUILD_DIR
#
# Wine that cannot start fails the check; SELVANE_SKIP_WINE=1 builds the
# targets without running them, and the summary says so. Wine is run by its
# own loaders (/usr/lib/wine/wine64, /usr/lib/wine/wine), never by Debian's
# `wine` wrapper, which picks the 32-bit loader whenever wine32 is
# installed. Where the kernel runs no 32-bit code (scripts/runs_32bit_code.sh
# asks it), neither does Wine's 32-bit side: ctest shows each test of the
# 32-bit build as skipped, with why, and the i686 arithmetic is checked by
# an i386 Linux build under qemu-i386 (lane i386). Where the kernel does and
# Wine's 32-bit side cannot start, the 32-bit lane fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/steps.sh
selvane_lane win64 "build native" "install (other machines)"
native=$(realpath "${1:?usage: scripts/windows_check.sh NATIVE_BUILD_DIR}")
selvane_ensure_architectures "${SELVANE_WINDOWS_ARCHITECTURES[@]}"
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}" "${SELVANE_WINDOWS_PACKAGES[@]}"

# One Wine prefix for the run, made quietly (no Mono or Gecko, no menu
# entries on the host) while the first target compiles. The 64-bit loader
# makes it; WINELOADER tells a Wine process where the loader of another
# program it starts is (the 32-bit one is its name without "64").
wine64=/usr/lib/wine/wine64
export WINEPREFIX=${WINEPREFIX:-$(mktemp -d "${TMPDIR:-/tmp}/selvane-wine.XXXXXX")/prefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINELOADER=$wine64 WINESERVER=/usr/lib/wine/wineserver64
# The installer's pages need a display; the window's checks start their own.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 30 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
selvane_at_exit '"$WINESERVER" -k >/dev/null 2>&1; kill "$xvfb" 2>/dev/null'
run_wine=1
[ "${SELVANE_SKIP_WINE:-}" = 1 ] && run_wine=0
boot() { timeout 600 "$wine64" wineboot.exe -u; }

target() {  # name, toolchain
  selvane_build "build-$1" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2.cmake" -DSELVANE_BUILD_BENCH=OFF \
    -DSELVANE_BUILD_TESTS=ON -DSELVANE_HOST_BUILD="$native" &&
    (cd "build-$1" && rm -f Selvane-*.exe Selvane-*.zip && cpack -G "NSIS;ZIP" >cpack.log 2>&1)
}
[ "$run_wine" -eq 0 ] || selvane_step_aside "wine prefix" boot
selvane_step "build win64" target win64 mingw-x86_64
if [ "$run_wine" -eq 1 ]; then
  selvane_step_join "wine prefix"
  # Wine's checks wait more than they work: the 32-bit target compiles
  # meanwhile.
  selvane_step_aside "ctest win64 (wine)" selvane_ctest build-win64
else
  selvane_note "SELVANE_SKIP_WINE=1: the Windows targets were built, not run"
fi

selvane_lane win32 "build native" "install (other machines)" "wine prefix"
selvane_step "build win32" target win32 mingw-i686
[ "$run_wine" -eq 0 ] || selvane_step_join "ctest win64 (wine)"
if [ "$run_wine" -eq 1 ]; then
  # Each of its tests runs behind scripts/runs_32bit_code.sh: they run
  # where the kernel runs 32-bit code and are skipped, saying why, where not.
  selvane_step "ctest win32 (wine)" selvane_ctest build-win32
fi

if ! why=$(scripts/runs_32bit_code.sh); then
  selvane_lane i386 "build native" "install (other machines)"
  selvane_note "$why: the i686 arithmetic was checked as i386 Linux under qemu-i386"
  i386() {
    selvane_ensure_packages "${SELVANE_I386_PACKAGES[@]}"
    selvane_fetch_source zlib build-i386/sources
    selvane_build build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake \
      -DSELVANE_BUILD_WINDOW=OFF -DSELVANE_BUILD_BENCH=OFF -DSELVANE_BUILD_TESTS=ON -DSELVANE_HOST_BUILD="$native" \
      -DSELVANE_ZLIB_SOURCE="$(realpath build-i386/sources/zlib-*/ | head -1)"
  }
  selvane_step "build i386" i386
  selvane_step "ctest i386 (qemu)" selvane_ctest build-i386
fi
