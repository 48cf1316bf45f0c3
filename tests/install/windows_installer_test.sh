#!/usr/bin/env bash
# The Windows installer made by `cpack -G NSIS`, under Wine, as a user meets
# it: a silent install (the programs, the licence, the uninstaller, the
# Start-menu entry, the Apps entry, a renderer that renders); the installer's
# pages (the licence, the installation's folder offered); an install into a
# second folder while the first installation is there and its Selvane runs
# (the first goes, nothing is orphaned); an uninstall while Selvane runs (it is
# closed, everything goes, a Selvane run from elsewhere is left alone); an
# uninstall while a render runs (what the render holds goes at the next
# restart, which Wine's wineboot -r plays); the screen saver in the system
# folder, where Windows lists screen savers, from each installation, and gone
# with it; and the zip made beside the installer.
#
# Arguments: <wine> <installer .exe> <selvane.exe> <selvane-render.exe>
#            <selvane_installer_window.exe> <version> <registry view: 64 or 32>
#            <selvane.scr>
# Environment: WINEPREFIX, a prefix made by `wineboot.exe -u`, and DISPLAY, an X
# server (the caller starts Xvfb); the test installs into that prefix,
# under C:\selvane-installer-test, and takes the one Selvane installation a
# prefix can hold.
set -u
wine=$1 installer=$2 program=$3 render=$4 window_tool=$5 version=$6 view=$7 saver=$8
work=$(mktemp -d)
started=()
cleanup() {
  exec 9<&- 2>/dev/null
  # Only the processes this test started (a Wine program's Unix process is
  # the program itself).
  local pid
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }
cannot_run() { echo "FAIL: cannot run the installer checks: $*"; exit 1; }

# What the test needs, named when missing.
[ -n "$wine" ] && command -v "$wine" >/dev/null ||
  cannot_run "no Wine (the build's CMAKE_CROSSCOMPILING_EMULATOR is \"$wine\"): install the Debian package wine and configure again"
[ -n "${WINEPREFIX:-}" ] ||
  cannot_run "WINEPREFIX is not set: make a prefix (WINEPREFIX=DIR /usr/lib/wine/wine64 wineboot.exe -u) and export WINEPREFIX"
[ -d "$WINEPREFIX/drive_c/windows/system32" ] ||
  cannot_run "WINEPREFIX=$WINEPREFIX is not a made Wine prefix: run /usr/lib/wine/wine64 wineboot.exe -u with it first"
[ -n "${DISPLAY:-}" ] ||
  cannot_run "DISPLAY is not set: start an X server (Xvfb :N -screen 0 1280x1024x24) and export DISPLAY=:N"
command -v xdpyinfo >/dev/null || cannot_run "no xdpyinfo: install the Debian package x11-utils"
timeout 20 xdpyinfo >/dev/null 2>&1 || cannot_run "the X server at DISPLAY=$DISPLAY does not answer"
[ -f "$installer" ] || cannot_run "no installer at $installer: run cpack -G \"NSIS;ZIP\" in the build first"
for built in "$program" "$render" "$saver"; do
  [ "$installer" -nt "$built" ] ||
    cannot_run "$installer is older than $built: run cpack -G \"NSIS;ZIP\" in the build again"
done
zip=${installer%.exe}.zip
[ -f "$zip" ] || cannot_run "no zip at $zip: run cpack -G \"NSIS;ZIP\" in the build"
# Never let the installer's shortcuts reach the desktop running the test.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

