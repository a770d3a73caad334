"""Tests of check_folder_walks.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_folder_walks.py")


class FolderWalksTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def plant(self, body, path="lib/routing/Planted.cpp"):
        self.write(path, "void F(const std::string& folder, std::error_code& error) {\n" + body +
                   "}\n")

    def test_every_standard_folder_iterator_is_reported_with_its_line(self):
        cases = [
            "  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {}\n",
            "  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {}\n",
            "  for (fs::directory_iterator it(folder, error), end; it != end; ++it) {}\n",
            "  for (auto& e : std::filesystem::recursive_directory_iterator(folder, error)) {}\n",
            "  using std::filesystem::directory_iterator;\n",
            "  auto it = fs::begin(fs::directory_iterator{folder});\n",
            "  std :: filesystem :: recursive_directory_iterator walk(folder);\n",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual(result.returncode, 1, result.stdout)
                first = result.stdout.splitlines()[0]
                expected = "lib/routing/Planted.cpp:2: a standard folder iterator"
                self.assertTrue(first.startswith(expected), first)

    def test_the_programs_walk_and_text_that_only_names_the_iterator_pass(self):
        cases = [
            "  for (const auto& entry : FolderEntries(folder, error)) {}\n",
            "  for (const auto& entry : FolderTreeEntries(folder, error)) {}\n",
            "  TFolderReader listing(folder, error);\n",
            "  // std::filesystem::directory_iterator would end the process here\n",
            "  const char* why = \"fs::directory_iterator\";\n",
            "  fs::directory_entry entry(folder, error);\n",
            "  int my_directory_iterators = 0;\n",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_folders_outside_lib_and_projects_are_not_read(self):
        body = "  for (const auto& entry : fs::directory_iterator(folder)) {}\n"
        self.plant(body, "tests/routing/Planted_test.cpp")
        self.plant(body, "bench/Planted_bench.cpp")
        self.plant(body, "projects/Halyard/Planted.cpp")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line.split(":")[0] for line in result.stdout.splitlines()[:-1]],
                         ["projects/Halyard/Planted.cpp"])


if __name__ == "__main__":
    unittest.main()
