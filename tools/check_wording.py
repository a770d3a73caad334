#!/usr/bin/env python3
"""Checks that code, tests, scripts and documents speak as this program's own, not of the design
documents it was written from.

A mention is what MENTION below matches: the documents' word for one of their sections (with a
capital P) followed by a dotted number, or after a definite or indefinite article (possessives
and the plural included), the documents' file names ("piece-" and a number), and the documents'
own collective name after "the" (a public standard named with its own name, "the ADL 1.4
specification", is not one). The numbered parts of a field name are not mentions. Usage:
check_wording.py [repository root]; exit status 1 and one line per mention
(path:line: text) when any is found.
"""

import os
import re
import subprocess
import sys

FOLDERS = ("lib", "projects", "tests", "tools", "scripts", "docs", "fuzz", "bench", "cmake",
           "packaging", ".ci")
TOP_FILES = ("README.md", "CMakeLists.txt")
SKIPPED_SUFFIXES = (".png", ".jpg", ".jpeg", ".pdf", ".ico", ".gz", ".zip", ".bin", ".der",
                    ".p12", ".tif", ".tiff", ".emf", ".bmp")
MENTION = re.compile(r"\bPart \d+\.\d+|\b[Tt]he Parts?\b|\b[Aa] Part\b|\bpiece-\d+|"
                     r"\b[Tt]he specification\b")


def candidate_files(root):
    """Files under the checked folders and the top files, relative to root: the ones git tracks
    or would add (untracked, not ignored) in a checkout, else every file."""
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                                 "--exclude-standard", "--", *FOLDERS, *TOP_FILES],
                                capture_output=True, text=True, check=True).stdout.splitlines()
        if listed:
            return sorted(set(listed))
    except (OSError, subprocess.CalledProcessError):
        pass
    found = [name for name in TOP_FILES if os.path.isfile(os.path.join(root, name))]
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if not d.startswith("build")]
            found += [os.path.relpath(os.path.join(base, f), root) for f in files]
    return sorted(found)


def mentions(root):
    """One "path:line: text" per line that mentions the design documents."""
    found = []
    for relative in candidate_files(root):
        if relative.lower().endswith(SKIPPED_SUFFIXES):
            continue
        path = os.path.join(root, relative)
        if not os.path.isfile(path):
            continue
        try:
            with open(path, encoding="utf-8") as source:
                lines = source.read().splitlines()
        except (UnicodeDecodeError, OSError):
            continue
        for number, line in enumerate(lines, start=1):
            if MENTION.search(line):
                found.append(f"{relative}:{number}: {line.strip()}")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = mentions(root)
    for text in found:
        print(text)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
