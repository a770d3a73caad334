#!/usr/bin/env python3
"""Checks that the user interface shows a text from outside the program (a server's reply, a
message, a file, an archetype, a setting) as text, never as markup.

Qt renders a label, a message box, a tool tip or the prompt of one of its dialogs as rich text
whenever the text looks like markup, so every one of them in lib/ui, the lib/*_ui libraries and
projects/ goes through the plain-text widgets of lib/ui/PlainText.h:

- a label is made by NewPlainLabel, never as a QLabel of its own;
- a message box is a TPlainMessageBox or comes from ShowPlainMessageBox, never a QMessageBox or
  one of its static boxes;
- a tool tip (setToolTip, setTabToolTip, QToolTip::showText), a What's This text, an input
  dialog's prompt and a progress dialog's label pass their text through AsPlainText, unless it is
  a string literal written at the call with no markup in it (or clears the text); a model's
  Qt::ToolTipRole answer goes through AsPlainText or TextForRole;
- no widget is switched to rich or automatic text format;
- markup is shown through a document that reads no picture from a file or the network: a text
  document is a TEmbeddedOnlyTextDocument, never a QTextDocument made of its own;
- a text given to setHtml, insertHtml, QPlainTextEdit::appendHtml or
  QTextDocumentFragment::fromHtml is a string literal of the program's own or has every one of its
  outside parts escaped (EscapedForMarkup, toHtmlEscaped): each operand of a concatenation and
  each argument of an .arg(); a text given to QTextDocument::setMarkdown is a literal (escaping
  for HTML does not stop Markdown);
- the other sinks that read a text in automatic format take it through AsPlainText or as a
  literal without markup: QTextEdit::setText and append and a QTextEdit made with a text, the
  label text of QFormLayout::addRow, QWizardPage::setTitle and setSubTitle,
  QSplashScreen::showMessage and QErrorMessage::showMessage (the receiver's type is read from its
  declaration in the file or its header, or from a class of the file deriving from the type), and
  a QStaticText made or set with a text; a message box's informative text is set only on a
  TPlainMessageBox, which shows it as text;
- no QGraphicsTextItem (it shows markup; QGraphicsSimpleTextItem draws text), and no item
  delegate that paints its rows as markup (through a text document or setHtml).

Which texts are the program's own markup a search cannot tell, so the sites that show only that
(a link the program draws, a bold heading) are listed in plain_text_allowed.txt beside this file,
one "path | code of the line | why" a line; the label of such a site may take a text only with
its outside parts escaped (toHtmlEscaped) or from another listed line. An entry that no longer
matches a site is reported too. Usage: check_plain_text.py [repository root]; exit status 1 and
one line per site (path:line: what: code) when any is found.
"""

import os
import re
import subprocess
import sys

FOLDERS = ("lib", "projects")
SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
ALLOWED = os.path.join("tools", "plain_text_allowed.txt")
# The helpers themselves make the Qt widgets they stand for.
HELPER_FILES = ("lib/ui/PlainText.h", "lib/ui/PlainText.cpp")

LABEL = re.compile(r"\bnew\s+QLabel\b|\bQLabel\s+[A-Za-z_]\w*\s*[({;=]|"
                   r"\bpublic\s+QLabel\b|make_unique\s*<\s*QLabel\s*>")
MESSAGE_BOX = re.compile(r"\bQMessageBox::(?:information|warning|critical|question|about|aboutQt)"
                         r"\s*\(|\bnew\s+QMessageBox\b|\bQMessageBox\s+[A-Za-z_]\w*\s*[({;=]|"
                         r"\bpublic\s+QMessageBox\b|make_unique\s*<\s*QMessageBox\s*>")
