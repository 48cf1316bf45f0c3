#!/usr/bin/env bash
# What `cmake --install` puts on a desktop: the programs, the launcher, the
# icon made from a frame, and manual pages that render cleanly and name every
# option the renderer takes.
# Arguments: <cmake> <build dir> <window built: 1 or 0>
set -u
cmake=$1 build=$2 window=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
P=$work/prefix

"$cmake" --install "$build" --prefix "$P" >"$work/log" 2>&1
check "cmake --install succeeds" '[ $? -eq 0 ] || { cat "$work/log"; false; }'

# The installed renderer runs from where it was put.
out=$("$P/bin/selvane-render" --at 0,1000)
check "installed selvane-render makes frames" '[ "$(echo "$out" | grep -c "^frame=")" -eq 2 ]'

# Manual pages: section 1, compressed or not; no formatter warnings; the
# version filled in; the renderer's page names each of its options.
page() { local f; for f in "$P/share/man/man1/$1.1.gz" "$P/share/man/man1/$1.1"; do [ -f "$f" ] && echo "$f" && return; done; }
text() { case $1 in *.gz) gzip -dc "$1";; *) cat "$1";; esac; }
pages="selvane-render"; [ "$window" = 1 ] && pages="$pages selvane"
for name in $pages; do
  f=$(page "$name")
  check "man page $name installed" '[ -n "$f" ]'
  [ -n "$f" ] || continue
  warnings=$(text "$f" | groff -man -Tutf8 -ww -z 2>&1)
  check "man page $name formats without warnings" '[ -z "$warnings" ] || { echo "$warnings"; false; }'
  check "man page $name carries the version" '! text "$f" | grep -q "@PROJECT_VERSION@" && text "$f" | grep -q "^\.TH .*\"Selvane [0-9]"'
  MANWIDTH=80 man -l "$f" 2>/dev/null | col -b >"$work/$name.txt"
  check "man -l shows $name's name, synopsis and exit status" 'grep -q "^NAME" "$work/$name.txt" && grep -q "^SYNOPSIS" "$work/$name.txt" && grep -q "^EXIT STATUS" "$work/$name.txt"'
done
sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/selvane-render.txt" >"$work/options.txt"
for option in $("$P/bin/selvane-render" --help | grep -o -- "--[a-z][a-z-]*" | sort -u); do
  check "the renderer's man page describes $option" 'grep -q -- "$option\b" "$work/options.txt"'
done

if [ "$window" != 1 ]; then
  check "no launcher without the window" '[ ! -e "$P/share/applications" ] && [ ! -e "$P/bin/selvane" ]'
  [ $fail -eq 0 ] && echo "install (renderer only): all checks passed"
  exit $fail
fi

check "selvane installed" '[ -x "$P/bin/selvane" ]'
check "man page section 1 for selvane says how it ends" 'grep -q "Esc" "$work/selvane.txt" && grep -q "no display" "$work/selvane.txt"'

desktop=$P/share/applications/selvane.desktop
check "the launcher is a valid desktop entry" 'desktop-file-validate "$desktop"'
key() { sed -n "s/^$1=//p" "$desktop"; }
check "the launcher starts selvane by name" '[ "$(key Exec)" = selvane ] && [ "$(key Name)" = Selvane ] && [ "$(key Type)" = Application ]'
check "the launcher has Japanese texts" '[ -n "$(key "Comment\[ja\]")" ] && [ -n "$(key "GenericName\[ja\]")" ]'

# The icon the launcher names, at every size, really that size.
icon=$(key Icon)
size_of() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }
count=0
for f in "$P"/share/icons/hicolor/*/apps/"$icon".png; do
  [ -f "$f" ] || continue
  count=$((count + 1))
  dir=$(basename "$(dirname "$(dirname "$f")")")
  check "icon $dir is a PNG of that size" '[ "$(head -c 8 "$f" | od -An -tx1 | tr -d " ")" = 89504e470d0a1a0a ] && [ "$(size_of "$f")" = "$dir" ]'
done
for dir in 16x16 32x32 48x48 128x128 256x256; do
  check "icon at $dir" '[ -f "$P/share/icons/hicolor/$dir/apps/$icon.png" ]'
done
# Cut from the frame about the galaxy: the pale core in the middle, the dark
# sky in the corners.
mean() { pngtopam "$1" | pamcut -left "$2" -top "$3" -width "$4" -height "$4" | pamsumm -mean -brief; }
big=$P/share/icons/hicolor/128x128/apps/$icon.png
if [ -f "$big" ]; then
  centre=$(mean "$big" 60 60 8); corner=$(mean "$big" 0 0 16)
  check "the icon's middle is the bright core ($centre)" 'awk -v m="$centre" "BEGIN { exit !(m > 200) }"'
  check "the icon's corner is dark sky ($corner)" 'awk -v m="$corner" "BEGIN { exit !(m < 40) }"'
fi

[ $fail -eq 0 ] && echo "install ($count icon sizes): all checks passed"
exit $fail
