"""The editors' word tables: the GELLO key words come from the grammar's literal token rules (all
their word spellings, nothing from patterns or punctuation), and mistakes stop the build naming the
file and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import editorsyntaxgen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

ROOT = os.path.join(HERE, "..", "..", "..")
GRAMMAR = os.path.join(ROOT, "lib", "gello", "grammars", "gello.grammar")
PASCAL = os.path.join(ROOT, "lib", "gello_ui", "tables", "pascal_keywords.tsv")


class EditorSyntax(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def generate(self, grammar, pascal):
        out = os.path.join(self.folder, "out")
        editorsyntaxgen.generate(argparse.Namespace(out=out, name="", tables=[grammar, pascal]))
        with open(os.path.join(out, "EditorSyntaxGen.h"), encoding="utf-8") as handle:
            return handle.read()

    def test_project_grammar(self):
        words = {w for w, _, _ in editorsyntaxgen.gello_keywords(GRAMMAR)}
        for word in ("endif", "EndPackage", "endPackage", "Self", "iterate", "Fun", "div"):
            self.assertIn(word, words)
        # Names, literals and operators are not key words.
        for word in ("ID", "STRING_LITERAL", "->", "&", "ENDIF"):
            self.assertNotIn(word, words)
        text = self.generate(GRAMMAR, PASCAL)
        self.assertIn('{"endif", 112, "ENDIF"},', text)
        self.assertIn('"begin",', text)

    def test_mistakes(self):
        pascal = self.write("p.tsv", "word\nbegin\n")
        cases = [
            ("%state main\n  75 BAG \"Bag\"\n  76 BAG2 \"Bag\"\n%rules\n", pascal, "spelled by two tokens"),
            ("%state main\n  what is this\n", pascal, "g.grammar:2: not a token rule"),
            ("%state main\n  73 ID [A-Z]+\n", pascal, "no key words"),
            ("%state main\n  75 BAG \"Bag\"\n", self.write("q.tsv", "word\nbegin\nBEGIN\n"), "q.tsv:3"),
        ]
        for grammar, table, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(TableError) as raised:
                    self.generate(self.write("g.grammar", grammar), table)
                self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
