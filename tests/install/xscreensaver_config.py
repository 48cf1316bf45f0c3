#!/usr/bin/env python3
"""Checks a hack's settings file against xscreensaver's own format, as the
settings files xscreensaver-data ships use it: an XML document whose root is
<screensaver name=... _label=...>, naming the hack by its file's name, with
one <command> whose arguments the hack takes and a one-paragraph
<_description>; every element and attribute one that the shipped files use.

Arguments: <the file> <the hack's name> <the folder of the shipped files>
           <an argument the hack takes>...
"""
import glob
import os
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print("FAIL: " + message)
    return 1


def main():
    path, hack, shipped_dir, *accepted = sys.argv[1:]
    shipped = sorted(glob.glob(os.path.join(shipped_dir, "*.xml")))
    if not shipped:
        return fail(f"no settings files of xscreensaver's in {shipped_dir} to compare with "
                    "(install the Debian package xscreensaver-data)")
    # The format, as the shipped files use it: each element's name, and the
    # attributes each element carries somewhere.
    attributes = {}
    for name in shipped:
        for element in ET.parse(name).getroot().iter():
            attributes.setdefault(element.tag, set()).update(element.attrib)

    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        return fail(f"{path} is not well-formed XML: {error}")
    failures = 0
    if root.tag != "screensaver":
        failures += fail(f"the root element is <{root.tag}>, not <screensaver>")
    for element in root.iter():
        if element.tag not in attributes:
            failures += fail(f"<{element.tag}> is not an element of xscreensaver's settings files")
            continue
        for attribute in element.attrib:
            if attribute not in attributes[element.tag]:
                failures += fail(f"<{element.tag}> has {attribute}=, which xscreensaver's files never give it")
    if root.get("name") != hack:
        failures += fail(f"name=\"{root.get('name')}\", not the hack's file name \"{hack}\"")
    if not (root.get("_label") or "").strip():
        failures += fail("no _label, the name the settings list shows")
    commands = root.findall("command")
    if len(commands) != 1:
        failures += fail(f"{len(commands)} <command> elements, not one")
    for command in commands:
        for argument in (command.get("arg") or "").split():
            if argument not in accepted:
                failures += fail(f"<command arg=...> gives {argument}, which the hack does not take")
    descriptions = root.findall("_description")
    if len(descriptions) != 1:
        failures += fail(f"{len(descriptions)} <_description> elements, not one")
    for description in descriptions:
        lines = [line.strip() for line in (description.text or "").strip().splitlines()]
        if not lines or not lines[0]:
            failures += fail("the description is empty")
        elif "" in lines:
            failures += fail("the description is more than one paragraph")
    if failures == 0:
        print(f"{os.path.basename(path)}: as xscreensaver's {len(shipped)} shipped settings files are written")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
