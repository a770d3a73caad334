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

The map's floor lines are written from the libraries themselves: between FLOORS_BEGIN and
FLOORS_END stands one line per library, in the order lib/CMakeLists.txt adds them, with the first
sentence of the library's README (its first paragraph after the title says what the library is
for). `check_library_docs.py --write [root]` writes those lines; without --write a map whose lines
differ from what it would write is a fault, so a README and the map cannot drift apart.
"""

import os
import re
import sys

MAP = os.path.join("docs", "ARCHITECTURE.md")
FLOORS_HEADING = "## Floors"
FLOOR_LINE = re.compile(r"^\s*- `lib/([^`/]+)`")
SOURCE_SUFFIXES = (".h", ".cpp")
ORDER_LINE = re.compile(r"^\s*add_subdirectory\(\s*([^\s)]+)\s*\)", re.MULTILINE)
FLOORS_BEGIN = "<!-- The floor lines below are written by tools/check_library_docs.py --write. -->"
FLOORS_END = "<!-- End of the written floor lines. -->"
LINE_WIDTH = 100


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


def purpose(readme_text):
    """The first sentence of a README's first paragraph after its title, on one line ("" when the
    README has none). A sentence ends at a full stop followed by a blank or the paragraph's end,
    outside backticks."""
    lines = readme_text.splitlines()
    index = 1 if lines and lines[0].startswith("# ") else 0
    while index < len(lines) and not lines[index].strip():
        index += 1
    paragraph = []
    while index < len(lines) and lines[index].strip():
        paragraph.append(lines[index].strip())
        index += 1
    text = " ".join(paragraph)
    quoted = False
    for position, char in enumerate(text):
        if char == "`":
            quoted = not quoted
        elif char == "." and not quoted and (position + 1 == len(text) or text[position + 1] == " "):
            return text[:position + 1]
    return text


def wrapped(first, text, indent="  "):
    """first + text broken at blanks into lines of at most LINE_WIDTH characters (a longer word
    stands alone), continuation lines indented."""
    lines, current = [], first
    for word in text.split():
        candidate = f"{current} {word}" if current.strip() else current + word
        if len(candidate) > LINE_WIDTH and current.strip() and current != first:
            lines.append(current)
            current = indent + word
        else:
            current = candidate
    lines.append(current)
    return lines


def floor_lines(root):
    """The map's floor lines as --write writes them: one item per library folder, in the order
    lib/CMakeLists.txt adds them (folders it does not add, sorted, last)."""
    folders = library_folders(root)
    order = [name for name in library_order(root) if name in folders]
    order += [name for name in folders if name not in order]
    lines = []
    for name in order:
        readme = os.path.join(root, "lib", name, "README.md")
        text = ""
        if os.path.isfile(readme):
            with open(readme, encoding="utf-8") as page:
                text = purpose(page.read())
        lines += wrapped(f"- `lib/{name}` —", text or "(its README says nothing yet)")
    return lines


def written_section(map_text):
    """The lines between the floor markers, or None when the map has no markers."""
    lines = map_text.splitlines()
    if FLOORS_BEGIN not in lines or FLOORS_END not in lines:
        return None
    begin, end = lines.index(FLOORS_BEGIN), lines.index(FLOORS_END)
    return lines[begin + 1:end] if begin < end else None


def write_floors(root):
    """Rewrites the lines between the markers of the map; False when the map has no markers."""
    path = os.path.join(root, MAP)
    with open(path, encoding="utf-8") as page:
        lines = page.read().splitlines()
    if FLOORS_BEGIN not in lines or FLOORS_END not in lines:
        return False
    begin, end = lines.index(FLOORS_BEGIN), lines.index(FLOORS_END)
    lines[begin + 1:end] = floor_lines(root)
    with open(path, "w", encoding="utf-8") as page:
        page.write("\n".join(lines) + "\n")
    return True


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
    with open(os.path.join(root, MAP), encoding="utf-8") as page:
        section = written_section(page.read())
    if section is None:
        found.append(f"{MAP}: no floor markers (\"{FLOORS_BEGIN}\" … \"{FLOORS_END}\")")
    elif section != floor_lines(root):
        found.append(f"{MAP}: the floor lines differ from the libraries' READMEs "
                     f"(run tools/check_library_docs.py --write)")
    return found


def main(argv):
    arguments = argv[1:]
    write = "--write" in arguments
    arguments = [argument for argument in arguments if argument != "--write"]
    root = arguments[0] if arguments else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if write and not write_floors(root):
        print(f"{MAP}: no floor markers to write between")
        return 1
    found = faults(root)
    for text in found:
        print(text)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
