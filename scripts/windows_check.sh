#!/usr/bin/env bash
# Selvane on Windows, checked on Debian: builds both Windows targets with
# mingw-w64 (x86-64 and i686: the programs, the test binaries, the fault
# probe, the installer and the zip) and runs them under Wine on a private X
# display with a window manager, against the native build.
#
#   scripts/windows_check.sh [--native BUILD_DIR] [--keep]
#
#   --native DIR   a native build with selvane-render in DIR/tools (test.sh's
#                  build/); otherwise one is made in build-windows/native
#   --keep         keep the outputs in build-windows/out
#
# Each check prints one line; the script ends with a summary line and exits
# non-zero on any difference or failure. What cannot run here is said so,
# never left out silently: Wine that cannot start skips the Wine checks;
# 32-bit Windows programs need Wine's 32-bit side, which on a machine that
# runs no 32-bit code natively goes through qemu-i386 and is tried once with
# a time limit; when it does not run, the i686 arithmetic is checked instead
# by the same test binaries built for i386 Linux with the i686 build's
# flags, under qemu-i386: the same x87 code the i686 programs run.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

native=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--native BUILD_DIR] [--keep]" >&2; exit 2 ;;
  esac
done

. scripts/deps.sh
. scripts/private_display.sh
selvane_ensure_architecture i386 "Wine's 32-bit libraries"
selvane_ensure_packages "${SELVANE_BUILD_PACKAGES[@]}" "${SELVANE_WINDOWS_PACKAGES[@]}"

root=build-windows
out="$root/out"
jobs=$(nproc)
mkdir -p "$root"
rm -rf "$out"
mkdir -p "$out"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/selvane-windows.XXXXXX")
failures=0
skipped=()
pids=()

say() { echo "  $*"; }
pass() { say "$1: ok${2:+ ($2)}"; }
fail() { say "$1: FAILED${2:+ ($2)}"; failures=$((failures + 1)); }
compare() {  # what, file a, file b
  if cmp -s "$2" "$3"; then pass "$1" "same"
  else fail "$1" "$(diff "$2" "$3" | grep -c '^<') lines differ, first: $(diff "$2" "$3" | grep -m1 '^<' | cut -c3-70)"; fi
}

configure() {  # dir, cmake arguments...
  local dir="$1"; shift
  cmake -S . -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release -DSELVANE_BUILD_BENCH=OFF "$@" \
    >"$root/$dir.configure.log" 2>&1 || { cat "$root/$dir.configure.log" >&2; exit 1; }
}
build() {  # dir, targets...
  local dir="$1"; shift
  cmake --build "$root/$dir" -j"$jobs" --target "$@" >"$root/$dir.build.log" 2>&1 ||
    { tail -40 "$root/$dir.build.log" >&2; exit 1; }
}

# ---------------------------------------------------------------- builds
echo "Building (logs in $root/):"
if [ -z "$native" ]; then
  native="$root/native"
  configure native -DSELVANE_BUILD_WINDOW=OFF -DSELVANE_BUILD_TESTS=OFF
  build native selvane-render
fi
render_native="$native/tools/selvane-render"
[ -x "$render_native" ] || { echo "no native selvane-render in $native/tools" >&2; exit 1; }
say "native: $render_native"

# (The software type's tests need a 128-bit integer: x86-64 only.)
windows_tests=(scene_tests present_tests allocation_tests reliability_tests digest_tests tools_tests platform_tests
  soft_tests)
