"""Tests of check_wording.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_wording  # noqa: E402
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_wording.py")
# The words the check looks for, put together here so that these tests pass the check themselves.
P = "P" + "art"
SPEC = "spec" + "ification"


class WordingTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def setUp(self):
        super().setUp()
        self.write("lib/core/Thing.cpp", "// A thing.\nint Part = 1;\n")
        self.write("README.md", "# Halyard\n\nThe program.\n")

    def test_clean_tree_passes(self):
        result = self.run_script()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_planted_mentions_are_caught_with_path_and_line(self):
        cases = [
            f"// As {P} 17.125 says.", f"// The {P}'s stack limit.", f"# what the {P}s' callers",
            f"// unless a {P} says otherwise", "see piece" + "-13.md", f"Per the {SPEC}, x.",
            f"// the {P}s list it", f"// A {P} holds",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.write("tests/core/Planted_test.cpp", f"int x;\n{text}\n")
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout.splitlines(),
                                 [f"tests/core/Planted_test.cpp:2: {text}"])

    def test_field_parts_and_named_standards_are_not_mentions(self):
        lines = ["// Part 3 when there are exactly three parts, else empty.",
                 "// Part of the unit ebPastHistory.", "numbers.Parts[0] = 1;",
                 f"// Reads the ADL 1.4 {SPEC}'s header.", "HALYARD(rlPartOf, \"Part of\")",
                 "// the Partner's address", "// a Particular case", "piece-wise"]
        self.write("lib/history/Field.h", "\n".join(lines) + "\n")
        self.assertEqual(check_wording.mentions(self.root), [])

    def test_every_checked_folder_and_the_readme_count(self):
        for relative in ("projects/Halyard/main.cpp", "docs/BUILD.md", "scripts/test.sh",
                         "lib/cds/README.md", "README.md"):
            with self.subTest(relative=relative):
                self.write(relative, f"see {P} 1.2\n")
                self.assertIn(f"{relative}:1: see {P} 1.2", check_wording.mentions(self.root))
                self.write(relative, "clean\n")
        self.write("elsewhere/notes.md", f"{P} 1.2\n")
        self.assertEqual(check_wording.mentions(self.root), [])


if __name__ == "__main__":
    unittest.main()
