#!/usr/bin/env python3
"""Checks that memory that runs out is never taken for data anywhere in the program: every library
under lib/ and every program under projects/ is read, the floors of threads, transport, logging,
the platform and the user interface as well as those of the values and their services.

A handler that catches every exception (`catch (...)`, `catch (const std::exception&)` in
any spelling) and goes on with something in the failure's place (a value, a default, a null
flavor, a logged line) starts with PassOnOutOfMemory (core/Exception.h), so that std::bad_alloc
leaves it as it came. These handlers are outside the rule:

- one that never goes on: its last statement throws (`throw;`, a throw of another exception,
  RaiseOuterException, std::rethrow_exception) and no return, break or continue leaves it;
- one that carries the exception as it is (std::current_exception()) to be raised elsewhere;
- one that follows a handler of std::bad_alloc of the same try;
- one in a destructor, which must swallow, or in a handler that never goes on, whose failure
  goes on whatever its clean-up meets;
- one after a try that only writes a log line, itself empty or writing one: a log that fails is
  no answer;
- one that only shows the failure to the person (an error box, a warning, the window's own
  ShowError or ReportError, each given the failure) and at most returns with no value: the failure
  is reported as a failure, and nothing is put in its place.

A handler that must swallow for another reason (the top of a thread, a step of a destruction that
is no destructor) is listed in out_of_memory_allowed.txt beside this file, one
"path | code of the catch's line | why" a line, an entry for each handler; an entry that no
longer matches a handler is reported too. Usage: check_out_of_memory.py [repository root]; exit
status 1 and one line per handler (path:line: code) when any is found.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_plain_text import blank_comments_and_strings  # noqa: E402

FOLDERS = ("lib", "projects")
SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".inc")
ALLOWED = os.path.join("tools", "out_of_memory_allowed.txt")

CATCH = re.compile(r"\bcatch\s*\(")
EVERY = re.compile(r"^(?:\.\.\.|(?:const\s+)?(?:::)?std::exception\s*(?:const\s*)?&?\s*\w*)$")
OUT_OF_MEMORY = re.compile(r"^(?:const\s+)?(?:::)?std::bad_alloc\b")
PASSES_ON = re.compile(r"^\s*(?:(?:::)?halyard::)?PassOnOutOfMemory\s*\(")
CARRIES = re.compile(r"\bstd::current_exception\s*\(")
# The last statement of a handler that never goes on.
ENDS_RAISING = re.compile(r"(?:\bthrow\b[^;]*|\b(?:RaiseOuterException|std::rethrow_exception|"
                          r"Raise\w*)\s*\([^;]*|->Raise\s*\(\s*\)|\.Raise\s*\(\s*\));\s*$")
# A statement that writes a log line, and one that leaves before it.
LOGS = re.compile(r"[Ll]og")
EARLY_OUT = re.compile(r"^(?:if\s*\(.*\)\s*)?return$")
# A way out of a handler other than raising.
LEAVES = re.compile(r"\b(?:return|continue|break|goto)\b")
# A statement that shows the failure to the person, and a return with no value.
SHOWS = re.compile(r"^(?:\w+\s*(?:\.|->)\s*)*(?:(?:ShowMessageBox|ShowBelowOnTop)\s*\(\s*"
                   r"TMsgDlgType::mtError\b|ShowPlainMessageBox\s*\((?:[^,;]*,)?\s*"
                   r"QMessageBox::Critical\b|"
                   r"(?:ShowError|ShowWarning|ShowFailure|ReportError)\s*\()")
DESTRUCTOR = re.compile(r"~\s*[A-Za-z_]\w*\s*\(\s*\)[^(){};]*$")


def closing(code, at, opener, closer):
    """The index of the bracket that closes the one at `at`."""
    depth = 0
    for i in range(at, len(code)):
        if code[i] == opener:
            depth += 1
        elif code[i] == closer:
            depth -= 1
            if depth == 0:
                return i
    return len(code)


def opening(code, at, opener, closer):
    """The index of the bracket that opens the one closed at `at`."""
    depth = 0
    for i in range(at, -1, -1):
        if code[i] == closer:
            depth += 1
        elif code[i] == opener:
            depth -= 1
            if depth == 0:
                return i
    return -1


def earlier_clauses(code, at):
    """The caught types of the clauses of the same try before the catch at `at`."""
    types = []
    j = at - 1
    while True:
        while j >= 0 and code[j].isspace():
            j -= 1
        if j < 0 or code[j] != "}":
            return types
        start = opening(code, j, "{", "}")
        k = start - 1
        while k >= 0 and code[k].isspace():
            k -= 1
        if k < 0 or code[k] != ")":
            return types
        paren = opening(code, k, "(", ")")
        window = max(0, paren - 40)
        head = re.search(r"\bcatch\s*$", code[window:paren])
        if not head:
            return types
        types.append(" ".join(code[paren + 1:k].split()))
        j = window + head.start() - 1


def in_destructor(code, at):
    """Whether the catch at `at` lies in the body of a destructor."""
    depth_stack = []
    for i in range(at):
        c = code[i]
        if c == "{":
            depth_stack.append(i)
        elif c == "}" and depth_stack:
            depth_stack.pop()
    for brace in depth_stack:
        start = max(code.rfind(";", 0, brace), code.rfind("{", 0, brace), code.rfind("}", 0, brace))
        header = " ".join(code[start + 1:brace].split())
        if DESTRUCTOR.search(header):
            return True
    return False


def try_block_before(code, at):
    """The text of the try block whose handlers include the catch at `at`, or None."""
    j = at - 1
    while True:
        while j >= 0 and code[j].isspace():
            j -= 1
        if j < 0 or code[j] != "}":
            return None
        start = opening(code, j, "{", "}")
        k = start - 1
        while k >= 0 and code[k].isspace():
            k -= 1
        if code[max(0, k - 2):k + 1] == "try" and not (k >= 3 and (code[k - 3].isalnum() or
                                                                 code[k - 3] == "_")):
            return code[start + 1:j]
        if k < 0 or code[k] != ")":
            return None
        paren = opening(code, k, "(", ")")
        window = max(0, paren - 40)
        head = re.search(r"\bcatch\s*$", code[window:paren])
        if not head:
            return None
        j = window + head.start() - 1


def only_logs(block):
    """Whether every statement of a try block writes a log line (or leaves it early)."""
    statements = [s.strip(" \t\n{}") for s in block.split(";")]
    statements = [s for s in statements if s]
    return bool(statements) and all(LOGS.search(s) or EARLY_OUT.match(s) for s in statements)


def only_shows(body):
    """Whether a handler only shows the failure to the person and at most returns with no value."""
    statements = [s.strip(" \t\n{}") for s in body.split(";")]
    statements = [s for s in statements if s]
    return bool(statements) and any(SHOWS.match(s) for s in statements) and all(
        SHOWS.match(s) or s == "return" for s in statements)


def sites(text):
    """(line, text of the line) of each handler that may take memory that ran out for data."""
    if "catch" not in text:
        return []
    code = blank_comments_and_strings(text)
    lines = text.split("\n")
    found = []
    # The bodies of the handlers that never go on: a handler inside one (a clean-up that must not
    # replace the failure) lets the failure being handled go on.
    raising = []
    for match in CATCH.finditer(code):
        brace = code.find("{", closing(code, match.end() - 1, "(", ")"))
        end = closing(code, brace, "{", "}")
        body = code[brace + 1:end]
        if ENDS_RAISING.search(body) and not LEAVES.search(body):
            raising.append((brace, end))
    for match in CATCH.finditer(code):
        paren = match.end() - 1
        end = closing(code, paren, "(", ")")
        caught = " ".join(code[paren + 1:end].split())
        if not EVERY.match(caught):
            continue
        brace = code.find("{", end)
        body = code[brace + 1:closing(code, brace, "{", "}")]
        never_goes_on = ENDS_RAISING.search(body) and not LEAVES.search(body)
        if PASSES_ON.match(body) or CARRIES.search(body) or never_goes_on or only_shows(body):
            continue
        if any(OUT_OF_MEMORY.match(t) for t in earlier_clauses(code, match.start())):
            continue
        if in_destructor(code, match.start()):
            continue
        if any(start < match.start() < end for start, end in raising):
            continue
        block = try_block_before(code, match.start())
        if block is not None and only_logs(block) and (not body.strip() or only_logs(body)):
            continue
        line = code.count("\n", 0, match.start()) + 1
        found.append((line, lines[line - 1].strip()))
    return found


def read_allowed(root):
    allowed = []
    path = os.path.join(root, ALLOWED)
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [part.strip() for part in line.split(" | ")]
            if len(parts) != 3 or not all(parts):
                raise SystemExit(f"{ALLOWED}:{number}: expected 'path | code | why'")
            allowed.append((parts[0], parts[1], number))
    return allowed


def check_tree(root):
    reports = []
    allowed = read_allowed(root)
    used = set()
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(base, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for line, code in sites(text):
                    entry = next((e for e in allowed
                                  if e[0] == rel and e[1] == code and e[2] not in used), None)
                    if entry:
                        used.add(entry[2])
                        continue
                    reports.append(f"{rel}:{line}: {code}")
    for rel, code, number in allowed:
        if number not in used:
            reports.append(f"{ALLOWED}:{number}: no such handler: {rel} | {code}")
    return reports


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    reports = check_tree(root)
    for report in reports:
        print(report)
    if reports:
        print(f"{len(reports)} handler(s) may take memory that ran out for data: start each with "
              "PassOnOutOfMemory() (core/Exception.h), catch the data's errors by their classes, "
              f"or list it in {ALLOWED} with the reason it must swallow", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
