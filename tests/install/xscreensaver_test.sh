#!/usr/bin/env bash
# selvane as an xscreensaver hack in the Debian package made by
# package_build.sh: the hack where Debian's xscreensaver looks for its hacks,
# being the package's selvane; its settings file where xscreensaver-settings
# reads them, written in xscreensaver's format (checked against the files
# xscreensaver-data ships on this machine by xscreensaver_config.py).
# Arguments: <folder holding the .deb>
set -u
dir=$1
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
for package in xscreensaver xscreensaver-data; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    { echo "FAIL: the Debian package $package is missing: its files say where hacks go (scripts/deps.sh names it)"; exit 1; }
done
command -v xmllint >/dev/null || { echo "FAIL: xmllint is missing: install the Debian package libxml2-utils"; exit 1; }
deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no .deb in $dir (made by the test selvane_package_build)"; exit 1; }
dpkg-deb -x "$deb" "$work/root"

# Where xscreensaver looks: the folder of xscreensaver-data's hacks (each
# named as its settings file), which the system's programs list names
# without a folder and which is on no ordinary PATH, so that the daemon
# finds them only by putting that folder first on their PATH, as it does;
# and the folder of those settings files.
hack_dir= config_dir= named=
programs=/etc/X11/app-defaults/XScreenSaver
while read -r f; do
  case $f in
    */config/*.xml)
      name=$(basename "$f" .xml)
      config_dir=$(dirname "$f")
      hack=$(dpkg -L xscreensaver-data | grep "/$name\$" | head -n 1)
      if [ -n "$hack" ] && [ -x "$hack" ] && grep -Eq "^[-[:space:]]*([A-Za-z]+:[[:space:]]*)?$name --root" "$programs" &&
        ! command -v "$name" >/dev/null; then
        hack_dir=$(dirname "$hack") named=$name
      fi
      ;;
  esac
done < <(dpkg -L xscreensaver-data)
check "xscreensaver-data shows where hacks and their settings go" '[ -n "$hack_dir" ] && [ -n "$config_dir" ]'
echo "xscreensaver runs its hacks from $hack_dir (as $named there), reads their settings files in $config_dir"

# The hack: the package's own selvane, through a relative link.
hack=$work/root$hack_dir/selvane
check "the hack is in $hack_dir" '[ -L "$hack" ] || [ -f "$hack" ]'
check "it is the package's selvane" '[ "$(realpath -m "$hack")" = "$(realpath -m "$work/root/usr/bin/selvane")" ] && [ -x "$work/root/usr/bin/selvane" ]'
check "its link is relative" '[ ! -L "$hack" ] || [ "$(readlink "$hack" | cut -c1)" != / ]'

# Its settings file.
config=$work/root$config_dir/selvane.xml
check "the settings file is in $config_dir" '[ -f "$config" ]'
check "it is well-formed XML (xmllint)" 'xmllint --noout "$config"'
check "it is written in xscreensaver's format" 'python3 "$here/xscreensaver_config.py" "$config" selvane "$config_dir" --root'
check "its label is Selvane" 'grep -q "_label=\"Selvane\"" "$config"'

[ $fail -eq 0 ] && echo "xscreensaver hack in $(basename "$deb"): all checks passed"
exit $fail
