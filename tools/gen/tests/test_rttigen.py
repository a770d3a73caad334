"""The native-interface generator: the sample table generates its interface, slot constants and
description, and a wrong table stops the build naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import rttigen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

SAMPLE = os.path.join(HERE, "..", "..", "..", "tests", "rtti", "tables", "SampleQuantity.rtti.tsv")
HEADER = "kind\tname\tparams\tresult\n"
GUID = "{11111111-2222-3333-4444-555555555555}"


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def generate(self, *tables):
        rttigen.generate(argparse.Namespace(out=self.folder, name="lib", tables=list(tables)))

    def table(self, name, rows, directive=None):
        path = os.path.join(self.folder, name + ".rtti.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write((directive or f"#! interface {name} parent IInterface guid {GUID}") + "\n")
            if rows is not None:
                handle.write(HEADER + "".join(row + "\n" for row in rows))
        return path

    def generated(self, name):
        with open(os.path.join(self.folder, name), encoding="utf-8") as handle:
            return handle.read()

    def test_the_sample_declares_its_virtuals_in_table_order_and_numbers_its_slots_after_the_root(self):
        self.generate(SAMPLE)
        header = self.generated("ISampleQuantityGen.h")
        virtuals = [line.strip() for line in header.splitlines() if line.strip().startswith("virtual")]
        self.assertEqual(virtuals, [
            "virtual double GetValue() = 0;",
            "virtual std::string GetUnit() = 0;",
            "virtual std::int32_t GetCount() = 0;",
            "virtual void SetValue(double value) = 0;",
            "virtual void SetUnit(const std::string& value) = 0;",
            "virtual TRef<ISampleQuantity> Add(const TRef<ISampleQuantity>& other) = 0;",
            "virtual void Scale(double factor) = 0;",
            "virtual std::string Describe() = 0;",
            "virtual std::int64_t Weigh(" + ", ".join(f"std::int32_t a{i}" for i in range(1, 16)) + ") = 0;"])
        self.assertIn("constexpr int kISampleQuantity_GetValue = 3;", header)
        self.assertIn("constexpr int kISampleQuantity_Describe = 10;", header)
        self.assertIn("constexpr int kISampleQuantitySlotCount = 12;", header)
        source = self.generated("ISampleQuantityGen.cpp")
        # Ten entries (the property row too), each operation with its Self parameter.
        self.assertIn(".MethodCount = 10,", source)
        self.assertIn(".MethodInfoCount = 10,", source)
        self.assertIn('{"Value", 1, 0, {}, "Real", nullptr}', source)
        self.assertEqual(source.count('{0, "Self", "ISampleQuantity", &ISampleQuantityDesc}'), 9)

    def test_a_child_numbers_its_slots_after_its_parent_and_includes_it(self):
        parent = self.table("IBase", ["getter\tName\t-\tString", "method\tReset\t-\t-"])
        child = self.table("IChild", ["method\tTouch\tby:IBase\tInteger"],
                           f"#! interface IChild parent IBase guid {GUID}")
        self.generate(parent, child)
        header = self.generated("IChildGen.h")
        self.assertIn('#include "lib/IBaseGen.h"', header)
        self.assertIn("class IChild : public virtual IBase {", header)
        self.assertIn("constexpr int kIChild_Touch = 5;", header)
        self.assertIn(".Parent = &IBaseDesc,", self.generated("IChildGen.cpp"))

    def test_an_interface_without_method_information_has_its_count_and_no_rows(self):
        path = self.table("IOpaque", None, f"#! interface IOpaque parent IInterface guid {GUID} noinfo 4")
        self.generate(path)
        source = self.generated("IOpaqueGen.cpp")
        self.assertIn(".MethodCount = 4,", source)
        self.assertIn(".MethodInfoCount = kNoMethodInfo,", source)
        self.assertIn("constexpr int kIOpaqueSlotCount = 7;", self.generated("IOpaqueGen.h"))

    def test_a_declared_interface_gets_only_its_description_and_a_cxx_name_renames_the_virtual(self):
        base = self.table("IBase", ["method\tabs\t-\tIBase"],
                          f"#! interface IBase parent IInterface guid {GUID} declared lib/Base.h")
        path = os.path.join(self.folder, "IChild.rtti.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(f"#! interface IChild parent IBase guid {GUID}\n"
                         "kind\tname\tparams\tresult\tcxx\n"
                         "method\tabs\t-\tIChild\tChildAbs\n"
                         "method\tnegate\t-\tIChild\t-\n")
        self.generate(base, path)
        header = self.generated("IBaseGen.h")
        self.assertIn('#include "lib/Base.h"', header)
        self.assertNotIn("class IBase", header)
        self.assertIn("constexpr int kIBase_abs = 3;", header)
        child = self.generated("IChildGen.h")
        self.assertIn("virtual TRef<IChild> ChildAbs() = 0;", child)
        self.assertIn("virtual TRef<IChild> negate() = 0;", child)
        self.assertIn("constexpr int kIChild_ChildAbs = 4;", child)
        source = self.generated("IChildGen.cpp")
        self.assertIn('{"abs", 1, 0,', source)
        self.assertIn("->ChildAbs()", source)

    def test_a_desc_type_is_described_while_the_virtual_keeps_the_result(self):
        element = self.table("IElement", [])
        path = os.path.join(self.folder, "IList.rtti.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(f"#! interface IList parent IInterface guid {GUID}\n"
                         "kind\tname\tparams\tresult\tcxx\tdesc\n"
                         "method\tlast\t-\tIList\t-\tIElement\n")
        self.generate(element, path)
        self.assertIn("virtual TRef<IList> last() = 0;", self.generated("IListGen.h"))
        source = self.generated("IListGen.cpp")
        self.assertIn('"IElement", &IElementDesc}', source)
        self.assertIn('#include "lib/IElementGen.h"', source)

    def test_a_wrong_table_names_its_file_and_line(self):
        cases = [
            ("IBad", ["method\tGo\tx:Float\t-"], None, ":3: column 'params': unknown type 'Float'"),
            ("IBad", ["routine\tGo\t-\t-"], None, ":3: column 'kind' must be one of"),
            ("IBad", ["getter\tName\tx:Integer\tString"], None, ":3: a getter takes no parameters"),
            ("IBad", ["setter\tName\t-\t-"], None, ":3: a setter takes one parameter"),
            ("IBad", ["method\tGo\t-\t-", "method\tGo\t-\t-"], None, ":4: operation Go is declared twice"),
            ("IBad", ["method\tGo\tSelf:Integer\t-"], None, ":3: column 'params': a parameter is named twice or Self"),
            ("IBad", [], "#! interface IBad parent IInterface", ":1: the directive has no 'guid'"),
            ("IBad", [], "#! interface IBad parent IElsewhere guid " + GUID, ":1: parent IElsewhere is not declared"),
            ("IBad", [], "#! interface IBad parent IInterface guid {nope}", ":1: guid must be"),
            ("IBad", ["method\tGo\t-\t-"], f"#! interface IBad parent IInterface guid {GUID} noinfo 2",
             ":3: an interface without method information has no rows"),
        ]
        for name, rows, directive, message in cases:
            with self.subTest(message=message):
                path = self.table(name, rows, directive)
                with self.assertRaises(TableError) as raised:
                    self.generate(path)
                self.assertIn(path + message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
