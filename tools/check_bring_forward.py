#!/usr/bin/env python3
"""Checks that a window shown again comes back through BringForward
(lib/ui/placement/BringForward.h).

show(), raise() and activateWindow() leave a window that the person minimized by its title bar's
button minimized, so the main window asked for from the notification area, a letter handed in
or a form asked for a second time would stay out of sight; and showNormal() would take a
maximized window out of its maximized state as well. The check reads the C++ sources of lib/ and
projects/ with comments, strings and character literals blanked and reports:

- a show() of a receiver followed, within the next five lines, by raise() or activateWindow() of
  the same receiver (the receiver is the text before the call: `window->`, `FForm.`, or none for
  the object itself, `this->` counting as none);
- a raise() of a receiver followed, within the next two lines, by activateWindow() of the same
  receiver;
- every showNormal();
- the stay-on-top hint changed by QWidget::setWindowFlag(Qt::WindowStaysOnTopHint, ...) or by
  setWindowFlags() of the window's own flags with it added or taken away: on a created window
  either destroys the native window and makes another, so keys typed and clicks made meanwhile
  are lost (SetStaysOnTop, in the same header, changes it on the window as it is).

BringForward's own file is not read. A site that shows a window on top without bringing it
forward for a reason of its own (the logo that must leave the focus with the program the letter
is in) is listed in bring_forward_allowed.txt beside this file, one "path | code of the line |
why" a line; an entry that no longer matches a site is reported too. Usage:
check_bring_forward.py [repository root]; exit status 1 and one line per site (path:line: what:
code) when any is found.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_plain_text import blank_comments_and_strings  # noqa: E402

FOLDERS = ("lib", "projects")
SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
ALLOWED = os.path.join("tools", "bring_forward_allowed.txt")
HELPER_FILES = ("lib/ui/placement/BringForward.cpp",)

# A call statement `<receiver>name();` with the receiver a chain of names, member accesses and
# calls without arguments of their own, as written before the call.
CALL = re.compile(r"(?P<receiver>(?:[A-Za-z_]\w*(?:\(\))?\s*(?:->|\.)\s*)*)"
                  r"\b(?P<name>show|showNormal|raise|activateWindow)\s*\(\s*\)\s*;")
CALLED = re.compile(r"\b(?:show|showNormal|raise|activateWindow)\s*\(\s*\)\s*;"
                    r"|\bWindowStaysOnTopHint\b")
# The stay-on-top hint set on its own, or the window's flags set again with it changed.
STAY_ON_TOP = re.compile(r"\bsetWindowFlag\s*\(\s*(?:Qt\s*::\s*)?WindowStaysOnTopHint\b"
                         r"|\bsetWindowFlags\s*\([^;]*\bwindowFlags\s*\(\s*\)[^;]*"
                         r"\bWindowStaysOnTopHint\b")
SHOW_REACH = 5
RAISE_REACH = 2


def candidate_files(root):
    """The checked sources relative to root: those git tracks or would add, else every file."""
    listed = []
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                                 "--exclude-standard", "--", *FOLDERS],
                                capture_output=True, text=True, check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        pass
    if not listed:
        for folder in FOLDERS:
            for base, dirs, files in os.walk(os.path.join(root, folder)):
                dirs[:] = [d for d in dirs if not d.startswith("build")]
                listed += [os.path.relpath(os.path.join(base, f), root) for f in files]
    names = (name.replace(os.sep, "/") for name in set(listed))
    return sorted(name for name in names
                  if name.endswith(SUFFIXES) and name not in HELPER_FILES)


def receiver_of(text):
    receiver = re.sub(r"\s+", "", text)
    return "" if receiver == "this->" else receiver


def sites(text):
    """(line, what) for each site in one source text."""
    # Without a call of one of the names the slow search finds nothing: skip it.
    if not CALLED.search(text):
        return []
    code = blank_comments_and_strings(text)
    found = []
    for match in STAY_ON_TOP.finditer(code):
        line = code.count("\n", 0, match.start()) + 1
        found.append((line, "the stay-on-top hint changed by setWindowFlag(s), which makes a "
                            "created window anew; SetStaysOnTop"))
    calls = []
    for match in CALL.finditer(code):
        line = code.count("\n", 0, match.start("name")) + 1
        calls.append((line, match.group("name"), receiver_of(match.group("receiver"))))
    consumed = set()
    for index, (line, name, receiver) in enumerate(calls):
        if name == "showNormal":
            found.append((line, "showNormal() also undoes a maximized window; BringForward"))
            continue
        if name not in ("show", "raise") or index in consumed:
            continue
        reach = SHOW_REACH if name == "show" else RAISE_REACH
        wanted = ("raise", "activateWindow") if name == "show" else ("activateWindow",)
        matched = None
        for later, (later_line, later_name, later_receiver) in enumerate(calls[index + 1:],
                                                                          start=index + 1):
            if later_line - line > reach:
                break
            if later_name in wanted and later_receiver == receiver:
                matched = matched or later_name
                # The rest of the same sequence is this site.
                consumed.add(later)
        if matched:
            found.append((line, f"a window shown again around BringForward ({name}() then "
                                f"{matched}())"))
    return sorted(found)


def read_allowed(root):
    """The listed sites: {(path, code): line number in the list}; and the list's own faults."""
    allowed, faults = {}, []
    path = os.path.join(root, ALLOWED)
    if not os.path.isfile(path):
        return allowed, faults
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing.read().splitlines(), start=1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [field.strip() for field in line.split(" | ")]
            if len(fields) != 3 or not all(fields):
                faults.append(f"{ALLOWED}:{number}: not \"path | code | why\": {line.strip()}")
                continue
            allowed[(fields[0], fields[1])] = number
    return allowed, faults


def problems(root):
    allowed, found = read_allowed(root)
    used = set()
    for relative in candidate_files(root):
        try:
            with open(os.path.join(root, relative), encoding="utf-8") as source:
                text = source.read()
        except (UnicodeDecodeError, OSError):
            continue
        lines = text.splitlines()
        for number, what in sites(text):
            key = (relative, lines[number - 1].strip())
            if key in allowed:
                used.add(key)
            else:
                found.append(f"{relative}:{number}: {what}: {lines[number - 1].strip()}")
    for key, number in sorted(allowed.items(), key=lambda item: item[1]):
        if key not in used:
            found.append(f"{ALLOWED}:{number}: matches no site: {key[0]} | {key[1]}")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = problems(root)
    for text in found:
        print(text)
    if found:
        print("Bring the window forward with BringForward and change its stay-on-top hint with "
              "SetStaysOnTop (lib/ui/placement/BringForward.h); a site that must not goes in "
              f"{ALLOWED} with the reason.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