# Waits up to the given seconds for a command to succeed.
within() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}
# Starts a program under Wine in the background, its standard output into
# WORK/NAME.out or the file named by $into: its Unix pid goes into
# WORK/NAME.pid and, once it has ended, its exit status into WORK/NAME.status.
start() {  # name, program, arguments...
  local name=$1
  shift
  rm -f "$work/$name.status" "$work/$name.pid"
  ( "$wine" "$@" >"${into:-$work/$name.out}" 2>"$work/$name.err" &
    echo $! >"$work/$name.pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$work/$name.status" ) 2>/dev/null &
  within 10 test -s "$work/$name.pid"
  started+=("$(cat "$work/$name.pid")")
}
ended() { [ -s "$work/$1.status" ]; }
status_of() { cat "$work/$1.status" 2>/dev/null || echo running; }

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Selvane'
registry_value() {  # key, value name
  "$wine" reg query "$1" /v "$2" "/reg:$view" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
registered() { "$wine" reg query "$uninstall_key" "/reg:$view" >/dev/null 2>&1; }
unregistered() { ! registered; }
pending_removals() {
  "$wine" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
    /reg:64 2>/dev/null | tr -d '\r'
}
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'Selvane*' 2>/dev/null; }
# The system folder as a 64-bit program sees it, which the screen saver
# settings list; a 32-bit installer must not leave the screen saver in the
# 32-bit stand-in for it.
system_saver=$WINEPREFIX/drive_c/windows/system32/selvane.scr
stand_in_saver=$WINEPREFIX/drive_c/windows/syswow64/selvane.scr
saver_from() { [ -f "$system_saver" ] && cmp -s "$system_saver" "$1/selvane.scr" && [ ! -e "$stand_in_saver" ]; }
no_saver() { [ ! -e "$system_saver" ] && [ ! -e "$stand_in_saver" ]; }
no_shortcuts() { [ -z "$(shortcuts)" ]; }
# The texts of the installer's window (and of its message boxes), or nothing.
installer_window() { "$wine" "$window_tool" "Selvane Setup" "$@" 2>/dev/null | tr -d '\r'; }

base_win='C:\selvane-installer-test'
base=$WINEPREFIX/drive_c/selvane-installer-test
# (No space in the folders: the arguments reach the installer quoted where
# they hold one, and NSIS reads /D= only unquoted.)
A_win="$base_win\\A" A=$base/A
B_win="$base_win\\B" B=$base/B
# The test begins with an installation whose folder was deleted by hand (as
# an earlier run that failed may leave), which must not stop the installer.
rm -rf "$base"
gone_win="$base_win\\gone"
"$wine" reg add "$uninstall_key" /v UninstallString /d "\"$gone_win\\Uninstall.exe\"" "/reg:$view" /f >/dev/null 2>&1
check "an Apps entry whose folder is gone" '[ "$(registry_value "$uninstall_key" UninstallString)" = "\"$gone_win\\Uninstall.exe\"" ]'

# ---------------------------------------------------------- a silent install
status=0
timeout 300 "$wine" "$installer" /S "/D=$A_win" >"$work/install.log" 2>&1 || status=$?
check "a silent install over it ends with status 0 ($status)" '[ "$status" -eq 0 ]'
check "it puts the programs, the licence and the uninstaller in the folder ($(ls "$A" 2>/dev/null | tr '\n' ' '))" \
  '[ -f "$A/selvane.exe" ] && [ -f "$A/selvane-render.exe" ] && [ -f "$A/selvane.scr" ] && [ -f "$A/Uninstall.exe" ] && [ -f "$A/LICENSE.txt" ]'
check "and the screen saver in the system folder, where Windows lists screen savers" 'saver_from "$A"'
first_line=$'MIT License\r'
check "the installed licence is the project's, in Windows' line ends" \
  '[ "$(head -n 1 "$A/LICENSE.txt")" = "$first_line" ] && grep -q "The Selvane developers" "$A/LICENSE.txt"'
check "a Start-menu entry named Selvane, starting the installed program" \
  'shortcut=$(shortcuts | grep "/Selvane.lnk$") && [ "$(echo "$shortcut" | wc -l)" -eq 1 ] && strings -a "$shortcut" | grep -qxF "$A_win\\selvane.exe"'
check "an Apps entry with the version, uninstalling from the folder" \
  '[ "$(registry_value "$uninstall_key" DisplayVersion)" = "$version" ] && [ "$(registry_value "$uninstall_key" UninstallString)" = "\"$A_win\\Uninstall.exe\"" ]'
installed_lines=$("$wine" "$A/selvane-render.exe" --at 0,2500 2>&1 | tr -d '\r')
built_lines=$("$wine" "$render" --at 0,2500 2>&1 | tr -d '\r')
check "the installed renderer renders as the built one" \
  '[ "$(echo "$installed_lines" | grep -c "^frame=")" -eq 2 ] && [ "$installed_lines" = "$built_lines" ]'

# ------------------------------------ the installer's pages, over it
# The licence page, then the folder page, which offers the installation's
# folder; then Cancel. Each press waits for the page to change, so none
# skips a page.
start setup "$installer"
page_is() { installer_window >"$work/page.txt" && grep -q "$1" "$work/page.txt"; }
page_changed() { installer_window >"$work/now.txt" && ! cmp -s "$work/now.txt" "$work/page.txt"; }
go_to() {  # a line of the page to reach, the button that leaves the pages before it
  local end=$((SECONDS + 120))
  until page_is "$1"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    if grep -q '^window$' "$work/page.txt" && installer_window "$2" >/dev/null; then within 30 page_changed; fi
    sleep 0.2
  done
}
check "the installer shows the licence page" 'go_to "^Button: I &Agree$" "Next >"'
check "  with the project's MIT licence" \
  'grep -qx "RichEdit[0-9A-Za-z]*: MIT License" "$work/page.txt" && grep -qx "Copyright (c) [0-9]* The Selvane developers" "$work/page.txt"'
