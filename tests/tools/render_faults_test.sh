#!/usr/bin/env bash
# selvane-render when things go wrong around it: standard output that fails,
# a full disk, a file-size limit, names planted in its directory, signals in
# the middle of a render, a reader that stops reading, other renders writing
# into the same directory. Each run either succeeds, or ends with one line on
# standard error that gives the reason and status 2, or ends by the signal; it
# never leaves a partial or stray file, nor a line for a frame whose files are
# not all in place.
#
#   render_faults_test.sh RENDER [full-disk]
#
# With full-disk, only the full-disk cases run, in a mount namespace that the
# whole check makes for them. SELVANE_SKIP_FULL_DISK=1 skips those cases where
# no file system can be mounted; the check then ends as skipped (status 77).
set -u
render=$1
mode=${2:-all}
work=$(mktemp -d)
mounted=
cleanup() {
  [ -n "$mounted" ] && umount "$mounted"
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
skipped=
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
# wait_until SECONDS CONDITION: until CONDITION holds, up to a deadline; false
# when it never did.
wait_until() {
  local deadline=$((SECONDS + $1))
  until eval "$2"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.02
  done
}
# frames DIR EXTENSION: how many finished frame files of that kind DIR holds.
frames() { ls "$1" 2>/dev/null | grep -c "^frame-[0-9]*\.$2$"; }

# Only frame files in $1, each whole: a raw grid of 401 x 401 cells, a PNG
# that ends with its end chunk.
whole_frames() {
  local name
  for name in $(ls -A "$1"); do
    case $name in
      frame-[0-9]*.raw) [ "$(stat -c %s "$1/$name")" -eq $((401 * 401 * 4)) ] || { echo "partial $name"; return 1; } ;;
      frame-[0-9]*.png) [ "$(tail -c 8 "$1/$name" | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ] || { echo "partial $name"; return 1; } ;;
      *) echo "stray $name"; return 1 ;;
    esac
  done
}

# expect LABEL STATUS STDERR COMMAND: runs COMMAND in a subshell and checks
# its exit status and its whole standard error.
expect() {
  local label=$1 want_status=$2 want_err=$3 status
  (eval "$4") 2>"$work/err"
  status=$?
  check "$label: exit $status" '[ $status -eq $want_status ]'
  check "$label: stderr '$(head -c 300 "$work/err")'" '[ "$(cat "$work/err")" = "$want_err" ]'
}

full="selvane-render: cannot write to standard output: No space left on device"

# A real full disk: a small file system of its own, mounted in a mount
# namespace that only this check sees, so that it goes with the check however
# the check ends. Root makes the namespace; anyone else, where the system
# allows it, makes a user namespace too, in which it is root.
full_disk_cases() {
  mkdir "$work/small"
  mount -t tmpfs -o size=1m selvane-test "$work/small" || { echo "FAIL: cannot mount a small file system"; return 1; }
  mounted=$work/small
  expect "full disk under frames" 2 "selvane-render: cannot write $work/small/raw/frame-00001.raw: No space left on device" \
    '"$render" --every 16 --count 5 --raw "$work/small/raw" >"$work/lines"'
  check "the frame that fitted is whole, and only its line went out" \
    'whole_frames "$work/small/raw" && [ "$(ls "$work/small/raw")" = frame-00000.raw ] && [ "$(grep -c "^frame=0 now=16 .*runs=[0-9]*$" "$work/lines")" -eq 1 ] && [ "$(wc -l <"$work/lines")" -eq 1 ]'
  rm -rf "$work/small/raw"
  expect "full disk under standard output" 2 "$full" '"$render" --every 16 --count 100000 >"$work/small/lines"'
  umount "$mounted" && mounted=
  return $fail
}
if [ "$mode" = full-disk ]; then
  full_disk_cases
  exit
fi

# Standard output that takes nothing: for every count, whether or not the
# last line happens to fill the buffer exactly, and for the usage text.
for args in --help "--every 16 --count 3 --png $work/full" $(for n in 1 2 $(seq 60 70) 300 1000; do echo "--every:16:--count:$n"; done); do
  expect "/dev/full ${args//:/ }" 2 "$full" "\"\$render\" ${args//:/ } >/dev/full"
