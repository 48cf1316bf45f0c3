#!/usr/bin/env bash
# The packages of a build are the same bytes when the same commit is built
# again elsewhere: the sources copied to another place (with any change not
# yet committed), configured as this build was and built from nothing, under
# another time zone, locale, umask, user and host name, a few minutes later
# and without ccache; the packages made from both builds by cpack, and every
# one compared byte for byte. Where two differ, diffoscope says where.
# Arguments: <cmake> <cpack> <source dir> <build dir> <output dir>
#            <cpack generators, comma-separated> [<cmake argument for the copy>...]
# The packages of both builds are kept in <output dir>/first and /second,
# the second build's logs beside them, and the copy and its build in
# <output dir>/elsewhere when they differ.
set -u
cmake=$1 cpack=$2 source=$3 build=$4 out=$5 generators=${6//,/;}
shift 6
started=$SECONDS
fail() { echo "FAIL: $*"; exit 1; }
for tool in git diffoscope localedef; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh names its package)"
done
git -C "$source" rev-parse --verify -q HEAD >/dev/null || fail "$source is not a git checkout: the copy is made with git"
rm -rf "$out"
work=$out/elsewhere
mkdir -p "$out/first" "$out/second" "$work"

# The first build's packages, as its lane makes them.
"$cpack" -G "$generators" --config "$build/CPackConfig.cmake" -B "$out/first" >"$out/first.log" 2>&1 ||
  { cat "$out/first.log"; fail "cpack in $build"; }
rm -rf "$out/first/_CPack_Packages"
made=$(cd "$out/first" && ls)
[ "$(echo "$made" | wc -w)" -eq "$(echo "$generators" | tr ';' '\n' | wc -l)" ] ||
  fail "cpack -G \"$generators\" made: $made"
echo "first build's packages:" $made

# The same sources at another path: a clone of the commit, then what the
# working tree has changed and added.
copy=$work/sources
git clone --quiet --no-checkout --shared "$source" "$copy" &&
  git -C "$copy" checkout --quiet --detach "$(git -C "$source" rev-parse HEAD)" || fail "cloning $source"
git -C "$source" diff HEAD --binary >"$work/changes"
if [ -s "$work/changes" ]; then git -C "$copy" apply "$work/changes" || fail "applying the uncommitted changes"; fi
git -C "$source" ls-files -z --others --exclude-standard | (cd "$source" && tar --null -T - -cf -) | tar -C "$copy" -xf - ||
  fail "copying the files not yet committed"

# Another time zone (a POSIX rule, which needs no tzdata: 14 hours ahead of
# UTC, or 12 behind where this build already was 14 ahead), another locale
# (French: a decimal comma, another collation), another umask, user and
# host name.
if [ "$(date +%z)" = "+1400" ]; then zone=SELV+12; else zone=SELV-14; fi
mkdir -p "$work/locales"
localedef -i fr_FR -f UTF-8 "$work/locales/fr_FR.UTF-8" ||
  fail "localedef could not make fr_FR.UTF-8 (install the Debian package locales)"
if [ "$(umask)" = 0077 ]; then mask=0022; else mask=0077; fi
again=(env TZ="$zone" LOCPATH="$work/locales" LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 LANGUAGE=fr
  USER=selvane-again LOGNAME=selvane-again CCACHE_DISABLE=1)
host=$(hostname)
# (A host name of its own needs a namespace of its own: root's, or a user
# namespace where the system allows them.)
for unshare in "unshare --uts" "unshare --user --map-root-user --uts"; do
  if $unshare sh -c 'hostname selvane-again' 2>/dev/null; then
    again=($unshare sh -c 'hostname selvane-again && exec "$@"' sh "${again[@]}")
    host=selvane-again
    break
  fi
done
echo "building again in $copy: TZ=$zone, LC_ALL=fr_FR.UTF-8, umask $mask, user selvane-again, host $host," \
  "without ccache"

built=$SECONDS
second=$work/build
(
  umask "$mask"
  "${again[@]}" "$cmake" -S "$copy" -B "$second" -DSELVANE_BUILD_TESTS=OFF -DSELVANE_BUILD_BENCH=OFF "$@" \
    >"$out/second-configure.log" 2>&1 || { cat "$out/second-configure.log"; exit 1; }
  "${again[@]}" "$cmake" --build "$second" -j"$(nproc)" >"$out/second-build.log" 2>&1 ||
    { tail -50 "$out/second-build.log"; exit 1; }
  "${again[@]}" "$cpack" -G "$generators" --config "$second/CPackConfig.cmake" -B "$work/packages" \
    >"$out/second.log" 2>&1 || { cat "$out/second.log"; exit 1; }
) || fail "the second build"
rm -rf "$work/packages/_CPack_Packages"
mv "$work/packages"/* "$out/second/"
echo "second build and its packages: $((SECONDS - built)) s"

status=0
for package in "$out"/first/* "$out"/second/*; do
  name=$(basename "$package")
  [ -e "$out/first/$name" ] && [ -e "$out/second/$name" ] || { echo "FAIL: $name made by one build only"; status=1; }
done
for package in "$out"/first/*; do
  name=$(basename "$package")
  [ -e "$out/second/$name" ] || continue
  if cmp -s "$package" "$out/second/$name"; then
    echo "same bytes: $name ($(sha256sum <"$package" | cut -c1-16)...)"
  else
    echo "FAIL: $name differs; diffoscope:"
    (cd "$out" && diffoscope --text - "first/$name" "second/$name" | head -n 300)
    status=1
  fi
done
[ $status -eq 0 ] && rm -rf "$work"
echo "checked in $((SECONDS - started)) s"
exit $status
