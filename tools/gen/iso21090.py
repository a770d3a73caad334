"""The ISO 21090 data types of lib/iso21090 from their one table (lib/iso21090/tables/isotypes.tsv).

    iso21090.py --out DIR --name iso21090 isotypes.tsv

Columns (a cell "-" is empty):
    kind      class | collection | member | field | getter | setter | method
    class     the GELLO class the row belongs to, without the package ("PQ", "Sequence(PQR)")
    name      class, collection: the interface ("IPQ"); field: the field's name ("_unit_");
              getter, setter: the property's name (a getter `value` is the slot `Getvalue`);
              method: the operation's name ("_LT_", "roundTo")
    type      field: its type; getter and method: the result ("-" for none); collection: the
              element, as an interface ("IPQR", "IOCLString") or as a GELLO class of this table
              ("AD", "UVP_TS"); member: the element's GELLO class X
    params    setter and method: name:Type,... ("-" for none; a setter takes exactly one);
              member: the name of the setter's parameter (Value when empty)
    ancestor  class: the parent GELLO class of this table, or a root: OCLAny (TOCLAny, IOCLAny)
              or OCLEnumeration (TOCLEnumeration, IOCLString); collection: Bag, Sequence or Set;
              member: its family, BAG, DSET, LIST, NPPD or GLIST (see FAMILIES)
    impl      class, collection: the implementing class ("TPQ")
    guid      class, collection: {XXXXXXXX-...}; empty for one derived from the class name
    cxx       getter, setter, method: the C++ name where the table's cannot be one; the
              description keeps the table's name
    operator  method: the rule's operator in double quotes ("<", "-", "and") for the operator
              names _LT_ ... _IMPLIES_, empty for every other name; the two must agree
    body      getter, setter: "field" when the generated base reads or stores the field of that
              name; empty when the implementing class writes the operation. method: "make" when
              the operation answers a new value of its result's class made from its arguments in
              order (that class's CreateValued), "make=Name" for another constructor of that
              class (CreateLOINC); empty when the implementing class writes it. A make row that
              names a type the table lacks, or whose result's class is a stub, waits (not
              generated, listed by IsoDeferredOperations()) until that class's rows are added
    flags     class, collection: words separated by blanks: "stub" (a class other rows name whose
              behaviour is not written yet: the generator writes a placeholder implementing class
              with nothing but its base, registered like the others; drop the flag when writing
              the class by hand), "plain" (a record: the generated base is the whole class, every
              getter and setter is a field's and there is no method; written beside the
              placeholders), "declared" (CreateValued takes the own fields in the table's order,
              not alphabetically), "enum=A,B,..." (an enumeration with these literals, in
              order), "alias=name" (a collection registered a second time
              under that name, without element interface)

Collections and members are generated whole over the templates of iso21090/isoCollections.h:
a collection adds the indexed GetItems and SetItems of its element interface; a member of BAG,
DSET or LIST adds the typed `item` of its collection Bag(X) or Sequence(X), NPPD_X the field
`value`, a Sequence(UVP_X), GLIST_X the fields denominator, head (an X), increment, period. A
collection whose element class, or a member whose element or item collection, is not in the
table yet is left out (deferred: not generated, not registered, listed by
IsoDeferredClasses()) until that class's rows are added. The same collection may be named by
rows of several groups; the repeats must agree.

Types: the value types Integer, Int64, Real, Boolean, String; an interface of this table; an
interface of lib/ocl's tables (IOCLString, IOCLReal ..., IxmlNode); IGelloMeasure (the units engine).
Overloads share a name and differ in their parameter types.

Writes into DIR:
  IsoTypesGen.h/.cpp     the interfaces (virtuals in slot order), their identifiers, slot
                         constants (kIPQ_roundTo) and descriptions with their slot tables
  IsoBasesGen.h          per implemented class the template base T<X>Gen<Parent, Self>: fields
                         F<name>, the generated getters and setters, Factory(), the registered
                         class slot (GetInstanceType answers it), CreateValued over the own fields
                         in alphabetical order (table order for "declared"), CreateNullFlavor for
                         ANY's descendants, and for an enumeration its name and literals
                         (kEnumerationName, Literals())
  IsoStubsGen.h          the placeholder classes of the stub rows and the classes of the plain
                         rows
  IsoFamiliesGen.h       the typed collections and the members, one line each over their template
  IsoFactoryGen.h        per class with make rows the template T<X>Made<Base> overriding them
                         (included where every class is complete, before the hand-written class)
  IsoRegisterGen.cpp     RegisterIsoTypesGen/UnregisterIsoTypesGen (the registration list) and
                         IsoTableOperations() (every class's rule operations, for tests)
A mistake in the table stops the build naming the table and line.
"""

import os
import re
import sys
import uuid

sys.path.insert(0, os.path.dirname(__file__))
import halyard_tables  # noqa: E402
from halyard_tables import TableError, read_table, write_if_changed  # noqa: E402

COLUMNS = ("kind", "class", "name", "type", "params", "ancestor", "impl", "guid", "cxx", "operator",
           "body", "flags")
REQUIRED = ("kind", "class", "name")
KINDS = ("class", "collection", "member", "field", "getter", "setter", "method")
PACKAGE = "iso_21090_datatypes"
BANNER = "// Generated by tools/gen/iso21090.py from {table}; edit the table, not this file."
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
CLASS_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(\([A-Za-z_][A-Za-z0-9_]*\))?$")
GUID = re.compile(r"^\{([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\}$")
GUID_NAMESPACE = uuid.UUID("6f3d1c52-9a47-4e0b-8c1d-2b7e5a9f4c30")
VALUE_TYPES = halyard_tables.NATIVE_VALUE_TYPES
# Interfaces of lib/ocl's tables the ISO types use, with their generated headers.
OCL_TYPES = ("IOCLAny", "IOCLBoolean", "IOCLReal", "IOCLInteger", "IOCLString", "IOCLBase64",
             "IOCLCollection", "IOCLBag", "IOCLSequence", "IOCLSet", "IxmlNode")
