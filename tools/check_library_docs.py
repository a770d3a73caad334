#!/usr/bin/env python3
"""Checks that every library has its README, naming its rooms, and its line on the map.

Every folder directly under lib/ needs a lib/<folder>/README.md and a line under "## Floors" in
docs/ARCHITECTURE.md that names it (a list item starting with `lib/<folder>`); the map names no
folder that does not exist, and its libraries stand in the order lib/CMakeLists.txt adds them (a
`*_ui` library may stand beside the library it serves instead). Usage: check_library_docs.py
[repository root]; exit status 1 and one line per fault when any is found.

A library's rooms (sub-folders of lib/<folder> that hold sources, .h or .cpp, and have no
CMakeLists.txt of their own, such as lib/hl7/er7) are each named in its README, as `er7/` or
`lib/hl7/er7`; data folders (no sources) and sub-libraries (their own CMakeLists.txt) are not rooms.
"""

import os
import re
import sys

MAP = os.path.join("docs", "ARCHITECTURE.md")
FLOORS_HEADING = "## Floors"
FLOOR_LINE = re.compile(r"^\s*- `lib/([^`/]+)`")
SOURCE_SUFFIXES = (".h", ".cpp")
ORDER_LINE = re.compile(r"^\s*add_subdirectory\(\s*([^\s)]+)\s*\)", re.MULTILINE)


def library_folders(root):
    """The folders directly under root/lib, sorted."""
    lib_folder = os.path.join(root, "lib")
    return sorted(name for name in os.listdir(lib_folder)
                  if os.path.isdir(os.path.join(lib_folder, name)))


def rooms(root, name):
    """The rooms of lib/<name>, sorted: sub-folders with sources and no CMakeLists.txt."""
    folder = os.path.join(root, "lib", name)
    found = []
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if not os.path.isdir(path) or os.path.isfile(os.path.join(path, "CMakeLists.txt")):
            continue
        if any(file.endswith(SOURCE_SUFFIXES) for file in os.listdir(path)):
            found.append(entry)
    return found


def names_room(readme_text, name, room):
    """Whether a README names the room as `room/` or `lib/<name>/room` (with or without "/")."""
    return any(form in readme_text for form in
               (f"`{room}/`", f"`lib/{name}/{room}`", f"`lib/{name}/{room}/`"))


def library_order(root):
    """The library folders in the order lib/CMakeLists.txt adds them."""
    with open(os.path.join(root, "lib", "CMakeLists.txt"), encoding="utf-8") as listing:
        text = re.sub(r"#.*", "", listing.read())
    return ORDER_LINE.findall(text)


def floors(root):
    """The libraries the map's "Floors" section lists, in the order it lists them."""
    listed, inside = [], False
    with open(os.path.join(root, MAP), encoding="utf-8") as page:
        for line in page:
            if line.startswith("## "):
                inside = line.rstrip() == FLOORS_HEADING
                continue
            match = FLOOR_LINE.match(line) if inside else None
            if match:
                listed.append(match.group(1))
    return listed


def faults(root):
    """One text per missing README, room its README does not name, library missing from the map,
    stale or misplaced map line."""
    found = []
    folders = library_folders(root)
    listed = floors(root)
    for name in folders:
        readme = os.path.join(root, "lib", name, "README.md")
        if not os.path.isfile(readme) or os.path.getsize(readme) == 0:
            found.append(f"lib/{name}: no README.md")
        else:
            with open(readme, encoding="utf-8") as page:
                text = page.read()
            for room in rooms(root, name):
                if not names_room(text, name, room):
                    found.append(f"lib/{name}/{room}: a room its README.md does not name")
        if name not in listed:
            found.append(f"lib/{name}: not on the map ({MAP}, \"Floors\")")
    for name in listed:
        if name not in folders:
            found.append(f"lib/{name}: on the map ({MAP}, \"Floors\") but no such folder")
    order = [name for name in library_order(root) if not name.endswith("_ui")]
    on_map = [name for name in listed if name in order]
    expected = [name for name in order if name in on_map]
    for name, wanted in zip(on_map, expected):
        if name != wanted:
            found.append(f"lib/{name}: on the map before lib/{wanted}, which lib/CMakeLists.txt "
                         f"adds first")
            break
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = faults(root)
    for text in found:
        print(text)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
