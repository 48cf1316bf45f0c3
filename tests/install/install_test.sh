#!/usr/bin/env bash
# What `cmake --install` puts on a desktop: the programs, the launcher, the
# icon made from a frame, the AppStream metadata software centres list the
# program by, the licence and the changelog, and manual pages that render
# cleanly and name every option the renderer takes.
# Arguments: <cmake> <build dir> <window built: 1 or 0> <version>
set -u
cmake=$1 build=$2 window=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
for tool in desktop-file-validate appstreamcli dpkg-parsechangelog groff man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh names its package)"; exit 1; }
done
# Under usr/ of a root, as a system's tree, for appstreamcli validate-tree.
root=$work/root
P=$root/usr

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
help=$("$P/bin/selvane-render" --help); status=$?
options=$(printf "%s\n" "$help" | grep -o -- "--[a-z][a-z-]*" | sort -u)
check "the installed renderer's --help exits 0 and lists its options (status $status: $(echo $options))" \
  '[ "$status" -eq 0 ] && printf "%s\n" "$options" | grep -qx -- --every && printf "%s\n" "$options" | grep -qx -- --png'
for option in $options; do
  check "the renderer's man page describes $option" 'grep -q -- "$option\b" "$work/options.txt"'
done

# The licence: Debian's machine-readable form, whose Expat paragraph is the
# project's LICENSE word for word, and which names what the renderer has
# compiled in. The changelog's newest entry is this version.
copyright=$P/share/doc/selvane/copyright
check "the licence installed" '[ -f "$copyright" ]'
words() { tr -s ' \n' '\n\n' | grep -v '^\.\?$'; }
licence_text=$(sed -n '/^Permission/,$p' "$(dirname "$0")/../../LICENSE" | words)
expat_text=$(awk '/^License: Expat$/ { p = 1; next } /^$/ { p = 0 } p' "$copyright" | words)
check "its Expat paragraph is the project's LICENSE" '[ -n "$expat_text" ] && [ "$expat_text" = "$licence_text" ]'
check "it names the project's copyright" 'grep -qx "Copyright: [0-9-]* The Selvane developers" "$copyright"'
changelog=$P/share/doc/selvane/changelog.gz
gzip -dc "$changelog" >"$work/changelog" 2>/dev/null
check "the changelog's newest entry is $version" '[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)" = "$version" ]'

if [ "$window" != 1 ]; then
  check "no launcher without the window" '[ ! -e "$P/share/applications" ] && [ ! -e "$P/bin/selvane" ]'
  check "no AppStream file without the window" '[ ! -e "$P/share/metainfo" ]'
  [ $fail -eq 0 ] && echo "install (renderer only): all checks passed"
  exit $fail
fi

check "selvane installed" '[ -x "$P/bin/selvane" ]'
check "man page section 1 for selvane says how it ends" 'grep -q "Esc" "$work/selvane.txt" && grep -q "no display" "$work/selvane.txt"'
sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/selvane.txt" >"$work/selvane-options.txt"
check "selvane's man page describes --root and --window-id" 'grep -q -- "--root" "$work/selvane-options.txt" && grep -q -- "--window-id" "$work/selvane-options.txt"'
# The xscreensaver hack: the program itself, and its settings file.
check "the hack links to the installed selvane" '[ "$(realpath "$P/libexec/xscreensaver/selvane")" = "$(realpath "$P/bin/selvane")" ]'
check "the hack's settings file" '[ -f "$P/share/xscreensaver/config/selvane.xml" ]'

# The launcher, named by the program's id (reverse DNS, as AppStream wants).
desktops=("$P"/share/applications/*.desktop)
desktop=${desktops[0]}
id=$(basename "$desktop" .desktop)
check "one launcher, named by a reverse-DNS id ($id)" '[ ${#desktops[@]} -eq 1 ] && [[ "$id" =~ ^[a-z]+\.[a-z0-9]+\.[A-Za-z0-9]+$ ]]'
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

# The AppStream metadata: valid with no error and no warning, alone and with
# the tree it is installed in (its launcher, its icon); the same id as the
# launcher; the release being built; English and Japanese texts.
metainfo=$P/share/metainfo/$id.metainfo.xml
check "the AppStream file is named by the launcher's id" '[ -f "$metainfo" ]'
validate() {  # what: appstreamcli's verdict, with every finding shown
  local report status=0
  report=$(appstreamcli "$@" --no-net 2>&1) || status=$?
  echo "$report" | grep -q '^ *[EW]: ' && { echo "$report"; return 1; }
  [ "$status" -eq 0 ] || { echo "$report"; return 1; }
}
check "appstreamcli validate --no-net: no error, no warning" 'validate validate "$metainfo"'
check "appstreamcli validate-tree --no-net: no error, no warning" 'validate validate-tree "$root"'
xml() { python3 -c "
import sys, xml.etree.ElementTree as ET
lang = '{http://www.w3.org/XML/1998/namespace}lang'
root = ET.parse(sys.argv[1]).getroot()
for e in root.iterfind(sys.argv[2]):
    print(e.get(lang, 'en') + ' ' + ' '.join((e.text or '').split()) + ' ' + ' '.join(f'{k}={v}' for k, v in sorted(e.attrib.items()) if k != lang))
" "$metainfo" "$1"; }
check "its id and launchable are the launcher's" '[ "$(xml id)" = "en $id " ] && [ "$(xml launchable)" = "en $id.desktop type=desktop-id" ]'
check "its release is $version ($(xml releases/release))" 'xml releases/release | grep -q " version=$version$"'
check "a summary in English and in Japanese" '[ "$(xml summary | cut -d" " -f1 | sort | tr "\n" " ")" = "en ja " ]'
check "a description in English and in Japanese" '[ "$(xml description/p | cut -d" " -f1 | sort -u | tr "\n" " ")" = "en ja " ]'
check "the MIT licence, a screenshot and a content rating" \
  '[ "$(xml project_license)" = "en MIT " ] && xml screenshots/screenshot/image | grep -q "/selvane.png " && xml content_rating | grep -q "type=oars"'

[ $fail -eq 0 ] && echo "install ($count icon sizes): all checks passed"
exit $fail
