"""The HL7 vocabulary generator: the real tables generate, and mistakes in a table stop the build
naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import hl7_types  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLES = os.path.join(HERE, "..", "..", "..", "lib", "hl7", "tables")


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        for name in hl7_types.TABLES:
            shutil.copy(os.path.join(TABLES, name), self.folder)

    def run_generator(self):
        args = argparse.Namespace(out=os.path.join(self.folder, "out"), name="",
                                  tables=[os.path.join(self.folder, n) for n in hl7_types.TABLES])
        hl7_types.generate(args)

    def append(self, table, text):
        with open(os.path.join(self.folder, table), "a", encoding="utf-8") as handle:
            handle.write(text)

    def test_the_project_tables_generate_every_output(self):
        self.run_generator()
        produced = sorted(os.listdir(os.path.join(self.folder, "out")))
        self.assertEqual(produced, ["HL7AssignGen.cpp", "HL7AssignGen.h", "HL7DataTypesGen.h",
                                    "HL7EnumsGen.cpp", "HL7EnumsGen.h", "HL7ProbesGen.cpp",
                                    "HL7ProbesGen.h",
                                    "HL7ValuesGen.h"])

    def test_table_mistakes_name_table_and_line(self):
        cases = [
            ("enums.tsv", "TXPNType\txpnExtra\t-\t-\t-\t-\n", "outside its enumeration's rows"),
            ("enums.tsv", "TNew\t-\tNewCodes\t-\t-\t-\nTNew\tnwOne\t-\t-\t-\t-\n",
             "column 'code' needs a text"),
            ("lookups.tsv", "EDTypeLookup\tTHL7ED_Type\tXX\tstPDF\n",
             "'stPDF' is not a member of THL7ED_Type"),
            ("datatypes.tsv", "IHL7ZZ\t-\tinterface\tIHL7Nothing\t-\t-\t-\n",
             "parent 'IHL7Nothing' must be declared above"),
            ("datatypes.tsv", "IHL7ZZ\t-\tinterface\t-\t-\t-\t-\nIHL7ZZ\tX\tprop\tnumber\t-\t-\t-\n",
             "unknown type 'number'"),
            ("copycomponents.tsv", "AssignDR\tRangeMiddleDate\t-\t-\t-\n",
             "IHL7DR has no component 'RangeMiddleDate'"),
            ("copycomponents.tsv", "AssignXCN\tNameContext\t-\tnest:AssignCE\t-\n",
             "AssignCE takes version"),
            ("copycomponents.tsv", "AssignXCN\tNameContext\t-\tnest:AssignDR\t-\n",
             "AssignDR copies into IHL7DR, not IHL7CE"),
            ("copycomponents.tsv", "AssignHD\tNameSpaceID\t-\t-\t-\n",
             "'AssignHD' is hand-written"),
        ]
        for table, row, message in cases:
            with self.subTest(row=row):
                self.setUp()
                self.append(table, row)
                with self.assertRaises(TableError) as caught:
                    self.run_generator()
                self.assertIn(table + ":", str(caught.exception))
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
