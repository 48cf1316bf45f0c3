#!/usr/bin/env bash
# selvane-render's progress line as a person at a terminal and a script see it:
# shown and wiped on a terminal, absent from files and pipes, and never mixed
# into frame lines that go to the terminal themselves. The terminal is a
# pseudo-terminal made by script(1).
set -u
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
# Standard error on the terminal, the frame lines into a file. The render
# grows twofold until it outlasts the quiet first second, however fast or slow
# (sanitized) the build and its start-up are.
n=1000
while :; do
  script -qec "'$render' --every 40 --count $n >'$work/lines'" /dev/null </dev/null >"$work/tty"; status=$?
  grep -q "selvane-render: frame" "$work/tty" || [ $status -ne 0 ] || [ $n -ge 1000000 ] && break
  n=$(( n * 2 > 1000000 ? 1000000 : n * 2 ))
done
check "exit 0 with progress on a terminal" '[ $status -eq 0 ]'
check "the frame lines are untouched" '[ "$(wc -l <"$work/lines")" -eq $n ] && [ "$(grep -c "^frame=[0-9]* now=" "$work/lines")" -eq $n ]'
check "a progress line was shown" 'grep -q "selvane-render: frame [0-9]* of $n ([0-9]*%), about [0-9]* s left" "$work/tty"'
check "the line is wiped at the end" '[ "$(tail -c 1 "$work/tty")" = $'"'"'\r'"'"' ] && tr "\r" "\n" <"$work/tty" | grep -v "^$" | tail -n 1 | grep -qx " *"'

# A terminal 40 columns wide: every rewrite fits on one line of it, so none
# wraps and leaves a piece behind, and the wipe stays within it too.
k=$n
while :; do
  script -qec "stty cols 40 rows 24 && '$render' --every 40 --count $k >/dev/null" /dev/null </dev/null >"$work/narrow"
  status=$?
  grep -q "/$k (" "$work/narrow" || [ $status -ne 0 ] || [ $k -ge 1000000 ] && break
  k=$(( k * 2 > 1000000 ? 1000000 : k * 2 ))
done
check "exit 0 with progress on 40 columns" '[ $status -eq 0 ]'
check "a progress line fitted to 40 columns was shown" 'grep -q "[0-9]*/$k ([0-9]*%), [0-9]* s left" "$work/narrow"'
widest=$(tr '\r' '\n' <"$work/narrow" | awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }')
check "no rewrite on 40 columns is wider than 39 (widest $widest)" '[ "$widest" -le 39 ]'

# Twice as long as a render that showed progress, for the cases that must not.
m=$(( n * 2 > 1000000 ? 1000000 : n * 2 ))
args="--every 40 --count $m"

# Standard error into a file: silent.
"$render" $args >"$work/lines2" 2>"$work/err"
check "nothing on standard error when it is not a terminal" '[ ! -s "$work/err" ]'
check "the same frame lines" 'head -n $n "$work/lines2" | cmp -s - "$work/lines"'

# Both on the terminal: the frame lines are the progress.
script -qec "'$render' $args" /dev/null </dev/null >"$work/both"
check "no progress line among frame lines on a terminal" '! grep -q "selvane-render:" "$work/both" && [ "$(grep -c "^frame=" "$work/both")" -eq $m ]'

[ $fail -eq 0 ] && echo "render progress: all checks passed"
exit $fail
