"""Tests of check_test_braces.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_test_braces.py")
# The check's macro names, put together here so that this file is no case of its own.
EXPECT = "EXPECT" + "_EQ"
ASSERT = "ASSERT" + "_TRUE"


class TestBracesTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def test_unbraced_checks_under_an_if_are_reported_with_path_and_line(self):
        cases = [
            f"if (a) {EXPECT}(x, y);",
            f"if (a)\n  {ASSERT}(f());",
            f"if (a && (b || c)) {EXPECT}(x, y) << \"why\";",
            f"if constexpr (a) {EXPECT}(x, y);",
            f"if (a) {EXPECT}(g(1, 2), h({{3}}));\nint after = 0;",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.write("tests/core/Planted_test.cpp", f"void F() {{\n  {text}\n}}\n")
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout.splitlines(),
                                 ["tests/core/Planted_test.cpp:2: " + text.splitlines()[0]])

    def test_an_else_if_is_reported_at_its_own_line(self):
        self.write("tests/core/Planted_test.cpp",
                   f"void F() {{\n  if (a) {{\n  }} else if (b) {EXPECT}(x, y);\n}}\n")
        result = self.run_script()
        self.assertEqual(result.stdout.splitlines(),
                         [f"tests/core/Planted_test.cpp:3: }} else if (b) {EXPECT}(x, y);"])

    def test_braced_checks_an_else_and_text_that_only_looks_like_one_pass(self):
        cases = [
            f"if (a) {{ {EXPECT}(x, y); }}",
            f"if (a) {EXPECT}(x, y);\n  else {EXPECT}(y, x);",
            f"if (a)\n  {EXPECT}(x, y) << \";\";\nelse\n  {ASSERT}(b);",
            f"// if (a) {EXPECT}(x, y);",
            f"/* if (a) {EXPECT}(x, y); */",
            f"const char* s = \"if (a) {EXPECT}(x, y);\";",
            f"auto r = R\"(if (a) {EXPECT}(x, y);)\";",
            f"for (int i = 0; i < 2; ++i) {EXPECT}(i, i);",
            f"if (a) Note(); {EXPECT}(x, y);",
            f"if (f(')')) {{ {EXPECT}(x, y); }}",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.write("tests/core/Planted_test.cpp", f"void F() {{\n  {text}\n}}\n")
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_fuzz_and_bench_are_read_and_other_folders_are_not(self):
        text = f"void F() {{ if (a) {EXPECT}(x, y); }}\n"
        for folder in ("fuzz", "bench"):
            self.write(f"{folder}/Planted.cpp", text)
        self.write("lib/core/Planted.cpp", text)
        self.write("tests/build-x/Planted_test.cpp", text)
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(sorted(line.split(":")[0] for line in result.stdout.splitlines()),
                         ["bench/Planted.cpp", "fuzz/Planted.cpp"])


if __name__ == "__main__":
    unittest.main()
