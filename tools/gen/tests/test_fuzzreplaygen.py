"""The fuzz replay table generator: a name that could not be a renamed entry point, or a target
named twice, stops the build instead of writing a table that fails to link or replays one target
twice; a table written again unchanged keeps its file (and so its time stamp)."""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import fuzzreplaygen  # noqa: E402


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.out = os.path.join(self.folder, "table.cpp")

    def test_names_that_are_no_identifier_or_repeat_are_refused(self):
        for targets in (["adl-text"], ["adl text"], ["ok", "ok"], ["x;y"], [""]):
            with self.subTest(targets=targets):
                self.assertEqual(fuzzreplaygen.main(["--out", self.out] + targets), 1)
                self.assertFalse(os.path.exists(self.out))

    def test_an_unchanged_table_is_not_written_again(self):
        self.assertEqual(fuzzreplaygen.main(["--out", self.out, "a"]), 0)
        os.utime(self.out, (1, 1))
        self.assertEqual(fuzzreplaygen.main(["--out", self.out, "a"]), 0)
        self.assertEqual(os.stat(self.out).st_mtime, 1)
        self.assertEqual(fuzzreplaygen.main(["--out", self.out, "a", "b"]), 0)
        self.assertNotEqual(os.stat(self.out).st_mtime, 1)


if __name__ == "__main__":
    unittest.main()
