"""The family history's relationship table generator: the project's tables generate, and mistakes
in a table stop the build naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import historygen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLES = os.path.join(HERE, "..", "..", "..", "lib", "history", "tables")
SNOMED_HEADER = "SnomedCode\tMaternalFHxCode\tPaternalFHxCode\tGender\n"
ROLE_HEADER = "RoleCode\tDisplayName\tSnomedCode\tConceptText\tGeneration\n"


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.out = os.path.join(self.folder, "out")

    def run_generator(self, tables):
        historygen.generate(argparse.Namespace(out=self.out, name="", tables=tables))
        with open(os.path.join(self.out, "RelationshipTablesGen.h"), encoding="utf-8") as handle:
            return handle.read()

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def test_the_project_tables_generate_in_table_order(self):
        text = self.run_generator([os.path.join(TABLES, "snomed_relationships.tsv"),
                                   os.path.join(TABLES, "role_codes.tsv")])
        self.assertIn('{"394856008", "", "PGRFTH", rgMale},', text)
        self.assertIn('{"MAUNT", "Maternal Aunt", "25211005", "aunt", -1},', text)
        self.assertLess(text.index('"83559000", "MNEPHEW"'), text.index('"394859001", "MGRMTH"'))

    def test_mistakes_name_the_table_and_line(self):
        snomed = self.write("s.tsv", SNOMED_HEADER + "1\tA\tB\tmale\n2\tC\tD\tboth\n")
        with self.assertRaisesRegex(TableError, r"s\.tsv:3: column 'Gender'"):
            self.run_generator([snomed, self.write("r.tsv", ROLE_HEADER)])
        snomed = self.write("s.tsv", SNOMED_HEADER + "1\tA\tB\tmale\n")
        roles = self.write("r.tsv", ROLE_HEADER + "A\tAy\t1\tone\t0\nB\tBee\t9\tnine\t1\n")
        with self.assertRaisesRegex(TableError, r"r\.tsv:3: concept '9'"):
            self.run_generator([snomed, roles])
        roles = self.write("r.tsv", ROLE_HEADER + "A\tAy\t1\tone\t0\na\tAy\t1\tone\tx\n")
        with self.assertRaisesRegex(TableError, r"r\.tsv:3: role code 'a' is listed twice"):
            self.run_generator([snomed, roles])


if __name__ == "__main__":
    unittest.main()
