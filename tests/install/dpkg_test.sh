#!/usr/bin/env bash
# The Debian package made by package_build.sh as dpkg itself installs,
# upgrades and purges it. dpkg works in a root and a database of the test's
# own (--instdir, --admindir), so the system is left as it is; the database
# holds, as this system has them, the packages the .deb depends on, so dpkg
# weighs its dependencies as it would here. A package of a lower version is
# made from it first (repacked with dpkg-deb: one file fewer, one file more,
# which the real one no longer has), installed, upgraded by the real one and
# purged, each step checked by what dpkg says of the package and what is on
# disk.
# Arguments: <folder holding the .deb> <version>
set -u
dir=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no .deb in $dir (made by the test selvane_package_build)"; exit 1; }
arch=$(dpkg --print-architecture)

root=$work/root admin=$work/admin
mkdir -p "$root" "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/available"
# The packages the .deb depends on, each as this system has it installed
# (a multi-arch library by its name for this machine), with its list of
# files, so that dpkg knows them as installed.
: >"$admin/status"
for name in $(dpkg-deb -f "$deb" Depends Pre-Depends | sed 's/^[A-Za-z-]*: //' | tr ',|' '\n\n' |
  sed 's/^ *//; s/[ (:].*//' | sort -u); do
  for instance in "$name:$arch" "$name"; do
    if stanza=$(dpkg-query -s "$instance" 2>/dev/null); then
      printf '%s\n\n' "$stanza" >>"$admin/status"
      for list in /var/lib/dpkg/info/"$name".list /var/lib/dpkg/info/"$name:$arch".list; do
        [ -f "$list" ] && cp "$list" "$admin/info/"
      done
      break
    fi
  done
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(--force-not-root)
pkg() { dpkg --instdir="$root" --admindir="$admin" "${as_root[@]}" "$@"; }
state() { dpkg-query --admindir="$admin" -W -f='${db:Status-Status} ${Version}' selvane 2>/dev/null; }
# Every file the package holds is on disk as the package has it: dpkg's own
# check, and the link the hack is.
verified() { local report; report=$(pkg --verify selvane 2>&1) && [ -z "$report" ] || { echo "$report"; false; }; }

# The lower version: the package unpacked, its renderer's manual page left
# out, a file of its own put in, its sums made anew, packed again.
old=$work/old
dpkg-deb -R "$deb" "$old"
old_version="$version~older"
sed -i "s/^Version: .*/Version: $old_version/" "$old/DEBIAN/control"
rm "$old/usr/share/man/man1/selvane-render.1.gz"
mkdir -p "$old/usr/share/selvane"
echo "a file only the older package had" >"$old/usr/share/selvane/older"
(cd "$old" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$old" "$work/selvane_${old_version}_$arch.deb" >/dev/null
check "the repacked package's version ($old_version) is lower than $version" \
  'dpkg --compare-versions "$old_version" lt "$version"'

# Installed.
pkg -i "$work/selvane_${old_version}_$arch.deb" >"$work/log" 2>&1; status=$?
check "dpkg -i installs the older package" '[ "$status" -eq 0 ] || { cat "$work/log"; false; }'
check "dpkg has it installed at $old_version ($(state))" '[ "$(state)" = "installed $old_version" ]'
check "its files are there, as it has them" 'verified && [ -f "$root/usr/share/selvane/older" ]'

# Upgraded by the real package.
pkg -i "$deb" >"$work/log" 2>&1; status=$?
check "dpkg -i upgrades it to $(basename "$deb")" '[ "$status" -eq 0 ] || { cat "$work/log"; false; }'
check "dpkg has it installed at $version ($(state))" '[ "$(state)" = "installed $version" ]'
check "every file of the package is there, as the package has it" 'verified'
listed=$(pkg -L selvane | grep -vx '/\.' | sort)
packed=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||; /^$/d' | sort)
check "dpkg lists exactly the package's files" '[ "$listed" = "$packed" ] || diff <(echo "$packed") <(echo "$listed")'
check "the file only the older package had is gone" '[ ! -e "$root/usr/share/selvane/older" ] && [ ! -e "$root/usr/share/selvane" ]'
check "the file the older package lacked is there" '[ -f "$root/usr/share/man/man1/selvane-render.1.gz" ]'
if [ -e "$root/usr/libexec/xscreensaver/selvane" ]; then
  check "the hack is the installed selvane" \
    '[ "$(realpath "$root/usr/libexec/xscreensaver/selvane")" = "$(realpath "$root/usr/bin/selvane")" ]'
fi
out=$("$root/usr/bin/selvane-render" --at 0,1000); status=$?
check "the installed renderer makes frames" '[ "$status" -eq 0 ] && [ "$(echo "$out" | grep -c "^frame=")" -eq 2 ]'

# Purged.
pkg --purge selvane >"$work/log" 2>&1; status=$?
check "dpkg --purge removes it" '[ "$status" -eq 0 ] || { cat "$work/log"; false; }'
check "dpkg knows it no more ($(state))" '[ -z "$(state)" ] || [ "$(state)" = "not-installed " ]'
left=$(cd "$root" && find . -mindepth 1 | sort)
# (Folders the packages it depends on have stay theirs.)
owned=$(cat "$admin"/info/*.list 2>/dev/null | sed 's|^|.|' | sort -u)
left=$(comm -23 <(echo "$left") <(echo "$owned") | sed '/^$/d')
check "nothing of it is left" '[ -z "$left" ] || { echo "$left"; false; }'

[ $fail -eq 0 ] && echo "dpkg: $(basename "$deb") installed over $old_version, upgraded and purged: all checks passed"
exit $fail