RICH_FORMAT = re.compile(r"\bsetTextFormat\s*\(\s*Qt::(?:RichText|AutoText|MarkdownText)\b")
# Calls that show a text in automatic format, and which argument is that text (-1: the last).
TIP_CALLS = (
    (re.compile(r"\b(?:setToolTip|setTabToolTip|setItemToolTip|setWhatsThis|setLabelText)\s*\("), -1),
    (re.compile(r"\bQToolTip::showText\s*\("), 1),
    (re.compile(r"\bQInputDialog::get\w+\s*\("), 2),
    (re.compile(r"\bnew\s+QProgressDialog\s*\(|\bQProgressDialog\s+[A-Za-z_]\w*\s*\("), 0),
)
# A model's tool tip: what follows the role's name in its block must go through AsPlainText (or
# TextForRole, which does for that role).
TIP_ROLE = re.compile(r"\bQt::ToolTipRole\b")
PLAIN = re.compile(r"\bAsPlainText\s*\(")
PLAIN_FOR_ROLE = re.compile(r"\b(?:AsPlainText|TextForRole)\s*\(")
CLEARED = re.compile(r"^\s*(?:QString\s*\(\s*\)|\{\s*\}|\"\")\s*$")
# The program's own words written at the call: string literals, bare or in Qt's string makers.
LITERAL_MAKER = re.compile(r"\b(?:QStringLiteral|QLatin1String|QString::fromUtf8|"
                           r"QString::fromLatin1|QString|tr)\s*\(|\"\s*\"|[()\s]")
MARKUP = re.compile(r"<\s*/?\s*[A-Za-z!]")
RICH_LABEL_NAME = re.compile(r"\b([A-Za-z_]\w*)\s*=\s*new\s+QLabel\b")
LABEL_SET_TEXT = r"\b{}\s*->\s*setText\s*\("
ESCAPED = re.compile(r"\btoHtmlEscaped\s*\(")
# A text document made of its own (not a reference, a pointer or an enumeration of the class).
DOCUMENT = re.compile(r"\bnew\s+QTextDocument\b|\bQTextDocument\s+[A-Za-z_]\w*\s*[({;=]|"
                      r"make_unique\s*<\s*QTextDocument\s*>|\bpublic\s+QTextDocument\b")
GRAPHICS_TEXT = re.compile(r"\bnew\s+QGraphicsTextItem\b|\bQGraphicsTextItem\s+[A-Za-z_]\w*\s*[({;=]|"
                           r"make_unique\s*<\s*QGraphicsTextItem\s*>|\bpublic\s+QGraphicsTextItem\b")
# Calls that read their text as markup; the argument must be literal or escaped.
HTML_CALLS = re.compile(r"\b(?:setHtml|insertHtml|appendHtml|QTextDocumentFragment::fromHtml)\s*\(")
MARKUP_ESCAPED = re.compile(r"\b(?:toHtmlEscaped|EscapedForMarkup)\s*\(")
MARKDOWN_CALLS = re.compile(r"\bsetMarkdown\s*\(")
# Texts in automatic format on receivers of a type: the method, the types whose objects read the
# text so, and the argument (0: the first).
TYPED_TEXT_CALLS = (
    ("setText", ("QTextEdit", "QStaticText"), 0),
    ("append", ("QTextEdit",), 0),
    ("setTitle", ("QWizardPage",), 0),
    ("setSubTitle", ("QWizardPage",), 0),
    ("showMessage", ("QSplashScreen", "QErrorMessage"), 0),
)
TRACKED_TYPES = ("QTextEdit", "QStaticText", "QWizardPage", "QSplashScreen", "QErrorMessage",
                 "TPlainMessageBox")
TEXT_CONSTRUCTIONS = re.compile(r"\bnew\s+(?:QTextEdit|QStaticText)\s*\(|"
                                r"\b(?:QTextEdit|QStaticText)\s+[A-Za-z_]\w*\s*\(|"
                                r"(?<![\w:>.])QStaticText\s*\(")
FORM_ROW = re.compile(r"(?:->|\.)\s*addRow\s*\(")
# A first argument of addRow that is a text rather than a widget or a layout.
TEXTUAL = re.compile(r"^\s*(?:\"|QString\b|QStringLiteral\b|QLatin1String\b|tr\s*\(|"
                     r"AsPlainText\b)")
