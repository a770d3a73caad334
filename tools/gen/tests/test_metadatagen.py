"""The field-path catalogue generator: the library's catalogues generate with every path
registered, and a wrong row stops the build naming the table and line."""

import argparse
import os
import re
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import metadatagen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

LIB_TABLES = os.path.join(HERE, "..", "..", "..", "lib", "hl7", "tables")
HEADER = "index\tpath\tkind\treaches\twrite\n"


def lib_tables():
    return sorted(os.path.join(LIB_TABLES, name) for name in os.listdir(LIB_TABLES)
                  if name.endswith(".tsv"))


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def generate(self, metadata):
        metadatagen.generate(argparse.Namespace(out=self.folder, name="", tables=metadata + lib_tables()))

    def table(self, rows, name="orc.tsv", directives=()):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write("".join(line + "\n" for line in directives) + HEADER + "".join(rows))
        return path

    def generated(self, name):
        with open(os.path.join(self.folder, name), encoding="utf-8") as handle:
            return handle.read()

    def test_the_library_catalogues_register_566_paths(self):
        names = ["zdl", "obr", "orc", "msh"]
        self.generate([os.path.join(LIB_TABLES, "metadata", n + ".tsv") for n in names])
        counts = {}
        for name in names:
            with open(os.path.join(self.folder, f"HL7{name.upper()}MetadataGen.cpp"), encoding="utf-8") as f:
                text = f.read()
            counts[name] = len(re.findall(r'^    \{"dt', text, re.M))
        self.assertEqual(counts, {"zdl": 165, "obr": 77, "orc": 206, "msh": 118})

    def test_a_chain_follows_getters_repeats_and_lists(self):
        self.generate([self.table([
            "0\tdtHL7ST:Enterers_Location.NameSpaceID\ttext\tEnterers_Location.Facility.NameSpaceID\t-\n",
            "1\tdtXTNList:Call_Back_Phone_Number_List\tlist\t-\t-\n",
            "2\tdtHL7PL:Enterers_Location.Facility\tcomposite\tEnterers_Location.Facility\tspecial\n",
            "3\tdtDisplay:Shown\tdisplay\t-\t-\n"])])
        with open(os.path.join(self.folder, "HL7ORCMetadataGen.cpp"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("segment.getEnterers_Location()", text)
        self.assertIn("v2->SetNameSpaceID(text);", text)
        self.assertIn("AssignXTNList(items, segment.GetCall_Back_Phone_Number_List());", text)
        # The special write and the display read are left to the unit.
        self.assertNotIn("MetadataValueAs<IHL7HD>", text)
        self.assertIn("case 3:  // dtDisplay:Shown\n      return true;", text)

    def test_wrong_rows_stop_the_build(self):
        cases = [
            ("0\tdtHL7ST:No_Such_Field\ttext\t-\t-\n", "IORC has no property 'No_Such_Field'"),
            ("0\tdtHL7ST:Action_By.Nickname\ttext\t-\t-\n", "IHL7XCN has no component 'Nickname'"),
            ("0\tdtHL7XX:Order_Control\ttext\t-\t-\n", "unknown data-type tag 'dtHL7XX'"),
            ("0\tdtHL7ST:Action_By\ttext\t-\t-\n", "reaches a composite value; the row says text"),
            ("0\tdtHL7ST:Call_Back_Phone_Number\ttext\t-\t-\n", "repeats: name its list"),
            ("0\tdtHL7ST:Order_Control.Identifier\ttext\t-\t-\n", "'Order_Control' is not a data type"),
            ("0\tOrder_Control\ttext\t-\t-\n", "a path is a tag, a colon and a field name"),
            ("0\tdtHL7ST:Order_Control\tvalue\t-\t-\n", "unknown kind 'value'"),
            ("0\tdtDisplay:Shown\tdisplay\tOrder_Control\t-\n", "a display row is written by hand"),
        ]
        for row, message in cases:
            with self.subTest(row=row):
                path = self.table([row])
                with self.assertRaises(TableError) as raised:
                    self.generate([path])
                self.assertIn(f"{path}:2: ", str(raised.exception))
                self.assertIn(message, str(raised.exception))

    def test_duplicates_stop_the_build(self):
        cases = [
            (["0\tdtHL7ST:Order_Control\ttext\t-\t-\n", "0\tdtHL7ST:Order_Status\ttext\t-\t-\n"],
             "index 0 is also given"),
            (["0\tdtHL7ST:Order_Control\ttext\t-\t-\n", "1\tdtHL7ST:ORDER_CONTROL\ttext\t-\t-\n"],
             "is also registered"),
            (["0\tdtHL7ST:Order_Control\ttext\t-\t-\n", "1\tdtHL7ID:Order_Control\ttext\t-\t-\n"],
             "field name 'Order_Control' is also registered"),
        ]
        for rows, message in cases:
            with self.subTest(message=message):
                path = self.table(rows)
                with self.assertRaises(TableError) as raised:
                    self.generate([path])
                self.assertIn(f"{path}:3: ", str(raised.exception))
                self.assertIn(message, str(raised.exception))

    def test_the_patient_visit_staff_observation_and_order_catalogues(self):
        names = {"pid": 122, "pv1": 150, "stf": 89, "obx": 54, "rxo": 90}
        self.generate([os.path.join(LIB_TABLES, "metadata", n + ".tsv") for n in names])
        for name, count in names.items():
            with open(os.path.join(self.folder, f"HL7{name.upper()}MetadataGen.cpp"), encoding="utf-8") as f:
                self.assertEqual(len(re.findall(r'^    \{"dt', f.read(), re.M)), count, name)

    def test_typed_repetitions_and_later_repeats(self):
        header = "index\tpath\tkind\treaches\twrite\tshared\n"
        path = os.path.join(self.folder, "stf.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(header + "".join([
                "0\tdtHL7ST:Phone_Work\ttext\tPhone_List{xtWorkPhone}.PhoneNumber\t-\t-\n",
                "1\tdtHL7XAD:Practice\tcomposite\tOffice_Home_Address_List{xadCurrent}\t-\t-\n",
                "2\tdtHL7DT:Second_Date\ttext\tActivation_Date[1].Date\t-\t-\n",
                "3\tdtHL7CX:Practice\tcomposite\tStaff_ID_Code_List{cxQuandrel}\t-\tyes\n"]))
        self.generate([path])
        with open(os.path.join(self.folder, "HL7STFMetadataGen.cpp"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("segment.GetPhone_List()->GetSpecificItem(TXTNType::xtWorkPhone);", text)
        # The repetition of the kind is looked up before the value is taken as text.
        write = text[text.index("bool WriteSTFMetadataPath"):]
        self.assertLess(write.index("GetSpecificItem(TXTNType::xtWorkPhone)"),
                        write.index("MetadataTextOf(value)"))
        self.assertIn(
            "segment.GetOffice_Home_Address_List()->SetSpecificItem(TXADType::xadCurrent, item);",
            write)
        self.assertIn("segment.getActivation_Date(1);", text)

    def test_wrong_typed_steps_stop_the_build(self):
        cases = [
            ("0\tdtHL7ST:A\ttext\tPhone_List{cxQuandrel}.PhoneNumber\t-\n",
             "unknown kind 'cxQuandrel' (not a member of TXTNType)"),
            ("0\tdtHL7ST:A\ttext\tService_List{xtWorkPhone}.Text\t-\n",
             "IHL7CEList has no repetitions by kind"),
            ("0\tdtHL7ST:A\ttext\tStaff_Name{xpnAlias}.GivenName\t-\n",
             "only a segment's list picks a repetition by kind"),
            ("0\tdtHL7ST:A\ttext\tNo_Such_List{xtWorkPhone}.PhoneNumber\t-\n",
             "ISTF has no list 'No_Such_List'"),
        ]
        for row, message in cases:
            with self.subTest(row=row):
                path = self.table([row], name="stf.tsv")
                with self.assertRaises(TableError) as raised:
                    self.generate([path])
                self.assertIn(f"{path}:2: ", str(raised.exception))
                self.assertIn(message, str(raised.exception))

    def test_a_table_without_its_segment_stops_the_build(self):
        path = self.table(["0\tdtHL7ST:Order_Control\ttext\t-\t-\n"], name="xyz.tsv")
        with self.assertRaises(TableError) as raised:
            self.generate([path])
        self.assertIn("no segment 'XYZ'", str(raised.exception))

    def test_the_generated_classes_register_their_paths(self):
        names = ["qrd", "arq", "sch", "rf1", "zpp"]
        self.generate([os.path.join(LIB_TABLES, "metadata", n + ".tsv") for n in names])
        counts = {}
        for name in names:
            text = self.generated(f"HL7{name.upper()}MetadataGen.cpp")
            counts[name] = len(re.findall(r'^    \{"dt', text, re.M))
            segment = name.upper()
            self.assertIn(f"class T{segment}MetaData : public TCatalogueMetadata<I{segment}> {{",
                          self.generated(f"HL7{segment}MetadataGen.h"))
            self.assertIn(f"T{segment}MetaData::T{segment}MetaData(IHL7MetadataModel* editingModel)",
                          text)
        self.assertEqual(counts, {"qrd": 20, "arq": 118, "sch": 184, "rf1": 38, "zpp": 141})
        # A table without the directive leaves the class to its unit.
        self.generate([os.path.join(LIB_TABLES, "metadata", "msh.tsv")])
        self.assertNotIn("class TMSHMetaData", self.generated("HL7MSHMetadataGen.h"))

    def test_sorted_indexes_are_checked(self):
        sorted_order = ["#! index-order: sorted"]
        # Upper-cased names by character code: "." before letters, "_" after them.
        self.generate([self.table([
            "0\tdtHL7XCN:Action_By\tcomposite\t-\t-\n",
            "1\tdtHL7HD:action_By.AssigningAuthority\tcomposite\tAction_By.AssigningAuthority\t-\n",
            "2\tdtHL7ST:Action_By.AssigningAuthority.NameSpaceID\ttext\t-\t-\n",
            "3\tdtHL7ST:Action_By.FamilyName\ttext\t-\t-\n",
            "4\tdtXTNList:Call_Back_Phone_Number_List\tlist\t-\t-\n"], directives=sorted_order)])
        cases = [
            (["0\tdtHL7ST:Order_Status\ttext\t-\t-\n", "1\tdtHL7ST:Order_Control\ttext\t-\t-\n"],
             "'Order_Control' sorts before 'Order_Status'"),
            (["0\tdtHL7ST:Action_By.FamilyName\ttext\t-\t-\n", "1\tdtHL7XCN:Action_By\tcomposite\t-\t-\n"],
             "'Action_By' sorts before 'Action_By.FamilyName'"),
            (["0\tdtHL7ST:Order_Control\ttext\t-\t-\n", "2\tdtHL7ST:Order_Status\ttext\t-\t-\n"],
             "index 2 where the sorted order gives 1"),
            (["1\tdtHL7ST:Order_Control\ttext\t-\t-\n", "0\tdtHL7ST:Order_Status\ttext\t-\t-\n"],
             "index 1 where the sorted order gives 0"),
        ]
        for rows, message in cases:
            with self.subTest(message=message):
                path = self.table(rows, directives=sorted_order)
                with self.assertRaises(TableError) as raised:
                    self.generate([path])
                self.assertIn(message, str(raised.exception))
                self.assertIn(f"{path}:", str(raised.exception))
        # Without the directive the table's own numbering stands.
        self.generate([self.table(cases[0][0])])

    def test_wrong_directives_stop_the_build(self):
        text = "0\tdtHL7ST:Order_Control\ttext\t-\t-\n"
        cases = [
            (["#! index-order: alphabetical"], [text], ":1: unknown index-order 'alphabetical'"),
            (["#! colour: red"], [text], ":1: unknown directive 'colour'"),
            (["#!class TORCMetaData"], [text], ":1: a directive is '#! name: value'"),
            (["#! index-order: sorted", "#! index-order: sorted"], [text],
             ":2: directive 'index-order' is also given at"),
            (["#! class: TOrderMetaData"], [text], ":1: the class of ORC is TORCMetaData"),
            (["#! class: TORCMetaData"], [text, "1\tdtDisplay:Shown\tdisplay\t-\t-\n"],
             ":4: a display row is written by hand, but the table's class is generated"),
            (["#! class: TORCMetaData"],
             [text, "1\tdtHL7PL:Enterers_Location.Facility\tcomposite\t-\tspecial\n"],
             ":4: a special write is written by hand, but the table's class is generated"),
        ]
        for directives, rows, message in cases:
            with self.subTest(message=message):
                path = self.table(rows, directives=directives)
                with self.assertRaises(TableError) as raised:
                    self.generate([path])
                self.assertIn(path + message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
