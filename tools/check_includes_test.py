"""Tests of check_includes.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")


class IncludeDirectionTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def setUp(self):
        super().setUp()
        self.write("lib/CMakeLists.txt",
                   "# in order\nadd_subdirectory(core)\nadd_subdirectory(platform)\n"
                   "# add_subdirectory(ui)\nadd_subdirectory(store)\n")
        self.write("lib/core/Base.h", '#pragma once\n#include <string>\n#include "core/Other.h"\n')
        self.write("lib/platform/Files.cpp", '#include "platform/Files.h"\n#include "core/Base.h"\n')
        self.write("lib/store/Db.cpp", '#include "platform/Files.h"\n#include "core/Base.h"\n')

    def test_downward_and_own_includes_pass(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout, "")

    def test_planted_upward_include_fails_naming_file_and_line_then_passes_once_removed(self):
        cases = [
            ("lib/core/Base.h", "core", "platform", 4),
            ("lib/core/deeper/Inner.cpp", "core", "store", 4),
            ("lib/platform/Files.cpp", "platform", "store", 3),
        ]
        for path, library, included, line in cases:
            with self.subTest(path=path, included=included):
                original = None
                full = os.path.join(self.root, path)
                if os.path.exists(full):
                    with open(full, encoding="utf-8") as source:
                        original = source.read()
                self.write(path, (original or "// unit\n\n\n") +
                           f'  #  include "{included}/Thing.h"\n')
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout.splitlines(),
                                 [f"{path}:{line}: {library} includes {included}, which "
                                  "lib/CMakeLists.txt lists after it"])
                if original is None:
                    os.remove(full)
                else:
                    self.write(path, original)
                self.assertEqual(self.run_script().returncode, 0)

    def test_commented_out_library_and_unknown_folders_do_not_count(self):
        # "ui" is only mentioned in a comment, so it is no library; "gen" and system headers
        # are not libraries either.
        self.write("lib/core/Extra.cpp",
                   '#include "ui/Window.h"\n#include "gen/Table.h"\n#include <sys/stat.h>\n'
                   '// #include "store/Db.h"\n')
        self.assertEqual(check_includes.upward_includes(self.root), [])

    def test_library_order_follows_the_listing(self):
        self.assertEqual(check_includes.library_order(os.path.join(self.root, "lib")),
                         ["core", "platform", "store"])


if __name__ == "__main__":
    unittest.main()
