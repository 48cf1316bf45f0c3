#!/usr/bin/env bash
# Runs a command as it would run on a machine whose kernel runs no 32-bit
# x86 code, as some of the machines the checks run on are: every i386
# program it starts (Wine's 32-bit loader, the probe of runs_32bit_code.sh)
# fails with "Exec format error". For trying the checks' other road on a
# machine that has both, e.g.
#
#   scripts/without_32bit_code.sh ./test.sh
#
# How: in a user namespace of its own (every user mapped to itself, so
# packages, users and files work as outside) with a mount namespace of its
# own, the namespace's own binfmt_misc hands every i386 ELF program to a
# handler that refuses it. Needs root, and Linux 6.7 or later (binfmt_misc
# per user namespace); nothing outside the command is changed.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: scripts/without_32bit_code.sh COMMAND..." >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "without_32bit_code.sh: needs root, to map every user into the namespace" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/selvane-no-i386.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/refuse" <<'EOF'
#!/bin/sh
echo "$1: cannot execute binary file: Exec format error" >&2
exit 126
EOF
chmod 755 "$work" "$work/refuse"
mkfifo "$work/unshared" "$work/mapped"

# Magic and mask: a 32-bit little-endian ELF file, executable or shared
# object (PIE), for the i386.
rule=':selvane-no-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
rule+=':\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
rule+=":$work/refuse:"
unshare --user --mount --propagation private -- bash -c '
  echo >"$1"
  read -r _ <"$2"
  mount -t binfmt_misc selvane-no-i386 /proc/sys/fs/binfmt_misc
  printf "%s" "$3" >/proc/sys/fs/binfmt_misc/register
  shift 3
  exec "$@"' without_32bit_code "$work/unshared" "$work/mapped" "$rule" "$@" &
child=$!
read -r _ <"$work/unshared"
echo "0 0 4294967295" >"/proc/$child/uid_map"
echo "0 0 4294967295" >"/proc/$child/gid_map"
echo >"$work/mapped"
status=0
wait "$child" || status=$?
exit "$status"