INFORMATIVE = re.compile(r"\bsetInformativeText\s*\(")
ERROR_HANDLER = re.compile(r"\bQErrorMessage::qtHandler\s*\(\s*\)\s*->\s*showMessage\s*\(")
# The wrappers that make a QString of what they hold, looked through to the parts inside.
STRING_WRAPPER = re.compile(r"^\s*(?:QString::fromStdString|QString::fromUtf8|QString::fromLatin1|"
                            r"QStringLiteral|QLatin1String|QString|tr)\s*\($")
DELEGATE = re.compile(r"\bclass\s+\w+\s*(?:final\s*)?:\s*public\s+"
                      r"(?:QStyledItemDelegate|QItemDelegate|QAbstractItemDelegate)\b")
DELEGATE_MARKUP = re.compile(r"\b(?:QTextDocument|TEmbeddedOnlyTextDocument|setHtml|"
                             r"QTextDocumentFragment)\b")


def candidate_files(root):
    """The checked sources relative to root: those git tracks or would add, else every file."""
    listed = []
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                                 "--exclude-standard", "--", *FOLDERS],
                                capture_output=True, text=True, check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        pass
    if not listed:
        for folder in FOLDERS:
            for base, dirs, files in os.walk(os.path.join(root, folder)):
                dirs[:] = [d for d in dirs if not d.startswith("build")]
                listed += [os.path.relpath(os.path.join(base, f), root) for f in files]
    return sorted(name.replace(os.sep, "/") for name in set(listed) if checked(name))


def checked(relative):
    parts = relative.replace(os.sep, "/").split("/")
    if not relative.endswith(SUFFIXES) or relative.replace(os.sep, "/") in HELPER_FILES:
        return False
    if parts[0] == "projects":
        return True
    return len(parts) > 2 and parts[0] == "lib" and (parts[1] == "ui" or parts[1].endswith("_ui"))


LITERAL_OR_COMMENT_START = re.compile(r"""[/R"']""")


def separates_digits(text, index):
    """Whether the quote at `index` is a digit separator: the token before it is a number."""
    start = index
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "_.'"):
        start -= 1
    token = text[start:index].lstrip(".")
    return bool(token) and token[0].isdigit()


