#!/usr/bin/env python3
"""Checks that no library includes upwards.

lib/CMakeLists.txt lists the libraries in dependency order: each may use only those listed before
it. A file under lib/<X>/ that includes "<Y>/..." where Y is listed after X breaks that order, even
when it happens to link. Usage: check_includes.py [repository root]; exit status 1 and one line per
upward include ("file:line: ...") when any is found.
"""

import os
import re
import sys

ORDER_LINE = re.compile(r"^\s*add_subdirectory\(\s*([^\s)]+)\s*\)", re.MULTILINE)
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc", ".def", ".in")


def library_order(lib_folder):
    """The library folders in the order lib/CMakeLists.txt adds them."""
    with open(os.path.join(lib_folder, "CMakeLists.txt"), encoding="utf-8") as listing:
        text = re.sub(r"#.*", "", listing.read())
    return ORDER_LINE.findall(text)


def upward_includes(root):
    """(file, line number, library, included library) for every upward include under root/lib."""
    lib_folder = os.path.join(root, "lib")
    order = library_order(lib_folder)
    rank = {name: index for index, name in enumerate(order)}
    found = []
    for library in order:
        for folder, _, files in os.walk(os.path.join(lib_folder, library)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE_LINE.match(line)
                        if match and rank.get(match.group(1), -1) > rank[library]:
                            found.append((os.path.relpath(path, root), number, library,
                                          match.group(1)))
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = upward_includes(root)
    for path, number, library, included in found:
        print(f"{path}:{number}: {library} includes {included}, which lib/CMakeLists.txt lists "
              f"after it")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
