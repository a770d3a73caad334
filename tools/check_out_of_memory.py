#!/usr/bin/env python3
"""Checks that memory that runs out is never taken for data anywhere in the program: every library
under lib/ and every program under projects/ is read, the floors of threads, transport, logging,
the platform and the user interface as well as those of the values and their services.

The code is read as tokens (comments and the insides of literals blanked first), never as the
letters of names. A handler of every failure is one that catches `...` or std::exception in any
spelling (`const std::exception&`, `exception const&`, `::std::exception`, `exception` where the
file says `using namespace std` or `using std::exception`). Outside the failure kit
(core/FailureKit.h and .cpp) and outside destructors, which must swallow, such a handler passes
only when

- its last statement is a bare `throw;` (or std::rethrow_exception(std::current_exception())),
  after whatever clean-up, and nothing else leaves it (no return, break, continue or goto): the
  failure goes on as it came; or
- its first statement is the kit's pass-on call (PassOnOutOfMemory, or RaiseInPlaceOf, which
  passes memory on and raises the handler's own class for every other failure): whatever it
  answers after that is an answer to a failure of the data; or its last statement is
  RaiseInPlaceOf after clean-up, and nothing else leaves it; or
- its first statement keeps the failure itself, as it came (`pending = std::current_exception();`),
  to be raised again where the failure can be taken: memory that ran out stays what it is.

Destructors are read too: there a handler of every failure may swallow, but a try whose handlers
take none of every failure (only `catch (const Exception&)`, say) is reported at its `try`, as
memory that runs out passes it and ends the program from the destructor; the destructor's step
runs under RunWithoutRaising instead.

A handler of std::bad_alloc (or std::bad_array_new_length) passes only when it ends with a bare
`throw;` or carries the failure as above: one that answers a value takes memory that ran out for
data. A handler of every failure after such a handler of the same try, and one inside a handler
that ends with a bare `throw;` (a clean-up on the failure's way out), pass: memory has gone on.

Everything else, a translation that raises its own class for any failure included, is reported.
The tops of threads, pools and service passes and the steps that must not raise use the kit's
RunThreadTop, RunServicePass, RunHandingFailureOn and RunWithoutRaising, which hold no handler
here. A handler that must swallow for another reason is listed in out_of_memory_allowed.txt
beside this file, one "path | code of the catch's line | why" a line, an entry for each handler;
an entry that no longer matches a handler is reported too. Usage: check_out_of_memory.py
[repository root]; exit status 1 and one line per handler (path:line: code) when any is found.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_plain_text import blank_comments_and_strings  # noqa: E402

FOLDERS = ("lib", "projects")
SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".inc")
ALLOWED = os.path.join("tools", "out_of_memory_allowed.txt")
# The failure kit: the one place where a handler of every failure may swallow.
KIT = ("lib/core/FailureKit.h", "lib/core/FailureKit.cpp")

TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w'.]*|\.\.\.|::|->|&&|\|\||[^\s]")
# The kit's calls a handler may start with.
PASS_ON = ("PassOnOutOfMemory", "RaiseInPlaceOf")
LEAVES = ("return", "break", "continue", "goto", "co_return")
QUALIFIERS = ("const", "volatile")
DESTRUCTOR_TAIL = ("noexcept", "override", "final")


class Token:
    __slots__ = ("text", "line")

    def __init__(self, text, line):
        self.text = text
        self.line = line


def tokenize(code):
    """The tokens of comment- and literal-blanked code, each with its line."""
    tokens = []
    line = 1
    last = 0
    for match in TOKEN.finditer(code):
        line += code.count("\n", last, match.start())
        last = match.start()
        tokens.append(Token(match.group(), line))
    return tokens


def match_forward(tokens, at, opener, closer):
    """The index of the token that closes the bracket at `at`."""
    depth = 0
    for i in range(at, len(tokens)):
        if tokens[i].text == opener:
            depth += 1
        elif tokens[i].text == closer:
            depth -= 1
            if depth == 0:
                return i
    return len(tokens) - 1


def match_backward(tokens, at, opener, closer):
    """The index of the token that opens the bracket closed at `at`."""
    depth = 0
    for i in range(at, -1, -1):
        if tokens[i].text == closer:
            depth += 1
        elif tokens[i].text == opener:
            depth -= 1
            if depth == 0:
                return i
    return -1


def uses_std(tokens):
    """The names of namespace std the file may spell without `std::`: `exception` and
    `bad_alloc` after `using namespace std;`, each after its own `using std::name;`."""
    names = set()
    texts = [t.text for t in tokens]
    for i, text in enumerate(texts):
        if text != "using":
            continue
        if texts[i + 1:i + 4] == ["namespace", "std", ";"]:
            names.update(("exception", "bad_alloc", "bad_array_new_length"))
        elif texts[i + 1:i + 3] == ["std", "::"] and i + 4 < len(texts) and texts[i + 4] == ";":
            names.add(texts[i + 3])
        elif texts[i + 1:i + 4] == ["::", "std", "::"] and i + 5 < len(texts) and \
                texts[i + 5] == ";":
            names.add(texts[i + 4])
    return names


def caught_kind(parameter, plain_std):
    """'every' for a catch of every failure, 'memory' for one of std::bad_alloc, else None."""
    texts = [t.text for t in parameter if t.text not in QUALIFIERS and t.text not in ("&", "&&")]
    if texts == ["..."]:
        return "every"
    # The name the handler gives the exception, if any.
    if len(texts) >= 2 and re.match(r"[A-Za-z_]\w*$", texts[-1]) and texts[-2] != "::":
        texts = texts[:-1]
    if texts and texts[0] == "::":
        texts = texts[1:]
    if texts[:2] == ["std", "::"] and len(texts) == 3:
        name = texts[2]
    elif len(texts) == 1 and texts[0] in plain_std:
        name = texts[0]
    else:
        return None
    if name == "exception":
        return "every"
    if name in ("bad_alloc", "bad_array_new_length"):
        return "memory"
    return None


def statements(body):
    """The tokens of each statement at the top of a block's body (a nested block, with the head
    that owns it, counts as one statement)."""
    result = []
    current = []
    depth = 0
    for token in body:
        current.append(token)
        if token.text in "({[":
            depth += 1
        elif token.text in ")}]":
            depth -= 1
            if depth == 0 and token.text == "}":
                # A block ends a statement unless more of the same statement follows (else,
                # catch, a lambda's call); the caller only looks at the first and the last.
                result.append(current)
                current = []
        elif token.text == ";" and depth == 0:
            result.append(current)
            current = []
    if current:
        result.append(current)
    return result


def qualified_call(statement, names):
    """Whether `statement` is a call of one of `names`, alone or as halyard::name."""
    texts = [t.text for t in statement]
    while texts[:1] == ["::"] or texts[:2] == ["halyard", "::"]:
        texts = texts[1:] if texts[0] == "::" else texts[2:]
    return len(texts) >= 3 and texts[0] in names and texts[1] == "(" and texts[-1] == ";"


def ends_rethrowing(body):
    """Whether the last statement of a handler's body is a bare rethrow and nothing leaves it
    otherwise."""
    if any(t.text in LEAVES for t in body):
        return False
    parts = statements(body)
    if not parts:
        return False
    last = [t.text for t in parts[-1]]
    return last == ["throw", ";"] or last == ["std", "::", "rethrow_exception", "(", "std", "::",
                                              "current_exception", "(", ")", ")", ";"]


def starts_passing_on(body):
    parts = statements(body)
    return bool(parts) and qualified_call(parts[0], PASS_ON)


def ends_raising_in_place(body):
    """Whether a handler's last statement is the kit's translation (RaiseInPlaceOf), after
    clean-up, and nothing leaves it otherwise."""
    if any(t.text in LEAVES for t in body):
        return False
    parts = statements(body)
    return bool(parts) and qualified_call(parts[-1], ("RaiseInPlaceOf",))


def starts_carrying(body):
    """Whether a handler's first statement keeps the failure itself, as it came, to be raised
    again where it can be taken (`pending = std::current_exception();`)."""
    parts = statements(body)
    if not parts:
        return False
    texts = [t.text for t in parts[0]]
    tail = ["=", "std", "::", "current_exception", "(", ")", ";"]
    return len(texts) > len(tail) and texts[-len(tail):] == tail and "(" not in texts[:-len(tail)]


def destructor_braces(tokens):
    """The indexes of the opening braces of destructors' bodies."""
    braces = set()
    for i, token in enumerate(tokens):
        if token.text != "{":
            continue
        j = i - 1
        while j >= 0 and tokens[j].text in DESTRUCTOR_TAIL:
            j -= 1
        # noexcept(...) after the parameters.
        if j >= 0 and tokens[j].text == ")" and j > 0:
            k = match_backward(tokens, j, "(", ")")
            if k > 0 and tokens[k - 1].text == "noexcept":
                j = k - 2
                while j >= 0 and tokens[j].text in DESTRUCTOR_TAIL:
                    j -= 1
        if j < 0 or tokens[j].text != ")":
            continue
        k = match_backward(tokens, j, "(", ")")
        if k < 2:
            continue
        if tokens[k - 1].text.isidentifier() and tokens[k - 2].text == "~":
            braces.add(i)
    return braces


