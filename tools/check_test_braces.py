#!/usr/bin/env python3
"""Checks that no GoogleTest check stands alone, without braces, as the body of an `if`.

Each EXPECT_ and ASSERT_ macro is an if/else of its own. Written as `if (c) EXPECT_EQ(a, b);` it
leaves the outer `if` looking as if it owned that else, which GCC reports (-Wdangling-else) and
clang, whose warning the macros silence, does not: so a test that builds clean here warns in a
GCC build. The check reads C++ sources of tests/, fuzz/ and bench/ with comments, strings and
character literals blanked, and reports each `if (...)` or `else if (...)` whose body begins with
such a macro and that has no `else` of its own (with one, GCC sees no ambiguity). Usage:
check_test_braces.py [repository root]; exit status 1 and one line per site (path:line: text)
when any is found.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_plain_text import blank_comments_and_strings  # noqa: E402

FOLDERS = ("tests", "fuzz", "bench")
SUFFIXES = (".cpp", ".cc", ".h", ".hpp")
CHECK_MACRO = re.compile(r"(?:EXPECT|ASSERT)_[A-Z0-9_]+\s*\(")
IF_KEYWORD = re.compile(r"\bif\b(\s+constexpr\b)?\s*\(")


def sites(text):
    """The 1-based line numbers of the unbraced checks under an `if` in one source text."""
    code = blank_comments_and_strings(text)
    found = []
    for match in IF_KEYWORD.finditer(code):
        depth = 1
        j = match.end()
        while j < len(code) and depth:
            if code[j] == "(":
                depth += 1
            elif code[j] == ")":
                depth -= 1
            j += 1
        while j < len(code) and code[j].isspace():
            j += 1
        if not CHECK_MACRO.match(code, j):
            continue
        # The check's statement ends at the first ";" outside parentheses and braces; an `else`
        # after it belongs to the outer `if`, which then is no dangling one.
        depth = 0
        while j < len(code) and not (code[j] == ";" and depth == 0):
            if code[j] in "({[":
                depth += 1
            elif code[j] in ")}]":
                depth -= 1
            j += 1
        if not re.match(r"\s*else\b", code[j + 1:j + 64]):
            found.append(code.count("\n", 0, match.start()) + 1)
    return found


def candidate_files(root):
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("build") and d != "corpus")
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.join(base, name)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = []
    for path in candidate_files(root):
        try:
            with open(path, encoding="utf-8") as source:
                text = source.read()
        except (UnicodeDecodeError, OSError):
            continue
        lines = text.splitlines()
        for number in sites(text):
            found.append(f"{os.path.relpath(path, root)}:{number}: {lines[number - 1].strip()}")
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
