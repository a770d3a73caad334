"""The fuzz replay table generator: a name that could not be a renamed entry point, a source that
could not be included, or a target named twice, stops the build instead of writing a table that
fails to link or replays one target twice; each target's sources are included with its own entry
points renamed and the names given back after it; a table written again unchanged keeps its file
(and so its time stamp)."""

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
        for targets in (["adl-text"], ["adl text"], ["ok", "ok"], ["x;y"], [""], ["ok=a.h"],
                        ["ok=a.cpp\"b.cpp"], ["ok=a.cpp", "ok=b.cpp"], ["=a.cpp"]):
            with self.subTest(targets=targets):
                self.assertEqual(fuzzreplaygen.main(["--out", self.out] + targets), 1)
                self.assertFalse(os.path.exists(self.out))

    def test_each_target_is_included_under_its_own_entry_points(self):
        self.assertEqual(fuzzreplaygen.main(["--out", self.out, "a=a_fuzz.cpp",
                                             "b=b_fuzz.cpp,sub/b2_fuzz.cpp", "c"]), 0)
        with open(self.out, encoding="utf-8") as f:
            lines = f.read().splitlines()
        def after(line):
            return lines[lines.index(line) + 1:]
        # a: its entry points named for it, its source, then the names given back.
        start = lines.index("#define LLVMFuzzerTestOneInput halyard_replay_a_run")
        self.assertEqual(lines[start:start + 7], [
            "#define LLVMFuzzerTestOneInput halyard_replay_a_run",
            "#define LLVMFuzzerInitialize halyard_replay_a_init",
            "#define __lsan_default_suppressions halyard_replay_a_lsan",
            '#include "a_fuzz.cpp"',
            "#undef LLVMFuzzerTestOneInput",
            "#undef LLVMFuzzerInitialize",
            "#undef __lsan_default_suppressions"])
        self.assertIn('#include "sub/b2_fuzz.cpp"',
                      after("#define __lsan_default_suppressions halyard_replay_b_lsan")[:3])
        # c has no sources here (they are compiled apart): nothing is included for it.
        self.assertFalse(any("halyard_replay_c_run" in l and l.startswith("#define") for l in lines))
        # The weak initializer is declared before any target's source defines it.
        first_include = next(i for i, l in enumerate(lines) if l.startswith('#include "a_'))
        declared = lines.index('extern "C" __attribute__((weak)) int halyard_replay_a_init(int*, char***);')
        self.assertLess(declared, first_include)
        self.assertIn('    {"c", &halyard_replay_c_init, &halyard_replay_c_run},', lines)

    def test_an_unchanged_table_is_not_written_again(self):
        self.assertEqual(fuzzreplaygen.main(["--out", self.out, "a"]), 0)
        os.utime(self.out, (1, 1))
        self.assertEqual(fuzzreplaygen.main(["--out", self.out, "a"]), 0)
        self.assertEqual(os.stat(self.out).st_mtime, 1)
        self.assertEqual(fuzzreplaygen.main(["--out", self.out, "a", "b"]), 0)
        self.assertNotEqual(os.stat(self.out).st_mtime, 1)


if __name__ == "__main__":
    unittest.main()
