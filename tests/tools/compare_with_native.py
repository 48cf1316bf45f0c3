#!/usr/bin/env python3
"""Compares a build's renderer and show-time facts with the native build's.

    compare_with_native.py --native DIR --timelines FILE --render PROGRAM
                           --facts PROGRAM [-- EMULATOR...]

DIR is a native build of the same sources (its tools/selvane-render and
tests/tools/selvane-scene-facts are the reference). PROGRAM is this build's
program, run through the emulator when one is given (qemu-user, Wine). Over
every timeline of FILE it compares the frame lines byte for byte (they end in
a line feed alone on every system), the sha256 of every --raw frame and, where
the timeline says so, of every --png picture, and of the video that
`--rgb -` writes to standard output with the lines that `--lines FILE` writes
beside it (standard output and the file must take bytes as they are: no line
feed turned into CR LF, no byte taken for the end of a file); then the facts
show time works out: the orientation, the star table and every cell of the
arm thresholds. Prints one line per comparison and exits 1 on any difference.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile


def read_timelines(path):
    timelines = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                name, compared, *arguments = line.split()
                timelines.append((name, compared.split(","), arguments))
    return timelines


def digests(folder, suffix):
    names = sorted(n for n in os.listdir(folder) if n.endswith(suffix))
    return [(n, hashlib.sha256(open(os.path.join(folder, n), "rb").read()).hexdigest()) for n in names]


def render(command, arguments, compared, scratch):
    """The frame lines, and the digests of the files of each kind compared."""
    os.makedirs(scratch)
    outputs = []
    for kind in ("raw", "png"):
        if kind in compared:
            outputs += ["--" + kind, scratch]
    run = subprocess.run(command + arguments + outputs, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=1200)
    if run.returncode != 0:
        raise RuntimeError(f"{' '.join(command + arguments)} ended with {run.returncode}: {run.stderr.decode(errors='replace')}")
    result = {"lines": run.stdout}
    for kind in ("raw", "png"):
        if kind in compared:
            result[kind] = digests(scratch, "." + kind)
    if "rgb" in compared:
        # The video on standard output, the lines into a file.
        lines = os.path.join(scratch, "lines")
        video = subprocess.run(command + arguments + ["--rgb", "-", "--lines", lines], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=1200)
        if video.returncode != 0:
            raise RuntimeError(f"{' '.join(command + arguments)} --rgb - ended with {video.returncode}: "
                               f"{video.stderr.decode(errors='replace')}")
        result["rgb"] = [len(video.stdout), hashlib.sha256(video.stdout).hexdigest()]
        with open(lines, "rb") as f:
            result["lines beside rgb"] = f.read().split(b"\n")
    shutil.rmtree(scratch)
    return result


def first_difference(a, b):
    for k, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"first at {k}: {x!r} against {y!r}"
    return f"{len(a)} against {len(b)} items"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True)
    parser.add_argument("--timelines", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--facts", required=True)
    arguments, emulator = sys.argv[1:], []
    if "--" in arguments:
        emulator = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    options = parser.parse_args(arguments)

    native_render = os.path.join(options.native, "tools", "selvane-render")
    native_facts = os.path.join(options.native, "tests", "tools", "selvane-scene-facts")
    for program in (native_render, native_facts):
        if not os.access(program, os.X_OK):
            print(f"no native {program}: name a native build of these sources (SELVANE_HOST_BUILD) and build it")
            return 1
    target_render = emulator + [options.render]
    target_facts = emulator + [options.facts]

    # Frames are written, hashed and deleted one timeline at a time, in
    # memory where the system offers it.
    base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    scratch = tempfile.mkdtemp(prefix="selvane-compare.", dir=base)
    differences = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            for name, compared, arguments in read_timelines(options.timelines):
                mine = pool.submit(render, target_render, arguments, compared, os.path.join(scratch, name + ".target"))
                theirs = pool.submit(render, [native_render], arguments, compared, os.path.join(scratch, name + ".native"))
                mine, theirs = mine.result(), theirs.result()
                frames = theirs["lines"].count(b"\n")
                kinds = [kind for kind in compared if kind != "rgb"]
                if "rgb" in compared:
                    kinds += ["rgb", "lines beside rgb"]
                    # The native video holds every frame, whole, and its
                    # lines are the ones of standard output.
                    video_bytes = theirs["rgb"][0]
                    whole = (video_bytes == frames * 400 * 400 * 3
                             and theirs["lines beside rgb"] == theirs["lines"].split(b"\n"))
                    differences += not whole
                    print(f"{name} ({frames} frames) native rgb: "
                          + ("whole" if whole else f"WRONG, {video_bytes} bytes or other lines"))
                for kind in kinds:
                    a, b = theirs[kind], mine[kind]
                    if kind == "lines":
                        a, b = a.split(b"\n"), b.split(b"\n")
                    same = a == b
                    differences += not same
                    verdict = "same" if same else "DIFFERENT, " + first_difference(a, b)
                    print(f"{name} ({frames} frames) {kind}: {verdict}")
            facts = [pool.submit(subprocess.run, command, stdout=subprocess.PIPE, check=True, timeout=1200)
                     for command in (target_facts, [native_facts])]
            mine, theirs = (f.result().stdout.replace(b"\r\n", b"\n").split(b"\n") for f in facts)
            same = mine == theirs
            differences += not same
            cells = sum(1 for line in theirs if line.startswith(b"cell"))
            stars = sum(1 for line in theirs if line.startswith(b"star"))
            print(f"show time ({cells} arm threshold cells, {stars} stars): "
                  + ("same" if same else "DIFFERENT, " + first_difference(theirs, mine)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if differences:
        print(f"{differences} comparisons differ from the native build")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
