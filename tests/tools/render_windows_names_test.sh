#!/usr/bin/env bash
# selvane-render on Windows, through its emulator (Wine), with names that no
# code page of the system holds: it renders into a folder named in Japanese,
# names such a folder as given in its messages (as UTF-8 on a pipe, as
# characters on a console), and takes a name relative to a drive's current
# directory ("C:frames") as that drive's folder.
#
#   render_windows_names_test.sh RENDER.exe EMULATOR...
set -u
render=$(realpath "$1")
shift
emulator=("$@")
if [ ${#emulator[@]} -eq 0 ]; then
  echo "FAIL: no emulator to run a Windows program with: install wine and configure the build again"
  exit 1
fi
for tool in script iconv; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is needed (Debian packages bsdutils, libc-bin)"; exit 1; }
done
work=$(mktemp -d)
elsewhere=
trap 'rm -rf "$work"; [ -n "$elsewhere" ] && rm -rf "$elsewhere"' EXIT
mkdir "$work/here" && cd "$work/here" || exit 1
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
# run ARGS...: the render in the current folder; its status in status, its
# standard error, carriage returns taken off, in err.
run() {
  "${emulator[@]}" "$render" "$@" 2>"$work/err"
  status=$?
  err=$(tr -d '\r' <"$work/err")
  return $status
}
# A Windows path of the emulator's as a Unix one, and back.
unix_path() { "${emulator[@]}" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_path() { "${emulator[@]}" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# Into a folder named in Japanese, two levels of it made by the render: the
# very files of a render into a plain name.
folder='日本語 フォルダ'
run --at 0,2500 --png "$folder\\出力" --raw "$folder\\生" >"$work/lines"
check "render into '$folder': exit $status, stderr '${err:0:200}'" '[ $status -eq 0 ] && [ -z "$err" ]'
check "two frame lines" '[ "$(grep -c "^frame=" "$work/lines")" -eq 2 ]'
run --at 0,2500 --png plain\\png --raw plain\\raw >/dev/null
for k in 0 1; do
  check "frame $k's picture and grid under the Japanese names" \
    'cmp -s "$folder/出力/frame-0000$k.png" plain/png/frame-0000$k.png && cmp -s "$folder/生/frame-0000$k.raw" plain/raw/frame-0000$k.raw'
done
check "no name with a character lost to a code page" '[ -z "$(find . -name "*\?*")" ]'

# A message that names such a folder: on a pipe, as UTF-8 bytes.
touch '日本語 ファイル'
run --at 0 --png '日本語 ファイル' >/dev/null
check "a file named in Japanese in place of the folder: exit $status, '$err'" \
  '[ $status -eq 2 ] && [ "$err" = "selvane-render: 日本語 ファイル is not a directory" ]'
run --at 0 --raw '日本語 ファイル\下の フォルダ' >/dev/null
check "a folder that cannot be made under it is named as given: exit $status, '$err'" \
  '[ $status -eq 2 ] && [[ "$err" == "selvane-render: cannot create directory 日本語 ファイル\\下の フォルダ: "?* ]]'
check "the message is valid UTF-8" 'printf "%s" "$err" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1'

# The same message on a console, which takes characters rather than bytes;
# the emulator's console shows them on the terminal script(1) makes, in the
# terminal's UTF-8.
command=$(printf '%q ' "${emulator[@]}" "$render" --at 0 --png '日本語 ファイル')
LC_ALL=C.UTF-8 script -qec "$command >/dev/null" /dev/null </dev/null >"$work/console"
check "on a console: '$(tr -d '\r' <"$work/console" | grep -a selvane-render)'" \
  'grep -aq "selvane-render: 日本語 ファイル is not a directory" "$work/console"'

# Names relative to a drive's current directory: the drive of the current
# folder, and drive C:, whose current directory is its root.
here=$(windows_path "$PWD")
drive=${here:0:2}
run --at 0 --raw "${drive}rel3" >/dev/null
check "--raw ${drive}rel3 in $here: exit $status, '$err'" '[ $status -eq 0 ] && [ -s rel3/frame-00000.raw ]'
name=selvane-drive-relative-$$
elsewhere=$(unix_path 'C:\')$name
run --at 0 --raw "C:$name" >/dev/null
check "--raw C:$name: exit $status, '$err'" '[ $status -eq 0 ] && [ -s "$elsewhere/frame-00000.raw" ]'

[ $fail -eq 0 ] && echo "render on Windows, names outside the code page: all checks passed"
exit $fail