# Interfaces without a description: typed in C++, not seen by the class model.
OPAQUE_TYPES = {"IGelloMeasure": "ocl/units/ebGelloMeasure.h", "IFastIterator": "ocl/IFastIteratorGen.h"}
ROOTS = {"OCLAny": ("TOCLAny", "IOCLAny", "ocl/ebOCLAny.h"),
         "OCLEnumeration": ("TOCLEnumeration", "IOCLString", "ocl/ebOCLString.h")}
COLLECTION_ROOTS = {"Bag": ("TOCLBag", "IOCLBag"), "Sequence": ("TOCLSequence", "IOCLSequence"),
                    "Set": ("TOCLSet", "IOCLSet")}
# The member families: the parent class of this table and the GELLO class of the item, from X.
FAMILIES = {"BAG": ("BAG_T", "Bag({})"), "DSET": ("DSET_T", "Sequence({})"), "LIST": ("LIST_T", "Sequence({})"),
            "NPPD": ("ANY", "Sequence(UVP_{})"), "GLIST": ("ANY", None)}
OPERATORS = {"_EQ_": "=", "_NE_": "<>", "_LT_": "<", "_LE_": "<=", "_GT_": ">", "_GE_": ">=",
             "_ADD_": "+", "_PLUS_": "+", "_SUBTRACT_": "-", "_MINUS_": "-", "_MULTIPLY_": "*",
             "_DIVIDE_": "/", "_NEGATE_": "-", "_MOD_": "mod", "_DIV_": "div", "_AND_": "and",
             "_OR_": "or", "_XOR_": "xor", "_NOT_": "not", "_IMPLIES_": "implies"}


class IsoClass:
    def __init__(self, row):
        self.row = row
        self.kind = row["kind"]
        self.gello = row["class"]
        self.intf = row["name"]
        self.ancestor = row["ancestor"]
        self.impl = row["impl"]
        self.fields = []
        self.ops = []
        self.stub = False
        self.plain = False
        self.declared = False
        self.enums = None
        self.aliases = []
        self.element = row["type"] if self.kind in ("collection", "member") else ""
        self.family = None
        self.deferred = None
        self.waiting = []
        if not CLASS_NAME.match(self.gello):
            row.fail(f"column 'class': '{self.gello}' is no class name")
        for column in ("name", "impl"):
            if not IDENT.match(row[column]):
                row.fail(f"column '{column}' must be a C++ name, not '{row[column]}'")
        if row["guid"]:
            match = GUID.match(row["guid"])
            if not match:
                row.fail(f"column 'guid' must be {{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}}, not '{row['guid']}'")
            self.guid = match.group(1).upper()
        else:
            self.guid = str(uuid.uuid5(GUID_NAMESPACE, f"{PACKAGE}::{self.gello}")).upper()
        for word in row["flags"].split():
            key, _, value = word.partition("=")
            if key == "stub" and not value:
                self.stub = True
            elif key == "plain" and not value and self.kind == "class":
                self.plain = True
            elif key == "declared" and not value and self.kind == "class":
                self.declared = True
            elif key == "enum" and value and self.kind == "class":
                self.enums = value.split(",")
                if any(not literal for literal in self.enums):
                    row.fail("column 'flags': an enumeration literal is empty")
            elif key == "alias" and value and self.kind == "collection":
                self.aliases.append(value)
            else:
                row.fail(f"column 'flags': unknown flag '{word}'")
        if self.kind == "collection" and self.ancestor not in COLLECTION_ROOTS:
            row.fail(f"column 'ancestor' of a collection must be Bag, Sequence or Set, not '{self.ancestor}'")
        if self.kind == "member":
            if self.ancestor not in FAMILIES:
                row.fail(f"column 'ancestor' of a member must be one of {', '.join(FAMILIES)}, not '{self.ancestor}'")
            if not CLASS_NAME.match(self.element) or "(" in self.element:
                row.fail(f"column 'type' of a member must be its element's GELLO class, not '{self.element}'")
            self.setter_param = row["params"] or "Value"
            if not IDENT.match(self.setter_param):
                row.fail(f"column 'params' of a member names the setter's parameter, not '{self.setter_param}'")
            if self.stub or self.enums is not None or self.aliases:
                row.fail("a member is generated whole: it takes no flags")
            self.family = self.ancestor
            self.ancestor = FAMILIES[self.family][0]
            # From here on a member is a class of the table whose slots the generator writes.
            self.kind = "class"
        if self.kind == "class" and self.enums is not None and self.ancestor != "OCLEnumeration":
            row.fail("an enumeration derives from OCLEnumeration")

    def full_name(self):
        return f"{PACKAGE}::{self.gello}"


def parse_type(row, text, known, column):
    if text in VALUE_TYPES or text in known or text in OCL_TYPES or text in OPAQUE_TYPES:
        return text
    row.fail(f"column '{column}': unknown type '{text}'")


def parse_params(row, known):
    return halyard_tables.parse_params(row, lambda text: parse_type(row, text, known, "params"))


