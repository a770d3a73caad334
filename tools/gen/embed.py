"""Compiles a data file into the program as bytes: writes a .cpp defining
`std::string_view halyard::<symbol>()` over the file's exact bytes."""

import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
from halyard_tables import write_if_changed  # noqa: E402


def main():
    source, output, symbol = sys.argv[1:4]
    with open(source, "rb") as handle:
        data = handle.read()
    lines = []
    for start in range(0, len(data), 20):
        lines.append("  " + ",".join(str(b) for b in data[start:start + 20]) + ",")
    body = "\n".join(lines)
    text = (
        "// Generated from " + source.replace("\\", "/").split("/")[-1] + "; do not edit.\n"
        "#include <string_view>\n\n"
        "namespace halyard {\n"
        f"namespace {{\nconstexpr unsigned char k{symbol}Bytes[] = {{\n{body}\n  0}};\n}}\n\n"
        f"std::string_view {symbol}() {{\n"
        f"  return {{reinterpret_cast<const char*>(k{symbol}Bytes), {len(data)}}};\n}}\n\n"
        "}  // namespace halyard\n")
    write_if_changed(output, text)


if __name__ == "__main__":
    main()
