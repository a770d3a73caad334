#!/usr/bin/env python3
"""Checks that every window the user-interface code opens modally opens over a window of the
program's: the one that asked, or, with none, the one DialogOwnerWindow gives (the main window
kept on top among them), so that no modal window hides behind a window kept on top; that no
window takes a fixed first size that a small screen cannot show whole; and that no window or
pop-up takes a computed size or place past its screen.

In lib/ui, the lib/*_ui libraries and projects/, each modal run of a window goes through the
owner route of lib/ui/placement/WindowOwner.h:

- a window run by exec() (`form.exec()`, `form->exec()`, or `exec()` in a member of the window's
  class) is given to BelongToWindow (`BelongToWindow(form, ...)`, `BelongToWindow(*form, ...)`,
  `BelongToWindow(*this, ...)`) earlier in the same function, or is made with an owner known to be
  a window: `this` (the window or frame that asks), ShownOwnerWindow(...), DialogOwnerWindow() or
  a widget's window() among its arguments; a window held in a member is given to BelongToWindow
  anywhere in its file;
- a window given application or window modality (setWindowModality(Qt::ApplicationModal),
  setWindowModality(Qt::WindowModal), setModal(true)) and then shown by show() in the same
  function is run modally as exec() runs it, and takes the same route;
- a dialog of Qt's opened by a static call (QFileDialog::get..., QInputDialog::get...) takes such
  an owner as its first argument.

A first size written as numbers (resize, setFixedSize, setMinimumSize, the size of a
setGeometry) that is wider or taller than a 1024 by 768 screen with a 32-pixel panel shows, with
the window manager's frame around it (kWindowFrameRoom), goes through ResizeWithinScreen, which
cuts it to the screen the window opens on.

Every computed size or place of a top-level window or pop-up (resize, move or setGeometry with
anything but numbers) goes through the screen's rule of lib/ui/placement/ScreenRule.h
(ResizeWithinScreen, PlaceWithinScreen, CentreWithinScreen, all by RectWithinArea), which keeps the
whole window, its frame's room with it, within the available area of its screen: a member of a
window class (one derived from a window class of Qt's, or given window flags by its own code)
resizing or moving itself, a window of such a class resized or moved by another, and a window of
no known type placed in a function that reads a screen's area.

An owner that may be null (a parameter, QApplication::activeWindow(), which is null while the
program is not the active one) is not enough by itself. Event loops, drags and menus run by exec()
are not windows. A site whose route lies elsewhere (a window given to BelongToWindow by the one
that makes it) is listed in modal_owners_allowed.txt beside this file, one "path | code of the
line | why" a line; an entry that no longer matches a site is reported too. Usage:
check_modal_owners.py [repository root]; exit status 1 and one line per site (path:line: what:
code) when any is found.
"""

import os
import re
import sys

FOLDERS = ("lib", "projects")
SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
ALLOWED = os.path.join("tools", "modal_owners_allowed.txt")

# The area a small screen has for windows, and the room a window manager's frame takes.
SMALL_SCREEN = (1024, 768 - 32)
FRAME_ROOM = 40
FIXED_SIZE = re.compile(r"\b(?:resize|setFixedSize|setMinimumSize)\s*\(\s*(?:QSize\s*\(\s*)?"
                        r"(\d+)\s*,\s*(\d+)\s*\)|\bsetGeometry\s*\([^(),]+,[^(),]+,\s*(\d+)\s*,"
                        r"\s*(\d+)\s*\)")
EXEC = re.compile(r"(?:\b([A-Za-z_]\w*)\s*(\.|->)\s*)?(?<![:\w])exec\s*\(\s*\)")
SHOW = re.compile(r"(?:\b([A-Za-z_]\w*)\s*(\.|->)\s*)?(?<![:\w])show\s*\(\s*\)")
MODALITY = (r"(?:setWindowModality\s*\(\s*Qt::(?:ApplicationModal|WindowModal)\s*\)|"
            r"setModal\s*\(\s*true\s*\))")