def read(path):
    rows = read_table(path, COLUMNS, REQUIRED)
    classes, order, repeats = {}, [], []
    for row in rows:
        if row["kind"] not in KINDS:
            row.fail(f"column 'kind' must be one of {', '.join(KINDS)}, not '{row['kind']}'")
        if row["kind"] in ("class", "collection", "member"):
            made = IsoClass(row)
            first = classes.get(made.gello)
            if first is not None and first.kind == made.kind == "collection":
                repeats.append((first, made))
                continue
            if first is not None:
                row.fail(f"class {made.gello} is declared twice")
            if any(other.intf == made.intf or other.impl == made.impl for other in order):
                row.fail(f"interface {made.intf} or class {made.impl} is declared twice")
            classes[made.gello] = made
            order.append(made)
    order = resolve_families(classes, order, repeats)
    known = {c.intf for c in order}
    waiting = []
    for row in rows:
        kind = row["kind"]
        if kind in ("class", "collection", "member"):
            continue
        owner = classes.get(row["class"])
        if owner is None:
            row.fail(f"class {row['class']} has no class row")
        if owner.kind == "collection" or owner.enums is not None:
            row.fail(f"{owner.gello} has no fields or operations of its own")
        name = row["name"]
        if not IDENT.match(name):
            row.fail(f"column 'name': '{name}' is no identifier")
        if kind == "field":
            if any(f["name"] == name for f in owner.fields):
                row.fail(f"field {name} of {owner.gello} is declared twice")
            owner.fields.append({"name": name, "type": parse_type(row, row["type"], known, "type"), "row": row})
            continue
        body = row["body"]
        makes = kind == "method" and (body == "make" or body.startswith("make="))
        if makes:
            missing = unknown_types(row, known)
            if missing:
                waiting.append({"class": owner, "name": name, "missing": missing, "row": row})
                continue
        params = parse_params(row, known)
        result = parse_type(row, row["type"], known, "type") if row["type"] else None
        if kind == "getter" and (params or not result):
            row.fail("a getter takes no parameters and has a result")
        if kind == "setter" and (len(params) != 1 or result):
            row.fail("a setter takes one parameter and has no result")
        member = {"getter": "Get" + name, "setter": "Set" + name}.get(kind, name)
        cxx = row["cxx"] or member
        if not IDENT.match(cxx):
            row.fail(f"column 'cxx': '{cxx}' is no identifier")
        expected = f'"{OPERATORS[name]}"' if kind == "method" and name in OPERATORS else ""
        if row["operator"] != expected:
            row.fail(f"column 'operator' of {name} must be '{expected}', not '{row['operator']}'"
                     if expected else f"column 'operator': {name} is no operator name")
        if makes:
            ctor = body.partition("=")[2] or "CreateValued"
            if not IDENT.match(ctor):
                row.fail(f"column 'body': '{ctor}' is no constructor name")
            made = next((c for c in order if c.intf == result and c.kind == "class"), None)
            if made is None:
                row.fail(f"{name} makes no class of this table: its result is {result or 'none'}")
            if made.stub:
                waiting.append({"class": owner, "name": name, "missing": made.gello, "row": row})
                continue
            body = "make"
        elif body not in ("", "field") or (body and kind == "method"):
            row.fail(f"column 'body' must be field or empty (getter and setter), make or make=Name "
                     f"(method), not '{body}'")
        op = {"kind": kind, "name": name, "member": member, "cxx": cxx, "params": params,
              "result": result, "body": body, "row": row}
        if makes:
            op["make"] = (made.impl, ctor)
        signature = (cxx, tuple(t for _, t in params))
        if any((o["cxx"], tuple(t for _, t in o["params"])) == signature for o in owner.ops):
            row.fail(f"operation {cxx} of {owner.gello} is declared twice with these parameters")
        owner.ops.append(op)
    for c in order:
        for op in c.ops:
            if op["body"] == "field":
                field = next((f for f in c.fields if f["name"] == op["name"]), None)
                if field is None:
                    op["row"].fail(f"{op['member']} reads or stores field {op['name']}, which {c.gello} lacks")
                typ = op["result"] if op["kind"] == "getter" else op["params"][0][1]
                if typ != field["type"]:
                    op["row"].fail(f"{op['member']} has type {typ} where field {op['name']} is {field['type']}")
        if c.kind == "class":
            if c.ancestor not in ROOTS and c.ancestor not in classes:
                c.row.fail(f"ancestor {c.ancestor} has no class row")
            if c.ancestor in classes and classes[c.ancestor].kind != "class":
                c.row.fail(f"ancestor {c.ancestor} is a collection")
    for c in order:
        chain, parent = [c.gello], c.ancestor
        while c.kind == "class" and parent in classes:
            if parent in chain:
                c.row.fail(f"ancestor chain loops: {' -> '.join(chain + [parent])}")
            chain.append(parent)
            parent = classes[parent].ancestor
    for c in order:
        if c.stub and (c.fields or c.ops):
            c.row.fail(f"{c.gello} is a stub: it has no fields or operations until its implementation is written")
        if c.stub and c.kind == "collection":
            c.row.fail("a collection is generated whole: it needs no stub flag")
        if c.plain and c.stub:
            c.row.fail(f"{c.gello} is either a stub or plain, not both")
        if c.plain and c.enums is not None:
            c.row.fail("an enumeration cannot be plain")
        for op in c.ops if c.plain else []:
            if op["kind"] == "method" or not op["body"]:
                op["row"].fail(f"{c.gello} is plain: {op['member']} must be a field's getter or setter")
    for w in waiting:
        w["class"].waiting.append(w)
    return classes, topological(order, classes)


def unknown_types(row, known):
    """The first type of a row's result and parameters that the table does not know, or None."""
    texts = [row["type"]] if row["type"] else []
    for part in row["params"].split(",") if row["params"] else []:
        texts.append(part.partition(":")[2].strip())
    for text in texts:
        if text and not (text in VALUE_TYPES or text in known or text in OCL_TYPES or text in OPAQUE_TYPES):
            return text
    return None


