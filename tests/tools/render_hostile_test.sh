#!/usr/bin/env bash
# selvane-render against hostile command lines: each either fails cleanly
# (one line on stderr, exit 2, nothing on stdout, no file written) or runs
# correctly. Never a crash, a hang or a partial file.
set -u
render=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
echo "keep me" >"$work/a-file"
ln -s a-file "$work/a-link"
ln "$work/a-file" "$work/a-hard-link"
mkdir -p "$work/readonly" && chmod 555 "$work/readonly"
long=$(printf '1%.0s' $(seq 1 5000))
fail=0

# Command lines that must be refused.
refused=(
  "--at 99999999999999999999"
  "--at -9223372036854775809"
  "--at 1e3"
  "--at 0x10"
  "--at ,"
  "--at 1,"
  "--at ' 1'"
  "--at $long"
  "--every 4294967296 --count 1"
  "--every 16 --count 99999999999999999999"
  "--every 16 --count -1"
  "--every 16 --count 2 --count 3"
  "--every 16 --count 2 --at 5"
  "--start 99999999999 --at 0"
  "--start abc --at 0"
  "--at 0 --png"
  "--at 0 --png $work/a-file"
  "--at 0 --raw $work/a-file/below"
  "--at 0 --png $work/ok --raw $work/a-file"
  "--at 0 --png $work/ok --png $work/ok2"
  "-x"
  "--at=0 extra"
  # Two outputs that are one file, by whatever names: the video and the lines
  # would be mixed. Standard output is a pipe here, as into ffmpeg.
  "--at 0 --rgb $work/same --lines $work/same"
  "--at 0 --rgb $work/a-file --lines $work/a-link"
  "--at 0 --rgb $work/a-hard-link --lines $work/a-file"
  "--at 0 --rgb /dev/stdout"
  "--at 0 --rgb - --lines /dev/stdout"
  "--at 0 --lines /dev/stdout --rgb /proc/self/fd/1"
)

for args in "${refused[@]}"; do
  rm -rf "$work/ok" "$work/ok2"
  eval "set -- $args"
  out=$(timeout 20 "$render" "$@" 2>"$work/err"); status=$?
  lines=$(wc -l <"$work/err")
  if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || [ -n "$out" ] || ls "$work"/ok*/frame-* >/dev/null 2>&1; then
    echo "FAIL: ${args:0:80}: exit $status, $lines stderr lines, stdout '${out:0:60}'"
    fail=1
  fi
done

check_kept() { [ "$(cat "$work/a-file")" = "keep me" ] || { echo "FAIL: a file named twice was emptied"; fail=1; }; }
check_kept
# Standard output redirected into the file --rgb names, appending or not.
for redirect in '>' '>>'; do
  echo "keep me" >"$work/a-file"
  eval '"$render" --at 0 --rgb "$work/a-link" 2>"$work/err" '"$redirect"'"$work/a-file"'; status=$?
  if [ "$status" -ne 2 ] || [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q "same file" "$work/err"; then
    echo "FAIL: --rgb into the file of standard output ($redirect): exit $status, stderr '$(head -c 200 "$work/err")'"
    fail=1
  fi
done
[ "$(cat "$work/a-file")" = "keep me" ] || { echo "FAIL: standard output's file was written into"; fail=1; }

# Command lines that are odd but valid, with the frames they must make.
accepted=(
  "--at -5,-5,0:3"
  "--at 9223372036854775807,-9223372036854775808:2"
  "--start 4294967295 --every 4294967295 --count 3:3"
  "--every 0 --count 4:4"
  "--at=7:1"
  "--at 0 --png $work/new/deeper/dir:1"
  # The null device mixes nothing, however often it is named.
  "--at 0 --rgb /dev/null:1"
  "--at 0 --rgb /dev/null --lines /dev/null:0"
)
for entry in "${accepted[@]}"; do
  args=${entry%:*}; frames=${entry##*:}
  eval "set -- $args"
  out=$(timeout 20 "$render" "$@" 2>"$work/err"); status=$?
  if [ "$status" -ne 0 ] || [ "$(printf '%s\n' "$out" | grep -c '^frame=')" -ne "$frames" ] || [ -s "$work/err" ]; then
    echo "FAIL: $args: exit $status, output '${out:0:80}', stderr '$(head -c 200 "$work/err")'"
    fail=1
  fi
done
[ -s "$work/new/deeper/dir/frame-00000.png" ] || { echo "FAIL: missing directories are created"; fail=1; }
if ls -A "$work/new/deeper/dir" | grep -qv '^frame-00000.png$'; then echo "FAIL: stray files left"; fail=1; fi

# A directory without write permission, and one to be made inside it: refused
# with the reason. Root ignores permissions, so as root the render runs as the
# unprivileged user nobody. SELVANE_SKIP_READ_ONLY=1 skips these cases where
# that cannot be done; the check then ends as skipped (status 77).
skipped=
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  chmod 755 "$work"  # for nobody to reach what is inside
fi
if [ "${SELVANE_SKIP_READ_ONLY:-}" = 1 ]; then
  echo "SKIPPED: the read-only cases (SELVANE_SKIP_READ_ONLY=1)"
  skipped="the read-only cases"
elif ! "${as_user[@]}" "$render" --version >/dev/null 2>&1; then
  echo "FAIL: cannot run the render as ${as_user[*]:-this user} for the read-only cases; set SELVANE_SKIP_READ_ONLY=1 to skip them"
  fail=1
else
  for entry in "--png:$work/readonly:cannot write into $work/readonly: Permission denied" \
               "--raw:$work/readonly/new:cannot create directory $work/readonly/new: Permission denied"; do
    IFS=: read -r option dir message <<<"$entry"
    out=$(timeout 20 "${as_user[@]}" "$render" --at 0 "$option" "$dir" 2>"$work/err"); status=$?
    if [ "$status" -ne 2 ] || [ "$(cat "$work/err")" != "selvane-render: $message" ] || [ -n "$out" ] ||
      [ -n "$(ls -A "$work/readonly")" ]; then
      echo "FAIL: $option into a read-only directory: exit $status, stderr '$(head -c 200 "$work/err")', stdout '${out:0:60}'"
      fail=1
    fi
  done
fi

[ $fail -ne 0 ] && exit 1
if [ -n "$skipped" ]; then
  echo "hostile command lines: all handled, but $skipped were SKIPPED"
  exit 77
fi
echo "hostile command lines: all handled"
