#!/usr/bin/env bash
# Whether this machine's kernel runs 32-bit x86 programs, which Wine's
# 32-bit side needs. Some kernels are built without it; there every 32-bit
# program fails with "Exec format error", Wine's 32-bit loader among them.
# The kernel itself is asked, by running a static i386 program of three
# instructions made here, not Wine, whose failure could have another cause.
#
#   scripts/runs_32bit_code.sh              status 0 where it does; where it
#                                           does not, status 1 and why
#   scripts/runs_32bit_code.sh COMMAND...   runs the command where it does;
#                                           where it does not, prints
#                                           "SKIPPED: why" and exits with 77,
#                                           which the 32-bit Windows build's
#                                           tests take as a skip
set -u
probe=$(mktemp "${TMPDIR:-/tmp}/selvane-i386.XXXXXX") || exit 1
# ELF header (32-bit, little-endian, executable, i386, entry 0x08048054,
# one program header at 52), the program header (one loadable, readable and
# executable segment of the 93 bytes at 0x08048000), then the code:
# mov eax, 1 (exit); xor ebx, ebx (status 0); int 0x80.
printf '%b' \
  '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
  '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
  '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' \
  '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' \
  '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' \
  '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
chmod +x "$probe"
said=$("$probe" 2>&1) && runs=1 || runs=0
rm -f "$probe"
if [ "$runs" -eq 1 ]; then
  [ $# -eq 0 ] && exit 0
  exec "$@"
fi
# Only the kernel's refusal of the format answers the question; anything
# else (a folder mounted without execution, say) is a failure to ask.
case "$said" in
  *"Exec format error"*) ;;
  *) echo "cannot tell whether the kernel runs 32-bit code: the i386 probe in ${TMPDIR:-/tmp} failed: $said" >&2
     exit 2 ;;
esac
because="this machine's kernel runs no 32-bit code (an i386 program: Exec format error), so neither does Wine's 32-bit side"
if [ $# -eq 0 ]; then
  echo "$because"
  exit 1
fi
echo "SKIPPED: $because"
exit 77
