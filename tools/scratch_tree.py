"""The scratch tree the checkers' tests plant files in: a temporary repository root per test."""

import os
import subprocess
import sys
import tempfile
import unittest


class ScratchTreeTest(unittest.TestCase):
    """A test case with a fresh root folder (self.root), removed after the test."""

    SCRIPT = None  # the checker the test runs on the tree

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)

    def run_script(self):
        return subprocess.run([sys.executable, self.SCRIPT, self.root], capture_output=True,
                              text=True)
