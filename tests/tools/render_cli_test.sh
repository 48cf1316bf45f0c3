#!/usr/bin/env bash
# selvane-render as scripts use it: frame lines, files, exit codes.
set -u
render=$1
version=$2  # the version project() gives the build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

# The runs a frame paints, counted from the grids alone: in each row, from
# each cell that differs from what the window showed (the grid of the frame
# before, or after a paint nothing at all), one run over the cells that
# follow in its colour.
runs_over() {  # runs_over GRID [SHOWN_GRID]
  od -An -v -tx4 -w1604 "$1" >"$work/work.cells"
  if [ $# -gt 1 ]; then od -An -v -tx4 -w1604 "$2" >"$work/shown.cells"; else : >"$work/shown.cells"; fi
  awk -v stale=$(($# == 1)) '
    FILENAME == ARGV[1] { shown[FNR] = $0; next }
    {
      n = split($0, w, " ")
      if (!stale) split(shown[FNR], s, " ")
      for (j = 1; j <= n;) {
        if (!stale && w[j] == s[j]) { j++; continue }
        c = w[j]
        for (j++; j <= n && w[j] == c; j++) {}
        runs++
      }
    }
    END { print runs + 0 }' "$work/shown.cells" "$work/work.cells"
}

out=$("$render" --start 4294967293 --at 0,10,1010 --png "$work/png" --raw "$work/raw/deeper")
grids=$work/raw/deeper
check "three frame lines with the clock wrapping, each with the runs its grid differs by" '[ "$out" = "frame=0 now=-3 elapsed=0 phase=0 runs=$(runs_over "$grids/frame-00000.raw")
frame=1 now=7 elapsed=10 phase=0.002 runs=$(runs_over "$grids/frame-00001.raw" "$grids/frame-00000.raw")
frame=2 now=1007 elapsed=1000 phase=0.20200000000000001 runs=$(runs_over "$grids/frame-00002.raw" "$grids/frame-00001.raw")" ]'
check "the first frame after a paint repaints every row" '[ "$(echo "$out" | sed -n "1s/.*runs=//p")" -ge 401 ]'
check "png files" '[ -s "$work/png/frame-00000.png" ] && [ -s "$work/png/frame-00002.png" ] && [ ! -e "$work/png/frame-00003.png" ]'
# The signature, then the header chunk: 400 x 400, 8 bits, colour type 3 (a
# palette: a frame has far fewer than 256 colours).
header=$(od -An -tx1 -N26 "$work/png/frame-00001.png" | tr -d ' \n')
check "png is 400x400 with a palette ($header)" '[ "$header" = 89504e470d0a1a0a0000000d4948445200000190000001900803 ]'
check "raw grid size" '[ "$(stat -c %s "$work/raw/deeper/frame-00001.raw")" -eq $((401 * 401 * 4)) ]'
# Row 0, column -10 lies in the core (the centre cell itself has a near star over it).
centre=$(od -An -tx4 -j $(((200 * 401 + 190) * 4)) -N4 "$work/raw/deeper/frame-00000.raw" | tr -d ' ')
check "core colour in the core" '[ "$centre" = "00e0ffff" ]'
# Whole by their own checks, which a decoder may skip: every chunk's CRC, and
# the zlib stream of the image data with its Adler-32 (pngcheck inflates it).
if command -v pngcheck >/dev/null; then
  check "png files pass pngcheck (every CRC, the zlib stream and its Adler-32)" 'pngcheck -q "$work"/png/frame-*.png'
else
  check "pngcheck is there to check the png files (scripts/deps.sh names its package)" false
fi
check "no temporary files left" '[ -z "$(ls -A "$work/png" | grep -v "^frame-0000[0-2].png$")" ]'

touch "$work/file"
for args in "--at 1 --png $work/file" "--at 1 --raw $work/file/sub" "--at x" "--every 5" "--start -1 --at 0" "--nonsense" "--version --bogus"; do
  err=$("$render" $args 2>&1 >/dev/null); status=$?
  check "exit 2 for: $args" '[ "$status" -eq 2 ]'
  check "one line on stderr for: $args" '[ "$(printf "%s\n" "$err" | wc -l)" -eq 1 ] && [ -n "$err" ]'
done
out=$("$render" --at 1 --png "$work/file" 2>/dev/null)
check "nothing on stdout when the arguments are bad" '[ -z "$out" ]'
out=$("$render" --version --bogus 2>/dev/null)
check "no version on stdout beside a word that is no option" '[ -z "$out" ]'
help=$("$render" --help); status=$?
check "--help exits 0 and names the options" '[ "$status" -eq 0 ] && printf "%s\n" "$help" | grep -q -- --every'
out=$("$render" --version); status=$?
check "--version prints the project's version on one line and exits 0" '[ "$status" -eq 0 ] && [ "$out" = "selvane-render $version" ]'

[ $fail -eq 0 ] && echo "render CLI: all checks passed"
exit $fail