def element_interface(c, classes):
    """The interface of a collection's element (given as an interface or as a GELLO class of
    the table), or None while that class has no row."""
    if c.element in OCL_TYPES:
        return c.element
    named = classes.get(c.element)
    if named is not None and named.kind == "class" and named.family is None:
        return named.intf
    if any(other.intf == c.element and other.kind == "class" for other in classes.values()):
        return c.element
    if not CLASS_NAME.match(c.element):
        c.row.fail(f"column 'type': '{c.element}' is no element")
    return None


def synthesized(c, kind, name, cxx, params, result, body=""):
    return {"kind": kind, "name": name, "member": {"getter": "Get" + name, "setter": "Set" + name}.get(kind, name),
            "cxx": cxx, "params": params, "result": result, "body": body, "row": c.row}


def resolve_families(classes, order, repeats):
    """Gives collections and members their slots and fields, and leaves out (defers) those whose
    element class, or whose item collection, has no row yet."""
    for c in order:
        if c.kind == "collection":
            element = element_interface(c, classes)
            if element is None:
                c.deferred = c.element
                continue
            c.element = element
            c.ops = [synthesized(c, "method", "GetItems", "GetItemsTyped", [("Index", "Integer")], element),
                     synthesized(c, "method", "SetItems", "SetItemsTyped", [("Index", "Integer"), ("Value", element)],
                                 None)]
    for first, repeat in repeats:
        again = element_interface(repeat, classes)
        same = (first.intf, first.impl, first.ancestor, first.aliases) == \
            (repeat.intf, repeat.impl, repeat.ancestor, repeat.aliases)
        # Both wait for their element's class, or both name the same interface.
        if not same or (again is None) != bool(first.deferred) or (again and again != first.element):
            repeat.row.fail(f"collection {repeat.gello} is named again and differs from {first.row.where()}")
        if repeat.row["guid"] and first.row["guid"] and repeat.guid != first.guid:
            repeat.row.fail(f"collection {repeat.gello} is named again with another guid")
        if repeat.row["guid"]:
            first.guid = repeat.guid
    for c in order:
        if c.family is None:
            continue
        pattern = FAMILIES[c.family][1]
        needed = pattern.format(c.element) if pattern else c.element
        source = classes.get(needed)
        if source is None or source.deferred:
            c.deferred = source.deferred if source else needed
            continue
        if source.kind != ("collection" if pattern else "class") or source.family:
            c.row.fail(f"{needed} is no {'collection' if pattern else 'class'} of this table")
        typ = source.intf
        if c.family in ("BAG", "DSET", "LIST"):
            c.ops = [synthesized(c, "getter", "item", "GetitemTyped", [], typ),
                     synthesized(c, "setter", "item", "Setitem", [(c.setter_param, typ)], None)]
            continue
        fields = [("value", typ)] if c.family == "NPPD" else \
            [("denominator", "IOCLInteger"), ("head", typ), ("increment", "IQTY"), ("period", "IOCLInteger")]
        if c.family == "GLIST" and "QTY" not in classes:
            c.row.fail("a GLIST member needs the class QTY")
        c.fields = [{"name": name, "type": t, "row": c.row} for name, t in fields]
        c.ops = [synthesized(c, "getter", name, "Get" + name, [], t, "field") for name, t in fields] + \
            [synthesized(c, "setter", name, "Set" + name, [(c.setter_param, t)], None, "field") for name, t in fields]
    return [c for c in order if not c.deferred]


def topological(order, classes):
    done, out = set(), []

    def visit(c):
        if c.gello in done:
            return
        if c.kind == "class" and c.ancestor in classes:
            visit(classes[c.ancestor])
        done.add(c.gello)
        out.append(c)

    for c in order:
        visit(c)
    return out


def parent_intf(c, classes):
    if c.kind == "collection":
        return COLLECTION_ROOTS[c.ancestor][1]
    return ROOTS[c.ancestor][1] if c.ancestor in ROOTS else classes[c.ancestor].intf


def chain_to_root(c, classes):
    """The classes of this table from c's parent up."""
    out, parent = [], c.ancestor
    while c.kind == "class" and parent in classes:
        out.append(classes[parent])
        parent = classes[parent].ancestor
    return out, parent


def first_slot(c, classes):
    """The slot of c's first own operation, as a C++ expression."""
    ancestors, root = chain_to_root(c, classes)
    root_intf = COLLECTION_ROOTS[c.ancestor][1] if c.kind == "collection" else ROOTS[root][1]
    return f"k{root_intf}SlotCount", sum(len(a.ops) for a in ancestors)


def is_any(c, classes):
    ancestors, root = chain_to_root(c, classes)
    return c.kind == "class" and (c.gello == "ANY" or any(a.gello == "ANY" for a in ancestors))


def inherited(c, op, classes):
    """Whether an ancestor of this table declares the operation with the same C++ signature."""
    signature = (op["cxx"], tuple(t for _, t in op["params"]))
    for ancestor in chain_to_root(c, classes)[0]:
        for other in ancestor.ops:
            if (other["cxx"], tuple(t for _, t in other["params"])) == signature:
                if other["result"] != op["result"]:
                    op["row"].fail(f"{op['cxx']} has result {op['result']} where {ancestor.gello}'s has {other['result']}")
                return True
    return False


def cpp_param(typ):
    return VALUE_TYPES[typ][0] if typ in VALUE_TYPES else f"const TRef<{typ}>&"


def cpp_result(typ):
    if typ is None:
        return "void"
    return VALUE_TYPES[typ][1] if typ in VALUE_TYPES else f"TRef<{typ}>"


