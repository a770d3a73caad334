"""Tests of check_library_docs.py on small trees made for each test."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_library_docs  # noqa: E402
from check_library_docs import FLOORS_BEGIN, FLOORS_END  # noqa: E402
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_library_docs.py")

MAP = f"""# The map

Mentions of `lib/core` before the floors do not count.

## Floors

{FLOORS_BEGIN}
{FLOORS_END}

## Roads

- `lib/elsewhere` is only a road, not a floor.
"""

PURPOSES = {"core": "The bottom floor.", "store": "Settings, in `ini.store` files. More here.",
            "routing": "Delivery by routing record.", "store_ui": "The settings window."}

DIFFERS = ("docs/ARCHITECTURE.md: the floor lines differ from the libraries' READMEs "
           "(run tools/check_library_docs.py --write)")


class LibraryDocsTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def setUp(self):
        super().setUp()
        self.write("lib/CMakeLists.txt",
                   "# in order\nadd_subdirectory(core)\nadd_subdirectory(store)\n"
                   "# add_subdirectory(old)\nadd_subdirectory(routing)\n"
                   "add_subdirectory(store_ui)\n")
        for name, purpose in PURPOSES.items():
            self.write(f"lib/{name}/CMakeLists.txt", f"halyard_library({name})\n")
            self.write(f"lib/{name}/README.md", f"# lib/{name}\n\n{purpose}\n\nDetail.\n")
        self.write("docs/ARCHITECTURE.md", MAP)
        self.assertTrue(check_library_docs.write_floors(self.root))

    def map_text(self):
        with open(os.path.join(self.root, "docs", "ARCHITECTURE.md"), encoding="utf-8") as page:
            return page.read()

    def run_write(self):
        return check_library_docs.main(["check_library_docs.py", "--write", self.root])

    def test_written_floors_pass_and_follow_the_listing(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout, "")
        self.assertIn(f"{FLOORS_BEGIN}\n- `lib/core` — The bottom floor.\n"
                      "- `lib/store` — Settings, in `ini.store` files.\n"
                      "- `lib/routing` — Delivery by routing record.\n"
                      f"- `lib/store_ui` — The settings window.\n{FLOORS_END}\n", self.map_text())
        self.assertEqual(check_library_docs.floors(self.root),
                         ["core", "store", "routing", "store_ui"])

    def test_changed_readme_sentence_fails_until_written(self):
        self.write("lib/routing/README.md", "# lib/routing\n\nDelivery and acknowledgements.\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [DIFFERS])
        self.assertEqual(self.run_write(), 0)
        self.assertIn("- `lib/routing` — Delivery and acknowledgements.\n", self.map_text())
        self.assertEqual(self.run_script().returncode, 0)

    def test_hand_edited_floor_line_fails(self):
        self.write("docs/ARCHITECTURE.md",
                   self.map_text().replace("The bottom floor.", "The bottom floor, by hand."))
        self.assertEqual(check_library_docs.faults(self.root), [DIFFERS])

    def test_planted_folder_fails_until_it_has_readme_and_map_line(self):
        self.write("lib/planted/Thing.cpp", "// unit\n")
        self.assertEqual(self.run_script().stdout.splitlines(),
                         ["lib/planted: no README.md",
                          'lib/planted: not on the map (docs/ARCHITECTURE.md, "Floors")', DIFFERS])
        self.write("lib/planted/README.md", "# lib/planted\n\nPlanted here.\n")
        self.assertEqual(self.run_write(), 0)
        self.assertIn("- `lib/planted` — Planted here.\n", self.map_text())
        shutil.rmtree(os.path.join(self.root, "lib", "planted"))
        self.assertEqual(self.run_script().stdout.splitlines(),
                         ['lib/planted: on the map (docs/ARCHITECTURE.md, "Floors") but no such '
                          'folder', DIFFERS])
        self.assertEqual(self.run_write(), 0)

    def test_map_without_markers_fails_and_cannot_be_written(self):
        self.write("docs/ARCHITECTURE.md", "# The map\n\n## Floors\n\n- `lib/core` — x\n")
        self.assertFalse(check_library_docs.write_floors(self.root))
        self.assertIn("docs/ARCHITECTURE.md: no floor markers", self.run_script().stdout)

    def test_empty_readme_counts_as_missing(self):
        self.write("lib/store/README.md", "")
        self.assertEqual(check_library_docs.faults(self.root),
                         ["lib/store: no README.md", DIFFERS])

    def test_purpose_is_the_first_sentence_after_the_title(self):
        cases = [
            ("# lib/a\n\nOne sentence. Another.\n", "One sentence."),
            ("# lib/a\n\nRuns over\ntwo lines. Then more.\n", "Runs over two lines."),
            ("# lib/a\n\nNames `a.b` and `x. y` inside quotes.\n",
             "Names `a.b` and `x. y` inside quotes."),
            ("# lib/a\n\nNo full stop at all\n\nNext paragraph.\n", "No full stop at all"),
            ("# lib/a\n", ""),
            ("Version 1.2 is not a sentence end. Ends here.\n", "Version 1.2 is not a sentence end."),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(check_library_docs.purpose(text), expected)

    def test_long_sentences_wrap_at_the_line_width(self):
        words = " ".join(["word"] * 40)
        self.write("lib/core/README.md", f"# lib/core\n\n{words}.\n")
        lines = check_library_docs.floor_lines(self.root)
        self.assertTrue(all(len(line) <= check_library_docs.LINE_WIDTH for line in lines), lines)
        self.assertTrue(lines[1].startswith("  word"))

    def test_every_room_is_named_in_its_readme(self):
        self.write("lib/store/settings/Store.cpp", "// unit\n")
        self.write("lib/store/settings/Store.h", "// unit\n")
        self.write("lib/store/views/View.h", "// unit\n")
        self.assertEqual(check_library_docs.faults(self.root),
                         ["lib/store/settings: a room its README.md does not name",
                          "lib/store/views: a room its README.md does not name"])
        self.write("lib/store/README.md", "# lib/store\n\nSettings, in `ini.store` files.\n\n"
                   "Rooms: `settings/` (the stores), `lib/store/views`.\n")
        self.assertEqual(check_library_docs.faults(self.root), [])
        # A room is named by its folder: the word alone or another room's name does not count.
        self.write("lib/store/README.md", "# lib/store\n\nSettings, in `ini.store` files.\n\n"
                   "The settings, `views` and `settingsx/`.\n")
        self.assertEqual(check_library_docs.faults(self.root),
                         ["lib/store/settings: a room its README.md does not name",
                          "lib/store/views: a room its README.md does not name"])

    def test_data_folders_and_sub_libraries_are_not_rooms(self):
        self.write("lib/core/data/table.tsv", "a\tb\n")
        self.write("lib/core/builder/CMakeLists.txt", "halyard_library(core_builder)\n")
        self.write("lib/core/builder/Builder.cpp", "// unit\n")
        self.write("lib/core/empty/nested/Deep.cpp", "// unit\n")
        self.assertEqual(check_library_docs.rooms(self.root, "core"), [])
        self.assertEqual(self.run_script().returncode, 0)


if __name__ == "__main__":
    unittest.main()
