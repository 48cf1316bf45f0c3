#!/usr/bin/env bash
# selvane-render's video: --rgb through a pipe into ffmpeg, stored losslessly
# (FFV1) and decoded again, gives the very pixels of the render's PNG
# pictures, decoded by ffmpeg as well; the video to a file is the same bytes;
# with the video on standard output the frame lines go only where --lines
# says; a reader that stops reading ends the render by SIGPIPE, with whole
# frames only.
#
#   render_video_test.sh RENDER
set -u
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
if ! command -v ffmpeg >/dev/null; then
  echo "FAIL: ffmpeg is needed to read the video: install the Debian package ffmpeg"
  exit 1
fi
frame_bytes=$((400 * 400 * 3))
frames=(--every 40 --count 25)
ffmpeg_quiet=(ffmpeg -nostdin -hide_banner -loglevel error)

# The reference: the PNG pictures and the lines of a render alone.
"$render" "${frames[@]}" --png "$work/png" >"$work/lines" || { echo "FAIL: the reference render"; exit 1; }
"${ffmpeg_quiet[@]}" -i "$work/png/frame-%05d.png" -f rawvideo -pix_fmt rgb24 "$work/png.rgb"
check "ffmpeg reads the 25 pictures" '[ "$(stat -c %s "$work/png.rgb")" -eq $((25 * frame_bytes)) ]'

# The line from the manual page, through a pipe, into a lossless file.
"$render" "${frames[@]}" --rgb - --lines "$work/video.lines" |
  "${ffmpeg_quiet[@]}" -f rawvideo -pixel_format rgb24 -video_size 400x400 -framerate 25 -i - -c:v ffv1 "$work/video.mkv"
statuses=("${PIPESTATUS[@]}")
check "render and ffmpeg both succeed (${statuses[*]})" '[ "${statuses[*]}" = "0 0" ]'
"${ffmpeg_quiet[@]}" -i "$work/video.mkv" -f rawvideo -pix_fmt rgb24 "$work/video.rgb"
check "the decoded video is the pictures, pixel for pixel" 'cmp -s "$work/video.rgb" "$work/png.rgb"'
check "--lines takes the lines the render writes alone" 'cmp -s "$work/video.lines" "$work/lines"'

# Standard output carries the video alone; the video to a file is the same
# bytes; --lines - puts the lines back on standard output.
"$render" "${frames[@]}" --rgb - >"$work/stdout.rgb"
check "with --rgb - standard output is video only" 'cmp -s "$work/stdout.rgb" "$work/png.rgb"'
"$render" "${frames[@]}" --rgb "$work/file.rgb" --lines - --png "$work/png2" >"$work/file.lines"
check "--rgb FILE: the same video" 'cmp -s "$work/file.rgb" "$work/png.rgb"'
check "--rgb FILE with --lines -: the lines on standard output" 'cmp -s "$work/file.lines" "$work/lines"'
check "--rgb FILE beside --png: the same pictures" 'diff -r "$work/png" "$work/png2" >/dev/null'
"$render" "${frames[@]}" --rgb "$work/file2.rgb" >"$work/file2.lines"
check "--rgb FILE alone: the lines on standard output" 'cmp -s "$work/file2.lines" "$work/lines"'

# A reader that takes one frame and goes: the render ends by SIGPIPE, with
# no message and whole pictures only.
"$render" --every 40 --count 2000 --rgb - --png "$work/cut" 2>"$work/err" | head -c $frame_bytes >"$work/cut.rgb"
status=${PIPESTATUS[0]}
check "a reader that stops: exit $status by SIGPIPE, nothing on stderr" '[ $status -eq 141 ] && [ ! -s "$work/err" ]'
check "a reader that stops: it had the first frame" 'cmp -s "$work/cut.rgb" <(head -c $frame_bytes "$work/png.rgb")'
check "a reader that stops: no part file" '[ -z "$(ls -A "$work/cut" | grep -v "^frame-[0-9]*\.png$")" ]'

# A file that cannot be opened is named, before any frame is made.
"$render" --at 0 --rgb "$work/no/such/dir/v.rgb" --png "$work/none" >/dev/null 2>"$work/err"
status=$?
check "an unwritable --rgb file: exit $status, '$(cat "$work/err")'" \
  '[ $status -eq 2 ] && grep -qx "selvane-render: cannot write $work/no/such/dir/v.rgb: No such file or directory" "$work/err"'

[ $fail -ne 0 ] && exit 1
echo "render video: all checks passed"
