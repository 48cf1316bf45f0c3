#!/usr/bin/env python3
"""Compares a screenshot of selvane.exe's client area with frames that
selvane-render painted: the core, the black corners, the star field, and the
colours, which all come from the frames' palette.

    windows_picture.py SHOT.ppm FRAME.ppm [FRAME.ppm ...]

SHOT is the window's client area (400 x 400 or more, from xwd | xwdtopnm);
the frames are the renderer's PNG pictures converted to PPM (pngtopam). The
window's frame time is not known, so nothing is compared pixel for pixel
beyond what every frame shares. Prints one line and exits 0 when the picture
is the animation's, 1 when not.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    return width, height, pixels


class Picture:
    def __init__(self, path):
        self.width, self.height, self.pixels = read_ppm(path)

    def at(self, x, y):
        k = (y * self.width + x) * 3
        return tuple(self.pixels[k:k + 3])


def facts(picture):
    core = [picture.at(x, y) for y in range(197, 204) for x in range(197, 204)]
    corners = [picture.at(x, y) for y0 in (0, 380) for x0 in (0, 380)
               for y in range(y0, y0 + 20) for x in range(x0, x0 + 20)]
    # The disc covers the rows 154 to 246 only: outside them, only stars.
    stars = sum(1 for y in range(400) if y < 140 or y > 260
                for x in range(400) if picture.at(x, y) != (0, 0, 0))
    return core, corners, stars


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[0])
        return 2
    shot = Picture(argv[1])
    frames = [Picture(path) for path in argv[2:]]
    if shot.width < 400 or shot.height < 400:
        print(f"picture: the client area is {shot.width} x {shot.height}, not 400 x 400")
        return 1
    # The core's colour: the commonest about the centre of the frames (a star
    # may stand in front of it in one of them).
    centre = [c for frame in frames for c in facts(frame)[0]]
    core_colour = max(set(centre), key=centre.count)
    palette = set()
    for frame in frames:
        for k in range(0, len(frame.pixels), 3):
            palette.add(bytes(frame.pixels[k:k + 3]))
    frame_stars = [facts(frame)[2] for frame in frames]

    core, corners, stars = facts(shot)
    core_cells = sum(1 for c in core if c == core_colour)
    black_corners = sum(1 for c in corners if c == (0, 0, 0))
    window = [bytes(shot.pixels[(y * shot.width + x) * 3:(y * shot.width + x) * 3 + 3])
              for y in range(400) for x in range(400)]
    known = sum(1 for c in window if c in palette)
    problems = []
    # Stars may stand in front of a few core pixels or in a corner.
    if core_cells < 40:
        problems.append(f"the core shows its colour {core_colour} in {core_cells} of 49 pixels")
    if black_corners < 0.95 * len(corners):
        problems.append(f"the corners are black in {black_corners} of {len(corners)} pixels")
    if not min(frame_stars) / 2 <= stars <= max(frame_stars) * 2:
        problems.append(f"{stars} lit pixels outside the disc, the frames have {min(frame_stars)} to {max(frame_stars)}")
    if known < 0.98 * len(window):
        problems.append(f"{len(window) - known} pixels have colours no frame has")
    summary = (f"core {core_cells}/49, black corners {black_corners}/{len(corners)}, {stars} star pixels "
               f"(frames {min(frame_stars)}-{max(frame_stars)}), {known}/{len(window)} pixels in the frames' palette")
    if problems:
        print("picture differs: " + "; ".join(problems) + f" ({summary})")
        return 1
    print("picture: the animation's (" + summary + ")")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
