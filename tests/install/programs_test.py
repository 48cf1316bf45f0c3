#!/usr/bin/env python3
"""The Windows programs as files: each needs no DLL beyond what every Windows
has, and each carries the resources Windows shows for it, read back out of
the file (icoutils' wrestool and icotool, netpbm's pngtopam): the icon group
SELVANE, first, whose every picture is the build's icon picture of that size
(the galaxy cut from a frame); the version resource with the project's
version and the program's own name and description; and for the screen saver
string 1, the name the screen saver settings list.

    programs_test.py OBJDUMP VERSION ICON_DIR selvane.exe selvane-render.exe selvane.scr

ICON_DIR holds the build's icon pictures, hicolor/NxN/apps/selvane.png.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

SYSTEM = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "winmm.dll", "advapi32.dll", "shell32.dll",
          "ole32.dll"}

# What each program's version resource says besides the version.
STRINGS = {
    "selvane.exe": {"FileDescription": "Selvane", "InternalName": "selvane", "OriginalFilename": "selvane.exe"},
    "selvane-render.exe": {"FileDescription": "Selvane renderer", "InternalName": "selvane-render",
                           "OriginalFilename": "selvane-render.exe"},
    "selvane.scr": {"FileDescription": "Selvane screen saver", "InternalName": "selvane",
                    "OriginalFilename": "selvane.scr"},
}
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
RT_STRING, RT_GROUP_ICON, RT_VERSION = 6, 14, 16


def run(argv):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout


def align(at):
    return (at + 3) & ~3


def version_node(data, at):
    """One node of a version resource: (key, value, children), and where it ends."""
    length, value_length, text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    p = align(key_end + 2)
    if text:
        value = data[p:p + 2 * value_length].decode("utf-16-le").rstrip("\0")
        p += 2 * value_length
    else:
        value = data[p:p + value_length]
        p += value_length
    children = []
    p = align(p)
    while p < end:
        child, p = version_node(data, p)
        children.append(child)
        p = align(p)
    return (key, value, children), end


def check_version(program, name, version, say):
    data = run(["wrestool", "-x", "--raw", f"--type={RT_VERSION}", program])
    if not data:
        return say("no version resource")
    (key, fixed, children), _ = version_node(data, 0)
    failures = 0
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        return say(f"not a version resource ({key!r}, {len(fixed)} bytes of fixed information)")
    fields = struct.unpack("<13I", fixed)
    major, minor, patch = (int(n) for n in version.split("."))
    want = (major << 16 | minor, patch << 16)
    if fields[0] != VS_FIXEDFILEINFO_SIGNATURE:
        failures += say(f"fixed information signed {fields[0]:#x}")
    if fields[2:4] != want or fields[4:6] != want:
        failures += say(f"file version {fields[2]:#x},{fields[3]:#x} and product version {fields[4]:#x},{fields[5]:#x}, "
                        f"not {version}.0")
    if fields[8:10] != (0x40004, 1):
        failures += say(f"for system {fields[8]:#x} and of type {fields[9]}, not a Win32 application (0x40004, 1)")
    strings, translations = {}, []
    for child_key, _, grandchildren in children:
        for block_key, block_value, entries in grandchildren:
            if child_key == "StringFileInfo":
                strings[block_key] = {k: v for k, v, _ in entries}
            elif child_key == "VarFileInfo" and block_key == "Translation":
                translations = list(struct.iter_unpack("<HH", block_value))
    want_strings = dict(STRINGS[name], CompanyName="Selvane developers", ProductName="Selvane", FileVersion=version,
                        ProductVersion=version)
    if strings != {"040904B0": want_strings} and strings != {"040904b0": want_strings}:
        failures += say(f"says {strings}, not {want_strings} in US English, Unicode (040904B0)")
    if translations != [(0x409, 1200)]:
        failures += say(f"translations {translations}, not US English in Unicode")
    return failures


def check_icon(program, icons, work, say):
    groups = run(["wrestool", "-l", f"--type={RT_GROUP_ICON}", program]).decode()
    names = re.findall(r"--name='?([^' ]+)'?", groups)
    if not names:
        return say("no icon")
    failures = 0
    if names[0] != "SELVANE":
        failures += say(f"its first icon is {names[0]}, not SELVANE (the one Explorer shows, the window class loads)")
    folder = tempfile.mkdtemp(dir=work)
    ico = os.path.join(folder, "selvane.ico")
    with open(ico, "wb") as f:
        f.write(run(["wrestool", "-x", f"--type={RT_GROUP_ICON}", "--name=SELVANE", program]))
    run(["icotool", "-x", "-o", folder, ico])
    pictures = {}
    for picture in os.listdir(folder):
        size = re.search(r"_(\d+)x(\d+)x\d+\.png$", picture)
        if size and size[1] == size[2]:
            pictures[int(size[1])] = os.path.join(folder, picture)
    wanted = sorted(int(d.split("x")[0]) for d in os.listdir(os.path.join(icons, "hicolor")))
    if sorted(pictures) != wanted:
        failures += say(f"icon pictures of {sorted(pictures)} pixels, not {wanted}")
    for size in sorted(set(pictures) & set(wanted)):
        made = run(["pngtopam", os.path.join(icons, "hicolor", f"{size}x{size}", "apps", "selvane.png")])
        carried = run(["pngtopam", pictures[size]])
        if made != carried:
            failures += say(f"its {size}x{size} icon is not the build's icon picture")
    return failures


def check_name(program, say):
    """String 1 (block 1, the second string of it): the name the settings list."""
    block = run(["wrestool", "-x", "--raw", f"--type={RT_STRING}", "--name=1", program])
    texts, at = [], 0
    while at + 2 <= len(block) and len(texts) < 16:
        (length,) = struct.unpack_from("<H", block, at)
        texts.append(block[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
        at += 2 + 2 * length
    name = texts[1] if len(texts) > 1 else None
    return 0 if name == "Selvane" else say(f"its name for the screen saver settings is {name!r}, not 'Selvane'")


def main(objdump, version, icons, *programs):
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for program in programs:
            name = os.path.basename(program)
            headers = run([objdump, "-p", program]).decode()
            dlls = sorted({line.split()[-1].lower() for line in headers.splitlines() if "DLL Name:" in line})
            extra = [d for d in dlls if d not in SYSTEM]
            failures += bool(extra) or not dlls
            print(f"{name} needs {' '.join(dlls)}: {'FAILED, also ' + ' '.join(extra) if extra else 'ok'}")

            found = []

            def say(message):
                found.append(message)
                return 1

            check_version(program, name, version, say)
            check_icon(program, icons, work, say)
            if name.endswith(".scr"):
                check_name(program, say)
            failures += len(found)
            print(f"{name} carries its icon and its version {version}: "
                  + ("ok" if not found else "FAILED, " + "; ".join(found)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