def native_type(typ):
    if typ is None:
        return "{}"
    if typ in VALUE_TYPES:
        return f'{{TNativeKind::{VALUE_TYPES[typ][2]}, nullptr, "{typ}"}}'
    return f'{{TNativeKind::Interface, &InterfaceIdOf<{typ}>, "{typ}"}}'


def desc_ref(typ, known):
    return f"&{typ}Desc" if typ in known or typ in OCL_TYPES else "nullptr"


def read_arg(typ, index):
    cell = f"args[{index}]"
    if typ in VALUE_TYPES:
        return VALUE_TYPES[typ][3].format(cell)
    return f"TRef<{typ}>(InterfaceCast<{typ}>({cell}.AsInterface()))"


def lower_first(name):
    return name[0].lower() + name[1:]


def types_header(order, classes, table):
    used_ocl = sorted({t for c in order for t in [parent_intf(c, classes), c.element]
                       + [f["type"] for f in c.fields]
                       + [x for op in c.ops for x in [op["result"]] + [t for _, t in op["params"]]]
                       if t in OCL_TYPES} | {"IOCLAny"})
    out = [BANNER.format(table=table), "#pragma once", "", "#include <cstdint>", "#include <string>", "",
           '#include "rtti/native/NativeInterface.h"', '#include "rtti/values/RTTIInstanceIntf.h"']
    out += [f'#include "ocl/{t}Gen.h"' for t in used_ocl]
    out += [f'#include "{h}"' for h in sorted(set(OPAQUE_TYPES.values()))]
    out += ["", "namespace halyard {", ""]
    out += [f"class {c.intf};" for c in order]
    out.append("")
    for c in order:
        out += [f"// {c.full_name()}" + (" (placeholder; not implemented yet)" if c.stub else ""),
                f"class {c.intf} : public virtual {parent_intf(c, classes)} {{", " public:",
                f'  static constexpr TGUID kIID = GUIDLiteral("{c.guid}");',
                f'  static constexpr std::string_view kInterfaceName = "{c.intf}";']
        reused = {op["cxx"] for op in c.ops if inherited(c, op, classes)}
        for name in sorted(reused & {op["cxx"] for op in c.ops if not inherited(c, op, classes)}):
            # An own overload beside a reused one: keep the ancestor's forms callable here.
            out.append(f"  using {parent_intf(c, classes)}::{name};")
        for op in c.ops:
            if inherited(c, op, classes):
                # The same operation as an ancestor's: this slot calls the inherited one.
                continue
            params = ", ".join(f"{cpp_param(t)} {lower_first(n)}" for n, t in op["params"])
            out.append(f"  virtual {cpp_result(op['result'])} {op['cxx']}({params}) = 0;")
        out += ["};", "", f"extern const TNativeInterfaceDesc {c.intf}Desc;"]
        base, offset = first_slot(c, classes)
        for index, op in enumerate(c.ops):
            suffix = "" if sum(1 for o in c.ops if o["cxx"] == op["cxx"]) == 1 else \
                "_" + "_".join(t for _, t in op["params"]) if op["params"] else ""
            out.append(f"constexpr int k{c.intf}_{op['cxx']}{suffix} = {base} + {offset + index};")
        out += [f"constexpr int k{c.intf}SlotCount = {base} + {offset + len(c.ops)};", ""]
    out += ["}  // namespace halyard", ""]
    return "\n".join(out)


def types_source(order, classes, table, prefix):
    known = {c.intf for c in order}
    out = [BANNER.format(table=table), f'#include "{prefix}/IsoTypesGen.h"', "", "namespace halyard {", ""]
    for c in order:
        name = c.intf
        out += [f"namespace {name}Table {{", ""]
        entries, slots = [], []
        for index, op in enumerate(c.ops):
            desc_params = [f'{{0, "Self", "{name}", &{name}Desc}}']
            for pname, ptype in op["params"]:
                desc_params.append(f'{{0, "{pname}", "{ptype}", {desc_ref(ptype, known)}}}')
            out.append(f"constexpr TNativeDescParam kDescParams{index}[] = {{{', '.join(desc_params)}}};")
            entries.append(f'{{"{op["member"]}", {1 if op["result"] else 0}, 0, kDescParams{index}, '
                           f'"{op["result"] or ""}", {desc_ref(op["result"], known)}}}')
            if op["params"]:
                params = ", ".join(f'{{"{n}", {native_type(t)}}}' for n, t in op["params"])
                out.append(f"constexpr TNativeParam kSlotParams{index}[] = {{{params}}};")
            args = ", ".join(read_arg(t, i) for i, (_, t) in enumerate(op["params"]))
            call = f"self.As<{name}>({name}Desc)->{op['cxx']}({args})"
            out.append(f"void Invoke{index}(const TNativeRef& self, std::span<const TNativeValue>"
                       f"{' args' if op['params'] else ''}, TNativeValue&{' result' if op['result'] else ''}) {{")
            out.append(f"  result = TNativeValue({call});" if op["result"] else f"  {call};")
            out += ["}", ""]
            slot_kind = {"method": "Method", "getter": "Getter", "setter": "Setter"}[op["kind"]]
            prop = op["name"] if op["kind"] != "method" else ""
            slots.append(f'{{"{op["member"]}", "{prop}", TNativeSlotKind::{slot_kind}, '
                         f'{"kSlotParams%d" % index if op["params"] else "{}"}, {native_type(op["result"])}, &Invoke{index}}}')
        if entries:
            out.append("constexpr TNativeDescEntry kEntries[] = {\n    " + ",\n    ".join(entries) + "};")
            out.append("constexpr TNativeSlot kOwnSlots[] = {\n    " + ",\n    ".join(slots) + "};")
        out += ["", f"void* Cast(IInterface* object) {{ return InterfaceCast<{name}>(object); }}", "",
                "const TNativeSlotTable& SlotTable() {",
                f"  static const TNativeSlotTable table = MakeSlotTable({name}Desc);", "  return table;", "}", "",
                f"}}  // namespace {name}Table", "",
                f"constinit const TNativeInterfaceDesc {name}Desc{{", f'    .Name = "{name}",',
                f"    .Parent = &{parent_intf(c, classes)}Desc,", f'    .Guid = GUIDLiteral("{c.guid}"),',
                f'    .UnitName = "{prefix}",', f"    .MethodCount = {len(c.ops)},",
                f"    .MethodInfoCount = {len(c.ops)},"]
        if entries:
            out.append(f"    .Entries = {name}Table::kEntries,")
        out += [f"    .Id = &InterfaceIdOf<{name}>,", f"    .Cast = &{name}Table::Cast,"]
        if entries:
            out.append(f"    .OwnSlots = {name}Table::kOwnSlots,")
        out += [f"    .SlotTable = &{name}Table::SlotTable,", "};", ""]
    out += ["}  // namespace halyard", ""]
    return "\n".join(out)


