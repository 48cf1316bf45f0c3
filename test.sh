#!/usr/bin/env bash
# Installs what is missing, builds Selvane with its tests and runs every test
# through CTest: once in the Release build, and once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Then the same frames on the
# other machines: the software extended type on x86-64 and an arm64 build
# under qemu against the x87 build (scripts/cross_check.sh), and the Windows
# builds under Wine against the Release build (scripts/windows_check.sh).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}"
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSELVANE_BUILD_WINDOW=ON -DSELVANE_BUILD_TESTS=ON -DSELVANE_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The same tests under the sanitizers, in a build of their own. The tests that
# drive the real window under a virtual X server are left to the Release run
# (the X libraries' own allocations would drown the report), and so are those
# that install and package the programs.
sanitize="-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVANE_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE "window|package"

# Frames, show-time facts and digests identical on every machine.
scripts/cross_check.sh

# Windows: both targets cross built, their tests, frames, window, boxes and
# installer under Wine, compared with the Release build's renderer.
scripts/windows_check.sh --native build