STATIC_DIALOG = re.compile(r"\b(?:QFileDialog|QInputDialog|QColorDialog|QFontDialog)::get\w*\s*\(")
GEOMETRY = re.compile(r"(?:\b([A-Za-z_]\w*)\s*(\.|->)\s*|\bthis\s*->\s*|(?<![\w.>:]))"
                      r"(resize|move|setGeometry)\s*\(")
# A size or place written as numbers alone (the first-size check reads those).
NUMBERS_ONLY = re.compile(r"^[\s\d,]*$|^\s*Q(?:Size|Point|Rect)\s*\([\s\d,]*\)\s*$")
# The one rule of lib/ui/placement/ScreenRule.h for where a window goes.
RULE = re.compile(r"\b(?:ResizeWithinScreen|PlaceWithinScreen|CentreWithinScreen|SizeWithinScreen|"
                  r"RectWithinArea)\s*\(")
# A place worked out by hand from a screen's area.
SCREEN_AREA = re.compile(r"\bavailableGeometry\s*\(|\bDesktopRect\s*\(|\bscreenAt\s*\(")
WINDOW_BASES = {"QDialog", "QMainWindow", "QMessageBox", "QProgressDialog", "QWizard",
                "QFileDialog", "QInputDialog", "QColorDialog", "QFontDialog", "QErrorMessage"}
CLASS_BASE = re.compile(r"\bclass\s+(?:\w+\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?:\s*"
                        r"(?:public|protected|private)?\s*(?:virtual\s+)?([\w:]+)")
# A class whose own code makes it a window: window flags in its constructor's base call or set
# in one of its members.
WINDOW_FLAGS = r"Qt::(?:Window|Dialog|Tool|Popup|ToolTip|SplashScreen|Sheet)\b"
MEMBER = re.compile(r"^(?:[\w:<>,*& \t]+[ \t])?~?([A-Za-z_]\w*)::~?[A-Za-z_]\w*\s*\(", re.M)
# The types whose exec() runs no window of its own.
NOT_WINDOWS = re.compile(r"^(?:QEventLoop|QDrag|QMenu|QApplication|QCoreApplication|"
                         r"QGuiApplication|QThread)$")
TOP_LEVEL = re.compile(r"^(?!namespace\b|using\b|template\b)[A-Za-z_~][^\n;]*$", re.M)
# An owner known to be a shown window, or a widget that asks.
KNOWN_OWNER = re.compile(r"(?<![\w.>])this\b|\bShownOwnerWindow\s*\(|\bDialogOwnerWindow\s*\(|"
                         r"(?:\.|->)\s*window\s*\(\s*\)|&\s*F[A-Z]\w*\b")


