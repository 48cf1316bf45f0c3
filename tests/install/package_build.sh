#!/usr/bin/env bash
# Makes the Debian package as `cpack -G DEB` does in the build, into a folder
# of the tests that the package checks read (a package made by hand in the
# build is left alone).
# Arguments: <cpack> <build dir> <output dir>
set -u
cpack=$1 build=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
# (The staged tree cpack leaves is as large as the package.)
rm -rf "$out/_CPack_Packages"
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: cpack made no one .deb: $(ls "$out")"
  exit 1
fi
echo "made ${debs[0]}"