class Handler:
    __slots__ = ("catch", "kind", "body_start", "body_end", "previous")

    def __init__(self, catch, kind, body_start, body_end, previous):
        self.catch = catch
        self.kind = kind
        self.body_start = body_start
        self.body_end = body_end
        self.previous = previous  # the handler of the same try before this one, or None


def handlers(tokens, plain_std):
    found = []
    last_by_close = {}
    for i, token in enumerate(tokens):
        if token.text != "catch" or i + 1 >= len(tokens) or tokens[i + 1].text != "(":
            continue
        close = match_forward(tokens, i + 1, "(", ")")
        if close + 1 >= len(tokens) or tokens[close + 1].text != "{":
            continue
        end = match_forward(tokens, close + 1, "{", "}")
        kind = caught_kind(tokens[i + 2:close], plain_std)
        previous = last_by_close.get(i - 1)
        handler = Handler(i, kind, close + 1, end, previous)
        last_by_close[end] = handler
        found.append(handler)
    return found


def narrow_tries(tokens, every, within):
    """The indexes of the `try`s inside the ranges `within` none of whose handlers takes every
    failure."""
    by_catch = {h.catch: h for h in every}
    found = []
    for i, token in enumerate(tokens):
        if token.text != "try" or i + 1 >= len(tokens) or tokens[i + 1].text != "{":
            continue
        if not any(start < i < end for start, end in within):
            continue
        at = match_forward(tokens, i + 1, "{", "}") + 1
        kinds = []
        while at in by_catch:
            kinds.append(by_catch[at].kind)
            at = by_catch[at].body_end + 1
        if kinds and "every" not in kinds:
            found.append(i)
    return found


