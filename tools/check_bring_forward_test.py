"""Tests of check_bring_forward.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_bring_forward.py")


class BringForwardTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def plant(self, body, path="lib/shell_ui/Planted.cpp"):
        self.write(path, "void F(QWidget* window, QWidget& form) {\n" + body + "}\n")

    def test_a_window_shown_again_around_the_helper_is_reported_with_path_and_line(self):
        cases = [
            ("  window->show();\n  window->raise();\n", 2, "show() then raise()"),
            ("  show();\n  raise();\n  activateWindow();\n", 2, "show() then raise()"),
            ("  this->show();\n  activateWindow();\n", 2, "show() then activateWindow()"),
            ("  if (!form.isVisible()) {\n    form.show();\n    Render();\n  }\n"
             "  form.raise();\n", 3, "show() then raise()"),
            ("  window->raise();\n  window->activateWindow();\n", 2,
             "raise() then activateWindow()"),
            ("  Main()->window()->show();\n  Main()->window()->raise();\n", 2,
             "show() then raise()"),
            ("  window->showNormal();\n", 2, "showNormal()"),
        ]
        for body, line, what in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                first = result.stdout.splitlines()[0]
                self.assertTrue(first.startswith(f"lib/shell_ui/Planted.cpp:{line}: "), first)
                self.assertIn(what, first)

    def test_the_helper_other_receivers_far_calls_and_text_that_only_looks_like_one_pass(self):
        cases = [
            "  BringForward(*window);\n",
            "  window->show();\n  other->raise();\n",
            "  dock->raise();\n",
            "  previous->activateWindow();\n",
            "  window->show();\n  a();\n  b();\n  c();\n  d();\n  e();\n  window->raise();\n",
            "  // window->show(); window->raise();\n",
            "  const char* s = \"show(); raise();\";\n",
            "  window->raise();\n  a();\n  b();\n  window->activateWindow();\n",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_the_stay_on_top_hint_changed_by_the_window_flags_is_reported(self):
        cases = [
            ("  window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);\n", 2),
            ("  setWindowFlag(Qt::WindowStaysOnTopHint);\n", 2),
            ("  form.setWindowFlags(form.windowFlags() |\n                 Qt::WindowStaysOnTopHint);\n",
             2),
            ("  setWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);\n", 2),
        ]
        for body, line in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                first = result.stdout.splitlines()[0]
                self.assertTrue(first.startswith(f"lib/shell_ui/Planted.cpp:{line}: "), first)
                self.assertIn("SetStaysOnTop", first)

    def test_the_hint_through_the_helper_or_in_a_window_kind_set_whole_passes(self):
        cases = [
            "  SetStaysOnTop(*window, true);\n",
            "  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);\n",
            "  setWindowFlag(Qt::WindowContextHelpButtonHint, false);\n",
            "  const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);\n",
            "  // setWindowFlag(Qt::WindowStaysOnTopHint, true);\n",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_the_helpers_own_file_and_folders_outside_lib_and_projects_are_not_read(self):
        body = "void F() {\n  show();\n  raise();\n  activateWindow();\n}\n"
        self.write("lib/ui/placement/BringForward.cpp", body)
        self.write("tests/ui/Planted_gui.cpp", body)
        self.write("projects/Halyard/Planted.cpp", body)
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line.split(":")[0] for line in result.stdout.splitlines()[:-1]],
                         ["projects/Halyard/Planted.cpp"])

    def test_a_listed_site_passes_and_a_stale_entry_is_reported(self):
        self.plant("  form.show();\n  form.raise();\n")
        self.write("tools/bring_forward_allowed.txt",
                   "# the list\nlib/shell_ui/Planted.cpp | form.show(); | the logo takes no focus\n"
                   "lib/shell_ui/Gone.cpp | w->show(); | no longer there\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines()[0],
                         "tools/bring_forward_allowed.txt:3: matches no site: "
                         "lib/shell_ui/Gone.cpp | w->show();")


if __name__ == "__main__":
    unittest.main()
