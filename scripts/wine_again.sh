#!/bin/sh
# Runs a test of a Windows build (the command given, Wine's loader first)
# and runs it once more, saying so, when Wine's own server dropped the
# connection under it ("wine client error": the server every Wine program of
# the prefix shares went away as it was reached), which says nothing of the
# program under test. Any other failure stands.
log=$(mktemp "${TMPDIR:-/tmp}/selvane-wine.XXXXXX") || exit 1
"$@" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ] && grep -q "wine client error" "$log"; then
  rm -f "$log"
  echo "(Wine's server dropped its connection under the test: run once more)"
  exec "$@"
fi
rm -f "$log"
exit "$status"
