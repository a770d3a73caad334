"""The field-table generator: the test tables generate what --list promises, interfaces follow
their layout, secret fields never reach a debug text, and a mistake in a table stops the build
naming the table and line."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import hl7_types  # noqa: E402
import hl7gen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

ROOT = os.path.join(HERE, "..", "..", "..")
TEST_TABLE = os.path.join(ROOT, "tests", "hl7", "tables", "testsegments.tsv")
LIB_TABLES = os.path.join(ROOT, "lib", "hl7", "tables")
HEADER = "\t".join(hl7gen.COLUMNS) + "\n"


def row(**cells):
    if "assert_" in cells:
        cells["assert"] = cells.pop("assert_")
    return "\t".join(cells.get(column, "-") for column in hl7gen.COLUMNS) + "\n"


SEGMENT = row(owner="ZQ1", interface="IZQ1", pattern="segment")


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def generate(self, tables, name="HL7TestClasses", prefix="hl7test"):
        args = hl7gen.parse_args(["--out", self.folder, "--prefix", prefix, "--name", name] + tables)
        hl7gen.generate(args)
        return os.path.join(self.folder, prefix)

    def read(self, out, name):
        with open(os.path.join(out, name), encoding="utf-8") as handle:
            return handle.read()

    def table(self, text, name="bad.tsv"):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def test_the_test_table_generates_what_list_names(self):
        listed = subprocess.run(
            [sys.executable, os.path.join(HERE, "..", "hl7gen.py"), "--list", "--prefix", "hl7test",
             "--name", "HL7TestClasses", TEST_TABLE],
            check=True, capture_output=True, text=True).stdout.strip().split(";")
        out = self.generate([TEST_TABLE])
        self.assertEqual(sorted(os.listdir(out)), sorted(listed))
        self.assertIn("IZT1Gen.h", listed)
        self.assertIn("TestsegmentsGen.cpp", listed)

    def test_the_library_tables_generate(self):
        tables = sorted(os.path.join(LIB_TABLES, name) for name in os.listdir(LIB_TABLES)
                        if name.endswith(".tsv") and name not in hl7_types.TABLES)
        out = self.generate(tables, name="HL7Classes", prefix="hl7")
        self.assertIn("HL7ClassesGen.cpp", os.listdir(out))
        records = self.read(out, "DrugRecordsGen.h")
        self.assertEqual(len(re.findall(r"^class IM[iI]", records, re.M)), 38)
        self.assertIn('// The column "new".\n  virtual std::string new_() = 0;', records)
        self.assertIn("virtual void SetImage(const std::vector<std::uint8_t>& value) = 0;", records)
        self.assertIn("class IPID;  // PID patient identification, 100 operations",
                      self.read(out, "SegmentInterfacesGen.h"))

    def test_a_generated_interface_has_the_listed_number_of_operations(self):
        listed = self.table("interface\tsegment\toperations\tnote\nIZQ1\tZQ1 test\t2\t-\n",
                            "segment_list.tsv")
        fields = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="A",
                                                   pattern="text", field="1", repeat="count"))
        with self.assertRaises(TableError) as caught:
            self.generate([listed, fields])
        self.assertEqual(str(caught.exception),
                         f"{fields}:2: IZQ1 has 3 operations; {listed}:2 says 2")

    def test_interfaces_follow_their_layout(self):
        out = self.generate([TEST_TABLE])
        paired = re.findall(r"virtual .*? (\w+)\(", self.read(out, "IZT1Gen.h"))
        self.assertEqual(paired[:9], ["GetSet_ID", "SetSet_ID", "GetCode_Text", "SetCode_Text",
                                      "GetRemark", "SetRemark", "Remark_Count", "GetRemark_List",
                                      "AddRemark"])
        grouped = re.findall(r"virtual .*? (\w+)\(", self.read(out, "IZT2Gen.h"))
        self.assertEqual(grouped, ["getAlpha_Value", "GetItem", "GetOwner_Code", "GetPassword",
                                   "setAlpha_Value", "SetItem", "SetOwner_Code", "SetPassword",
                                   "Item_count", "GetItem_List", "AddItem"])

    def test_a_computed_field_is_left_to_the_hand_written_class(self):
        segment = row(owner="ZQ1", interface="IZQ1", pattern="segment", header="hl7/ZQ1.h")
        path = self.table(HEADER + segment +
                          row(owner="ZQ1", interface="IZQ1", property="Separator",
                              pattern="computed") +
                          row(owner="ZQ1", interface="IZQ1", property="Code", pattern="computed",
                              field="1") +
                          row(owner="ZQ1", interface="IZQ1", property="Name", pattern="text",
                              field="2"), "computed.tsv")
        out = self.generate([path])
        interface = re.findall(r"virtual .*? (\w+)\(", self.read(out, "IZQ1Gen.h"))
        self.assertEqual(interface, ["GetSeparator", "SetSeparator", "GetCode", "SetCode",
                                     "GetName", "SetName"])
        header = self.read(out, "THL7ZQ1Gen.h")
        self.assertIn("std::string GetName() override;", header)
        self.assertNotIn("GetSeparator", header)
        self.assertNotIn("GetCode", header)
        self.assertNotIn("class THL7ZQ1 ", header)
        body = self.read(out, "ComputedGen.cpp")
        self.assertNotIn("THL7ZQ1Gen::GetCode()", body)
        self.assertIn('text += "ZQ1.Code=";\n  text += GetCode();', body)
        places = self.read(out, "ComputedRegistryGen.cpp")
        self.assertIn('"Name"', places)
        self.assertNotIn('"Code"', places)

    def test_a_computed_field_may_hand_out_a_flag_a_number_or_a_read_only_object(self):
        segment = row(owner="ZQ1", interface="IZQ1", pattern="segment", header="hl7/ZQ1.h")
        path = self.table(HEADER + segment +
                          row(owner="ZQ1", interface="IZQ1", property="Done", pattern="computed",
                              field="50", type="bool") +
                          row(owner="ZQ1", interface="IZQ1", property="Weeks", pattern="computed",
                              type="int") +
                          row(owner="ZQ1", interface="IZQ1", property="Orders",
                              pattern="computed", type="IOBROrders", names="set=-"), "typed.tsv")
        out = self.generate([path])
        self.assertEqual(re.findall(r"virtual (.*?) = 0;", self.read(out, "IZQ1Gen.h")),
                         ["bool GetDone()", "void SetDone(bool value)",
                          "std::int32_t GetWeeks()", "void SetWeeks(std::int32_t value)",
                          "TRef<IOBROrders> GetOrders()"])
        self.assertIn("class IOBROrders;\n", self.read(out, "IZQ1Gen.h"))
        self.assertNotIn("ZQ1.Done=", self.read(out, "TypedGen.cpp"))
        for cells, message in (({"pattern": "computed", "type": "float"},
                                "a computed field is text, bool, int or an interface"),
                               ({"pattern": "text", "field": "1", "names": "set=-"},
                                "only a computed field goes without its setter"),
                               ({"pattern": "computed", "type": "IHL7CE", "childclass": "THL7CE"},
                                "only a composite field has a child class")):
            with self.subTest(message=message):
                bad = self.table(HEADER + segment +
                                 row(owner="ZQ1", interface="IZQ1", property="A", **cells))
                with self.assertRaises(TableError) as caught:
                    self.generate([bad])
                self.assertIn(f"{bad}:3: {message}", str(caught.exception))

    def test_view_interfaces_and_repeating_computed_fields(self):
        segment = row(owner="ZQ1", interface="IZQ1", pattern="segment", header="hl7/ZQ1.h")
        path = self.table(HEADER + segment +
                          row(owner="ZQ1", interface="IZQ1", property="Kind", pattern="text",
                              field="2") +
                          row(owner="ZQ1", interface="IZQ1", property="Value", pattern="computed",
                              field="5", repeat="count,adder", type="IInterface",
                              names="count=Value_Count") +
                          row(owner="ZQ1", interface="IZQ1", property="Summary",
                              pattern="computed", names="get=Summary,set=-") +
                          row(owner="ZQ1", interface="IZQView", property="Hint", pattern="text",
                              field="20", header="hl7/ZQViews.h") +
                          row(owner="ZQ1", interface="IZQView", property="Choice",
                              pattern="text", field="21", repeat="count,list,delete,swap",
                              names="get=getChoice,count=Choice_count"), "views.tsv")
        out = self.generate([path])
        interface = re.findall(r"virtual .*? (\w+)\(", self.read(out, "IZQ1Gen.h"))
        self.assertEqual(interface, ["GetKind", "SetKind", "GetValue", "SetValue", "Value_Count",
                                     "AddValue", "Summary"])
        header = self.read(out, "THL7ZQ1Gen.h")
        self.assertIn('#include "hl7/ZQViews.h"\n', header)
        self.assertIn("class THL7ZQ1Gen : public THL7MessageSegment, public virtual IZQ1, "
                      "public virtual IZQView {", header)
        for declared in ("std::int32_t Value_Count() override;",
                         "void AddValue(const TRef<IInterface>& value) override;",
                         "std::string GetHint() override;",
                         "void SetHint(const std::string& value) override;",
                         "std::string getChoice(std::int32_t index) override;",
                         "TRef<IHL7StringList> GetChoice_List() override;",
                         "void Delete_Choice(std::int32_t index);"):
            self.assertIn(declared, header)
        for absent in ("GetValue(", "SetValue(", "Summary()"):
            self.assertNotIn(absent, header)
        body = self.read(out, "ViewsGen.cpp")
        self.assertIn("void THL7ZQ1Gen::AddValue(const TRef<IInterface>& value) {\n"
                      "  SetValue(Value_Count(), value);\n}", body)
        self.assertIn('text += "ZQ1.Hint=";', body)
        self.assertNotIn("Summary", body)
        places = self.read(out, "ViewsRegistryGen.cpp")
        self.assertIn("dynamic_cast<IZQView&>(o)", places)
        self.assertIn('"Hint"', places)

    def test_secret_fields_are_masked_in_every_debug_text(self):
        out = self.generate([TEST_TABLE])
        code = self.read(out, "TestsegmentsGen.cpp")
        secrets = []
        header = None
        with open(TEST_TABLE, encoding="utf-8") as handle:
            for line in handle:
                cells = line.rstrip("\n").split("\t")
                if line.startswith("#"):
                    continue
                if header is None:
                    header = cells
                elif len(cells) == len(header):
                    named = dict(zip(header, cells))
                    if named["secret"] == "yes":
                        secrets.append((named["owner"], named["property"]))
        self.assertEqual(secrets, [("ZT1", "Token"), ("ZT2", "Password")])
        for body in re.findall(r"std::string THL7\w+Gen::DebugText\(\) \{(.*?)\n\}", code, re.S):
            for owner, name in secrets:
                self.assertNotIn(f"Get{name}(", body)
        for owner, name in secrets:
            self.assertIn(f'"{owner}.{name}=";\n  text += "<<masked>>";', code)
        places = self.read(out, "TestsegmentsRegistryGen.cpp")
        self.assertIn('{"ZT1", "Token", 4, 0, 0, false, true,', places)

    def test_table_mistakes_name_table_and_line(self):
        cases = [
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="plain", field="1"),
             "unknown pattern 'plain'"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 repeat="indexed,sorted"), "unknown repeat form 'sorted'"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text"),
             "a segment field needs its field index"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="x"),
             "column 'field' must be a whole number"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="composite", field="1",
                 type="IHL7CE", childclass="THL7CM"),
             "a composite field needs its copy routine"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="composite", field="1",
                 type="IHL7CE", childclass="THL7CM", copy="AssignCE:hl7v9"),
             "unknown HL7 version 'hl7v9'"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="composite", field="1",
                 type="IHL7CE", copy="AssignCE"), "no class 'THL7CE' in the tables"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="composite", field="1",
                 repeat="indexed,list", type="IHL7TS", childclass="THL7CM", copy="AssignTS"),
             "no list adapter serves items of type 'IHL7TS'"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 assert_="yes"), "only an indexed field asserts its index"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 repeat="single,count"), "count, list, adder, delete and swap need an indexed"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="component", component="1"),
             "pattern 'component' belongs to a data type"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 secret="maybe"), "column 'secret' must be yes or no"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 copyform="merge"), "unknown copy form 'merge'"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 names="count=A_Count"), "a name for 'count', which the field does not have"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 names="get=Get A"), "column 'names' must be a C++ name"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1") +
             row(owner="ZQ1", interface="IZQ1", property="B", pattern="text", field="2",
                 names="get=GetA"), "member 'GetA' also made by"),
            (row(owner="ZQ2", interface="IZQ2", property="A", pattern="text", field="1"),
             "field of 'ZQ2' outside its class's rows"),
            (row(owner="ZQ1", interface="IZQ9", property="A", pattern="text", field="1"),
             "interface 'IZQ9' is not IZQ1"),
            (row(owner="ZQ1", interface="IZQ1", pattern="segment"), "'ZQ1' is also defined at"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1") + "x\ty\n",
             "2 cells where the header names"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="computed"),
             "a computed field needs the class's hand-written 'header'"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="computed", field="1",
                 repeat="indexed", names="set=-"), "a read-only field is single"),
            (row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1",
                 header="hl7/Views.h"), "only the field of a view interface names a header"),
            (row(owner="ZQ1", interface="IZQV", property="A", pattern="text", field="1",
                 header="hl7/Views.h") +
             row(owner="ZQ1", interface="IZQV", property="B", pattern="text", field="2",
                 header="hl7/Other.h"), "'IZQV' is declared in hl7/Views.h"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                path = self.table(HEADER + SEGMENT + text)
                with self.assertRaises(TableError) as caught:
                    self.generate([path])
                self.assertRegex(str(caught.exception), rf"^{re.escape(path)}:\d+: ")
                self.assertIn(message, str(caught.exception))

    def test_segment_copies_follow_the_class_rows_style(self):
        cases = [("no-interface", 'throw Exception("No IZQ1 interface")', True),
                 ("should-support,nil-raises", 'throw Exception("Source should support IZQ1")',
                  False)]
        for style, raised, nil_check in cases:
            with self.subTest(style=style):
                path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                               copy="AssignZQ1", copyform=style, header="zq1.h")
                                  + row(owner="ZQ1", interface="IZQ1", property="A",
                                        pattern="text", field="1"), "zq1.tsv")
                code = self.read(self.generate([path]), "Zq1Gen.cpp")
                self.assertIn(raised, code)
                self.assertIn("AssignZQ1(from, TRef<IZQ1>(this), customWrite, hl7Version);", code)
                self.assertEqual("if (!source) return;" in code, nil_check)
        for cells, message in (({"copy": "AssignZQ1"}, "needs 'copy' and 'copyform'"),
                               ({"copyform": "no-interface,custom"},
                                "'custom' describes the copy routine named in 'copy'"),
                               ({"copy": "AssignZQ1", "copyform": "no-interface,custom,custom-path"},
                                "copyform of a segment is one of"),
                               ({"copy": "AssignZQ1", "copyform": "loose", "header": "z.h"},
                                "copyform of a segment is one of")):
            with self.subTest(message=message):
                path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                               **cells))
                with self.assertRaises(TableError) as caught:
                    self.generate([path])
                self.assertIn(f"{path}:2: ", str(caught.exception))
                self.assertIn(message, str(caught.exception))

    def copy_routines(self, fields, copyform="no-interface", views=""):
        path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                       copy="AssignZQ1", copyform=copyform)
                          + fields + views
                          + row(owner="QD", interface="IHL7CE", pattern="datatype")
                          + row(owner="QD", interface="IHL7CE", property="Identifier",
                                pattern="component", component="1"), "zq1.tsv")
        out = self.generate([path])
        return self.read(out, "HL7TestClassesAssignGen.h"), self.read(out, "HL7TestClassesAssignGen.cpp")

    def test_each_fields_copy_form_gives_its_statement(self):
        composite = {"pattern": "composite", "type": "IHL7CE", "childclass": "THL7QD"}
        listed = "indexed,count,list,delete"
        cases = [
            ({"pattern": "text"}, "to.SetA(from.GetA());"),
            (dict(composite, copy="AssignCE:hl7v_unknown"), "to.SetA(from.GetA());"),
            (dict(composite, copy="AssignCE:hl7v_unknown", copyform="inplace"),
             "AssignCE(from.GetA(), to.GetA(), hl7Version);"),
            (dict(composite, copy="AssignCM", copyform="inplace"), "AssignCM(from.GetA(), to.GetA());"),
            (dict(composite, copy="AssignCE:hl7v_unknown", repeat="indexed,count", copyform="inplace"),
             "for (std::int32_t index = 0, count = from.A_Count(); index < count;\n       ++index)\n"
             "    AssignCE(from.GetA(index), to.GetA(index), hl7Version);"),
            ({"pattern": "text", "repeat": "indexed,count"},
             "for (std::int32_t index = 0, count = from.A_Count(); index < count;\n       ++index)\n"
             "    to.SetA(index, from.GetA(index));"),
            ({"pattern": "text", "repeat": "indexed,list"},
             "for (std::int32_t index = 0, count = from.GetA_List()->GetCount(); index < count;"),
            ({"pattern": "text", "repeat": listed, "copyform": "list"},
             "AssignStringList(from.GetA_List(), to.GetA_List());"),
            (dict(composite, copy="AssignCE:hl7v_unknown", repeat=listed, copyform="list"),
             "AssignCEList(from.GetA_List(), to.GetA_List());"),
            ({"pattern": "text", "repeat": "indexed,count", "copyform": "first"},
             "to.SetA(0, from.GetA(0));"),
        ]
        for cells, statement in cases:
            with self.subTest(cells=cells):
                _, code = self.copy_routines(
                    row(owner="ZQ1", interface="IZQ1", property="A", field="1", **cells))
                self.assertIn("void AssignZQ1(const TRef<IZQ1>& source, const TRef<IZQ1>& dest, "
                              "bool customWrite,", code)
                self.assertIn("  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) "
                              "return;\n  IZQ1& from = *source;\n  IZQ1& to = *dest;\n  "
                              + statement, code)

    def test_fields_are_copied_in_row_order_and_skipped_ones_not_at_all(self):
        fields = (row(owner="ZQ1", interface="IZQ1", property="B", pattern="text", field="2")
                  + row(owner="ZQ1", interface="IZQ1", property="C", pattern="text", field="3",
                        copyform="skip")
                  + row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1"))
        header, code = self.copy_routines(fields)
        self.assertIn("  to.SetB(from.GetB());\n  to.SetA(from.GetA());\n}", code)
        self.assertNotIn("SetC", code)
        self.assertIn("void AssignZQ1(const TRef<IZQ1>& source, const TRef<IZQ1>& dest, bool "
                      "customWrite = false,\n    THL7Version hl7Version = THL7Version::hl7v2_3_1);",
                      header)
        self.assertIn('{"ZQ1", "B", "whole"},\n      {"ZQ1", "C", "skip"},\n      {"ZQ1", "A", "whole"},',
                      code)
        # Every field skipped: the segment travels by its text or not at all.
        _, code = self.copy_routines(row(owner="ZQ1", interface="IZQ1", property="C",
                                         pattern="text", field="3", copyform="skip"))
        self.assertIn("customWrite)) return;\n  // Nothing is copied field by field", code)

    def test_hand_written_routines_and_paths_get_the_generated_field_copies(self):
        field = row(owner="ZQ1", interface="IZQ1", property="A", pattern="text", field="1")
        view = row(owner="ZQ1", interface="IZQV", property="V", pattern="text", field="2",
                   header="hl7/Views.h")
        cases = [("no-interface,custom", False), ("should-support,nil-raises,custom-path", True)]
        for copyform, fields_generated in cases:
            with self.subTest(copyform=copyform):
                header, code = self.copy_routines(field, copyform, view)
                self.assertIn("void AssignZQ1(const TRef<IZQ1>& source", header)
                self.assertNotIn("void AssignZQ1(const TRef<IZQ1>& source", code)
                self.assertEqual("void AssignZQ1Fields(IZQ1& from, IZQ1& to," in header,
                                 fields_generated)
                self.assertEqual("void AssignZQ1Fields(IZQ1& from, IZQ1& to,\n"
                                 + " " * len("void AssignZQ1Fields(")
                                 + "[[maybe_unused]] THL7Version hl7Version) {\n"
                                 "  to.SetA(from.GetA());\n}" in code, fields_generated)
                self.assertIn("void AssignZQVFields(IZQV& from, IZQV& to,", header)
                self.assertIn("  to.SetV(from.GetV());\n}", code)
                self.assertIn('#include "hl7/Views.h"', code)

    def test_copy_form_mistakes_name_table_and_line(self):
        cases = [
            ({"pattern": "text", "copyform": "first"}, "copy form 'first' needs a repeating field"),
            ({"pattern": "text", "repeat": "indexed,count", "copyform": "whole"},
             "a repeating field is copied as"),
            ({"pattern": "text", "repeat": "indexed,adder"},
             "copy form 'repeats' needs the field's count or list"),
            ({"pattern": "text", "copyform": "inplace"},
             "copy form 'inplace' copies a composite field's object in place"),
            ({"pattern": "computed", "names": "set=-", "copyform": "whole"},
             "a read-only field is not copied"),
        ]
        for cells, message in cases:
            with self.subTest(message=message):
                path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                               copy="AssignZQ1", copyform="no-interface",
                                               header="zq1.h")
                                  + row(owner="ZQ1", interface="IZQ1", property="A", field="1",
                                        **cells))
                with self.assertRaises(TableError) as caught:
                    self.generate([path])
                self.assertIn(f"{path}:3: ", str(caught.exception))
                self.assertIn(message, str(caught.exception))

    def test_a_copy_rule_without_its_routine_keeps_the_inherited_copy(self):
        cases = [("no-interface", '"No IZQ1 interface"; a null source is let through'),
                 ("should-support,nil-raises",
                  '"Source should support IZQ1"; a null source raises the same')]
        for style, rule in cases:
            with self.subTest(style=style):
                path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                               copyform=style)
                                  + row(owner="ZQ1", interface="IZQ1", property="A",
                                        pattern="text", field="1"), "zq1.tsv")
                out = self.generate([path])
                self.assertNotIn("HL7Assign", self.read(out, "Zq1Gen.cpp"))
                header = self.read(out, "THL7ZQ1Gen.h")
                self.assertIn(rule, " ".join(header.replace("//", " ").split()))
                self.assertNotIn("void HL7Assign", header)
        path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                       copyform="loose"))
        with self.assertRaises(TableError) as caught:
            self.generate([path])
        self.assertIn("copyform of a segment is one of", str(caught.exception))

    def test_class_row_templates_name_members_and_a_row_may_still_name_its_own(self):
        segment = row(owner="ZQ1", interface="IZQ1", pattern="segment", layout="grouped",
                      names="iget=get{},iset=set{},count={}_count")
        path = self.table(HEADER + segment +
                          row(owner="ZQ1", interface="IZQ1", property="Code", pattern="text",
                              field="1") +
                          row(owner="ZQ1", interface="IZQ1", property="Kinds", pattern="text",
                              field="5", repeat="count,list,delete,swap") +
                          row(owner="ZQ1", interface="IZQ1", property="Parents", pattern="text",
                              field="14", repeat="count",
                              names="get=GetParents,set=SetParents,count=Parent_Count") +
                          row(owner="ZQ1", interface="IZQ1", property="Status", pattern="text",
                              field="40", names="get=Get_Status,set=Set_Status"), "tmpl.tsv")
        out = self.generate([path])
        interface = re.findall(r"virtual .*? (\w+)\(", self.read(out, "IZQ1Gen.h"))
        self.assertEqual(interface, ["GetCode", "getKinds", "GetParents", "Get_Status",
                                     "SetCode", "setKinds", "SetParents", "Set_Status",
                                     "Kinds_count", "Parent_Count", "GetKinds_List"])
        header = self.read(out, "THL7ZQ1Gen.h")
        self.assertIn("void Delete_Kinds(std::int32_t index);", header)
        body = self.read(out, "TmplGen.cpp")
        # Field numbers with gaps keep their own places.
        self.assertIn("std::string THL7ZQ1Gen::Get_Status() {\n  SetFieldNumber(40);", body)
        self.assertIn("std::int32_t THL7ZQ1Gen::Parent_Count() {\n  SetFieldNumber(14);", body)
        cases = [("get=Get", "key=template with one '{}'"),
                 ("fetch=Get{}", "key=template with one '{}'"),
                 ("count={}_count,count={}_n", "template 'count' given twice"),
                 ("get=Get {}", "column 'names' must be a C++ name")]
        for names, message in cases:
            with self.subTest(names=names):
                bad = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                              names=names))
                with self.assertRaises(TableError) as caught:
                    self.generate([bad])
                self.assertIn(f"{bad}:2: ", str(caught.exception))
                self.assertIn(message, str(caught.exception))

    def test_an_alias_puts_a_second_name_of_a_member_in_the_interface(self):
        segment = row(owner="ZQ1", interface="IZQ1", pattern="segment", layout="grouped")
        path = self.table(HEADER + segment +
                          row(owner="ZQ1", interface="IZQ1", property="Server_Config",
                              pattern="composite", field="13", repeat="count,delete,swap",
                              type="IHL7CE", childclass="THL7CM", copy="AssignCE:hl7v_unknown",
                              names="alias-delete=DeleteServerConfig,alias-swap=SwapServerConfig") +
                          row(owner="ZQ1", interface="IZQ1", property="Doctors", pattern="text",
                              field="10", repeat="count,list"), "alias.tsv")
        out = self.generate([path])
        interface = re.findall(r"virtual .*? (\w+)\(", self.read(out, "IZQ1Gen.h"))
        self.assertEqual(interface, ["GetServer_Config", "GetDoctors", "SetServer_Config",
                                     "SetDoctors", "Server_Config_Count", "Doctors_Count",
                                     "GetDoctors_List", "DeleteServerConfig", "SwapServerConfig"])
        header = self.read(out, "THL7ZQ1Gen.h")
        self.assertIn("void DeleteServerConfig(std::int32_t index) override;", header)
        self.assertIn("void Delete_Server_Config(std::int32_t index);", header)
        body = self.read(out, "AliasGen.cpp")
        self.assertIn("void THL7ZQ1Gen::DeleteServerConfig(std::int32_t index) {\n"
                      "  Delete_Server_Config(index);\n}", body)
        self.assertIn("void THL7ZQ1Gen::SwapServerConfig(std::int32_t index1, std::int32_t index2) {\n"
                      "  Swap_Server_Config(index1, index2);\n}", body)
        for cells, message in (({"repeat": "count", "names": "alias-delete=DropA"},
                                "an alias of 'delete', which the field does not have"),
                               ({"names": "alias-sort=SortA"}, "an alias is written alias-key=Name"),
                               ({"repeat": "count,delete", "names": "alias-delete=Delete_A"},
                                "member 'Delete_A' also made by")):
            with self.subTest(message=message):
                bad = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="A",
                                                        pattern="text", field="1", **cells))
                with self.assertRaises(TableError) as caught:
                    self.generate([bad])
                self.assertIn(f"{bad}:3: {message}", str(caught.exception))

    def test_an_operation_is_declared_in_the_interface_and_written_by_hand(self):
        segment = row(owner="ZQ1", interface="IZQ1", pattern="segment", layout="grouped",
                      header="hl7/ZQ1.h")
        path = self.table(HEADER + segment +
                          row(owner="ZQ1", interface="IZQ1", property="Kinds", pattern="text",
                              field="4", repeat="count,list") +
                          row(owner="ZQ1", interface="IZQ1", property="GetAsXCN",
                              pattern="operation", type="IHL7XCN") +
                          row(owner="ZQ1", interface="IZQ1", property="CompleteXCNSameIDNumber",
                              pattern="operation", type="IHL7XCN",
                              params="const std::string& originalID") +
                          row(owner="ZQ1", interface="IZQ1", property="Reset", pattern="operation",
                              type="void"), "ops.tsv")
        out = self.generate([path])
        self.assertEqual(re.findall(r"virtual (.*?) = 0;", self.read(out, "IZQ1Gen.h")),
                         ["std::string GetKinds(std::int32_t index)",
                          "void SetKinds(std::int32_t index, const std::string& value)",
                          "std::int32_t Kinds_Count()", "TRef<IHL7XCN> GetAsXCN()",
                          "TRef<IHL7XCN> CompleteXCNSameIDNumber(const std::string& originalID)",
                          "void Reset()", "TRef<IHL7StringList> GetKinds_List()"])
        self.assertNotIn("GetAsXCN", self.read(out, "THL7ZQ1Gen.h"))
        body = self.read(out, "OpsGen.cpp")
        self.assertNotIn("GetAsXCN", body)
        self.assertNotIn("Reset", body)
        self.assertNotIn("GetAsXCN", self.read(out, "HL7TestClassesGen.cpp"))
        cases = [({"type": "float"}, "an operation returns void, text, bool, int or an interface"),
                 ({"type": "int", "params": "int a; int b"}, "column 'params' is a C++ parameter list"),
                 ({"type": "int", "repeat": "count"}, "an operation does not repeat"),
                 ({"type": "int", "copyform": "whole"}, "a read-only field is not copied"),
                 ({"type": "int", "names": "get=GetA"}, "an operation is named by its 'property'"),
                 ({"pattern": "text", "field": "1", "params": "int a"},
                  "only an operation takes 'params'")]
        for cells, message in cases:
            with self.subTest(message=message):
                cells = {"pattern": "operation", **cells}
                bad = self.table(HEADER + segment + row(owner="ZQ1", interface="IZQ1",
                                                        property="A", **cells))
                with self.assertRaises(TableError) as caught:
                    self.generate([bad])
                self.assertIn(f"{bad}:3: {message}", str(caught.exception))
        bad = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="A",
                                                pattern="operation", type="int"))
        with self.assertRaises(TableError) as caught:
            self.generate([bad])
        self.assertIn("an operation needs the class's hand-written 'header'", str(caught.exception))

    def test_the_class_row_copy_names_the_routine_and_what_it_is_given(self):
        cases = [("AssignZQ1", "AssignZQ1(from, TRef<IZQ1>(this), customWrite, hl7Version);"),
                 ("AssignZQ1:false:hl7v2_3_1",
                  "AssignZQ1(from, TRef<IZQ1>(this), false, THL7Version::hl7v2_3_1);"),
                 ("AssignZQ1::hl7v2_2",
                  "AssignZQ1(from, TRef<IZQ1>(this), customWrite, THL7Version::hl7v2_2);"),
                 ("AssignZQ1:true:", "AssignZQ1(from, TRef<IZQ1>(this), true, hl7Version);"),
                 ("AssignZQ1:own", "AssignZQ1(from, TRef<IZQ1>(this));")]
        for copy, call in cases:
            with self.subTest(copy=copy):
                path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                               copy=copy, copyform="should-support",
                                               header="zq1.h")
                                  + row(owner="ZQ1", interface="IZQ1", property="A",
                                        pattern="text", field="1"), "zq1.tsv")
                out = self.generate([path])
                code = self.read(out, "Zq1Gen.cpp")
                self.assertIn(call, code)
                # A routine of the segment's own unit is written by hand, not generated.
                self.assertEqual("void AssignZQ1(" in self.read(out, "HL7TestClassesAssignGen.h"),
                                 not copy.endswith(":own"))
                # The same segment, by object or by line, is left alone before the routine runs.
                self.assertLess(code.index("if (HL7SameSegment(from.get(), static_cast<IZQ1*>(this))) return;"),
                                code.index(call))
        for copy, message in (("AssignZQ1:maybe:", "the fixed customWrite is true or false"),
                              ("AssignZQ1:false:hl7v9", "unknown HL7 version 'hl7v9'"),
                              ("AssignZQ1:false", "copy of a segment is Routine, Routine:own or"),
                              ("Assign ZQ1", "column 'copy' must be a C++ name")):
            with self.subTest(message=message):
                bad = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                              copy=copy, copyform="should-support", header="z.h"))
                with self.assertRaises(TableError) as caught:
                    self.generate([bad])
                self.assertIn(f"{bad}:2: {message}", str(caught.exception))

    def test_each_table_of_segments_gets_its_registration_called_in_table_order(self):
        types = self.table(HEADER + row(owner="QX", interface="IHL7QX", pattern="datatype")
                           + row(owner="QX", interface="IHL7QX", property="A", pattern="component",
                                 component="1"), "types.tsv")
        second = self.table(HEADER + row(owner="ZQ2", interface="IZQ2", pattern="segment")
                            + row(owner="ZQ2", interface="IZQ2", property="A", pattern="text",
                                  field="1"), "second-part.tsv")
        first = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="A",
                                                  pattern="text", field="1")
                           + row(owner="ZQ3", interface="IZQ3", pattern="segment")
                           + row(owner="ZQ3", interface="IZQ3", property="B", pattern="text",
                                 field="1"), "first.tsv")
        out = self.generate([types, second, first])
        header = self.read(out, "HL7TestClassesGen.h")
        code = self.read(out, "HL7TestClassesGen.cpp")
        self.assertIn("void RegisterHL7TestClassesSecondPart();  // second-part.tsv\n", header)
        self.assertIn("void RegisterHL7TestClassesFirst();  // first.tsv\n", header)
        # A table of data types alone registers nothing and has no registry source.
        self.assertNotIn("RegisterHL7TestClassesTypes", header + code)
        self.assertNotIn("TypesRegistryGen.cpp", os.listdir(out))
        # Each table's registration and places live in its own source, so the shared unit stays
        # small however many tables there are.
        first_code = self.read(out, "FirstRegistryGen.cpp")
        second_code = self.read(out, "SecondPartRegistryGen.cpp")
        self.assertIn('void RegisterHL7TestClassesFirst() {\n'
                      '  RegisterHL7SegmentClass("THL7ZQ1", MakeHL7Segment<THL7ZQ1>);\n'
                      '  RegisterHL7SegmentClass("THL7ZQ3", MakeHL7Segment<THL7ZQ3>);\n}\n', first_code)
        self.assertIn('void RegisterHL7TestClassesSecondPart() {\n'
                      '  RegisterHL7SegmentClass("THL7ZQ2", MakeHL7Segment<THL7ZQ2>);\n}\n', second_code)
        self.assertIn('{"ZQ1", "A", 1,', first_code)
        self.assertIn('{"ZQ3", "B", 1,', first_code)
        self.assertNotIn('"ZQ2"', first_code)
        self.assertIn('{"ZQ2", "A", 1,', second_code)
        self.assertNotIn("dynamic_cast", code)
        self.assertIn("void RegisterHL7TestClasses() {\n  RegisterHL7TestClassesSecondPart();\n"
                      "  RegisterHL7TestClassesFirst();\n}\n", code)
        self.assertIn("    AddHL7TestClassesSecondPartPropertyPlaces(all);\n"
                      "    AddHL7TestClassesFirstPropertyPlaces(all);\n", code)

    def test_a_table_named_like_another_tables_registry_source_is_refused(self):
        first = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="A",
                                                  pattern="text", field="1"), "first.tsv")
        clash = self.table(HEADER + row(owner="ZQ2", interface="IZQ2", pattern="segment")
                           + row(owner="ZQ2", interface="IZQ2", property="A", pattern="text",
                                 field="1"), "firstRegistry.tsv")
        with self.assertRaises(TableError) as caught:
            self.generate([first, clash])
        self.assertIn(f"{clash}:1: table name 'FirstRegistry' is taken", str(caught.exception))

    def test_reset_deletes_the_destinations_repeats_then_copies_each_in_place(self):
        composite = {"pattern": "composite", "field": "13", "type": "IHL7CE",
                     "childclass": "THL7QD", "copy": "AssignCE:hl7v_unknown"}
        _, code = self.copy_routines(row(owner="ZQ1", interface="IZQ1", property="Server",
                                         repeat="count,delete,swap", copyform="reset",
                                         names="alias-delete=DeleteServer", **composite))
        self.assertIn("  for (std::int32_t index = to.Server_Count() - 1; index >= 0; --index)\n"
                      "    to.DeleteServer(index);\n"
                      "  for (std::int32_t index = 0, count = from.Server_Count(); index < count;\n"
                      "       ++index)\n"
                      "    AssignCE(from.GetServer(index), to.GetServer(index), hl7Version);\n", code)
        cases = [({**composite, "repeat": "count,delete"},
                  "copy form 'reset' deletes through the interface: it needs alias-delete"),
                 ({**composite, "names": "-"},
                  "copy form 'reset' copies the repeats of a composite field in place"),
                 ({"pattern": "text", "field": "2", "repeat": "count,delete",
                   "names": "alias-delete=DropA"},
                  "copy form 'reset' copies the repeats of a composite field in place"),
                 ({**composite, "repeat": "indexed,delete", "names": "alias-delete=DropA"},
                  "copy form 'reset' needs the field's count or list")]
        for cells, message in cases:
            with self.subTest(message=message):
                path = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                               copy="AssignZQ1", copyform="no-interface")
                                  + row(owner="ZQ1", interface="IZQ1", property="A",
                                        copyform="reset", **cells)
                                  + row(owner="QD", interface="IHL7CE", pattern="datatype"))
                with self.assertRaises(TableError) as caught:
                    self.generate([path])
                self.assertIn(f"{path}:3: ", str(caught.exception))
                self.assertIn(message, str(caught.exception))

    def test_a_text_field_of_a_coded_type_says_so_in_the_interface(self):
        path = self.table(HEADER + SEGMENT +
                          row(owner="ZQ1", interface="IZQ1", property="Marital_Status",
                              pattern="text", field="17", hl7type="CE") +
                          row(owner="ZQ1", interface="IZQ1", property="Job_Title", pattern="text",
                              field="18", hl7type="ST"), "coded.tsv")
        interface = self.read(self.generate([path]), "IZQ1Gen.h")
        self.assertIn("virtual std::string GetMarital_Status() = 0;  // CE held as text\n", interface)
        self.assertIn("virtual std::string GetJob_Title() = 0;\n", interface)
        for cells, message in (({"hl7type": "ce"}, "column 'hl7type' is an HL7 data type code"),):
            bad = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="A",
                                                    pattern="text", field="1", **cells))
            with self.assertRaises(TableError) as caught:
                self.generate([bad])
            self.assertIn(f"{bad}:3: {message}", str(caught.exception))
        bad = self.table(HEADER + row(owner="ZQ1", interface="IZQ1", pattern="segment",
                                      hl7type="CE"))
        with self.assertRaises(TableError) as caught:
            self.generate([bad])
        self.assertIn("column 'hl7type' belongs to the field rows", str(caught.exception))

    def test_a_data_type_serves_the_further_interfaces_its_class_row_lists(self):
        path = self.table(HEADER + row(owner="QL", interface="IHL7PL", pattern="datatype",
                                       type="IHL7HD") +
                          row(owner="QL", interface="IHL7PL", property="NameSpaceID",
                              pattern="component", component="4", subcomponent="1"), "ql.tsv")
        header = self.read(self.generate([path]), "THL7QLGen.h")
        self.assertIn("class THL7QLGen : public THL7MessageBase, public virtual IHL7PL, "
                      "public virtual IHL7HD {", header)
        cases = [(row(owner="QL", interface="IHL7PL", pattern="datatype", type="IHL7PL"),
                  "interface 'IHL7PL' listed twice"),
                 (row(owner="QL", interface="IHL7PL", pattern="datatype", type="IHL7HD,IHL7HD"),
                  "interface 'IHL7HD' listed twice"),
                 (row(owner="QL", interface="IHL7PL", pattern="datatype", type="IHL7 HD"),
                  "column 'type' must be a C++ name"),
                 (row(owner="ZQ1", interface="IZQ1", pattern="segment", type="IHL7HD"),
                  "only a data type lists further interfaces")]
        for text, message in cases:
            with self.subTest(message=message):
                bad = self.table(HEADER + text)
                with self.assertRaises(TableError) as caught:
                    self.generate([bad])
                self.assertIn(f"{bad}:2: ", str(caught.exception))
                self.assertIn(message, str(caught.exception))

    def test_a_data_type_derives_from_another_and_inherits_its_start_position(self):
        base = row(owner="QE", interface="IHL7CE", pattern="datatype", start="yes")
        base += row(owner="QE", interface="IHL7CE", property="Identifier", pattern="component",
                    component="1")
        kind = row(owner="QE_E", interface="IHL7CE_E", pattern="datatype", childclass="THL7QE")
        kind += row(owner="QE_E", interface="IHL7CE_E", property="Magnitude", pattern="component",
                    component="20")
        out = self.generate([self.table(HEADER + base + kind, "qe.tsv")])
        header = self.read(out, "THL7QE_EGen.h")
        self.assertIn("class THL7QE_EGen : public THL7QE, public virtual IHL7CE_E {", header)
        self.assertNotIn("FStartposition", header)
        code = self.read(out, "QeGen.cpp")
        self.assertIn("THL7QE_EGen::THL7QE_EGen(THL7MessageBase* segment) : THL7QE(segment) {", code)
        self.assertIn("return GetValueAt(FStartposition, 20, 0);", code)
        cases = [(row(owner="QK", interface="IHL7CE", pattern="datatype", childclass="THL7QX"),
                  "no data-type class 'THL7QX' in the tables to derive from"),
                 (row(owner="ZQ1", interface="IZQ1", pattern="segment", childclass="THL7QE"),
                  "only a data type derives from another data-type class"),
                 (row(owner="QK", interface="IHL7CE", pattern="datatype", childclass="THL7QE_E"),
                  "'THL7QE_E' derives from another class itself")]
        for text, message in cases:
            with self.subTest(message=message):
                bad = self.table(HEADER + base + kind + text)
                with self.assertRaises(TableError) as caught:
                    self.generate([bad])
                self.assertIn(message, str(caught.exception))

    RECORD_HEADER = "interface\trecord\tmember\tkind\ttype\tclass\ttag\tproperty\tcolumn\tguard\tnote\n"

    def record_row(self, interface, record="-", member="-", cls="-", tag="-", prop="-", column="-",
                   guard="-", kind="-", kind_type="-"):
        return "\t".join([interface, record, member, kind, kind_type, cls, tag, prop, column, guard,
                          "-"]) + "\n"

    def test_record_views_read_their_columns_and_are_made_by_kind(self):
        text = (self.RECORD_HEADER +
                self.record_row("IQ_A", "a record", cls="TQ_A", tag="ATAG", prop="Q_A") +
                self.record_row("IQ_A", member="code", column="2") +
                self.record_row("IQ_A", member="new", column="1") +
                self.record_row("IQ_B", "guarded", cls="TQ_B", prop="Q_B") +
                self.record_row("IQ_B", member="late", column="4", guard="3") +
                self.record_row("IQ_C", "interface only") +
                self.record_row("IQ_C", member="SetData", kind="set", kind_type="bytes"))
        path = self.table(text, "records.tsv")
        listed = subprocess.run(
            [sys.executable, os.path.join(HERE, "..", "hl7gen.py"), "--list", "--prefix", "hl7test",
             "--name", "HL7TestClasses", path], check=True, capture_output=True,
            text=True).stdout.strip().split(";")
        out = self.generate([path])
        self.assertEqual(sorted(os.listdir(out)), sorted(listed))
        header = self.read(out, "RecordsGen.h")
        self.assertIn("inline constexpr std::size_t kMimsRecordKindCount = 2;", header)
        self.assertIn("struct TMimsRecordKind<IQ_B> {\n  static constexpr std::size_t kIndex = 1;",
                      header)
        self.assertIn("  TRef<IQ_A> Q_A();\n  TRef<IQ_B> Q_B();\n", header)
        self.assertNotIn("TMimsRecordKind<IQ_C>", header)
        code = self.read(out, "RecordsGen.cpp")
        self.assertIn("class TQ_A final : public TMimsBase, public virtual IQ_A {", code)
        self.assertIn("std::string code() override { return Column(2); }", code)
        self.assertIn("std::string new_() override { return Column(1); }", code)
        self.assertIn("return RDT()->GetField_Count() > 3 ? Column(4) : std::string();", code)
        self.assertIn("return {code(), new_()};", code)
        self.assertIn('{"IQ_A", "TQ_A", "ATAG", "Q_A"},\n    {"IQ_B", "TQ_B", "", "Q_B"},', code)
        self.assertIn("case 1:\n      slot = std::make_unique<TQ_B>(RecordRow());", code)

    def test_record_view_mistakes_name_table_and_line(self):
        view = self.record_row("IQ_A", "a record", cls="TQ_A", prop="Q_A")
        cases = [(view + self.record_row("IQ_A", member="code"),
                  "a member of a record view needs its 'column'"),
                 (view + self.record_row("IQ_A", member="code", column="1", kind="set"),
                  "a record view only reads text columns"),
                 (self.record_row("IQ_A", "a record", cls="TQ_A"),
                  "a record view needs the row's 'property'"),
                 (self.record_row("IQ_A", "a record", tag="T"),
                  "'tag' and 'property' belong to a record view"),
                 (self.record_row("IQ_A", "a record") + self.record_row("IQ_A", member="c", column="1"),
                  "'column' and 'guard' belong to a record view"),
                 (view + self.record_row("IQ_A", member="c", column="x"),
                  "column 'column' must be a whole number"),
                 (view + self.record_row("IQ_B", "b", cls="TQ_B", prop="Q_A"),
                  "'Q_A' is also given at")]
        for text, message in cases:
            with self.subTest(message=message):
                path = self.table(self.RECORD_HEADER + text)
                with self.assertRaises(TableError) as caught:
                    self.generate([path])
                self.assertRegex(str(caught.exception), rf"^{re.escape(path)}:\d+: ")
                self.assertIn(message, str(caught.exception))

    def test_the_library_record_views_follow_the_catalogue(self):
        out = self.generate([os.path.join(LIB_TABLES, "drug_records.tsv")], name="HL7Classes",
                            prefix="hl7")
        code = self.read(out, "DrugRecordsGen.cpp")
        self.assertEqual(len(re.findall(r"^class TMims_\w+ final", code, re.M)), 37)
        self.assertIn("std::string SNOMEDCTCode() override {\n"
                      "    return RDT()->GetField_Count() > 3 ? Column(4) : std::string();", code)
        self.assertIn("std::string dispfeecode() override { return Column(36); }", code)
        self.assertIn('{"IMims_StreamlinedAuthority", "TMims_SUPP_StreamlinedAuthority", '
                      '"INKSTREAMLINEDAUTHORITY", "Mims_Streamlined_Authority"}', code)

    def test_a_query_parameter_field_uses_the_hand_written_class(self):
        path = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="Param",
                                                 pattern="composite", field="3",
                                                 repeat="indexed,count,adder", type="IHL7QIP",
                                                 childclass="THL7QIP", copy="AssignQIP"), "qip.tsv")
        out = self.generate([path])
        self.assertIn('#include "hl7/types/HL7QueryTypes.h"', self.read(out, "QipGen.cpp"))
        self.assertIn("FParam = std::make_unique<THL7QIP>(this);", self.read(out, "QipGen.cpp"))

    def test_a_bad_table_stops_the_run_with_file_and_line(self):
        path = self.table(HEADER + SEGMENT + row(owner="ZQ1", interface="IZQ1", property="A",
                                                 pattern="plain", field="1"))
        result = subprocess.run(
            [sys.executable, os.path.join(HERE, "..", "hl7gen.py"), "--list", path],
            capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.strip(), f"{path}:3: unknown pattern 'plain' (one of "
                                                "text, component, composite, timestamp, computed, "
                                                "operation)")


if __name__ == "__main__":
    unittest.main()
