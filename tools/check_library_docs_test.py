"""Tests of check_library_docs.py on small trees made for each test."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_library_docs  # noqa: E402
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_library_docs.py")

MAP = """# The map

Mentions of `lib/core` before the floors do not count.

## Floors

- `lib/core` — the bottom: `Framework()`
- `lib/store` — settings: `SQLiteDB`
  - `lib/store_ui` — the settings window, linked later
- `lib/routing` — delivery

## Roads

- `lib/elsewhere` is only a road, not a floor.
"""


class LibraryDocsTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def setUp(self):
        super().setUp()
        self.write("lib/CMakeLists.txt",
                   "# in order\nadd_subdirectory(core)\nadd_subdirectory(store)\n"
                   "# add_subdirectory(old)\nadd_subdirectory(routing)\n"
                   "add_subdirectory(store_ui)\n")
        for name in ("core", "store", "routing", "store_ui"):
            self.write(f"lib/{name}/CMakeLists.txt", f"halyard_library({name})\n")
            self.write(f"lib/{name}/README.md", f"# lib/{name}\n")
        self.write("docs/ARCHITECTURE.md", MAP)

    def test_every_library_with_readme_and_floor_line_passes(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout, "")

    def test_planted_folder_fails_until_it_has_readme_and_map_line(self):
        self.write("lib/planted/Thing.cpp", "// unit\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(),
                         ["lib/planted: no README.md",
                          'lib/planted: not on the map (docs/ARCHITECTURE.md, "Floors")'])
        self.write("lib/planted/README.md", "# lib/planted\n")
        self.assertEqual(self.run_script().stdout.splitlines(),
                         ['lib/planted: not on the map (docs/ARCHITECTURE.md, "Floors")'])
        self.write("docs/ARCHITECTURE.md",
                   MAP.replace("- `lib/routing`", "- `lib/planted` — new\n- `lib/routing`"))
        self.assertEqual(self.run_script().returncode, 0)
        shutil.rmtree(os.path.join(self.root, "lib", "planted"))
        self.assertEqual(self.run_script().stdout.splitlines(),
                         ['lib/planted: on the map (docs/ARCHITECTURE.md, "Floors") but no such '
                          'folder'])

    def test_empty_readme_counts_as_missing(self):
        self.write("lib/store/README.md", "")
        self.assertEqual(check_library_docs.faults(self.root), ["lib/store: no README.md"])

    def test_mentions_outside_the_floors_do_not_count(self):
        self.write("lib/elsewhere/README.md", "# lib/elsewhere\n")
        self.assertEqual(check_library_docs.faults(self.root),
                         ['lib/elsewhere: not on the map (docs/ARCHITECTURE.md, "Floors")'])

    def test_floors_out_of_layer_order_fail_but_ui_beside_its_library_passes(self):
        self.write("docs/ARCHITECTURE.md",
                   MAP.replace("- `lib/core` — the bottom: `Framework()`\n", "")
                      .replace("- `lib/routing` — delivery\n",
                               "- `lib/routing` — delivery\n- `lib/core` — the bottom\n"))
        self.assertEqual(check_library_docs.faults(self.root),
                         ["lib/store: on the map before lib/core, which lib/CMakeLists.txt "
                          "adds first"])

    def test_every_room_is_named_in_its_readme(self):
        self.write("lib/store/settings/Store.cpp", "// unit\n")
        self.write("lib/store/settings/Store.h", "// unit\n")
        self.write("lib/store/views/View.h", "// unit\n")
        self.assertEqual(check_library_docs.faults(self.root),
                         ["lib/store/settings: a room its README.md does not name",
                          "lib/store/views: a room its README.md does not name"])
        self.write("lib/store/README.md",
                   "# lib/store\n\nRooms: `settings/` (the stores), `lib/store/views`.\n")
        self.assertEqual(check_library_docs.faults(self.root), [])
        # A room is named by its folder: the word alone or another room's name does not count.
        self.write("lib/store/README.md", "# lib/store\n\nThe settings, `views` and `settingsx/`.\n")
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

    def test_floors_follow_the_listing(self):
        self.assertEqual(check_library_docs.floors(self.root),
                         ["core", "store", "store_ui", "routing"])
        self.assertEqual(check_library_docs.library_order(self.root),
                         ["core", "store", "routing", "store_ui"])


if __name__ == "__main__":
    unittest.main()