def code_of(text):
    """The text with comments and string literals blanked, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or
                                                          text[i - 1] == "_")):
            # A raw string: blanked to its closing delimiter, its line breaks kept.
            open_paren = text.find("(", i + 2)
            close = ")" + text[i + 2:open_paren] + '"' if open_paren >= 0 else '"'
            j = text.find(close, open_paren + 1 if open_paren >= 0 else i + 2)
            j = n if j < 0 else j + len(close)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if j < n and text[j] == "\n":
                # A literal that goes on past its line (a raw string): the line break is kept.
                out.append(c + " " * (j - i - 1))
                i = j
            else:
                out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
                i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def function_start(code, at):
    """Where the definition around `at` starts: the last line before it that starts at the
    margin with a name (functions are written at the margin, namespaces do not indent)."""
    for match in reversed(list(TOP_LEVEL.finditer(code, 0, at))):
        return match.start()
    return 0


def arguments_after(code, open_paren):
    """The text between the parenthesis at `open_paren` and its match."""
    depth = 0
    for i in range(open_paren, len(code)):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return code[open_paren + 1:i]
    return code[open_paren + 1:]


def declaration(body, name):
    """The type and the constructor's arguments of `name` as the function body declares it:
    (type, arguments) or None."""
    patterns = (
        r"\b([A-Z]\w*(?:::\w+)*)\s+" + name + r"\s*(\()",
        r"\b([A-Z]\w*(?:::\w+)*)\s+" + name + r"\s*(\{)",
        r"\b([A-Z]\w*(?:::\w+)*)\s+" + name + r"\s*;",
        r"\bauto\s*\*?\s*" + name + r"\s*=\s*(?:std::make_unique\s*<\s*|new\s+)([A-Z]\w*(?:::\w+)*)"
        r"\s*>?\s*(\()",
        r"\b(?:std::unique_ptr\s*<\s*)?([A-Z]\w*(?:::\w+)*)\s*>?\s*\*?\s*" + name +
        r"\s*=\s*(?:std::make_unique\s*<\s*\w+\s*>|new\s+\w+)\s*(\()",
    )
    found = None
    for pattern in patterns:
        for match in re.finditer(pattern, body):
            if found is None or match.start() > found[2]:
                args = ""
                if match.lastindex and match.lastindex >= 2:
                    opener = match.start(2)
                    if body[opener] == "(":
                        args = arguments_after(body, opener)
                    else:
                        end = body.find("}", opener)
                        args = body[opener + 1:end]
                found = (match.group(1), args, match.start())
    return None if found is None else (found[0], found[1])


def routed(body, name):
    target = r"\*\s*this" if name is None else r"\*?\s*" + re.escape(name)
    return re.search(r"\bBelongToWindow\s*\(\s*" + target + r"\s*,", body) is not None


def window_classes(root):
    """The classes of lib/ and projects/ that are top-level windows: those derived from a window
    class of Qt's, those whose own code gives them window flags, and the classes derived from
    either."""
    bases, flagged = {}, set()
    for folder in FOLDERS:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for file in files:
                if not file.endswith(SUFFIXES):
                    continue
                with open(os.path.join(directory, file), encoding="utf-8",
                          errors="replace") as handle:
                    code = code_of(handle.read())
                for match in CLASS_BASE.finditer(code):
                    bases[match.group(1)] = match.group(2).split("::")[-1]
                for match in re.finditer(r"\b([A-Za-z_]\w*)::\1\s*\(", code):
                    args = arguments_after(code, match.end() - 1)
                    after = code[match.end() + len(args) + 1:]
                    init = re.match(r"\s*:\s*[\w:]+\s*\(", after)
                    if init and re.search(WINDOW_FLAGS,
                                          arguments_after(after, init.end() - 1)):
                        flagged.add(match.group(1))
                for match in MEMBER.finditer(code):
                    body_start = code.find("{", match.end())
                    if body_start < 0 or ";" in code[match.end():body_start]:
                        continue
                    end = function_end(code, body_start)
                    if re.search(r"\bsetWindowFlags?\s*\([^;]*" + WINDOW_FLAGS,
                                 code[body_start:end]):
                        flagged.add(match.group(1))
    windows = set()
    for name in set(bases) | flagged:
        seen, at = set(), name
        while at and at not in seen:
            seen.add(at)
            if at in WINDOW_BASES or at in flagged:
                windows.add(name)
                break
            at = bases.get(at)
    return windows


def function_end(code, open_brace):
    """Where the braces opened at `open_brace` close."""
    depth = 0
    for i in range(open_brace, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(code)


def owner_class(code, start):
    """The class of the member function defined at `start`, or None."""
    line_end = code.find("{", start)
    match = MEMBER.match(code, start, line_end if line_end >= 0 else len(code))
    return match.group(1) if match else None


def check_file(path, rel, windows=frozenset()):
    with open(path, encoding="utf-8", errors="replace") as handle:
        text = handle.read()
    code = code_of(text)
    lines = text.split("\n")
    found = []

    def line_of(offset):
        return code.count("\n", 0, offset) + 1

    def owned(name, body):
        """Whether the window `name` (None: the function's own window) run at the end of `body`
        goes through the owner route."""
        if name is None:
            return routed(body, None)
        decl = declaration(body, name)
        if decl is not None:
            kind, args = decl
            if NOT_WINDOWS.match(kind.split("::")[-1]):
                return True
            return routed(body, name) or KNOWN_OWNER.search(args) is not None
        return routed(body, name) or (name.startswith("F") and routed(code, name))

    for match in EXEC.finditer(code):
        body = code[function_start(code, match.start()):match.start()]
        if not owned(match.group(1), body):
            found.append((line_of(match.start()), "a window run without an owner"))

    # A window given application or window modality and then shown is run modally as exec()
    # runs it, only without a loop of its own.
    for match in SHOW.finditer(code):
        name = match.group(1)
        body = code[function_start(code, match.start()):match.start()]
        receiver = r"(?:(?<![\w.>])|\bthis\s*->\s*)" if name is None else \
            r"\b" + re.escape(name) + r"\s*(?:\.|->)\s*"
        if not re.search(receiver + MODALITY, body):
            continue
        if not owned(name, body):
            found.append((line_of(match.start()), "a modal window shown without an owner"))

    for match in STATIC_DIALOG.finditer(code):
        args = arguments_after(code, match.end() - 1)
        depth, first = 0, ""
        for c in args:
            if c in "(<[{":
                depth += 1
            elif c in ")>]}":
                depth -= 1
            elif c == "," and depth == 0:
                break
            first += c
        if not KNOWN_OWNER.search(first):
            found.append((line_of(match.start()), "a dialog of Qt's without an owner"))

    for match in FIXED_SIZE.finditer(code):
        width = int(match.group(1) or match.group(3))
        height = int(match.group(2) or match.group(4))
        if width + FRAME_ROOM > SMALL_SCREEN[0] or height + FRAME_ROOM > SMALL_SCREEN[1]:
            found.append((line_of(match.start()), "a first size past a small screen"))

    # Every computed size or place of a top-level window or pop-up goes through the one rule: a
    # member of a window class resizing or moving itself, a window of such a class resized or
    # moved by another, and any window placed from a screen's area worked out by hand.
    if rel != "lib/ui/placement/ScreenRule.cpp":
        for match in GEOMETRY.finditer(code):
            name = None if match.group(1) == "this" else match.group(1)
            args = arguments_after(code, match.end() - 1)
            if NUMBERS_ONLY.match(args) or RULE.search(args):
                continue
            start = function_start(code, match.start())
            body = code[start:match.start()]
            whole = code[start:function_end(code, code.find("{", start))] \
                if code.find("{", start) >= 0 else body
            if name is None:
                on_window = owner_class(code, start) in windows
                known = on_window
            else:
                decl = declaration(body, name)
                known = decl is not None and decl[0].split("::")[-1] not in ("QWidget", "auto")
                on_window = known and decl[0].split("::")[-1] in windows
            # A widget of a type known not to be a window (a line edit over a view) is no window
            # for a screen's area either.
            if on_window or (not known and SCREEN_AREA.search(whole)):
                found.append((line_of(match.start()), "a window placed without the screen's rule"))

    return [(rel, line, what, lines[line - 1].strip()) for line, what in found]


def read_allowed(root):
    allowed = []
    path = os.path.join(root, ALLOWED)
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            parts = [part.strip() for part in line.split("|")]
            if len(parts) < 3 or not parts[2]:
                raise SystemExit(f"{ALLOWED}:{number}: expected 'path | code | why'")
            allowed.append((parts[0], parts[1], number))
    return allowed


def ui_file(rel):
    parts = rel.split("/")
    if parts[0] == "projects":
        return True
    return len(parts) > 2 and parts[0] == "lib" and (parts[1] == "ui" or parts[1].endswith("_ui"))


def check_tree(root):
    sites = []
    windows = window_classes(root)
    for folder in FOLDERS:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for file in sorted(files):
                if not file.endswith(SUFFIXES):
                    continue
                path = os.path.join(directory, file)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if ui_file(rel):
                    sites.extend(check_file(path, rel, windows))
    allowed = read_allowed(root)
    used = set()
    reports = []
    for rel, line, what, code in sorted(sites):
        entry = next((e for e in allowed if e[0] == rel and e[1] == code), None)
        if entry is not None:
            used.add(entry[2])
            continue
        reports.append(f"{rel}:{line}: {what}: {code}")
    for rel, code, number in allowed:
        if number not in used:
            reports.append(f"{ALLOWED}:{number}: no such site: {rel} | {code}")
    return reports


def main(argv):
    root = argv[1] if len(argv) > 1 else os.getcwd()
    reports = check_tree(root)
    for report in reports:
        print(report)
    return 1 if reports else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