def field_decl(f):
    """A field's member: a String field may hold its text alone until it is read (TIsoStringField);
    a measure is made from the other fields on first read, on whichever thread reads (TAtomicRef)."""
    if f["type"] == "IOCLString":
        return f"  TIsoStringField F{f['name']};"
    if f["type"] == "IGelloMeasure":
        return f"  TAtomicRef<IGelloMeasure> F{f['name']};"
    return f"  TRef<{f['type']}> F{f['name']};"


def field_lender(gen, intf, getters, parent="Parent"):
    """TOCLAny::FieldLender for the getters (name, field) that only return their field, and those
    the class inherits from a generated class that lends them: each lent where Self is the
    object's class exactly and no class from the field's own down to Self writes the getter
    itself; and TOCLAny::ClassFixedWhileUnextended for the class. `parent` names the class
    derived from (its LenderOf lends the inherited getters; TOCLAny's lends none)."""
    out = ["  bool ClassFixedWhileUnextended() const override { return typeid(*this) == typeid(Self); }",
           "  // The lender of slot `getter` (the slots of a class's table follow its parent's) for an",
           "  // object of class Leaf, at or below this one.",
           "  template <class Leaf>",
           "  static TOCLAny::TFieldLender LenderOf(int getter) {"]
    inherited = [f"    return {parent}::template LenderOf<Leaf>(getter);"]
    if getters:
        out.append("    switch (getter) {")
        for getter, field in getters:
            out += [f"      case k{intf}_{getter}:",
                    f"        if constexpr (std::is_same_v<decltype(&Leaf::{getter}), decltype(&{gen}::{getter})>)",
                    f"          return OCLFieldLender<Leaf, &{gen}::F{field}>();",
                    "        return nullptr;"]
        out += ["      default:", "        break;", "    }"]
    out += inherited + ["  }"]
    out += ["  TOCLAny::TFieldLender FieldLender(const TNativeInterfaceDesc& desc, int getter) override {",
            f"    if (&desc != &{intf}Desc || typeid(*this) != typeid(Self)) return nullptr;",
            "    return LenderOf<Self>(getter);", "  }"]
    return out


