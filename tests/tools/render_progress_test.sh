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
# Renders that last about two seconds, past the quiet first second however
# fast the build is: timed first on counts growing fourfold until one run
# takes a quarter of a second, so that start-up does not dominate the timing.
n=100
while :; do
  t0=$(date +%s%N); "$render" --every 40 --count $n >/dev/null; t1=$(date +%s%N)
  ms=$(( (t1 - t0) / 1000000 + 1 ))
  { [ $ms -ge 250 ] || [ $n -ge 1000000 ]; } && break
  n=$(( n * 4 ))
done
n=$(( n * 2000 / ms )); [ $n -lt 100 ] && n=100; [ $n -gt 1000000 ] && n=1000000
args="--every 40 --count $n"

# Standard error on the terminal, the frame lines into a file.
script -qec "'$render' $args >'$work/lines'" /dev/null </dev/null >"$work/tty"; status=$?
check "exit 0 with progress on a terminal" '[ $status -eq 0 ]'
check "the frame lines are untouched" '[ "$(wc -l <"$work/lines")" -eq $n ] && [ "$(grep -c "^frame=[0-9]* now=" "$work/lines")" -eq $n ]'
check "a progress line was shown" 'grep -q "selvane-render: frame [0-9]* of $n ([0-9]*%), about [0-9]* s left" "$work/tty"'
check "the line is wiped at the end" '[ "$(tail -c 1 "$work/tty")" = $'"'"'\r'"'"' ] && tr "\r" "\n" <"$work/tty" | grep -v "^$" | tail -n 1 | grep -qx " *"'

# Standard error into a file: silent.
"$render" $args >"$work/lines2" 2>"$work/err"
check "nothing on standard error when it is not a terminal" '[ ! -s "$work/err" ]'
check "the same frame lines" 'cmp -s "$work/lines" "$work/lines2"'

# Both on the terminal: the frame lines are the progress.
script -qec "'$render' $args" /dev/null </dev/null >"$work/both"
check "no progress line among frame lines on a terminal" '! grep -q "selvane-render:" "$work/both" && [ "$(grep -c "^frame=" "$work/both")" -eq $n ]'

[ $fail -eq 0 ] && echo "render progress: all checks passed"
exit $fail
