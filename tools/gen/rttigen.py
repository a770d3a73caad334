"""Native interfaces from their declaration tables (lib/<lib>/tables/<IName>.rtti.tsv).

A table opens with one directive line:

    #! interface IName parent IParent guid {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} [noinfo N]

(`parent IInterface` for the root), then the columns kind, name, params, result; one row per
operation:

    kind      method | getter | setter | property
    name      the operation or property name ("Add", "Value")
    params    name:Type,...  ("-" for none)
    result    a Type, or "-" for none

Types: Integer, Int64, Real, Boolean, String, Instance (IRTTIClassInstance), or an interface
declared by a table of the same run (or IName itself). A getter row `Value` declares
`GetValue()`, a setter `SetValue(value)`; `property` rows describe a property without a slot.
`noinfo N` declares N slots without method information and no rows. `declared HEADER` says the
interface is declared by hand in HEADER ("rtti/values/RTTIInstanceIntf.h"): the generated header
includes it and writes only the description and the slot constants. An optional column `cxx` gives the C++
name of a row's operation where the table's name cannot be one (an inherited operation of the same
name and no parameters with another result); the description keeps the table's name. An
optional column `desc` after it gives the result type the description states where the C++ result
is wider: a Sequence's `at`, `first` and `last` answer the element as IOCLAny in C++ and are
described as IOCLT, the element type, so the rule compiler types them by the collection's element.

For each table the generator writes <IName>Gen.h (the abstract interface, virtuals in table
order, its identifier, its description, and a constant per slot: kIName_GetValue) and
<IName>Gen.cpp (the description, the slot table and one invoke per slot). Headers include each
other as "<name>/<IName>Gen.h", <name> being --name (the library's folder).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
import halyard_tables  # noqa: E402
from halyard_tables import TableError, read_table, write_if_changed  # noqa: E402

COLUMNS = ("kind", "name", "params", "result")
OPTIONAL_COLUMNS = COLUMNS + ("cxx", "desc")
KINDS = ("method", "getter", "setter", "property")
ROOT = "IInterface"
ROOT_SLOTS = 3
VALUE_TYPES = halyard_tables.NATIVE_VALUE_TYPES
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
GUID = re.compile(r"^\{([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\}$")


class Interface:
    def __init__(self, path):
        self.path = path
        self.table = os.path.basename(path)
        self.read_directive()
        self.rows = [] if self.noinfo is not None else read_table(path, OPTIONAL_COLUMNS, COLUMNS)
        if self.noinfo is not None:
            self.check_no_rows()

    def read_directive(self):
        with open(self.path, encoding="utf-8") as handle:
            first = handle.readline().rstrip("\r\n")
        where = f"{self.path}:1"
        words = first.split()
        if not words or words[0] != "#!":
            raise TableError(f"{where}: the table must open with '#! interface IName parent IParent guid {{...}}'")
        options = {}
        index = 1
        while index < len(words):
            if index + 1 >= len(words):
                raise TableError(f"{where}: '{words[index]}' needs a value")
            options[words[index]] = words[index + 1]
            index += 2
        for key in options:
            if key not in ("interface", "parent", "guid", "noinfo", "unit", "declared"):
                raise TableError(f"{where}: unknown directive '{key}'")
        for key in ("interface", "parent", "guid"):
            if key not in options:
                raise TableError(f"{where}: the directive has no '{key}'")
        self.name = options["interface"]
        self.parent = options["parent"]
        if not IDENT.match(self.name) or not IDENT.match(self.parent):
            raise TableError(f"{where}: interface names must be identifiers")
        match = GUID.match(options["guid"])
        if not match:
            raise TableError(f"{where}: guid must be {{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}}, not '{options['guid']}'")
        self.guid = match.group(1).upper()
        self.unit = options.get("unit", "")
        self.declared = options.get("declared")
        self.noinfo = None
        if "noinfo" in options:
            try:
                self.noinfo = int(options["noinfo"])
            except ValueError:
                self.noinfo = -1
            if not 0 <= self.noinfo < 65535:
                raise TableError(f"{where}: noinfo must be a slot count, not '{options['noinfo']}'")

    def check_no_rows(self):
        with open(self.path, encoding="utf-8") as handle:
            for number, line in enumerate(handle, start=1):
                cells = tuple(cell.strip() for cell in line.rstrip("\r\n").split("\t"))
                if cells == COLUMNS:
                    continue
                if number > 1 and line.strip() and not line.lstrip().startswith("#"):
                    raise TableError(f"{self.path}:{number}: an interface without method information has no rows")


def parse_type(row, text, known, column):
    if text in VALUE_TYPES or text == "Instance" or text in known:
        return text
    row.fail(f"column '{column}': unknown type '{text}'")


def parse_params(row, known):
    return halyard_tables.parse_params(row, lambda text: parse_type(row, text, known, "params"))


def build(interfaces):
    by_name = {}
    for interface in interfaces:
        if interface.name in by_name:
            raise TableError(f"{interface.path}:1: interface {interface.name} is declared twice")
        by_name[interface.name] = interface
    known = set(by_name)
    for interface in interfaces:
        if interface.parent != ROOT and interface.parent not in by_name:
            raise TableError(f"{interface.path}:1: parent {interface.parent} is not declared by a table of this run")
        interface.ops = []
        seen = set()
        for row in interface.rows:
            kind = row["kind"]
            if kind not in KINDS:
                row.fail(f"column 'kind' must be one of {', '.join(KINDS)}, not '{kind}'")
            name = row["name"]
            if not IDENT.match(name):
                row.fail(f"column 'name': '{name}' is no identifier")
            params = parse_params(row, known)
            result = parse_type(row, row["result"], known, "result") if row["result"] else None
            if kind == "getter" and (params or not result):
                row.fail("a getter takes no parameters and has a result")
            if kind == "setter" and (len(params) != 1 or result):
                row.fail("a setter takes one parameter and has no result")
            if kind == "property" and not result:
                row.fail("a property has a type in column 'result'")
            member = {"getter": "Get" + name, "setter": "Set" + name}.get(kind, name)
            cxx = row.get("cxx") or member
            if not IDENT.match(cxx):
                row.fail(f"column 'cxx': '{cxx}' is no identifier")
            if kind != "property":
                if cxx in seen:
                    row.fail(f"operation {cxx} is declared twice")
                seen.add(cxx)
            desc = parse_type(row, row["desc"], known, "desc") if row.get("desc") else result
            if desc and not result:
                row.fail("column 'desc' describes a result, and the row has none")
            interface.ops.append({"kind": kind, "name": name, "member": member, "cxx": cxx,
                                  "params": params, "result": result, "desc": desc, "row": row})
    for interface in interfaces:
        chain, parent = [interface.name], interface.parent
        while parent != ROOT:
            if parent in chain:
                raise TableError(f"{interface.path}:1: parent chain loops: {' -> '.join(chain + [parent])}")
            chain.append(parent)
            parent = by_name[parent].parent
    return by_name


def own_slots(interface):
    if interface.noinfo is not None:
        return interface.noinfo
    return sum(1 for op in interface.ops if op["kind"] != "property")


def first_slot(interface, by_name):
    total, parent = ROOT_SLOTS, interface.parent
    while parent != ROOT:
        total += own_slots(by_name[parent])
        parent = by_name[parent].parent
    return total


def cpp_param(typ):
    if typ in VALUE_TYPES:
        return VALUE_TYPES[typ][0]
    return f"const TRef<{'IRTTIClassInstance' if typ == 'Instance' else typ}>&"


def cpp_result(typ):
    if typ is None:
        return "void"
    if typ in VALUE_TYPES:
        return VALUE_TYPES[typ][1]
    return f"TRef<{'IRTTIClassInstance' if typ == 'Instance' else typ}>"


def native_type(typ):
    if typ is None:
        return "{}"
    if typ in VALUE_TYPES:
        return f'{{TNativeKind::{VALUE_TYPES[typ][2]}, nullptr, "{typ}"}}'
    iface = "IRTTIClassInstance" if typ == "Instance" else typ
    return f'{{TNativeKind::Interface, &InterfaceIdOf<{iface}>, "{typ}"}}'


def read_arg(typ, index):
    cell = f"args[{index}]"
    if typ in VALUE_TYPES:
        return VALUE_TYPES[typ][3].format(cell)
    iface = "IRTTIClassInstance" if typ == "Instance" else typ
    return f"TRef<{iface}>(InterfaceCast<{iface}>({cell}.AsInterface()))"


def header(interface, by_name, prefix):
    guard_includes = ['#include <cstdint>', '#include <string>', '',
                      '#include "rtti/native/NativeInterface.h"',
                      '#include "rtti/values/RTTIInstanceIntf.h"']
    others = sorted({typ for op in interface.ops for typ in [op["result"], op["desc"]] + [t for _, t in op["params"]]
                     if typ in by_name and typ != interface.name})
    if interface.parent != ROOT:
        guard_includes.append(f'#include "{prefix}/{interface.parent}Gen.h"')
    if interface.declared:
        guard_includes.append(f'#include "{interface.declared}"')
    out = [f"// Generated by tools/gen/rttigen.py from {interface.table}; edit the table, not this file.",
           "#pragma once", ""] + guard_includes + ["", "namespace halyard {", ""]
    for other in others:
        out.append(f"class {other};")
    if others:
        out.append("")
    base = "IInterface" if interface.parent == ROOT else interface.parent
    if not interface.declared:
        out += [f"class {interface.name} : public virtual {base} {{", " public:",
                f'  static constexpr TGUID kIID = GUIDLiteral("{interface.guid}");',
                f'  static constexpr std::string_view kInterfaceName = "{interface.name}";']
        for op in interface.ops:
            if op["kind"] == "property":
                continue
            params = ", ".join(f"{cpp_param(t)} {n[0].lower() + n[1:]}" for n, t in op["params"])
            out.append(f"  virtual {cpp_result(op['result'])} {op['cxx']}({params}) = 0;")
        out += ["};", ""]
    out += [f"// The description of {interface.name}; its slot table is {interface.name}Desc.Slots().",
            f"extern const TNativeInterfaceDesc {interface.name}Desc;", ""]
    slot = first_slot(interface, by_name)
    for op in interface.ops:
        if op["kind"] == "property":
            continue
        out.append(f"constexpr int k{interface.name}_{op['cxx']} = {slot};")
        slot += 1
    out.append(f"constexpr int k{interface.name}SlotCount = {first_slot(interface, by_name) + own_slots(interface)};")
    out += ["", "}  // namespace halyard", ""]
    return "\n".join(out)


def source(interface, by_name, prefix):
    name = interface.name
    out = [f"// Generated by tools/gen/rttigen.py from {interface.table}; edit the table, not this file.",
           f'#include "{prefix}/{name}Gen.h"']
    for other in sorted({t for op in interface.ops for t in [op["result"], op["desc"]] + [t for _, t in op["params"]]
                         if t in by_name and t != name}):
        out.append(f'#include "{prefix}/{other}Gen.h"')
    # A named namespace: generated units are compiled together in unity batches.
    out += ["", "namespace halyard {", "", f"namespace {name}Table {{", ""]
    entries, slots = [], []
    for index, op in enumerate(interface.ops):
        kind, member = op["kind"], op["member"]
        desc_params = [] if kind == "property" else [f'{{0, "Self", "{name}", &{name}Desc}}']
        for pname, ptype in op["params"]:
            type_desc = f"&{ptype}Desc" if ptype in by_name else "nullptr"
            desc_params.append(f'{{0, "{pname}", "{ptype}", {type_desc}}}')
        if desc_params:
            out.append(f"constexpr TNativeDescParam kDescParams{index}[] = {{{', '.join(desc_params)}}};")
        result_desc = f"&{op['desc']}Desc" if op["desc"] in by_name else "nullptr"
        entries.append(f'{{"{member}", {1 if op["result"] else 0}, 0, '
                       f'{"kDescParams%d" % index if desc_params else "{}"}, '
                       f'"{op["desc"] or ""}", {result_desc}}}')
        if kind == "property":
            continue
        if op["params"]:
            params = ", ".join(f'{{"{n}", {native_type(t)}}}' for n, t in op["params"])
            out.append(f"constexpr TNativeParam kSlotParams{index}[] = {{{params}}};")
        call = f"self.As<{name}>({name}Desc)->{op['cxx']}({', '.join(read_arg(t, i) for i, (_, t) in enumerate(op['params']))})"
        args_name = " args" if op["params"] else ""
        result_name = " result" if op["result"] else ""
        out.append(f"void Invoke{index}(const TNativeRef& self, std::span<const TNativeValue>{args_name}, "
                   f"TNativeValue&{result_name}) {{")
        if op["result"]:
            out.append(f"  result = TNativeValue({call});")
        else:
            out.append(f"  {call};")
        out.append("}")
        slot_kind = {"method": "Method", "getter": "Getter", "setter": "Setter"}[kind]
        prop = op["name"] if kind in ("getter", "setter") else ""
        params_span = f"kSlotParams{index}" if op["params"] else "{}"
        slots.append(f'{{"{member}", "{prop}", TNativeSlotKind::{slot_kind}, {params_span}, '
                     f'{native_type(op["result"])}, &Invoke{index}}}')
        out.append("")
    if entries:
        out.append(f"constexpr TNativeDescEntry kEntries[] = {{\n    {(',' + chr(10) + '    ').join(entries)}}};")
    if slots:
        out.append(f"constexpr TNativeSlot kOwnSlots[] = {{\n    {(',' + chr(10) + '    ').join(slots)}}};")
    out += ["", f"void* Cast(IInterface* object) {{ return InterfaceCast<{name}>(object); }}", "",
            "const TNativeSlotTable& SlotTable() {",
            f"  static const TNativeSlotTable table = MakeSlotTable({name}Desc);",
            "  return table;", "}", "", f"}}  // namespace {name}Table", ""]
    parent = "IInterfaceDesc" if interface.parent == ROOT else f"{interface.parent}Desc"
    count = interface.noinfo if interface.noinfo is not None else len(interface.ops)
    info = "kNoMethodInfo" if interface.noinfo is not None else str(count)
    out += [f"constinit const TNativeInterfaceDesc {name}Desc{{",
            f'    .Name = "{name}",', f"    .Parent = &{parent},",
            f'    .Guid = GUIDLiteral("{interface.guid}"),',
            f'    .UnitName = "{interface.unit or prefix}",',
            f"    .MethodCount = {count},", f"    .MethodInfoCount = {info},"]
    if entries:
        out.append(f"    .Entries = {name}Table::kEntries,")
    out += [f"    .Id = &InterfaceIdOf<{name}>,", f"    .Cast = &{name}Table::Cast,"]
    if slots:
        out.append(f"    .OwnSlots = {name}Table::kOwnSlots,")
    out += [f"    .SlotTable = &{name}Table::SlotTable,", "};", "", "}  // namespace halyard", ""]
    return "\n".join(out)


def generate(args):
    interfaces = [Interface(path) for path in args.tables]
    by_name = build(interfaces)
    prefix = args.name or "rtti"
    for interface in interfaces:
        write_if_changed(os.path.join(args.out, interface.name + "Gen.h"), header(interface, by_name, prefix))
        write_if_changed(os.path.join(args.out, interface.name + "Gen.cpp"), source(interface, by_name, prefix))


if __name__ == "__main__":
    from halyard_tables import main

    main(generate)
