"""The record's code maps generator: the project's tables give 32 code-system rows and 271 unit
pairs, and a mistake in a table stops the build naming the table and line."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
GEN = os.path.join(HERE, "..", "vmrmapsgen.py")
TABLES = os.path.join(HERE, "..", "..", "..", "lib", "vmr", "tables")


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def run_gen(self, codes, units):
        return subprocess.run([sys.executable, GEN, "--out", self.folder, codes, units],
                              capture_output=True, text=True)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def test_project_tables(self):
        result = self.run_gen(os.path.join(TABLES, "code_systems.tsv"), os.path.join(TABLES, "ucum_units.tsv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.folder, "VmrMapsGen.cpp"), encoding="utf-8") as handle:
            text = handle.read()
        self.assertIn("kCodeSystemRows[32]", text)
        self.assertIn("kUnitRows[271]", text)
        self.assertIn('{"2.16.840.1.113883.12", "HL7", "HL7 V2 TABLES", true},', text)
        self.assertIn('{"2.16.840.1.113883.2.3.3.10.16.2", "", "", false},', text)
        self.assertIn('{"sec", "\'\'"},', text)

    def test_mistakes_name_table_and_line(self):
        units = self.write("u.tsv", "hl7\tucum\nmm(hg)\tmm[Hg]\n")
        cases = [
            ("oid\tname\tdisplay\treason\n1.2\tX\tX\tmaybe\n", "c.tsv:2: reason must be yes or no"),
            ("oid\tname\tdisplay\treason\n-\tX\tX\tno\n", "c.tsv:2: a code-system row needs an OID"),
            ("oid\tname\tdisplay\n", "missing column 'reason'"),
        ]
        for table, message in cases:
            result = self.run_gen(self.write("c.tsv", table), units)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn(message, result.stderr)
        codes = self.write("c.tsv", "oid\tname\tdisplay\treason\n1.2\tX\tX\tno\n")
        result = self.run_gen(codes, self.write("u.tsv", "hl7\tucum\n\n\nmm\t-\n"))
        self.assertIn("u.tsv:4: a unit row needs both codes", result.stderr)


if __name__ == "__main__":
    unittest.main()