check "  and the notices of the software linked into the programs" \
  'grep -q "^zlib" "$work/page.txt" && grep -q "^The mingw-w64 runtime" "$work/page.txt"'
# (The page shows the folder with a backslash at its end.)
folder_offered() { sed -n 's/^Edit: //p' "$work/page.txt" | sed 's/\\$//'; }
go_to "^Static: Choose Install Location$" "I Agree"
check "its folder page offers the installation's folder ($(folder_offered))" '[ "$(folder_offered)" = "$A_win" ]'
# Cancel, and yes, quit.
cancel_until_ended() { ended setup || { installer_window "Cancel" >/dev/null; installer_window "Yes" >/dev/null; false; }; }
within 120 cancel_until_ended
check "cancelled there, it ends and leaves the installation as it was" \
  'ended setup && [ "$(registry_value "$uninstall_key" UninstallString)" = "\"$A_win\\Uninstall.exe\"" ] && [ -f "$A/selvane.exe" ] && [ ! -e "$WINEPREFIX/drive_c/Program Files/Selvane" ]'

# ------------------------------------------- a second folder over the first
# With the first installation's Selvane running, which the installer closes.
selvane_windows() { "$wine" "$window_tool" Selvane 2>/dev/null | tr -d '\r' | grep -c '^window$'; }
windows_are() { [ "$(selvane_windows)" -eq "$1" ]; }
start first "$A/selvane.exe"
check "the first installation's Selvane opens its window" 'within 120 windows_are 1'
status=0
timeout 300 "$wine" "$installer" /S "/D=$B_win" >"$work/install-b.log" 2>&1 || status=$?
check "installing into a second folder ends with status 0 ($status)" '[ "$status" -eq 0 ]'
check "it closes the first installation's Selvane, which ends with status 0 ($(status_of first))" \
  'within 60 ended first && [ "$(status_of first)" = 0 ]'
check "the first installation is gone, folder and all ($(ls -A "$A" 2>/dev/null | tr '\n' ' '))" '[ ! -e "$A" ]'
check "the second is in place" '[ -f "$B/selvane.exe" ] && [ -f "$B/selvane-render.exe" ] && [ -f "$B/Uninstall.exe" ]'
check "its screen saver in the system folder" 'saver_from "$B"'
check "one Apps entry, the second's" \
  '[ "$(registry_value "$uninstall_key" UninstallString)" = "\"$B_win\\Uninstall.exe\"" ]'
check "one Start-menu entry, starting the second" \
  'shortcut=$(shortcuts | grep "/Selvane.lnk$") && [ "$(echo "$shortcut" | wc -l)" -eq 1 ] && strings -a "$shortcut" | grep -qxF "$B_win\\selvane.exe"'

# --------------------------------------- uninstalling while Selvane runs
# Two run: the installed one, and one from elsewhere (the build's), which the
# uninstaller must leave alone.
start other "$program"
check "a Selvane from elsewhere opens its window" 'within 120 windows_are 1'
start program "$B/selvane.exe"
check "the installed Selvane opens its window" 'within 120 windows_are 2'
"$wine" "$B/Uninstall.exe" /S >"$work/uninstall.log" 2>&1
# The uninstaller copies itself away and goes on from there.
uninstalled() { ended program && [ ! -e "$B" ] && unregistered && no_shortcuts; }
within 180 uninstalled
check "the uninstaller closes the installed Selvane, which ends with status 0 ($(status_of program))" \
  '[ "$(status_of program)" = 0 ]'
check "and removes the programs, the folder ($(ls -A "$B" 2>/dev/null | tr '\n' ' '))" '[ ! -e "$B" ]'
check "the Apps entry and the Start-menu entry" 'unregistered && no_shortcuts'
check "and the screen saver in the system folder" 'no_saver'
check "the Selvane from elsewhere runs on ($(status_of other))" '! ended other && windows_are 1'
kill -KILL "$(cat "$work/other.pid")" 2>/dev/null
within 60 ended other

