"""The one reader of the generators' data tables.

A table is UTF-8 TSV: the first line that is neither blank nor a comment names the columns, every
later line is one row. Lines starting with '#' and blank lines are skipped. A row with the wrong
number of cells, a column the generator does not know, or a missing required column stops the build
with the file and line named, the way a compiler reports an error.
"""

import os
import re
import sys


class TableError(Exception):
    pass


class Row(dict):
    """One row: its cells by column name, plus the file and line it came from."""

    def __init__(self, cells, path, line):
        super().__init__(cells)
        self.path = path
        self.line = line

    def where(self):
        return f"{self.path}:{self.line}"

    def fail(self, message):
        raise TableError(f"{self.where()}: {message}")

    def flag(self, column):
        """A yes/no cell: empty, "0", "no" and "-" are false; "1", "yes", "y" and "x" are true."""
        value = self.get(column, "").strip().lower()
        if value in ("", "0", "no", "n", "-"):
            return False
        if value in ("1", "yes", "y", "x"):
            return True
        self.fail(f"column '{column}' must be yes or no, not '{self[column]}'")

    def integer(self, column, default=None):
        value = self.get(column, "").strip()
        if value == "":
            if default is None:
                self.fail(f"column '{column}' is empty")
            return default
        try:
            return int(value, 0)
        except ValueError:
            self.fail(f"column '{column}' must be a whole number, not '{value}'")


def read_table(path, columns, required=()):
    """Reads `path`; `columns` lists every column the generator knows, `required` those it needs.

    Returns the rows in file order. Cells are stripped of surrounding spaces; a cell holding only
    '-' is read as empty.
    """
    rows = []
    header = None
    with open(path, encoding="utf-8", newline="") as handle:
        for number, raw in enumerate(handle, start=1):
            line = raw.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cells = [cell.strip() for cell in line.split("\t")]
            if header is None:
                unknown = [name for name in cells if name not in columns]
                if unknown:
                    raise TableError(f"{path}:{number}: unknown column '{unknown[0]}'")
                missing = [name for name in required if name not in cells]
                if missing:
                    raise TableError(f"{path}:{number}: missing column '{missing[0]}'")
                if len(set(cells)) != len(cells):
                    raise TableError(f"{path}:{number}: a column is named twice")
                header = cells
                continue
            if len(cells) != len(header):
                raise TableError(
                    f"{path}:{number}: {len(cells)} cells where the header names {len(header)}")
            row = Row({name: ("" if cell == "-" else cell) for name, cell in zip(header, cells)},
                      path, number)
            for name in columns:
                row.setdefault(name, "")
            rows.append(row)
    if header is None:
        raise TableError(f"{path}:1: no header line")
    return rows




# The plain values a native slot passes, for the slot-table generators: C++ parameter type, C++
# value type, the native value kind, and how a native value is read as the C++ value.
NATIVE_VALUE_TYPES = {
    "Integer": ("std::int32_t", "std::int32_t", "Integer", "{0}.AsInteger()"),
    "Int64": ("std::int64_t", "std::int64_t", "Int64", "{0}.AsInt64()"),
    "Real": ("double", "double", "Real", "{0}.AsReal()"),
    "Boolean": ("bool", "bool", "Boolean", "{0}.AsBoolean()"),
    "String": ("const std::string&", "std::string", "String", "std::string({0}.AsString())"),
}

_PARAM_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def parse_params(row, check_type):
    """The "params" cell of a row, "name:Type, ...", as (name, type) pairs; `check_type(text)`
    answers the type or fails the row. A malformed entry, a name given twice or "Self" fails."""
    params = []
    text = row["params"]
    if not text:
        return params
    for part in text.split(","):
        name, sep, typ = part.strip().partition(":")
        if not sep or not _PARAM_NAME.match(name.strip()):
            row.fail(f"column 'params': '{part.strip()}' must be name:Type")
        params.append((name.strip(), check_type(typ.strip())))
    names = [name for name, _ in params]
    if len(set(names)) != len(names) or "Self" in names:
        row.fail("column 'params': a parameter is named twice or Self")
    return params

def write_if_changed(path, text):
    """Writes `text` to `path` unless it already holds it, so unchanged output does not rebuild."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    try:
        with open(path, encoding="utf-8", newline="") as handle:
            if handle.read() == text:
                return
    except FileNotFoundError:
        pass
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="") as handle:
        handle.write(text)
    os.replace(temporary, path)


def c_string(text):
    """A C++ string literal holding `text` (UTF-8) exactly."""
    out = ['"']
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\':
            out.append("\\" + char)
        elif 32 <= byte < 127 and char != "?":
            out.append(char)
        else:
            out.append(f'\\{byte:03o}')
    out.append('"')
    return "".join(out)


def main(generate):
    """Runs `generate(args)` and turns a TableError into a compiler-style error and exit 1.

    Generators are called as: script --out DIR [--name NAME] TABLE...
    """
    import argparse

    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True, help="folder for the generated files")
    parser.add_argument("--name", default="", help="a name the generator may use for its output")
    parser.add_argument("tables", nargs="*")
    args = parser.parse_args()
    try:
        generate(args)
    except TableError as error:
        print(f"{error}", file=sys.stderr)
        sys.exit(1)