for arch in x86_64 i686; do
  configure "$arch" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-$arch.cmake \
    -DSELVANE_HOST_RENDER="$(realpath "$render_native")"
  targets=(selvane selvane-render selvane_fault_probe selvane_installer_window selvane-scene-facts "${windows_tests[@]}")
  if [ "$arch" = i686 ]; then
    kept=()
    for t in "${targets[@]}"; do [ "$t" = soft_tests ] || kept+=("$t"); done
    targets=("${kept[@]}")
  fi
  build "$arch" "${targets[@]}"
  (cd "$root/$arch" && rm -f Selvane-*.exe Selvane-*.zip && cpack -G "NSIS;ZIP" >cpack.log 2>&1) ||
    { tail -20 "$root/$arch/cpack.log" >&2; exit 1; }
  say "$arch: $(cd "$root/$arch" && ls Selvane-*.exe Selvane-*.zip | tr '\n' ' ')"
done
# The i686 arithmetic on i386 Linux: the same compiler flags, the same x87.
# (Debian's i686 cross compiler: gcc-multilib would take the other cross
# compilers off the machine.)
configure i386-linux -DSELVANE_BUILD_WINDOW=OFF -DSELVANE_BUILD_TESTS=ON -DSELVANE_GTEST_FROM_SOURCE=ON \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=i686 \
  -DCMAKE_C_COMPILER=i686-linux-gnu-gcc -DCMAKE_CXX_COMPILER=i686-linux-gnu-g++ \
  -DCMAKE_CXX_FLAGS="-msse2 -mfpmath=sse" -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -static-libgcc"
echo "  (the i386 Linux build of the test binaries follows the Wine checks)"

exe() { echo "$root/$1/$2"; }
render64=$(exe x86_64 tools/selvane-render.exe)
render32=$(exe i686 tools/selvane-render.exe)
installer32=$(ls "$root"/i686/Selvane-*-win32.exe)

