#!/usr/bin/env bash
# Debian's own judge of a package: lintian on the .deb made by
# package_build.sh, which must report no error and no warning. Anything the
# package must override is in its lintian overrides file, each with a comment
# that says why.
# Arguments: <folder holding the .deb>
set -u
dir=$1
command -v lintian >/dev/null || { echo "FAIL: lintian is missing: install the Debian package lintian"; exit 1; }
deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no .deb in $dir (made by the test selvane_package_build)"; exit 1; }
# (Run as root, lintian says so on standard error; its findings go to
# standard output.)
status=0
report=$(lintian --fail-on error,warning --display-level ">=warning" "$deb" 2>/dev/null) || status=$?
[ -n "$report" ] && echo "$report"
findings=$(echo "$report" | grep -c '^[EW]: ')
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  echo "FAIL: lintian on $(basename "$deb"): status $status, $findings errors and warnings"
  exit 1
fi
echo "lintian on $(basename "$deb"): no error, no warning"