def bases_header(order, classes, table, prefix):
    out = [BANNER.format(table=table), "#pragma once", "", "#include <span>", "#include <string>",
           "#include <string_view>", "",
           f'#include "{prefix}/IsoTypesGen.h"', '#include "core/AtomicRef.h"', '#include "iso21090/isoStringField.h"', '#include "ocl/ebOCLAny.h"', '#include "ocl/ebOCLCollections.h"',
           '#include "ocl/ebOCLImpl.h"', '#include "ocl/ebOCLString.h"', "", "namespace halyard {", ""]
    for c in order:
        if c.kind == "collection":
            continue  # generated whole in IsoFamiliesGen.h
        own = list(c.fields) if c.declared else sorted(c.fields, key=lambda f: f["name"].lower())
        null_of = "&Self::CreateNullOfClass" if is_any(c, classes) else "nullptr"
        out += [f"// {c.full_name()}: the generated part of {c.impl} (Parent is the implementing class of",
                f"// {c.ancestor}, Self is {c.impl}).",
                "template <class Parent, class Self>",
                f"class {c.impl}Gen : public Parent, public virtual {c.intf} {{", " public:",
                "  using Parent::Parent;", "  static const TOCLFactory& Factory() {",
                f'    static const TOCLFactory factory("{c.impl}", []() -> TRef<TOCLAny> {{ return TRef<TOCLAny>(MakeRef<Self>().get()); }},',
                f"                                     &{c.intf}Desc, {null_of});",
                "    return factory;", "  }",
                f"  // The class the package registration bound to {c.intf}; null before it ran.",
                "  static TRef<IRTTIClass>& RegisteredClass() {", "    static TRef<IRTTIClass> registered;",
                "    return registered;", "  }"]
        if c.enums is not None:
            literals = ", ".join(f'"{e}"' for e in c.enums)
            out += ["  // The codes of the enumeration in order: the literal list its registration attaches.",
                    f'  static constexpr std::string_view kEnumerationName = "{c.gello}";',
                    "  static std::span<const std::string_view> Literals() {",
                    f"    static constexpr std::string_view literals[] = {{{literals}}};",
                    "    return literals;", "  }"]
        if own:
            args = ", ".join(f"const TRef<{f['type']}>& A{f['name']}" for f in own)
            out += [f"  static TRef<Self> CreateValued({args}) {{", "    auto made = MakeRef<Self>();"]
            out += [f"    made->F{f['name']} = A{f['name']};" for f in own]
            out += ["    return made;", "  }"]
        if is_any(c, classes):
            out += ["  // A value of this class with null flavour `code` and nothing else.",
                    "  static TRef<Self> CreateNullFlavor(const std::string& code) {",
                    "    return Self::template CreateNullFlavorOf<Self>(code);", "  }"]
        for op in c.ops:
            if op["body"] != "field":
                continue
            if op["kind"] == "getter":
                out.append(f"  {cpp_result(op['result'])} {op['cxx']}() override {{")
                out += ["    if (!this->Loaded()) this->EnsureLoaded();", f"    return F{op['name']};", "  }"]
            else:
                out.append(f"  void {op['cxx']}({cpp_param(op['params'][0][1])} value) override {{ F{op['name']} = value; }}")
        out += [f"  // Field {f['name']} set to a String of `text`, made when it is first read."
                f"\n  void Set{f['name']}Text(std::string_view text) {{ F{f['name']}.SetText(text); }}"
                for f in c.fields if f["type"] == "IOCLString"]
        out += ["", " protected:", "  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(); }"]
        out += field_lender(c.impl + "Gen", c.intf,
                            [(op["cxx"], op["name"]) for op in c.ops if op["body"] == "field" and op["kind"] == "getter"])
        out += [field_decl(f) for f in c.fields]
        out += ["};", ""]
    out += ["// Registers the package's classes in the registry (the registration list of the table) and",
            "// keeps each class in its implementing class's slot; Unregister clears the slots.",
            "void RegisterIsoTypesGen(TOCLClassRegistry& registry);", "void UnregisterIsoTypesGen();", "",
            "// Every rule-level operation of the table's registered classes: the class and the name",
            "// the rule uses (the operator for _LT_ ..., the property for a getter).",
            "struct TIsoTableOperation {", "  const char* ClassName;", "  const char* Kind;", "  const char* Name;", "};",
            "std::span<const TIsoTableOperation> IsoTableOperations();", "",
            "// The collections and members of the table left out until their element's class is added:",
            "// the class and the class it waits for.",
            "struct TIsoDeferredClass {", "  const char* ClassName;", "  const char* Missing;", "};",
            "std::span<const TIsoDeferredClass> IsoDeferredClasses();", "",
            "// The make operations of the table left out until the class they name is added: the",
            "// class, the operation and the type or class it waits for.",
            "struct TIsoDeferredOperation {", "  const char* ClassName;", "  const char* Operation;",
            "  const char* Missing;", "};",
            "std::span<const TIsoDeferredOperation> IsoDeferredOperations();", "",
            "}  // namespace halyard", ""]
    return "\n".join(out)


def families_header(order, classes, table):
    out = [BANNER.format(table=table),
           "// The typed collections and the BAG, DSET, LIST, NPPD and GLIST members, one line each over",
           "// the templates of iso21090/isoCollections.h, which includes this file at its end.", "#pragma once", ""]
    waiting = [c for c in classes.values() if c.deferred]
    if waiting:
        out.append("// Left out until their element's class is in the table:")
        out += [f"//   {c.gello} waits for {c.deferred}" for c in waiting]
        out.append("")
    out += ["namespace halyard {", ""]
    for c in order:
        if c.kind == "collection":
            root = COLLECTION_ROOTS[c.ancestor][0]
            base = f"TIsoTypedCollection<{root}, {c.impl}, {c.intf}, {c.element}>"
            out += [f"// {c.full_name()}: a {c.ancestor} of {c.element}.",
                    f"class {c.impl} final : public {base} {{", " public:", f"  using {base}::TIsoTypedCollection;",
                    "  static const TOCLFactory& Factory() {",
                    f'    return OCLFactoryOf<{c.impl}>("{c.impl}", &{c.intf}Desc);', "  }", "};", ""]
        elif c.family in ("BAG", "DSET", "LIST"):
            item = next(op["result"] for op in c.ops if op["kind"] == "getter")
            item_impl = next(x.impl for x in order if x.intf == item)
            out += [f"class {c.impl} final : public TIsoCollectionMember<{c.impl}Gen<{classes[c.ancestor].impl}, "
                    f"{c.impl}>, {c.impl}, {item}, {item_impl}> {{}};", ""]
        elif c.family:
            out += [f"class {c.impl} final : public {c.impl}Gen<TANY, {c.impl}> {{}};", ""]
    out += ["}  // namespace halyard", ""]
    return "\n".join(out)


def stubs_header(order, classes, table, prefix):
    out = [BANNER.format(table=table), "// The classes of the rows marked stub (placeholders) or plain (records): nothing but the",
           "// generated base.",
           "// Included at the end of iso21090/iso_21090_datatypesImpl.h, after the classes they derive from.",
           "#pragma once", "", "namespace halyard {", ""]
    for c in order:
        if (c.stub or c.plain) and c.kind == "class":
            parent = ROOTS[c.ancestor][0] if c.ancestor in ROOTS else classes[c.ancestor].impl
            out += [f"class {c.impl} : public {c.impl}Gen<{parent}, {c.impl}> {{}};", ""]
    out += ["}  // namespace halyard", ""]
    return "\n".join(out)


def rule_name(op):
    if op["kind"] in ("getter", "setter"):
        name = op["name"]
        while len(name) >= 2 and name[0] == "_" and name[-1] == "_":
            name = name[1:-1]
        return "property", name
    if op["name"] in OPERATORS:
        return "method", OPERATORS[op["name"]]
    name = op["name"]
    if len(name) >= 2 and name[0] == "_" and name[-1] == "_":
        name = name[1:-1]
    return "method", name