# Static facts of the programs: the subsystem, the architecture, no DLL
# beyond what every Windows has, the icon in selvane.exe's resources.
echo
echo "Programs (objdump):"
for arch in x86_64 i686; do
  objdump=$arch-w64-mingw32-objdump
  for program in app/selvane.exe tools/selvane-render.exe; do
    file="$root/$arch/$program"
    dlls=$($objdump -p "$file" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
    extra=$(echo "$dlls" | tr ' ' '\n' | grep -v -E '^(kernel32|msvcrt|user32|gdi32|winmm|advapi32|shell32|ole32)\.dll$|^$' || true)
    if [ -z "$extra" ]; then pass "$arch $program needs only system DLLs" "$dlls"
    else fail "$arch $program needs only system DLLs" "also: $extra"; fi
  done
  if $objdump -h "$root/$arch/app/selvane.exe" | grep -q '\.rsrc'; then pass "$arch selvane.exe carries its icon and version"
  else fail "$arch selvane.exe carries its icon and version"; fi
done

# ---------------------------------------------------------------- Wine
# A private X display with a window manager for everything Wine does, so
# Wine's desktop knows the screen from the start; a prefix made once in a
# temporary directory, quietly (no Mono or Gecko, no menu entries on the
# host), its server kept for the run.
cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The window manager binds no keys, so Alt+F4 reaches the program as a
# key, as on Windows, where the system itself turns it into a close.
mkdir -p "$scratch/config/openbox"
cat >"$scratch/config/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/></openbox_config>
XML
start_private_display "$scratch" 1280x1024x24

export WINEPREFIX="$scratch/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine

echo
echo "Wine ($DISPLAY, prefix in $WINEPREFIX):"
wine_ok=1
boot_start=$SECONDS
if ! timeout 600 "$wine64" wineboot -u >"$scratch/wineboot.log" 2>&1; then
  wine_ok=0
  reason="wineboot failed or took over 10 minutes: $(tail -n1 "$scratch/wineboot.log")"
elif ! timeout 120 "$wine64" "$render64" --at 0 >/dev/null 2>"$scratch/first.err"; then
  wine_ok=0
  reason="a 64-bit program does not run: $(tail -n1 "$scratch/first.err")"
fi
if [ "$wine_ok" -eq 0 ]; then
  echo "  SKIPPED: Wine cannot start here ($reason); the Windows programs are built but not run"
  skipped+=("every Wine check: $reason")
else
  say "prefix made in $((SECONDS - boot_start)) s"
  /usr/lib/wine/wineserver -p 300 >/dev/null 2>&1 || true
fi

# Releases keys a closing Wine window may leave down on the display.
release_keys() { xdotool keyup Escape Return shift alt 2>/dev/null || true; }

if [ "$wine_ok" -eq 1 ]; then
  # ------------------------------------------------------ test binaries
  echo
  echo "Test binaries under Wine (x86-64):"
  for t in "${windows_tests[@]}"; do
    binary=$(find "$root/x86_64/tests" -name "$t.exe" | head -1)
    start=$SECONDS
    status=0
    timeout 900 "$wine64" "$binary" >"$out/$t.x86_64.log" 2>&1 || status=$?
    summary=$(grep -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ test|^\[  SKIPPED \] [0-9]+ test' "$out/$t.x86_64.log" | tr -s ' ' | paste -sd ' ' -)
    if [ "$status" -eq 0 ]; then pass "$t" "$summary, $((SECONDS - start)) s"
    else
      fail "$t" "exit $status: $summary"
      grep -E '^\[  FAILED  \] [A-Za-z]' "$out/$t.x86_64.log" | sort -u | sed 's/^/      /' || true
    fi
  done

  # ------------------------------------------------------ the renderer
  echo
  echo "selvane-render.exe (x86-64) against the native build: frame lines and sha256 of every --raw frame:"
  # One timeline's lines and raw digests from one renderer; frames deleted at once.
  frames() {  # which (native|x86_64), name, render arguments...
    local which="$1" name="$2"; shift 2
    local raw="$scratch/raw-$which"
    rm -rf "$raw"
    if [ "$which" = native ]; then "$render_native" "$@" --raw "$raw" >"$out/$name.$which.lines"
    else "$wine64" "$render64" "$@" --raw "$raw" >"$out/$name.$which.lines"; fi
    (cd "$raw" && sha256sum -- *.raw) >"$out/$name.$which.sha256"
    rm -rf "$raw"
  }
  # The timelines of scripts/cross_check.sh.
  timelines=(
    "steady-16ms|--every 16 --count 600"
    "steady-7ms|--every 7 --count 400"
    "steady-1ms|--every 1 --count 300"
    "long-pauses|--at 16,32,48,5048,5064,5080,65000,65016,1065016,1065032,86400032,86400048,2147483000,2147483016,4294000000,4294000016"
    "unsigned-wrap|--start 4294967000 --every 16 --count 100"
    "signed-wrap|--start 2147483000 --every 16 --count 100"
    "clock-going-back|--every 4294967295 --count 100"
  )
  for entry in "${timelines[@]}"; do
    name="${entry%%|*}"
    read -r -a arguments <<<"${entry#*|}"
    frames native "$name" "${arguments[@]}"
    frames x86_64 "$name" "${arguments[@]}"
    count=$(wc -l <"$out/$name.native.lines")
    compare "$name ($count frames) lines" "$out/$name.native.lines" "$out/$name.x86_64.lines"
    compare "$name ($count frames) raw" "$out/$name.native.sha256" "$out/$name.x86_64.sha256"
  done

  # What show time works out: orientation, star table, every arm table cell.
  facts_native="$native/tests/cross/selvane-scene-facts"
  if [ -x "$facts_native" ]; then
    "$facts_native" >"$out/facts.native.txt"
    # (The printer writes text: its lines end in CR LF on Windows.)
    "$wine64" "$(exe x86_64 tests/cross/selvane-scene-facts.exe)" | tr -d '\r' >"$out/facts.x86_64.txt"
    compare "show time ($(grep -c '^cell' "$out/facts.native.txt") arm table cells, $(grep -c '^star' "$out/facts.native.txt") stars)" \
      "$out/facts.native.txt" "$out/facts.x86_64.txt"
  else
    say "show-time facts: not compared (no $facts_native in the native build)"
  fi

  # PNG pictures: the same bytes; frame lines end in LF alone.
  "$render_native" --every 40 --count 25 --png "$scratch/png-native" >/dev/null
  "$wine64" "$render64" --every 40 --count 25 --png "$scratch/png-windows" >"$out/png.lines"
  (cd "$scratch/png-native" && sha256sum -- *.png) >"$out/png.native.sha256"
  (cd "$scratch/png-windows" && sha256sum -- *.png) >"$out/png.x86_64.sha256"
  compare "PNG pictures (25 frames)" "$out/png.native.sha256" "$out/png.x86_64.sha256"
  crs=$(tr -cd '\r' <"$out/png.lines" | wc -c)
  if [ "$crs" -eq 0 ] && [ "$(wc -l <"$out/png.lines")" -eq 25 ]; then pass "frame lines end in LF, no CR"
  else fail "frame lines end in LF, no CR" "$crs carriage returns"; fi

  # Rendering into a directory that holds the frames of an earlier render
  # replaces them (the rename over an existing file), leaving no part file.
  mixed="$scratch/overwrite"
  "$wine64" "$render64" --start 7 --at 0,2500 --png "$mixed" --raw "$mixed" >/dev/null
  "$wine64" "$render64" --start 90000 --at 0,2500 --png "$mixed" --raw "$mixed" >/dev/null
  "$render_native" --start 90000 --at 0,2500 --png "$scratch/overwrite-native" --raw "$scratch/overwrite-native" >/dev/null
  if diff -r "$mixed" "$scratch/overwrite-native" >/dev/null && [ "$(ls -A "$mixed" | wc -l)" -eq 4 ]; then
    pass "a second render into the same directory replaces the files" "4 files, as the native render"
  else
    fail "a second render into the same directory replaces the files" "$(ls -A "$mixed" | tr '\n' ' ')"
  fi

  # Ctrl+C in the console (Wine turns SIGINT into it) mid-render: no part
  # file left, a line for every finished frame, and the status Ctrl+C gives a
  # console program (0xC000013A; its low byte, 58, reaches the shell).
  stopped="$scratch/stopped"
  "$wine64" "$render64" --every 16 --count 100000 --png "$stopped" --raw "$stopped" >"$scratch/stopped.lines" 2>"$scratch/stopped.err" &
  launcher=$!
  for _ in $(seq 100); do [ "$(ls "$stopped" 2>/dev/null | wc -l)" -ge 20 ] && break; sleep 0.1; done
  kill -INT "$(pgrep -n -f 'selvane-render\.exe')" 2>/dev/null || true
  status=0
  for _ in $(seq 300); do kill -0 "$launcher" 2>/dev/null || break; sleep 0.1; done
  # (A render that did not stop goes with the Wine server.)
  kill -0 "$launcher" 2>/dev/null && { timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; }
  wait "$launcher" || status=$?
  lines=$(wc -l <"$scratch/stopped.lines")
  files=$(ls "$stopped" | grep -c '^frame-' || true)
  parts=$(ls -A "$stopped" | grep -c 'part$' || true)
  if [ "$status" -eq 58 ] && [ "$parts" -eq 0 ] && [ "$lines" -gt 0 ] && [ "$files" -eq $((2 * lines)) ]; then
    pass "Ctrl+C mid-render leaves no part file and a line for every finished frame" "status $status, $lines frames"
  else fail "Ctrl+C mid-render leaves no part file and a line for every finished frame" "status $status, $lines lines, $files files, $parts part files"; fi
  rm -rf "$stopped"

  # The command line. Windows passes at most 32,767 characters with the
  # closing null. Measured under Wine: a longer line does not start the
  # program at all (wine ends with status 1 and says nothing, as
  # CreateProcess fails on Windows); a line of 32,766 characters arrives
  # whole. The renderer cannot tell a line cut at the limit by whatever
  # started it from a whole one, so it refuses a line of the limit's length
  # with its usual error; one character shorter renders every frame.
  winpath=$("$wine64" winepath -w "$render64" 2>/dev/null | tr -d '\r')
  prefix_length=$((${#winpath} + 2 + 6))  # the quoted program and " --at "
  at_list() {  # "1,1,...,1" of the given length; "11,1,...,1" when it is even
    local n=$1 list
    list=$(printf ',1%.0s' $(seq $(((n - 1) / 2))))
    if [ $((n % 2)) -eq 1 ]; then echo "1$list"; else echo "11$list"; fi
  }
  for total in 32765 32766 32767; do
    length=$((total - prefix_length))
    list=$(at_list "$length")
    status=0
    "$wine64" "$render64" --at "$list" >"$scratch/long.out" 2>"$scratch/long.err" || status=$?
    lines=$(wc -l <"$scratch/long.out")
    err=$(cat "$scratch/long.err")
    items=$(((length + 1) / 2))
    case $total in
      32765)
        if [ "$status" -eq 0 ] && [ "$lines" -eq "$items" ]; then pass "a command line of $total characters renders every frame" "$items"
        else fail "a command line of $total characters renders every frame" "status $status, $lines of $items lines, $err"; fi ;;
      32766)
        if [ "$status" -eq 2 ] && [ "$lines" -eq 0 ] && [ "$(echo "$err" | wc -l)" -eq 1 ] && [[ "$err" == "selvane-render: the command line is as long as"* ]]; then
          pass "a command line at the limit ($total characters) is refused" "status 2: $err"
        else fail "a command line at the limit ($total characters) is refused" "status $status, $lines lines: $err"; fi ;;
      *)
        if [ "$status" -ne 0 ] && [ "$lines" -eq 0 ]; then
          say "a command line over the limit ($total characters): Wine does not start the program (status $status, no output); Windows' CreateProcess refuses it too"
        else fail "a command line over the limit does not start the program" "status $status, $lines lines"; fi ;;
    esac
  done

  # ------------------------------------------------------ the window
  echo
  echo "selvane.exe (x86-64) under Wine, with openbox:"
  selvane64=$(exe x86_64 app/selvane.exe)
  # Starts a program under Wine in the background; its exit status goes to
  # a file. Prints its pid.
  start_program() {  # name, program, arguments...
    local name="$1"; shift
    rm -f "$scratch/$name.status"
    ( status=0; "$wine64" "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" || status=$?; echo "$status" >"$scratch/$name.status" ) &
    echo $!
  }
  # The exit status once the program ends, or "running" after the seconds.
  status_within() {  # name, seconds
    local name="$1" tries=$(($2 * 10))
    for _ in $(seq "$tries"); do [ -s "$scratch/$name.status" ] && { cat "$scratch/$name.status"; return; }; sleep 0.1; done
    echo running
  }
  # The id of the visible top-level window whose title matches, once it is there.
  window_named() {  # pattern, seconds
    local id
    for _ in $(seq $(($2 * 5))); do
      id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
      [ -n "$id" ] && { echo "$id"; return; }
      sleep 0.2
    done
  }
  end_program() {  # name: ends a program a failed check left running
    [ -s "$scratch/$1.status" ] || timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    release_keys
  }

  release_keys
  start_program window "$selvane64" >/dev/null
  win=$(window_named '^Selvane$' 60)
  if [ -z "$win" ]; then
    fail "the window appears" "none within 60 s: $(head -c 300 "$scratch/window.err")"
  else
    geometry=$(xwininfo -id "$win")
    width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
    height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
    x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$geometry")
    y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$geometry")
    read -r fl fr ft fb < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')  || true
    if [ "$width" = 400 ] && [ "$height" = 400 ]; then pass "caption \"Selvane\", client area 400 x 400"
    else fail "caption \"Selvane\", client area 400 x 400" "${width} x ${height}"; fi
    # The frame, as the user sees it, centred on the 1280 x 1024 screen.
    dx=$(((x - fl + x + width + fr) - 1280)); dy=$(((y - ft + y + height + fb) - 1024))
    if [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]; then pass "the frame is centred on the screen" "client at $x,$y"
    else fail "the frame is centred on the screen" "client at $x,$y, frame extents $fl $fr $ft $fb"; fi
    hints=$(xprop -id "$win" WM_NORMAL_HINTS)
    if grep -q "minimum size: 400 by 400" <<<"$hints" && grep -q "maximum size: 400 by 400" <<<"$hints"; then
      pass "not resizable"
    else fail "not resizable" "$(tr '\n' ' ' <<<"$hints")"; fi
    sleep 2
    xwd -id "$win" -silent | xwdtopnm >"$scratch/shot.ppm" 2>/dev/null
    "$render_native" --at 0,1000,2000,3000,4000 --png "$scratch/frames" >/dev/null
    for png in "$scratch"/frames/*.png; do pngtopam "$png" >"${png%.png}.ppm"; done
    if verdict=$(python3 scripts/windows_picture.py "$scratch/shot.ppm" "$scratch"/frames/*.ppm); then pass "$verdict"
    else fail "the picture is the animation's" "$verdict"; fi
    # Other keys do nothing; then Esc ends it.
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    for key in a space Return F5 shift+a ctrl+Return; do xdotool key --window "$win" "$key" 2>/dev/null || true; done
    sleep 1
    if [ "$(status_within window 1)" = running ]; then pass "other keys do nothing" "a, Space, Enter, F5, Shift+A, Ctrl+Enter"
    else fail "other keys do nothing" "it ended with status $(cat "$scratch/window.status")"; fi
    xdotool key --window "$win" Escape 2>/dev/null || true
    status=$(status_within window 20)
    if [ "$status" = 0 ]; then pass "Esc ends it with status 0"; else fail "Esc ends it with status 0" "$status"; fi
  fi
  end_program window

  # The other ways to close it, each in a run of its own.
  closers=("Shift+Esc|key shift+Escape" "Alt+F4 (the system's own close)|key alt+F4" "the close box|close")
  for entry in "${closers[@]}"; do
    what="${entry%%|*}"
    how="${entry#*|}"
    start_program closing "$selvane64" >/dev/null
    win=$(window_named '^Selvane$' 60)
    if [ -z "$win" ]; then fail "$what ends it with status 0" "no window"; end_program closing; continue; fi
    sleep 1
    case "$how" in
      close) wmctrl -i -c "$win" || true ;;  # as the close box asks: WM_DELETE_WINDOW
      *) xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
         xdotool ${how% *} --window "$win" "${how#* }" 2>/dev/null || true ;;
    esac
    status=$(status_within closing 20)
    if [ "$status" = 0 ]; then pass "$what ends it with status 0"; else fail "$what ends it with status 0" "$status"; fi
    end_program closing
  done

  # ------------------------------------------------------ the boxes
  echo
  echo "The system's message boxes, through the fault probe (x86-64):"
  probe64=$(exe x86_64 tests/windows/selvane_fault_probe.exe)
  start_program refused "$probe64" resolution >/dev/null
  box=$(window_named '^エラー$' 60)
  if [ -z "$box" ]; then fail "a refused timer resolution shows the error box" "no box named エラー"
  else
    sleep 1
    line=$(grep '^box ' "$scratch/refused.out" || true)
    expected="box caption=エラー text=timeBeginPeriodでエラー発生 button=OK icon=error"
    if [ "$line" = "$expected" ]; then pass "a refused timer resolution shows the error box" "${line#box }"
    else fail "a refused timer resolution shows the error box" "read: $line"; fi
    if [ -z "$(xdotool search --onlyvisible --name '^Selvane$' 2>/dev/null || true)" ]; then pass "and no window"
    else fail "and no window" "the main window is on the screen"; fi
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    xdotool key --window "$box" Return 2>/dev/null || true
    status=$(status_within refused 20)
    reads=$(grep '^clock reads' "$scratch/refused.out" || true)
    if [ "$status" = 0 ] && [ "$reads" = "clock reads before=0 during=0 after=0" ]; then
      pass "Enter ends the program with status 0 and no frame"
    else fail "Enter ends the program with status 0 and no frame" "status $status, $reads"; fi
  fi
  end_program refused

  start_program failing "$probe64" fill 2000 >/dev/null
  win=$(window_named '^Selvane$' 60)
  box=""
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Selvane$' 2>/dev/null || true); do
      [ "$id" != "$win" ] && box=$id
    done
    [ -n "$box" ] && break
    sleep 0.2
  done
  if [ -z "$win" ] || [ -z "$box" ]; then fail "a failing fill shows the error report" "window ${win:-none}, box ${box:-none}"
  else
    sleep 2  # frames go on meanwhile
    line=$(grep '^box ' "$scratch/failing.out" || true)
    expected="box caption=Selvane text=描画できません. button=OK icon=error"
    if [ "$line" = "$expected" ]; then pass "a failing fill shows the error report" "${line#box }"
    else fail "a failing fill shows the error report" "read: $line"; fi
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    xdotool key --window "$box" Return 2>/dev/null || true
    sleep 1
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    xdotool key --window "$win" Escape 2>/dev/null || true
    status=$(status_within failing 20)
    boxes=$(grep '^boxes' "$scratch/failing.out" || true)
    read -r during after < <(sed -n 's/^clock reads before=[0-9]* during=\([0-9]*\) after=\([0-9]*\)$/\1 \2/p' "$scratch/failing.out") || true
    if [ "$status" = 0 ] && [ "$boxes" = "boxes asked=1 read=1" ] && [ "${during:-0}" -gt 0 ] && [ "${after:-0}" -gt 0 ]; then
      pass "one box; frames go on while it is up and after; Esc ends with status 0" "$during frames during, $after after"
    else fail "one box; frames go on while it is up and after; Esc ends with status 0" "status $status, $boxes, during ${during:-?}, after ${after:-?}"; fi
  fi
  end_program failing

  # ------------------------------------------------------ the installer
  # Its checks are a CTest test of the build (tests/install), run here with
  # this script's display and prefix.
  echo
  echo "The installer (x86-64), under Wine:"
  if ctest --test-dir "$root/x86_64" -R '^selvane_windows_installer$' --output-on-failure >"$out/installer.log" 2>&1; then
    pass "selvane_windows_installer" "$(grep -c '^ok:' "$out/installer.log") checks"
  else
    fail "selvane_windows_installer" "$(grep -c '^FAIL' "$out/installer.log") checks failed"
    grep '^FAIL' "$out/installer.log" | sed 's/^/      /' || true
  fi
fi

# ---------------------------------------------------------------- i686
echo
echo "i686:"
i686_ran=0
if [ "$wine_ok" -eq 1 ]; then
  # Wine's 32-bit side, with a 32-bit prefix of its own. On a machine that
  # runs 32-bit code only through qemu-i386 it is tried once, with a limit.
  emulated=0
  grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null && emulated=1
  if ! "$wine32" --version >/dev/null 2>&1; then
    reason="Wine's 32-bit loader does not start (no 32-bit execution here: register qemu-i386 with binfmt_misc)"
  elif [ "$emulated" -eq 1 ] && [ "${SELVANE_WINE32:-}" != try ]; then
    # Measured on such a machine: under qemu-i386 Wine's 32-bit loader needs
    # QEMU_RESERVED_VA=0xffff0000 even to map its shared data, and then a
    # 32-bit prefix was not made within 15 minutes. SELVANE_WINE32=try tries.
    reason="32-bit programs run here only through qemu-i386, where Wine's 32-bit side takes over 15 minutes to make a prefix (SELVANE_WINE32=try to try)"
  else
    start=$SECONDS
    status=0
    WINEPREFIX="$scratch/prefix32" WINEARCH=win32 QEMU_RESERVED_VA=0xffff0000 \
      timeout 150 "$wine32" wineboot -u >"$scratch/wineboot32.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && lines=$(WINEPREFIX="$scratch/prefix32" WINEARCH=win32 QEMU_RESERVED_VA=0xffff0000 \
        timeout 60 "$wine32" "$render32" --every 16 --count 100 2>"$scratch/render32.err") &&
        [ "$lines" = "$("$render_native" --every 16 --count 100)" ]; then
      i686_ran=1
      pass "selvane-render.exe (i686) under Wine gives the native frame lines" "$((SECONDS - start)) s with the prefix"
    else
      reason="Wine's 32-bit side did not make its prefix and run a program within 3.5 minutes here (status $status)"
    fi
    WINEPREFIX="$scratch/prefix32" timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    sleep 2
    # Programs of that prefix still running under qemu go too.
    for pid in $(pgrep -f "qemu-i386 $wine32" || true); do
      if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$scratch/prefix32"; then kill "$pid" 2>/dev/null || true; fi
    done
  fi
else
  reason="Wine cannot start here"
fi
if [ "$i686_ran" -eq 0 ]; then
  echo "  NOT RUN UNDER WINE: the i686 programs and installer are built, not run: $reason."
  echo "  Instead, the i686 arithmetic: the test binaries built for i386 Linux with the same flags, under qemu-i386:"
  skipped+=("i686 under Wine: $reason")
fi
i386_tests=(present_tests scene_tests digest_tests reliability_tests)
build i386-linux "${i386_tests[@]}" selvane-render
run_i386() {  # test binary: its exit status and time into files
  local binary start=$SECONDS status=0
  binary=$(find "$root/i386-linux/tests" -name "$1" -type f | head -1)
  timeout 900 qemu-i386 -L /usr/i686-linux-gnu "$binary" >"$out/$1.i386.log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$out/$1.i386.status"
}
# Two lanes, one per core: the longest binary alone, the others in turn.
run_i386 present_tests &
lane=$!
for t in scene_tests digest_tests reliability_tests; do run_i386 "$t"; done
wait "$lane" || true
for t in "${i386_tests[@]}"; do
  read -r status took <"$out/$t.i386.status" || { status=1; took=0; }
  summary=$(grep -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ test' "$out/$t.i386.log" | tr -s ' ' | paste -sd ' ' -)
  if [ "$status" -eq 0 ]; then pass "$t (i386, qemu)" "$summary, $took s"
  else fail "$t (i386, qemu)" "exit $status: $summary"; fi
done
"$render_native" --every 16 --count 600 >"$out/i386.native.lines"
qemu-i386 -L /usr/i686-linux-gnu "$root/i386-linux/tools/selvane-render" --every 16 --count 600 >"$out/i386.lines"
compare "selvane-render (i386, qemu) steady-16ms lines" "$out/i386.native.lines" "$out/i386.lines"
file "$installer32" | grep -q "PE32 executable" && pass "the i686 installer is built" "$(basename "$installer32")" ||
  fail "the i686 installer is built"

echo
if [ "$keep" -eq 1 ]; then echo "Outputs kept in $out"; else rm -rf "$out"; fi
for s in "${skipped[@]}"; do echo "windows check: not run: $s"; done
if [ "$failures" -ne 0 ]; then
  echo "windows check: $failures checks FAILED ($((SECONDS - started)) s)"
  exit 1
fi
echo "windows check: every check passed ($((SECONDS - started)) s)"
