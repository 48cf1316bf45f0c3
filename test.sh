#!/usr/bin/env bash
# Installs what is missing, builds Selvane with its tests and runs every test
# through CTest.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_TEST_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