def visible(op):
    """Whether the class model makes a rule member of the operation: OCL values only."""
    types = [op["result"]] + [t for _, t in op["params"]]
    return all(t is None or (t not in VALUE_TYPES and t not in OPAQUE_TYPES) for t in types) and \
        (op["kind"] != "method" or op["result"] is not None)


def register_source(order, classes, table, prefix):
    out = [BANNER.format(table=table), f'#include "{prefix}/iso_21090_datatypesImpl.h"', "",
           "namespace halyard {", "", "void RegisterIsoTypesGen(TOCLClassRegistry& registry) {",
           f'  registry.RegisterPackage("{PACKAGE}", {{}});']
    live = order
    for c in live:
        out.append(f'  registry.AddIntf("{c.full_name()}", {c.intf}Desc);')
    for c in live:
        if c.enums is not None:
            literals = ", ".join(f'"{e}"' for e in c.enums)
            out.append(f'  {c.impl}::RegisteredClass() = registry.RegisterRTTIEnumeration("{c.full_name()}", '
                       f"{c.intf}Desc, &{c.impl}::Factory(), {{{literals}}});")
        else:
            element = f"&{c.element}Desc" if c.kind == "collection" else "nullptr"
            out.append(f'  {c.impl}::RegisteredClass() = registry.RegisterRTTIInterface("{c.full_name()}", '
                       f"{c.intf}Desc, &{c.impl}::Factory(), {element});")
            for alias in c.aliases:
                out.append(f'  registry.RegisterRTTIInterface("{PACKAGE}::{alias}", {c.intf}Desc, '
                           f"&{c.impl}::Factory(), nullptr);")
    out += ["}", "", "void UnregisterIsoTypesGen() {"]
    out += [f"  {c.impl}::RegisteredClass() = nullptr;" for c in live]
    out += ["}", "", "std::span<const TIsoTableOperation> IsoTableOperations() {",
            "  static constexpr TIsoTableOperation operations[] = {"]
    for c in live:
        seen = set()
        for op in c.ops:
            if not visible(op):
                continue
            kind, name = rule_name(op)
            if (kind, name) not in seen:
                seen.add((kind, name))
                out.append(f'      {{"{c.full_name()}", "{kind}", "{name}"}},')
    out += ["  };", "  return operations;", "}", "", "std::span<const TIsoDeferredClass> IsoDeferredClasses() {"]
    waiting = [c for c in classes.values() if c.deferred]
    if waiting:
        out.append("  static constexpr TIsoDeferredClass waiting[] = {")
        out += [f'      {{"{c.full_name()}", "{PACKAGE}::{c.deferred}"}},' for c in waiting]
        out += ["  };", "  return waiting;"]
    else:
        out.append("  return {};")
    out += ["}", "", "std::span<const TIsoDeferredOperation> IsoDeferredOperations() {"]
    pending = [w for c in order for w in c.waiting]
    if pending:
        out.append("  static constexpr TIsoDeferredOperation waiting[] = {")
        out += [f'      {{"{w["class"].full_name()}", "{w["name"]}", "{w["missing"]}"}},' for w in pending]
        out += ["  };", "  return waiting;"]
    else:
        out.append("  return {};")
    out += ["}", "", "}  // namespace halyard", ""]
    return "\n".join(out)


def made_header(order, classes, table):
    out = [BANNER.format(table=table),
           "// The operations marked make: each answers a new value of its result's class made from its",
           "// arguments in order. Included where every implementing class is complete.", "#pragma once", ""]
    pending = [w for c in order for w in c.waiting]
    if pending:
        out.append("// Left out until the class they name is in the table:")
        out += [f"//   {w['class'].gello}.{w['name']} waits for {w['missing']}" for w in pending]
        out.append("")
    out += ["namespace halyard {", ""]
    for c in order:
        made = [op for op in c.ops if op["body"] == "make"]
        if not made:
            continue
        out += [f"// {c.full_name()}: the operations of {c.impl} that make values (Base is its generated base).",
                "template <class Base>", f"class {c.impl}Made : public Base {{", " public:", "  using Base::Base;"]
        for op in made:
            params = ", ".join(f"{cpp_param(t)} {lower_first(n)}" for n, t in op["params"])
            args = ", ".join(lower_first(n) for n, _ in op["params"])
            impl, ctor = op["make"]
            out += [f"  {cpp_result(op['result'])} {op['cxx']}({params}) override {{",
                    f"    return {cpp_result(op['result'])}({impl}::{ctor}({args}).get());", "  }"]
        out += ["};", ""]
    out += ["}  // namespace halyard", ""]
    return "\n".join(out)


def generate(args):
    if len(args.tables) != 1:
        raise TableError("iso21090.py takes the one table isotypes.tsv")
    path = args.tables[0]
    classes, order = read(path)
    prefix = args.name or "iso21090"
    table = "lib/iso21090/tables/" + os.path.basename(path)
    write_if_changed(os.path.join(args.out, "IsoTypesGen.h"), types_header(order, classes, table))
    write_if_changed(os.path.join(args.out, "IsoTypesGen.cpp"), types_source(order, classes, table, prefix))
    write_if_changed(os.path.join(args.out, "IsoBasesGen.h"), bases_header(order, classes, table, prefix))
    write_if_changed(os.path.join(args.out, "IsoStubsGen.h"), stubs_header(order, classes, table, prefix))
    write_if_changed(os.path.join(args.out, "IsoRegisterGen.cpp"), register_source(order, classes, table, prefix))
    write_if_changed(os.path.join(args.out, "IsoFamiliesGen.h"), families_header(order, classes, table))
    write_if_changed(os.path.join(args.out, "IsoFactoryGen.h"), made_header(order, classes, table))


if __name__ == "__main__":
    from halyard_tables import main

    main(generate)