done
check "frames whose lines could not be written are still whole" 'whole_frames "$work/full"'
expect "standard output closed" 2 "selvane-render: cannot write to standard output: Bad file descriptor" \
  '"$render" --at 0,1 --png "$work/closed" >&-'
check "no frame line lands in a frame file" 'whole_frames "$work/closed" && [ $(ls "$work/closed" | wc -l) -eq 2 ]'

# Writes that fail say why. The file-size limit is one of them: SIGXFSZ is
# ignored, so the write reports "File too large" instead of the signal
# killing the render.
mkdir "$work/limited"
expect "file-size limit on a frame" 2 "selvane-render: cannot write $work/limited/frame-00000.raw: File too large" \
  'ulimit -f 100; "$render" --every 16 --count 3 --raw "$work/limited" >"$work/lines"'
check "no partial frame and no line past the limit" '[ -z "$(ls -A "$work/limited")" ] && [ ! -s "$work/lines" ]'
expect "file-size limit on standard output" 2 "selvane-render: cannot write to standard output: File too large" \
  'ulimit -f 100; "$render" --every 16 --count 100000 >"$work/lines"'
# The video and the lines into a file past the limit: that file goes, as a
# frame's would.
for option in --rgb --lines; do
  expect "file-size limit on $option FILE" 2 "selvane-render: cannot write $work/limited.out: File too large" \
    'ulimit -f 1000; "$render" --every 16 --count 100000 '$option' "$work/limited.out" >"$work/lines"'
  check "no partial file of $option" '[ ! -e "$work/limited.out" ]'
done

# The full-disk cases (full_disk_cases above), in a mount namespace of their own.
if [ "${SELVANE_SKIP_FULL_DISK:-}" = 1 ]; then
  echo "SKIPPED: the full-disk cases (SELVANE_SKIP_FULL_DISK=1)"
  skipped="the full-disk cases"
else
  namespace=
  for candidate in "unshare --mount --propagation private" "unshare --user --map-root-user --mount --propagation private"; do
    if $candidate true 2>/dev/null; then namespace=$candidate; break; fi
  done
  if [ -z "$namespace" ]; then
    echo "FAIL: the full-disk cases need a mount namespace, which this system does not give (unshare --mount, or --user --map-root-user --mount); set SELVANE_SKIP_FULL_DISK=1 to skip them"
    fail=1
  elif ! $namespace bash "$0" "$render" full-disk; then
    echo "FAIL: the full-disk cases (in $namespace)"
    fail=1
  fi
fi

# Names someone else put in the output directory, pointing at a victim: the
# final names are replaced by whole frames, and nothing is written through.
mkdir "$work/planted"
echo "keep me" >"$work/victim"
for name in frame-00000.png frame-00001.raw frame-00000.png.part .frame-00000.png.part; do
  ln -s "$work/victim" "$work/planted/$name"
done
expect "planted symbolic links" 0 "" '"$render" --at 0,10 --png "$work/planted" --raw "$work/planted" >/dev/null'
check "the victim is untouched" '[ "$(cat "$work/victim")" = "keep me" ]'
check "frames are plain files" '[ ! -L "$work/planted/frame-00000.png" ] && [ ! -L "$work/planted/frame-00001.raw" ]'
rm "$work/planted/frame-00000.png.part" "$work/planted/.frame-00000.png.part"
check "all four frames whole, nothing else" 'whole_frames "$work/planted" && [ $(ls -A "$work/planted" | wc -l) -eq 4 ]'

# An output directory that is a symbolic link to nothing.
ln -s "$work/nowhere" "$work/dangling"
expect "dangling symbolic link" 2 "selvane-render: $work/dangling is a symbolic link to $work/nowhere, which does not exist" \
  '"$render" --at 0 --png "$work/dangling"'

