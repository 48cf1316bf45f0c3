#!/usr/bin/env python3
"""The Windows programs as files: each needs no DLL beyond what every Windows
has, and selvane.exe carries its resources (the icon and the version).

    programs_test.py OBJDUMP selvane.exe selvane-render.exe selvane.scr
"""
import subprocess
import sys

SYSTEM = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "winmm.dll", "advapi32.dll", "shell32.dll",
          "ole32.dll"}


def main(objdump, *programs):
    failures = 0
    for program in programs:
        headers = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE, text=True, check=True).stdout
        dlls = sorted({line.split()[-1].lower() for line in headers.splitlines() if "DLL Name:" in line})
        extra = [d for d in dlls if d not in SYSTEM]
        failures += bool(extra) or not dlls
        print(f"{program} needs {' '.join(dlls)}: {'FAILED, also ' + ' '.join(extra) if extra else 'ok'}")
    sections = subprocess.run([objdump, "-h", programs[0]], stdout=subprocess.PIPE, text=True, check=True).stdout
    has_resources = ".rsrc" in sections
    failures += not has_resources
    print(f"{programs[0]} carries its icon and version: {'ok' if has_resources else 'FAILED'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
