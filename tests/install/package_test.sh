#!/usr/bin/env bash
# The Debian package made by package_build.sh: its control fields, exactly the
# files a desktop install needs, the licence and changelog where Debian keeps
# them, and a dependency for every shared library the programs load directly.
# Arguments: <folder holding the .deb> <version> <window built: 1 or 0>
set -u
dir=$1 version=$2 window=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no .deb in $dir (made by the test selvane_package_build)"; exit 1; }
arch=$(dpkg --print-architecture)
check "named as Debian names packages" '[ "$(basename "$deb")" = "selvane_${version}_${arch}.deb" ]'

field() { dpkg-deb -f "$deb" "$1"; }
check "Package" '[ "$(field Package)" = selvane ]'
check "Version" '[ "$(field Version)" = "$version" ]'
check "Architecture" '[ "$(field Architecture)" = "$arch" ]'
# A project contact: the project's name and an address, no person's.
check "Maintainer is the project ($(field Maintainer))" '[[ "$(field Maintainer)" =~ ^"Selvane developers <"[a-z.-]+@[a-z0-9.-]+\.[a-z]+">"$ ]]'
# Not a game: section x11, the programs in /usr/bin.
check "Section" '[ "$(field Section)" = x11 ]'
check "Description" '[ -n "$(field Description)" ]'
depends=$(field Depends)
depends_on() { echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -qx "$1"; }
# The renderer needs nothing beyond the C and C++ runtimes and zlib, which
# compresses its PNG pictures.
dpkg-deb -x "$deb" "$work/root"
render_needs=$(objdump -p "$work/root/usr/bin/selvane-render" | awk '$1 == "NEEDED" { print $2 }' | grep -v '^lib\(c\|m\|stdc++\|gcc_s\|z\)\.so\.' | tr '\n' ' ')
check "selvane-render needs only the C and C++ runtimes and zlib (also: $render_needs)" '[ -z "$render_needs" ]'
[ "$window" = 1 ] && check "depends on SDL2 ($depends)" 'depends_on libsdl2-2.0-0'
# The message box's Japanese font, which no program links.
[ "$window" = 1 ] && check "depends on the Japanese font ($depends)" 'depends_on fonts-ipafont-gothic'
# The daemon that runs it as a screen saver, which it does not need to run.
[ "$window" = 1 ] && check "suggests xscreensaver ($(field Suggests))" '[ "$(field Suggests)" = xscreensaver ]'

# Exactly these files, owned by root. The launcher and the AppStream file are
# named by the program's id.
dpkg-deb -c "$deb" >"$work/contents"
id=$(awk '{ print $6 }' "$work/contents" | sed -n 's|^\./usr/share/applications/\(.*\)\.desktop$|\1|p')
expected="./usr/bin/selvane-render
./usr/share/man/man1/selvane-render.1.gz
./usr/share/doc/selvane/copyright
./usr/share/doc/selvane/changelog.gz"
if [ "$window" = 1 ]; then
  check "one launcher (${id:-none})" '[ -n "$id" ] && [ "$(echo "$id" | wc -l)" -eq 1 ]'
  expected="$expected
./usr/bin/selvane
./usr/share/applications/$id.desktop
./usr/share/metainfo/$id.metainfo.xml
./usr/share/man/man1/selvane.1.gz
./usr/libexec/xscreensaver/selvane
./usr/share/xscreensaver/config/selvane.xml"
  for size in 16 22 24 32 48 64 128 256; do
    expected="$expected
./usr/share/icons/hicolor/${size}x${size}/apps/selvane.png"
  done
fi
files=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort)
check "the package holds exactly the desktop install" '[ "$files" = "$(echo "$expected" | sort)" ] || diff <(echo "$expected" | sort) <(echo "$files")'
not_root=$(awk '$2 != "root/root"' "$work/contents")
check "everything owned by root" '[ -z "$not_root" ]'
not_executable=$(awk '$6 ~ /^\.\/usr\/bin\/./ && $1 != "-rwxr-xr-x"' "$work/contents")
check "the programs are executable by all" '[ -z "$not_executable" ]'
not_readable=$(awk '$6 ~ /^\.\/usr\/share\/./ && $1 !~ /^(-rw-r--r--|drwxr-xr-x)$/' "$work/contents")
check "the rest readable by all, written by root alone" '[ -z "$not_readable" ] || { echo "$not_readable"; false; }'

# The changelog's newest entry is this version; the licence file is Debian's
# machine-readable form.
gzip -dc "$work/root/usr/share/doc/selvane/changelog.gz" >"$work/changelog" 2>/dev/null
check "the changelog's newest entry is $version" '[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)" = "$version" ]'
check "the copyright file is machine-readable (DEP-5)" \
  'head -n 1 "$work/root/usr/share/doc/selvane/copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"'

# Every library a program names is in a package the .deb depends on.
for program in "$work"/root/usr/bin/*; do
  for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldd "$program" | awk -v s="$soname" '$1 == s { print $3 }')
    owner=$( { dpkg -S "$path" || dpkg -S "$(realpath "$path")" || dpkg -S "/usr$path"; } 2>/dev/null | head -n 1 | sed 's/[:,].*//')
    check "$(basename "$program") loads $soname from a package it depends on (${owner:-none})" '[ -n "$owner" ] && depends_on "$owner"'
  done
done

[ $fail -eq 0 ] && echo "package $(basename "$deb"): all checks passed"
exit $fail