# Signals in the middle of a render, once it has finished 1, 5 and 20 frames:
# the status of the signal, no partial file, and exactly one whole line for
# each frame whose files are in place. A shell starts background jobs with
# SIGINT ignored; env gives the render the defaults an interactive shell would.
for sig in INT TERM HUP; do
  for after in 1 5 20; do
    dir=$work/signal
    rm -rf "$dir"
    env --default-signal "$render" --every 16 --count 100000 --png "$dir" --raw "$dir" >"$work/lines" 2>"$work/err" &
    pid=$!
    label="SIG$sig after $after frames"
    wait_until 60 '[ "$(frames "$dir" raw)" -ge $after ] || ! kill -0 $pid 2>/dev/null'
    kill -s $sig $pid
    { wait $pid; } 2>/dev/null  # the job's end is the check's to report
    status=$?
    check "$label: exit $status" '[ $status -eq $((128 + $(kill -l $sig))) ] && [ ! -s "$work/err" ]'
    check "$label: whole frames only" '[ ! -d "$dir" ] || whole_frames "$dir"'
    lines=$(grep -c '^frame=[0-9]* now=-\?[0-9]* elapsed=[0-9]* phase=[0-9.e-]* runs=[0-9]*$' "$work/lines")
    check "$label: whole lines" '[ "$lines" -eq "$(wc -l <"$work/lines")" ] && [ -z "$(tail -c 1 "$work/lines")" ]'
    check "$label: the signal came after those frames ($lines lines)" '[ "$lines" -ge $after ]'
    check "$label: a line for every finished frame, a finished frame for every line ($lines)" \
      '[ "$(frames "$dir" png)" -eq "$lines" ] && [ "$(frames "$dir" raw)" -eq "$lines" ]'
  done
done
rm -rf "$work/signal"

# A hang-up ignored by whoever started the render (nohup) stays ignored: the
# render goes on making frames after it, until SIGTERM ends it.
dir=$work/nohup
bash -c 'trap "" HUP; exec "$0" "$@"' "$render" --every 16 --count 1000000 --png "$dir" >/dev/null &
pid=$!
wait_until 60 '[ "$(frames "$dir" png)" -ge 1 ] || ! kill -0 $pid 2>/dev/null'
kill -s HUP $pid
at_hangup=$(frames "$dir" png)
# A hang-up taken would end the render before the frame after next is whole.
wait_until 60 '[ "$(frames "$dir" png)" -ge $((at_hangup + 2)) ] || ! kill -0 $pid 2>/dev/null'
after_hangup=$(frames "$dir" png)
kill -s TERM $pid
wait $pid
status=$?
check "an ignored SIGHUP is ignored: $at_hangup frames at it, $after_hangup after, exit $status" \
  '[ $after_hangup -ge $((at_hangup + 2)) ] && [ $status -eq 143 ]'
rm -rf "$dir"

# A reader that stops reading does not keep a stopped render waiting for ever.
# The signal comes once the render has made as many writes as the pipe holds
# (sixteen buffers, a write each, nobody reading), as the kernel counts them,
# so the pipe is full by then.
mkfifo "$work/fifo"
exec 3<>"$work/fifo"  # held open for reading, and never read
"$render" --every 16 --count 1000000 >"$work/fifo" &
pid=$!
# Should it wait for ever, a watchdog ends it with a status that fails.
(for _ in $(seq 300); do sleep 0.1; kill -0 $pid || exit; done; kill -s KILL $pid) 2>/dev/null &
writes() { awk '$1 == "syscw:" { print $2 }' "/proc/$pid/io" 2>/dev/null; }
check "the kernel counts the writes of a process (/proc/PID/io)" '[ -n "$(writes)" ]'
wait_until 20 '[ "$(writes)" -ge 16 ] 2>/dev/null || ! kill -0 $pid 2>/dev/null'
filled=$(writes)
kill -s TERM $pid
wait $pid
status=$?
exec 3>&-
check "SIGTERM with standard output stalled (after $filled writes): exit $status" '[ "$filled" -ge 16 ] && [ $status -eq 143 ]'

