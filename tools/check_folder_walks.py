#!/usr/bin/env python3
"""Reports every use of the standard library's folder iterators in lib/ and projects/.

libstdc++ steps std::filesystem::directory_iterator and recursive_directory_iterator inside a
noexcept function that copies the entry's path, so memory that runs out there ends the process
instead of raising std::bad_alloc. Folders are read through the program's one walk,
lib/platform/FolderWalk.h (TFolderReader, FolderEntries, FolderTreeEntries), which raises it. The
check reads the C++ sources with comments, strings and character literals blanked and reports each
name `directory_iterator` or `recursive_directory_iterator` however it is qualified or aliased
(`fs::`, `std::filesystem::`, a using-declaration). There is no list of allowed sites.
Usage: check_folder_walks.py [repository root]; exit status 1 and one line per site
(path:line: code) when any is found.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_bring_forward import candidate_files  # noqa: E402
from check_plain_text import blank_comments_and_strings  # noqa: E402

ITERATOR = re.compile(r"\b(?:recursive_)?directory_iterator\b")


def sites(text):
    """The line numbers of the iterators named in one source text."""
    code = blank_comments_and_strings(text)
    return sorted({code.count("\n", 0, match.start()) + 1 for match in ITERATOR.finditer(code)})


def problems(root):
    found = []
    for relative in candidate_files(root):
        try:
            with open(os.path.join(root, relative), encoding="utf-8") as source:
                text = source.read()
        except (UnicodeDecodeError, OSError):
            continue
        lines = text.splitlines()
        for number in sites(text):
            found.append(f"{relative}:{number}: a standard folder iterator: "
                         f"{lines[number - 1].strip()}")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = problems(root)
    for text in found:
        print(text)
    if found:
        print("Read folders through lib/platform/FolderWalk.h (FolderEntries, FolderTreeEntries, "
              "TFolderReader): memory that runs out inside a standard iterator ends the process.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
