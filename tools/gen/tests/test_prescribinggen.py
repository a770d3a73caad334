"""The prescribing table generator: the project's tables generate, and mistakes in a table stop
the build naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import prescribinggen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLES = os.path.join(HERE, "..", "..", "..", "lib", "prescribing", "tables")
DOSE_HEADER = "Code\tExpansion\n"
CODE_HEADER = "Function\tIdentifier\tText\tCodingSystem\n"
ENUM_HEADER = "Enum\tMember\tText\tDeclare\n"


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.out = os.path.join(self.folder, "out")

    def run_generator(self, tables):
        prescribinggen.generate(argparse.Namespace(out=self.out, name="", tables=tables))
        texts = []
        for name in ("PrescribingTablesGen.h", "PrescribingEnumsGen.h"):
            with open(os.path.join(self.out, name), encoding="utf-8") as handle:
                texts.append(handle.read())
        return texts

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def tables(self, doses="", codes="", enums=""):
        return [self.write("d.tsv", DOSE_HEADER + doses), self.write("c.tsv", CODE_HEADER + codes),
                self.write("e.tsv", ENUM_HEADER + enums)]

    def test_the_project_tables_generate(self):
        tables, enums = self.run_generator([os.path.join(TABLES, name) for name in (
            "dose_abbreviations.tsv", "fixed_codes.tsv", "enum_texts.tsv")])
        self.assertIn('{"QID", "four times a day"},', tables)
        self.assertIn('{"S8", "Schedule 8 Controlled Drugs", "L"},', tables)
        self.assertIn("X(Schedule8CE)", tables)
        self.assertIn("enum class TRestrictionType : std::uint8_t {", enums)
        self.assertNotIn("enum class TAuthorityType", enums)
        self.assertIn("nullptr,  // authRPBSUnlistedforRepat", enums)
        self.assertIn("inline constexpr int kAuthorityTypeCount = 13;", enums)

    def test_mistakes_name_the_table_and_line(self):
        cases = [
            (dict(doses="QID\tfour\nq.d\tx\n"), r"d\.tsv:3: code 'q\.d'"),
            (dict(doses="QID\tfour\nQID\tfour\n"), r"d\.tsv:3: code 'QID' is listed twice"),
            (dict(codes="A B\tX\tY\tL\n"), r"c\.tsv:2: function 'A B'"),
            (dict(enums="TA\ta1\tA\tyes\nTA\ta2\tB\tmaybe\n"), r"e\.tsv:3: column 'Declare'"),
            (dict(enums="TA\ta1\tA\tyes\nTB\tb1\tB\tyes\nTA\ta2\tC\tyes\n"),
             r"e\.tsv:4: enumeration 'TA' is split"),
            (dict(enums="TA\ta1\tA\tyes\nTB\ta1\tB\tyes\n"),
             r"e\.tsv:3: member 'a1' is listed twice"),
        ]
        for cells, pattern in cases:
            with self.subTest(pattern=pattern):
                with self.assertRaisesRegex(TableError, pattern):
                    self.run_generator(self.tables(**cells))


if __name__ == "__main__":
    unittest.main()