def blank_comments_and_strings(text):
    """The text with comments removed and the insides of string and character literals blanked,
    lines and columns kept: names in them are not code."""
    out = []
    index, size = 0, len(text)
    while index < size:
        # Plain code up to the next character that may open a comment or a literal is kept whole.
        special = LITERAL_OR_COMMENT_START.search(text, index)
        if special is None:
            out.append(text[index:])
            break
        if special.start() > index:
            out.append(text[index:special.start()])
            index = special.start()
        char = text[index]
        if text.startswith("//", index):
            end = text.find("\n", index)
            end = size if end < 0 else end
            out.append(" " * (end - index))
            index = end
        elif text.startswith("/*", index):
            end = text.find("*/", index + 2)
            end = size if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[index:end]))
            index = end
        elif char == 'R' and text.startswith('R"', index) and (index == 0 or not
                                                              (text[index - 1].isalnum() or
                                                               text[index - 1] == "_")):
            open_paren = text.find("(", index)
            delimiter = text[index + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = size if end < 0 else end + len(delimiter) + 2
            out.append('"' + re.sub(r"[^\n]", " ", text[index + 1:end - 1]) + '"')
            index = end
        elif char == "'" and separates_digits(text, index):
            # A digit separator (1'000'000) opens no literal.
            out.append(char)
            index += 1
        elif char in "\"'":
            end = index + 1
            while end < size and text[end] != char and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            # A literal left open at the end of its line keeps the line's end.
            end = min(end + 1 if end < size and text[end] == char else end, size)
            out.append(char + " " * max(0, end - index - 2) + (char if end - index > 1 else ""))
            index = end
        else:
            out.append(char)
            index += 1
    return "".join(out)


def split_arguments(code, open_paren):
    """(start, end) offsets of each argument of the call whose parenthesis is at open_paren."""
    spans, depth, start = [], 0, open_paren + 1
    for index in range(open_paren, len(code)):
        char = code[index]
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth == 0:
                spans.append((start, index))
                return spans
        elif char == "," and depth == 1:
            spans.append((start, index))
            start = index + 1
    return spans


def shown_plain(code, text, span):
    """Whether the argument at `span` shows as text: it goes through AsPlainText, clears the text,
    or is a string literal of the program's own with no markup in it."""
    argument = code[span[0]:span[1]]
    if PLAIN.search(argument) or CLEARED.match(argument):
        return True
    return '"' in argument and not LITERAL_MAKER.sub("", argument) and \
        not MARKUP.search(text[span[0]:span[1]])


def top_level_split(expression, separator):
    """The parts of `expression` between the separators that lie outside every bracket."""
    parts, depth, start = [], 0, 0
    for index, char in enumerate(expression):
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
        elif char == separator and depth == 0:
            parts.append(expression[start:index])
            start = index + 1
    parts.append(expression[start:])
    return parts


def matching_open(expression, close):
    """The offset of the parenthesis that the one at `close` closes, or -1."""
    depth = 0
    for index in range(close, -1, -1):
        if expression[index] == ")":
            depth += 1
        elif expression[index] == "(":
            depth -= 1
            if depth == 0:
                return index
    return -1


def markup_part_safe(part):
    """Whether one operand of a markup text is the program's own: a literal, or an escape of an
    outside text, looked through the string makers and an .arg() whose arguments are each safe."""
    part = part.strip()
    while part.startswith("(") and part.endswith(")") and matching_open(part, len(part) - 1) == 0:
        part = part[1:-1].strip()
    if not part or re.fullmatch(r'(?:"\s*"\s*)+', part):
        return True
    if not part.endswith(")"):
        return False
    open_paren = matching_open(part, len(part) - 1)
    if open_paren <= 0:
        return False
    head = part[:open_paren].rstrip()
    arguments = [part[start:end] for start, end in split_arguments(part, open_paren)]
    if head.endswith(".arg"):
        return markup_part_safe(head[:-len(".arg")]) and all(map(markup_part_safe, arguments))
    if head.endswith(".toHtmlEscaped") or head == "EscapedForMarkup":
        return True
    if STRING_WRAPPER.match(head + "("):
        return all(markup_safe(argument) for argument in arguments)
    return False


def markup_safe(expression):
    """Whether every operand of the concatenation `expression` is the program's own."""
    return all(markup_part_safe(part) for part in top_level_split(expression, "+"))


def shown_as_markup_safely(code, text, span):
    """Whether the markup argument at `span` is the program's own: a string literal (in Qt's
    string makers or bare), or a text each of whose outside parts is escaped."""
    return markup_safe(code[span[0]:span[1]])


def class_bases(code):
    """{class: the tracked type it derives from, directly or through the file's classes}."""
    bases = {}
    for match in re.finditer(r"\bclass\s+([A-Za-z_]\w*)\s*(?:final\s*)?:\s*([^{;]*)\{", code):
        bases[match.group(1)] = re.findall(r"\b(?:public|protected|private)\s+([A-Za-z_]\w*)",
                                           match.group(2))
    resolved = {}

    def tracked(name, seen=()):
        if name in TRACKED_TYPES:
            return name
        if name in seen:
            return None
        for base in bases.get(name, ()):
            found = tracked(base, seen + (name,))
            if found:
                return found
        return None

    for name in bases:
        kind = tracked(name)
        if kind:
            resolved[name] = kind
    return resolved


def declared_names(code):
    """{name: type} of the objects of the tracked types (and of the file's classes deriving from
    them) that the code declares or makes, and {class: type} of those classes."""
    types = {name: name for name in TRACKED_TYPES}
    derived = class_bases(code)
    types.update(derived)
    names = {}
    alternatives = "|".join(sorted(types, key=len, reverse=True))
    for match in re.finditer(r"\b(" + alternatives + r")\b\s*[*&]?\s*([A-Za-z_]\w*)\s*[;=({,)\[]",
                             code):
        names[match.group(2)] = types[match.group(1)]
    for match in re.finditer(r"\b([A-Za-z_]\w*)\s*=\s*(?:new\s+|std::make_unique\s*<\s*)(" +
                             alternatives + r")\b", code):
        names[match.group(1)] = types[match.group(2)]
    return names, derived


def enclosing_class(code, offset):
    """The class whose member the code at `offset` lies in: the class of the member function
    defined around it (Class::Name(...) {), or the class whose body holds it; None outside."""
    best = None
    for match in re.finditer(r"\b([A-Za-z_]\w*)::~?[A-Za-z_]\w*\s*\([^;{}]*\)[^;{}]*\{", code):
        if match.end() > offset:
            break
        body = rest_of_block(code, match.end())
        if match.end() + len(body) >= offset:
            best = match.group(1)
    for match in re.finditer(r"\bclass\s+([A-Za-z_]\w*)[^;{]*\{", code):
        if match.end() > offset:
            break
        body = rest_of_block(code, match.end())
        if match.end() + len(body) >= offset:
            best = best or match.group(1)
    return best


def call_arguments(code, open_paren):
    """The text between the parenthesis at open_paren and the one that closes it."""
    depth = 0
    for index in range(open_paren, len(code)):
        if code[index] == "(":
            depth += 1
        elif code[index] == ")":
            depth -= 1
            if depth == 0:
                return code[open_paren + 1:index]
    return code[open_paren + 1:]


def rest_of_block(code, start):
    """The code from `start` to the end of the block it lies in."""
    depth = 0
    for index in range(start, len(code)):
        if code[index] == "{":
            depth += 1
        elif code[index] == "}":
            depth -= 1
            if depth < 0:
                return code[start:index]
    return code[start:]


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


def line_of(code, offset):
    return code.count("\n", 0, offset) + 1


def sites(relative, text, header=""):
    """(line, what) for each site in one file's text that needs the plain-text widgets, and the
    names of the labels made at each line (for the rich labels' texts). `header` is the text of
    the file's own header, whose declarations name the types of its members."""
    code = blank_comments_and_strings(text)
    header_code = blank_comments_and_strings(header)
    found = []
    for pattern, what in ((LABEL, "a label not made by NewPlainLabel"),
                          (MESSAGE_BOX, "a message box that is not a TPlainMessageBox"),
                          (RICH_FORMAT, "a widget switched to markup")):
        for match in pattern.finditer(code):
            found.append((line_of(code, match.start()), what))
    for pattern, position in TIP_CALLS:
        for match in pattern.finditer(code):
            spans = split_arguments(code, match.end() - 1)
            if len(spans) > position if position >= 0 else spans:
                if not shown_plain(code, text, spans[position]):
                    found.append((line_of(code, match.start()), "a text shown without AsPlainText"))
    for pattern, what in ((DOCUMENT, "a text document that may read pictures from outside"),
                          (GRAPHICS_TEXT, "a graphics text item, which shows markup")):
        for match in pattern.finditer(code):
            found.append((line_of(code, match.start()), what))
    for match in HTML_CALLS.finditer(code):
        spans = split_arguments(code, match.end() - 1)
        if spans and not shown_as_markup_safely(code, text, spans[-1]):
            found.append((line_of(code, match.start()), "markup made of a text not escaped"))
    for match in MARKDOWN_CALLS.finditer(code):
        spans = split_arguments(code, match.end() - 1)
        if spans and not ('"' in code[spans[0][0]:spans[0][1]] and
                          not LITERAL_MAKER.sub("", code[spans[0][0]:spans[0][1]])):
            found.append((line_of(code, match.start()), "Markdown made of a text not the program's"))
    names, derived = declared_names(code + "\n" + header_code)
    for method, types, position in TYPED_TEXT_CALLS:
        for match in re.finditer(r"(?:\b([A-Za-z_]\w*)\s*(?:->|\.)\s*|(?<![\w>.]))" + method +
                                 r"\s*\(", code):
            receiver = match.group(1)
            kind = names.get(receiver) if receiver else \
                derived.get(enclosing_class(code, match.start()))
            if kind not in types:
                continue
            spans = split_arguments(code, match.end() - 1)
            if len(spans) > position and not shown_plain(code, text, spans[position]):
                found.append((line_of(code, match.start()), "a text shown without AsPlainText"))
    for match in ERROR_HANDLER.finditer(code):
        spans = split_arguments(code, match.end() - 1)
        if spans and not shown_plain(code, text, spans[0]):
            found.append((line_of(code, match.start()), "a text shown without AsPlainText"))
    for match in TEXT_CONSTRUCTIONS.finditer(code):
        spans = split_arguments(code, match.end() - 1)
        textual = spans and (len(spans) > 1 or "QStaticText" in match.group(0) or
                             TEXTUAL.search(code[spans[0][0]:spans[0][1]]))
        if textual and code[spans[0][0]:spans[0][1]].strip() and \
                not shown_plain(code, text, spans[0]):
            found.append((line_of(code, match.start()), "a text shown without AsPlainText"))
    for match in FORM_ROW.finditer(code):
        spans = split_arguments(code, match.end() - 1)
        if len(spans) > 1 and TEXTUAL.search(code[spans[0][0]:spans[0][1]]) and \
                not shown_plain(code, text, spans[0]):
            found.append((line_of(code, match.start()), "a form label shown without AsPlainText"))
    for match in re.finditer(r"(?:\b([A-Za-z_]\w*)\s*(?:->|\.)\s*|(?<![\w>.]))setInformativeText"
                             r"\s*\(", code):
        receiver = match.group(1)
        plain = (names.get(receiver) if receiver else
                 derived.get(enclosing_class(code, match.start()))) == "TPlainMessageBox"
        if not plain:
            found.append((line_of(code, match.start()),
                          "an informative text set on a box that may show it as markup"))
    for match in DELEGATE.finditer(code):
        body = code[match.end():]
        opening = body.find("{")
        if opening >= 0 and DELEGATE_MARKUP.search(rest_of_block(body, opening + 1)):
            found.append((line_of(code, match.start()), "a delegate that paints its rows as markup"))
    for match in TIP_ROLE.finditer(code):
        if not PLAIN_FOR_ROLE.search(rest_of_block(code, match.start())):
            found.append((line_of(code, match.start()), "a tool tip shown without AsPlainText"))
    return found, code


def problems(root):
    """One "path:line: what: code" per site that bypasses the plain-text widgets, and one line
    per entry of the list that matches nothing."""
    allowed, found = read_allowed(root)
    used = set()
    for relative in candidate_files(root):
        path = os.path.join(root, relative)
        try:
            with open(path, encoding="utf-8") as source:
                text = source.read()
        except (UnicodeDecodeError, OSError):
            continue
        lines = text.splitlines()
        header = ""
        stem, suffix = os.path.splitext(path)
        if suffix != ".h" and os.path.isfile(stem + ".h"):
            try:
                with open(stem + ".h", encoding="utf-8") as declarations:
                    header = declarations.read()
            except (UnicodeDecodeError, OSError):
                header = ""
        file_sites, code = sites(relative, text, header)
        rich_labels = set()
        for number, what in file_sites:
            key = (relative, lines[number - 1].strip())
            if key in allowed:
                used.add(key)
                name = RICH_LABEL_NAME.search(code.splitlines()[number - 1])
                if name:
                    rich_labels.add(name.group(1))
            else:
                found.append(f"{relative}:{number}: {what}: {lines[number - 1].strip()}")
        # A label the list lets show markup takes a text only with its outside parts escaped.
        for name in sorted(rich_labels):
            for match in re.finditer(LABEL_SET_TEXT.format(re.escape(name)), code):
                number = line_of(code, match.start())
                key = (relative, lines[number - 1].strip())
                if key in allowed:
                    used.add(key)
                elif not ESCAPED.search(call_arguments(code, match.end() - 1)):
                    found.append(f"{relative}:{number}: a text on a label that shows markup, "
                                 f"not escaped: {lines[number - 1].strip()}")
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
        print("Make the widget through lib/ui/PlainText.h (NewPlainLabel, TPlainMessageBox, "
              "ShowPlainMessageBox, AsPlainText, EscapedForMarkup, TEmbeddedOnlyTextDocument); a "
              "site that shows only the program's own markup "
              f"goes in {ALLOWED} with the reason.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
