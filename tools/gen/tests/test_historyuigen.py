"""The history frames' pick-list generator: the project's drug misuse table generates in table
order, and mistakes in it stop the build naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import historyuigen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLE = os.path.join(HERE, "..", "..", "..", "lib", "history_ui", "tables", "drug_misuse.tsv")
HEADER = "SCT\tDescription\n"


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.out = os.path.join(self.folder, "out")

    def run_generator(self, table):
        historyuigen.generate(argparse.Namespace(out=self.out, name="", tables=[table]))
        with open(os.path.join(self.out, "DrugMisuseTableGen.h"), encoding="utf-8") as handle:
            return handle.read()

    def write(self, text):
        path = os.path.join(self.folder, "drug_misuse.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(HEADER + text)
        return path

    def test_the_project_table_generates_in_table_order(self):
        text = self.run_generator(TABLE)
        first = text.index('{"428659002", "Amphetamine misuse"}')
        last = text.index('{"228381000", "Sniffs drugs"}')
        self.assertLess(first, last)
        self.assertNotIn("Antidepressant", text)

    def test_mistakes_name_the_line(self):
        cases = {
            "not digits": ("12a456\tSomething\n", "must be a SNOMED CT identifier"),
            "too long": ("1" * 19 + "\tSomething\n", "must be a SNOMED CT identifier"),
            "leading zero": ("0428659\tSomething\n", "must be a SNOMED CT identifier"),
            "no description": ("428659002\t-\n", "'Description' is empty"),
            "twice": ("428659002\tA\n428659002\tB\n", "listed twice"),
        }
        for name, (rows, message) in cases.items():
            with self.subTest(name):
                with self.assertRaises(TableError) as caught:
                    self.run_generator(self.write(rows))
                self.assertIn("drug_misuse.tsv:", str(caught.exception))
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
