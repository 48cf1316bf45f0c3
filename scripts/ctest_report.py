#!/usr/bin/env python3
"""What a ctest run skipped, and why, from the JUnit file ctest wrote.

    ctest_report.py RESULTS.xml

On standard error: each reason a test gave for skipping itself, with the
tests that gave it. On standard output: one line of counts for the summary
of the run, e.g. "412 tests: 400 passed, 12 skipped, 0 failed".

A GoogleTest case says why it skipped itself between the line ending in
"Skipped" and its "[  SKIPPED ]" line; a check of our own prints a line
beginning "SKIPPED:" and exits with 77 (else its last line is taken).
"""
import collections
import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.rstrip("\r") for line in output.splitlines()]
    for i, line in enumerate(lines):
        if line.startswith("SKIPPED:"):
            return line[len("SKIPPED:"):].strip()
        if line.endswith(": Skipped") or line == "Skipped":
            said = []
            for text in lines[i + 1:]:
                if text.startswith("[  SKIPPED ]"):
                    break
                said.append(text.strip())
            return " ".join(filter(None, said)) or "(no reason given)"
    said = [line.strip() for line in lines if line.strip()]
    return said[-1] if said else "(no reason given)"


def main():
    suite = ElementTree.parse(sys.argv[1]).getroot()
    counts = collections.Counter()
    skips = collections.defaultdict(list)
    for case in suite.iter("testcase"):
        if case.find("skipped") is not None:
            if case.get("status") == "disabled":
                counts["disabled"] += 1
                continue
            counts["skipped"] += 1
            out = case.find("system-out")
            skips[reason(out.text or "" if out is not None else "")].append(case.get("name"))
        elif case.find("failure") is not None or case.get("status") == "fail":
            counts["failed"] += 1
        else:
            counts["passed"] += 1
    for why, names in skips.items():
        shown = ", ".join(names[:6]) + (f" and {len(names) - 6} more" if len(names) > 6 else "")
        print(f"skipped, {len(names)} test{'s' if len(names) != 1 else ''}: {why} ({shown})", file=sys.stderr)
    total = sum(counts.values())
    line = f"{total} tests: {counts['passed']} passed, {counts['skipped']} skipped, {counts['failed']} failed"
    if counts["disabled"]:
        line += f", {counts['disabled']} disabled"
    if skips:
        line += "; skipped because " + "; ".join(f"{why} ({len(names)})" for why, names in skips.items())
    print(line)


if __name__ == "__main__":
    main()
