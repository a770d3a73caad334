"""Tests of check_units_alone.py: a missing include planted in a scratch tree, hidden by a unity
batch that still compiles, and found by the check."""

import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_units_alone.py")
COMPILER = shutil.which("clang++") or shutil.which("g++")

FIRST = '#include <string>\n\nstd::string First() { return "first"; }\n'
# Uses std::string and std::vector, includes neither: only its batch neighbour gives <string>.
SECOND = ('#include "a/Thing.h"\n\n'
          'std::string Second() { return std::string("second") + Thing().back(); }\n')
THING = '#pragma once\n#include <vector>\n\ninline std::vector<char> Thing() { return {\'!\'}; }\n'


@unittest.skipIf(COMPILER is None, "no C++ compiler")
class UnitsAloneTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def setUp(self):
        super().setUp()
        self.write("lib/a/First.cpp", FIRST)
        self.write("lib/a/Second.cpp", SECOND)
        self.write("lib/a/Thing.h", THING)
        build = os.path.join(self.root, "build")
        batch = os.path.join(build, "lib/a/a_unity/unity_0.cpp")
        self.write("build/lib/a/a_unity/unity_0.cpp",
                   '#include "a/First.cpp"\n#include "a/Second.cpp"\n')
        self.batch_command = [COMPILER, f"-I{self.root}/lib", "-std=c++20", "-Wall", "-o",
                              "lib/a/unity_0.cpp.o", "-c", batch]
        self.write("build/compile_commands.json", json.dumps(
            [{"directory": build, "command": " ".join(self.batch_command), "file": batch}]))

    def run_check(self, *arguments):
        return subprocess.run([sys.executable, SCRIPT, "--root", self.root, "--build", "build",
                               "--jobs", "2", *arguments], capture_output=True, text=True)

    def git(self, *arguments):
        subprocess.run(["git", "-C", self.root, "-c", "user.name=t", "-c", "user.email=t@t",
                        *arguments], check=True, capture_output=True)

    def test_planted_missing_include_fails_although_its_batch_compiles(self):
        batch = subprocess.run(self.batch_command[:4] + ["-fsyntax-only", self.batch_command[-1]],
                               capture_output=True, text=True)
        self.assertEqual(batch.returncode, 0, batch.stderr)

        result = self.run_check("--all")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("lib/a/Second.cpp: does not compile on its own", result.stdout)
        self.assertIn("string", result.stdout)
        self.assertNotIn("lib/a/First.cpp:", result.stdout)
        self.assertNotIn("lib/a/Thing.h:", result.stdout)
        self.assertIn("3 files, 1 do not compile", result.stdout)

        self.write("lib/a/Second.cpp", "#include <string>\n\n" + SECOND)
        result = self.run_check("--all")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_since_checks_the_changed_files_and_the_includers_of_changed_headers(self):
        self.write("lib/a/Second.cpp", "#include <string>\n\n" + SECOND)
        self.git("init", "-q")
        self.git("add", "lib")
        self.git("commit", "-qm", "clean")
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        # The header loses <vector>: the header itself and its includer no longer compile alone.
        self.write("lib/a/Thing.h", THING.replace("#include <vector>\n", ""))
        result = self.run_check("--since", "HEAD")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("lib/a/Thing.h: does not compile on its own", result.stdout)
        self.assertIn("lib/a/Second.cpp: does not compile on its own", result.stdout)
        self.assertIn("2 files, 2 do not compile", result.stdout)

    def test_a_file_outside_the_tree_takes_the_flags_of_a_named_unit(self):
        self.write("planted/Copy.cpp", SECOND)
        result = self.run_check("--flags-of", os.path.join(self.root, "lib/a/First.cpp"),
                                os.path.join(self.root, "planted/Copy.cpp"))
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("planted/Copy.cpp: does not compile on its own", result.stdout)

    def test_a_header_takes_the_flags_of_a_unit_that_includes_it(self):
        # A folder whose units are built with different flags: the header needs a folder only
        # its includer is given (a generated header's folder), not its folder's first unit.
        self.write("gen/Generated.h", "#pragma once\ninline int Generated() { return 1; }\n")
        self.write("lib/b/Plain.cpp", "int Plain() { return 0; }\n")
        self.write("lib/b/Uses.h", '#pragma once\n#include "Generated.h"\n')
        self.write("lib/b/Uses.cpp", '#include "b/Uses.h"\n\nint Uses() { return Generated(); }\n')
        build = os.path.join(self.root, "build")
        plain = [COMPILER, f"-I{self.root}/lib", "-std=c++20", "-c",
                 os.path.join(self.root, "lib/b/Plain.cpp")]
        uses = [COMPILER, f"-I{self.root}/lib", f"-I{self.root}/gen", "-std=c++20", "-c",
                os.path.join(self.root, "lib/b/Uses.cpp")]
        self.write("build/compile_commands.json", json.dumps(
            [{"directory": build, "command": " ".join(plain), "file": plain[-1]},
             {"directory": build, "command": " ".join(uses), "file": uses[-1]}]))
        result = self.run_check(os.path.join(self.root, "lib/b/Uses.h"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("1 files, 0 do not compile", result.stdout)

    def test_a_batch_built_with_a_precompiled_header_is_checked_without_it(self):
        # The words each compiler uses for the batch's precompiled header, which the unit alone
        # must go without: GCC's -include, clang's -Xclang pairs (the header need not exist).
        pch = os.path.join(self.root, "build/lib/a/CMakeFiles/a.dir/cmake_pch.hxx")
        for words in (["-include", pch],
                      ["-Xclang", "-include-pch", "-Xclang", pch + ".pch",
                       "-Xclang", "-include", "-Xclang", pch]):
            with self.subTest(words=words[0]):
                build = os.path.join(self.root, "build")
                batch = os.path.join(build, "lib/a/a_unity/unity_0.cpp")
                command = [COMPILER, f"-I{self.root}/lib", "-std=c++20", "-Winvalid-pch", *words,
                           "-o", "lib/a/unity_0.cpp.o", "-c", batch]
                self.write("build/compile_commands.json", json.dumps(
                    [{"directory": build, "command": " ".join(command), "file": batch}]))
                result = self.run_check(os.path.join(self.root, "lib/a/First.cpp"))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("1 files, 0 do not compile", result.stdout)


if __name__ == "__main__":
    unittest.main()