def sites(text, plain_std_extra=()):
    """(line, text of the line) of each handler that may take memory that ran out for data, and
    of each try in a destructor that lets it pass."""
    if "catch" not in text:
        return []
    code = blank_comments_and_strings(text)
    tokens = tokenize(code)
    plain_std = uses_std(tokens) | set(plain_std_extra)
    lines = text.split("\n")
    every = handlers(tokens, plain_std)
    destructors = [(b, match_forward(tokens, b, "{", "}")) for b in destructor_braces(tokens)]
    narrow = [(tokens[i].line, lines[tokens[i].line - 1].strip())
              for i in narrow_tries(tokens, every, destructors)]
    rethrowing = [(h.body_start, h.body_end) for h in every
                  if ends_rethrowing(tokens[h.body_start + 1:h.body_end])]
    found = []
    for handler in every:
        if handler.kind is None:
            continue
        body = tokens[handler.body_start + 1:handler.body_end]
        at = handler.catch
        if any(start < at < end for start, end in destructors):
            continue
        if ends_rethrowing(body):
            continue
        if starts_carrying(body):
            continue
        if handler.kind == "every":
            if starts_passing_on(body) or ends_raising_in_place(body):
                continue
            earlier = handler.previous
            passed_on = False
            while earlier is not None:
                earlier_body = tokens[earlier.body_start + 1:earlier.body_end]
                if earlier.kind == "memory" and (ends_rethrowing(earlier_body) or
                                                 starts_carrying(earlier_body)):
                    passed_on = True
                earlier = earlier.previous
            if passed_on:
                continue
            if any(start < at < end for start, end in rethrowing):
                continue
        else:
            if any(start < at < end for start, end in rethrowing):
                continue
        line = tokens[at].line
        found.append((line, lines[line - 1].strip()))
    return sorted(found + narrow)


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
                if rel in KIT:
                    continue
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
        print(f"{len(reports)} handler(s) may take memory that ran out for data, or let it end the "
              "program from a destructor: end each with a "
              "bare throw;, start it with PassOnOutOfMemory() or RaiseInPlaceOf() "
              "(core/FailureKit.h), run a top through the kit (RunThreadTop, RunServicePass, "
              "RunHandingFailureOn, RunWithoutRaising), catch the data's errors by their classes, "
              f"or list it in {ALLOWED} with the reason it must swallow", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
