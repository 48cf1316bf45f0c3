#!/usr/bin/env bash
# The Debian package made by `cpack -G DEB`: its control fields, exactly the
# files a desktop install needs, and a dependency for every shared library the
# programs load directly.
# Arguments: <cpack> <build dir> <version> <window built: 1 or 0>
set -u
cpack=$1 build=$2 version=$3 window=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

# Built beside the build tree, so a package made by hand there is left alone.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/log" 2>&1
status=$?
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
check "cpack makes a .deb" '[ $status -eq 0 ] && [ -n "$deb" ] || { cat "$work/log"; false; }'
[ -n "$deb" ] || exit 1
arch=$(dpkg --print-architecture)
check "named as Debian names packages" '[ "$(basename "$deb")" = "selvane_${version}_${arch}.deb" ]'

field() { dpkg-deb -f "$deb" "$1"; }
check "Package" '[ "$(field Package)" = selvane ]'
check "Version" '[ "$(field Version)" = "$version" ]'
check "Architecture" '[ "$(field Architecture)" = "$arch" ]'
check "Maintainer" '[ "$(field Maintainer)" = "Selvane developers" ]'
check "Section" '[ "$(field Section)" = games ]'
check "Description" '[ -n "$(field Description)" ]'
depends=$(field Depends)
depends_on() { echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -qx "$1"; }
# The renderer writes its PNG pictures with zlib linked statically, so it needs
# nothing beyond the C and C++ runtimes, here as in its static Windows build.
dpkg-deb -x "$deb" "$work/root"
render_needs=$(objdump -p "$work/root/usr/bin/selvane-render" | awk '$1 == "NEEDED" { print $2 }' | grep -v '^lib\(c\|m\|stdc++\|gcc_s\)\.so\.' | tr '\n' ' ')
check "selvane-render needs only the C and C++ runtimes (also: $render_needs)" '[ -z "$render_needs" ]'
[ "$window" = 1 ] && check "depends on SDL2 ($depends)" 'depends_on libsdl2-2.0-0'
# The message box's Japanese font, which no program links.
[ "$window" = 1 ] && check "depends on the Japanese font ($depends)" 'depends_on fonts-ipafont-gothic'

# Exactly these files, owned by root.
expected="./usr/bin/selvane-render
./usr/share/man/man1/selvane-render.1.gz"
if [ "$window" = 1 ]; then
  expected="$expected
./usr/bin/selvane
./usr/share/applications/selvane.desktop
./usr/share/man/man1/selvane.1.gz"
  for size in 16 22 24 32 48 64 128 256; do
    expected="$expected
./usr/share/icons/hicolor/${size}x${size}/apps/selvane.png"
  done
fi
dpkg-deb -c "$deb" >"$work/contents"
files=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort)
check "the package holds exactly the desktop install" '[ "$files" = "$(echo "$expected" | sort)" ] || diff <(echo "$expected" | sort) <(echo "$files")'
not_root=$(awk '$2 != "root/root"' "$work/contents")
check "everything owned by root" '[ -z "$not_root" ]'
not_executable=$(awk '$6 ~ /^\.\/usr\/bin\/./ && $1 != "-rwxr-xr-x"' "$work/contents")
check "the programs are executable by all" '[ -z "$not_executable" ]'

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
