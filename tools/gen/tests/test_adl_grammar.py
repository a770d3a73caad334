"""The ADL lexer table generator: the project's table writes one state per start condition with
the rows that apply there, and mistakes in a table stop the build naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import adl_grammar  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLE = os.path.join(HERE, "..", "..", "..", "lib", "archetype", "adl", "grammars", "adl_lexer.tsv")
HEADER = "where\ttoken\tpattern\taction\tnocase\n"


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.out = os.path.join(self.folder, "out")

    def run_generator(self, tables):
        adl_grammar.generate(argparse.Namespace(out=self.out, name="ADL", tables=tables))
        with open(os.path.join(self.out, "adl.grammar"), encoding="utf-8") as handle:
            grammar = handle.read()
        with open(os.path.join(self.out, "ADLLexGen.h"), encoding="utf-8") as handle:
            return grammar, handle.read()

    def write(self, text):
        path = os.path.join(self.folder, "table.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(HEADER + text)
        return path

    def test_the_project_table_writes_eleven_states_and_the_actions(self):
        grammar, header = self.run_generator([TABLE])
        states = [line.split()[1] for line in grammar.splitlines() if line.startswith("%state ")]
        self.assertEqual(states, ["Initial", "Header", "Concept", "Language", "Description",
                                  "Definition", "Ontology", "RevisionHistory", "Bracket", "Brace",
                                  "Invariant"])
        brace = grammar.split("%state Brace")[1].split("%state")[0]
        initial = grammar.split("%state Initial")[1].split("%state")[0]
        self.assertIn(" REGEX ", brace)
        self.assertNotIn(" REGEX ", initial)
        self.assertIn("inline constexpr int scInvariant = 10;", header)
        self.assertIn("{tkRBRACKET, TADLLexAction::Old, -1}", header)
        self.assertIn("{tkconcept, TADLLexAction::Section, scConcept}", header)
        self.assertIn("{tkrevision_history, TADLLexAction::Section, scRevisionHistory}", header)
        history = grammar.split("%state RevisionHistory")[1].split("%state")[0]
        self.assertIn(" REVISION_HISTORY_TEXT ", history.splitlines()[1])

    def test_further_rules_files_become_parsers_over_the_same_tokens(self):
        first = os.path.join(self.folder, "first.grammar")
        second = os.path.join(self.folder, "adl11.grammar")
        with open(first, "w", encoding="utf-8") as handle:
            handle.write("%parser FIRST\n%rules\nfirst_rule : IDENT {1}\n ;\n")
        with open(second, "w", encoding="utf-8") as handle:
            handle.write("%parser SECOND\n%rules\nsecond_rule : IDENT {1}\n ;\n")
        grammar, header = self.run_generator([TABLE, first, second])
        self.assertIn("first_rule", grammar)
        self.assertNotIn("second_rule", grammar)
        with open(os.path.join(self.out, "adl11.grammar"), encoding="utf-8") as handle:
            parser = handle.read()
        self.assertIn("%name ADL11\n", parser)
        self.assertNotIn("%state", parser)
        self.assertTrue(parser.rstrip().endswith("second_rule : IDENT {1}\n ;"))
        # Every token the lexer makes keeps its number.
        for line in header.splitlines():
            if line.startswith("inline constexpr int tkIDENT ="):
                number = line.split("=")[1].strip(" ;")
        self.assertIn(f"%token {number} IDENT\n", parser)
        self.assertIn('%token 34 "\\""\n', parser)

    def test_mistakes_name_the_line(self):
        cases = [
            ("all\tX\tx\tjump\t-\n", "table.tsv:2: unknown action 'jump'"),
            ("all\tX\tx\tsection:Nowhere\t-\n", "table.tsv:2: unknown action 'section:Nowhere'"),
            ("Somewhere\tX\tx\t-\t-\n", "table.tsv:2: unknown start condition 'Somewhere'"),
            ("all\tX\tx\t-\t-\nBrace\tX\ty\tflip\t-\n", "table.tsv:3: token X has two actions"),
        ]
        for text, message in cases:
            with self.assertRaises(TableError) as raised:
                self.run_generator([self.write(text)])
            self.assertTrue(str(raised.exception).endswith(message), str(raised.exception))


if __name__ == "__main__":
    unittest.main()