# A named pipe that nobody opens for reading: the render waits for a reader,
# as a shell's redirection would, and a stop signal still ends it.
blocked_in_open() { grep -qx wait_for_partner /proc/$1/task/*/wchan 2>/dev/null; }
for option in --rgb --lines; do
  for sig in INT TERM HUP; do
    rm -f "$work/unread"
    mkfifo "$work/unread"
    env --default-signal "$render" --every 16 --count 10 $option "$work/unread" >/dev/null 2>"$work/err" &
    pid=$!
    (for _ in $(seq 300); do sleep 0.1; kill -0 $pid || exit; done; kill -s KILL $pid) 2>/dev/null &
    watchdog=$!
    wait_until 20 'blocked_in_open $pid || ! kill -0 $pid 2>/dev/null'
    kill -s $sig $pid
    { wait $pid; } 2>/dev/null
    status=$?
    kill $watchdog 2>/dev/null
    wait $watchdog 2>/dev/null
    check "$option to a named pipe nobody reads, then SIG$sig: exit $status" \
      '[ $status -eq $((128 + $(kill -l $sig))) ] && [ ! -s "$work/err" ]'
  done
done
# A reader that comes later gets the whole video.
rm -f "$work/late"
mkfifo "$work/late"
"$render" --every 16 --count 3 --rgb "$work/late" >"$work/late.lines" &
pid=$!
wait_until 20 'blocked_in_open $pid || ! kill -0 $pid 2>/dev/null'
cat "$work/late" >"$work/late.rgb"
wait $pid
status=$?
"$render" --every 16 --count 3 --rgb "$work/late.file" >"$work/file.lines"
check "a named pipe whose reader comes later: exit $status, the video and the lines whole" \
  '[ $status -eq 0 ] && cmp -s "$work/late.rgb" "$work/late.file" && cmp -s "$work/late.lines" "$work/file.lines"'

# A reader that takes one line and goes (| head -1): the render's next write
# of lines ends it by SIGPIPE, as it ends any program that writes on, or, where
# SIGPIPE is ignored, fails with the reason. Lines go out only between frames,
# so no part file is left either way. The render outlasts the first lines
# written by far, so it writes again after the reader has gone.
for disposition in default ignore; do
  dir=$work/pipe-$disposition
  env --$disposition-signal=PIPE "$render" --every 16 --count 1000 --png "$dir" 2>"$work/err" | head -1 >"$work/first"
  status=${PIPESTATUS[0]}
  label="a reader that stops after one line, SIGPIPE $disposition"
  if [ $disposition = default ]; then
    check "$label: exit $status by the signal, nothing on stderr" '[ $status -eq 141 ] && [ ! -s "$work/err" ]'
  else
    check "$label: exit $status, '$(cat "$work/err")'" \
      '[ $status -eq 2 ] && [ "$(cat "$work/err")" = "selvane-render: cannot write to standard output: Broken pipe" ]'
  fi
  check "$label: the first line came, and whole frames only" \
    'grep -q "^frame=0 now=16 elapsed=16 " "$work/first" && whole_frames "$dir" && [ -n "$(ls "$dir")" ]'
  rm -rf "$dir"
done

# Renders into one directory at the same time all succeed, with the very
# files and lines of a render alone.
"$render" --every 40 --count 20 --png "$work/alone/png" --raw "$work/alone/raw" >"$work/alone.lines"
pids=()
for k in 1 2 3 4; do
  "$render" --every 40 --count 20 --png "$work/shared/png" --raw "$work/shared/raw" >"$work/shared.$k" 2>&1 &
  pids+=($!)
done
for k in 1 2 3 4; do
  wait ${pids[$((k - 1))]}
  status=$?
  check "concurrent render $k: exit $status, $(head -c 200 "$work/shared.$k")" '[ $status -eq 0 ] && cmp -s "$work/shared.$k" "$work/alone.lines"'
done
check "concurrent renders: the files of a render alone" \
  'diff -r "$work/alone" "$work/shared" && whole_frames "$work/shared/png" && whole_frames "$work/shared/raw"'

[ $fail -ne 0 ] && exit 1
if [ -n "$skipped" ]; then
  echo "render faults: all handled, but $skipped were SKIPPED"
  exit 77
fi
echo "render faults: all handled"