# ---------------------------------------- uninstalling while a render runs
status=0
timeout 300 "$wine" "$installer" /S "/D=$A_win" >"$work/install-c.log" 2>&1 || status=$?
check "installed again ($status)" '[ "$status" -eq 0 ] && [ -f "$A/selvane-render.exe" ]'
# The render writes its lines into a pipe that is read no further than its
# first line, so it stays in the middle of its work until the pipe is closed.
mkfifo "$work/lines"
into=$work/lines start render "$A/selvane-render.exe" --every 16 --count 1000000
exec 9<"$work/lines"
first=""
read -r -t 120 -u 9 first
check "a render runs from the folder (${first:-no line})" '[[ "$first" == frame=* ]]'
"$wine" "$A/Uninstall.exe" /S >"$work/uninstall-c.log" 2>&1
uninstall_done() { unregistered && no_shortcuts && [ ! -e "$A/Uninstall.exe" ] && [ ! -e "$A/selvane.exe" ]; }
check "the uninstaller removes the rest, the Apps and Start-menu entries" 'within 180 uninstall_done'
check "and the screen saver in the system folder" 'no_saver'
check "and leaves the render running, its program in the folder" '! ended render && [ -f "$A/selvane-render.exe" ]'
check "which it marks for removal at the restart" 'pending_removals | grep -qF "$A_win\\selvane-render.exe"'
exec 9<&-
check "the render ends once its reader goes" 'within 120 ended render'
status=0
timeout 300 "$wine" wineboot -r >"$work/restart.log" 2>&1 || status=$?
check "at the restart ($status), the program and the folder go" 'within 60 test ! -e "$A"'

# ----------------------------------- while Selvane shows as the screen saver
# The installer and the uninstaller end the screen saver of the system folder
# (its window sent the close request, as the user's return ends it), so
# nothing is left for a restart that would take a new installation's away.
saver_windows_are() { [ "$("$wine" "$window_tool" Selvane 2>/dev/null | tr -d '\r' | grep -c '^window$')" -eq "$1" ]; }
status=0
timeout 300 "$wine" "$installer" /S "/D=$A_win" >"$work/install-d.log" 2>&1 || status=$?
check "installed into the first folder again ($status)" '[ "$status" -eq 0 ] && saver_from "$A"'
start shown "$system_saver" /s
check "the screen saver of the system folder shows" 'within 120 saver_windows_are 1'
status=0
timeout 300 "$wine" "$installer" /S "/D=$B_win" >"$work/install-e.log" 2>&1 || status=$?
check "installing into the second folder while it shows ends with status 0 ($status)" '[ "$status" -eq 0 ]'
check "  it ends the screen saver, with status 0 ($(status_of shown))" 'within 60 ended shown && [ "$(status_of shown)" = 0 ]'
check "  the first installation is gone and the second in place, its screen saver in the system folder" \
  '[ ! -e "$A" ] && [ -f "$B/selvane.exe" ] && saver_from "$B"'
check "  and nothing waits for a restart" '! pending_removals | grep -qiF "selvane"'
start shown "$system_saver" /s
check "the screen saver shows again" 'within 120 saver_windows_are 1'
"$wine" "$B/Uninstall.exe" /S >"$work/uninstall-d.log" 2>&1
uninstalled_b() { ended shown && [ ! -e "$B" ] && unregistered && no_saver; }
check "uninstalling while it shows ends it and removes everything, the screen saver too" 'within 180 uninstalled_b'
check "  the screen saver ended with status 0 ($(status_of shown))" '[ "$(status_of shown)" = 0 ]'
check "  and nothing waits for a restart" '! pending_removals | grep -qiF "selvane"'
status=0
timeout 300 "$wine" "$installer" /S "/D=$A_win" >"$work/install-f.log" 2>&1 || status=$?
timeout 300 "$wine" wineboot -r >"$work/restart-d.log" 2>&1
check "installed again, a restart leaves its screen saver in place" '[ "$status" -eq 0 ] && saver_from "$A"'

# ---------------------------------------------------------------- the zip
zip_files() {
  python3 - "$zip" <<'PY'
import sys, zipfile
print(" ".join(sorted(name.split("/")[-1] for name in zipfile.ZipFile(sys.argv[1]).namelist())))
PY
}
check "the zip carries the programs, the screen saver and the licence ($(zip_files))" \
  '[ "$(zip_files)" = "LICENSE.txt selvane-render.exe selvane.exe selvane.scr" ]'

rm -rf "$base"
[ $fail -eq 0 ] && echo "windows installer: all checks passed"
exit $fail
