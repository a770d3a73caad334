#!/usr/bin/env python3
"""Lists every call that ends the application or the process, against a list of allowed sites.

The program ends over an open record with changes only after the record's question
(TfrmHalyard::ConfirmShutdown): a new call that quits the event loop or ends the process would be
a road out around it. The check reads the C++ sources of lib/ and projects/ with comments,
strings and character literals blanked and reports each call of:

- QCoreApplication::exit/quit, QApplication::exit/quit, QGuiApplication::exit/quit (a method
  pointer such as &QCoreApplication::quit counts), qApp->exit/quit;
- EndApplication(), TerminateApplication() and InitiateChangeoverAndTerminateApplication() (a
  call: after `.`,
  `->` or at the start of a statement, not a declaration or definition);
- the upgrade's process hooks, hooks.Terminate() and hooks.Halt();
- exit, std::exit, _exit, _Exit, quick_exit, abort (bare or std::), std::terminate, and
  kill(getpid(), ...) or raise(SIG...) of the process itself.

An event loop's own quit or exit (`loop.quit()`, `FLoop->exit(1)`) ends that loop only and is not
reported. Each allowed site is listed in program_ends_allowed.txt beside this file, one
"path | code of the line | why" a line; an entry that no longer matches a site is reported too.
Usage: check_program_ends.py [repository root]; exit status 1 and one line per site
(path:line: code) when any is found.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_bring_forward import candidate_files  # noqa: E402
from check_plain_text import blank_comments_and_strings  # noqa: E402

ALLOWED = os.path.join("tools", "program_ends_allowed.txt")

APPLICATION = re.compile(r"\b(?:QCoreApplication|QApplication|QGuiApplication)\s*::\s*(?:exit|quit)\b"
                         r"|\bqApp\s*->\s*(?:exit|quit)\b")
# The names the program's own roads out go through.
ROAD = re.compile(r"\b(?:InitiateChangeoverAndTerminateApplication|TerminateApplication"
                  r"|EndApplication)\s*\(")
HOOK = re.compile(r"\bhooks\s*\.\s*(?:Terminate|Halt)\s*\(")
# The C library's and the language's ends of the process.
PROCESS = re.compile(r"(?P<before>(?:::|\.|->)?\s*)"
                     r"(?P<std>\bstd\s*::\s*)?"
                     r"\b(?P<name>exit|_exit|_Exit|quick_exit|abort|terminate)\s*\(")
SELF_SIGNAL = re.compile(r"\bkill\s*\(\s*(?:::)?\s*getpid\s*\(|\braise\s*\(\s*SIG[A-Z]+\s*\)")
# Text before a name that makes it a call: the start of a statement or of an expression.
STATEMENT_START = re.compile(r"(?:^|[;{}(=,!&|?:]|\breturn|\belse)\s*$")


def is_call(code, start):
    """The name at `start` is called, not declared or defined: after `.` or `->`, or where an
    expression may start."""
    before = code[:start]
    stripped = before.rstrip()
    if stripped.endswith(".") or stripped.endswith("->"):
        return True
    if stripped.endswith("::"):
        return False  # a definition `Class::Name(` (calls through a class are not made)
    line_start = before.rfind("\n") + 1
    return bool(STATEMENT_START.search(before[line_start:])) or not before[line_start:].strip()


def sites(text):
    """The line numbers of the calls in one source text."""
    code = blank_comments_and_strings(text)
    found = set()

    def line_of(position):
        return code.count("\n", 0, position) + 1

    for match in APPLICATION.finditer(code):
        found.add(line_of(match.start()))
    for match in ROAD.finditer(code):
        if is_call(code, match.start()):
            found.add(line_of(match.start()))
    for match in HOOK.finditer(code):
        found.add(line_of(match.start()))
    for match in SELF_SIGNAL.finditer(code):
        found.add(line_of(match.start()))
    for match in PROCESS.finditer(code):
        name, qualified = match.group("name"), bool(match.group("std"))
        before = match.group("before").strip()
        if name == "terminate" and not qualified:
            continue  # a thread's or a task's Terminate-like call of its own
        if before in (".", "->"):
            continue  # a member: an event loop's exit, a thread's terminate
        if before == "::" and name not in ("_exit", "exit", "abort", "_Exit"):
            continue
        if not qualified and before != "::" and not is_call(code, match.start("name")):
            continue  # a declaration such as `void exit(int)` or a member named so
        found.add(line_of(match.start("name")))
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
        for number in sites(text):
            key = (relative, lines[number - 1].strip())
            if key in allowed:
                used.add(key)
            else:
                found.append(f"{relative}:{number}: ends the program: {lines[number - 1].strip()}")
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
        print("End the program through a road that asks TfrmHalyard::ConfirmShutdown first; a site "
              f"that may end it otherwise goes in {ALLOWED} with the reason.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
