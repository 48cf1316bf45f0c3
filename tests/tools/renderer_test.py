#!/usr/bin/env python3
"""selvane-render.exe under Wine: what is Windows' own in its work.

    renderer_test.py --render selvane-render.exe --native DIR -- WINE

- A second render into a folder that holds an earlier render's frames
  replaces them (the rename over an existing file), as the native build's.
- Ctrl+C in the console (Wine turns SIGINT into it) mid-render leaves no
  part file and a line for every finished frame, and ends with the status
  Ctrl+C gives a console program (0xC000013A; its low byte, 58, reaches the
  shell).
- The command line: Windows passes at most 32,767 characters with the
  closing null. A longer line does not start the program at all (Wine ends
  with status 1 and says nothing, as CreateProcess fails on Windows); a line
  of 32,766 characters arrives whole but may have been cut there, so the
  renderer refuses it with its usual error; one character shorter renders
  every frame.
Prints one line per check; exits 1 when any fails.
"""
import argparse
import filecmp
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

failures = 0


def check(what, ok, detail=""):
    global failures
    failures += not ok
    print(f"{what}: {'ok' if ok else 'FAILED'}{' (' + detail + ')' if detail else ''}")


def wait_for(probe, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if probe():
            return True
        time.sleep(0.05)
    return probe()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", required=True)
    parser.add_argument("--native", required=True)
    arguments, emulator = sys.argv[1:], []
    if "--" in arguments:
        emulator = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    options = parser.parse_args(arguments)
    render = emulator + [options.render]
    native = os.path.join(options.native, "tools", "selvane-render")
    if not os.access(native, os.X_OK):
        print(f"no native {native}: name a native build of these sources (SELVANE_HOST_BUILD) and build it")
        return 1
    work = tempfile.mkdtemp(prefix="selvane-windows-render.")
    try:
        # A second render over the first one.
        mixed, expected = os.path.join(work, "overwrite"), os.path.join(work, "overwrite-native")
        for start in ("7", "90000"):
            subprocess.run(render + ["--start", start, "--at", "0,2500", "--png", mixed, "--raw", mixed],
                           stdout=subprocess.DEVNULL, check=True, timeout=300)
        subprocess.run([native, "--start", "90000", "--at", "0,2500", "--png", expected, "--raw", expected],
                       stdout=subprocess.DEVNULL, check=True, timeout=300)
        names = sorted(os.listdir(mixed))
        _, mismatch, errors = filecmp.cmpfiles(mixed, expected, names, shallow=False)
        same = names == sorted(os.listdir(expected)) and not mismatch and not errors
        check("a second render into the same folder replaces the files", same and len(names) == 4, " ".join(names))

        # Ctrl+C once some frames are in place; the program is the process
        # Wine's loader started, so the signal reaches it and no other.
        stopped = os.path.join(work, "stopped")
        with open(os.path.join(work, "stopped.lines"), "wb") as lines:
            process = subprocess.Popen(render + ["--every", "16", "--count", "100000", "--png", stopped, "--raw", stopped],
                                       stdout=lines, stderr=subprocess.PIPE)
            started = wait_for(lambda: os.path.isdir(stopped) and
                               sum(n.startswith("frame-") for n in os.listdir(stopped)) >= 20, 120)
            process.send_signal(signal.SIGINT)
            try:
                status = process.wait(120)
            except subprocess.TimeoutExpired:
                process.kill()
                status = process.wait()
        frames = open(os.path.join(work, "stopped.lines"), "rb").read().count(b"\n")
        files = [n for n in os.listdir(stopped) if n.startswith("frame-")]
        parts = [n for n in os.listdir(stopped) if n.endswith("part")]
        check("Ctrl+C mid-render leaves no part file and a line for every finished frame",
              started and status == 58 and not parts and frames > 0 and len(files) == 2 * frames,
              f"status {status}, {frames} lines, {len(files)} files, {len(parts)} part files")

        # The command line at and about the system's limit.
        # (Wine's own winepath.exe, through the loader the build names.)
        winpath = subprocess.run(emulator + ["winepath.exe", "-w", options.render], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True, check=True).stdout.strip()
        prefix = len(winpath) + 2 + len(" --at ")  # the quoted program, then the option

        def at_list(length):  # "1,1,...,1" of the given length; "11,1,...,1" when it is even
            ones = ",1" * ((length - 1) // 2)
            return ("1" if length % 2 else "11") + ones

        for total in (32765, 32766, 32767):
            length = total - prefix
            run = subprocess.run(render + ["--at", at_list(length)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=600)
            lines = run.stdout.count(b"\n")
            err = run.stderr.decode("utf-8", errors="replace")
            if total == 32765:
                items = (length + 1) // 2
                check(f"a command line of {total} characters renders every frame",
                      run.returncode == 0 and lines == items, f"status {run.returncode}, {lines} of {items} frames")
            elif total == 32766:
                check(f"a command line at the limit ({total} characters) is refused",
                      run.returncode == 2 and lines == 0 and err.count("\n") == 1 and
                      err.startswith("selvane-render: the command line is as long as"), f"status {run.returncode}: {err.strip()}")
            else:
                check(f"a command line over the limit ({total} characters) does not start the program",
                      run.returncode != 0 and lines == 0, f"status {run.returncode}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
