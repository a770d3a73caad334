"""Tests of check_program_ends.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_program_ends.py")


class ProgramEndsTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def plant(self, body, path="projects/Halyard/Planted.cpp"):
        self.write(path, "void F(TSite& site, QEventLoop& loop) {\n" + body + "}\n")

    def test_every_way_to_end_the_application_or_the_process_is_reported_with_its_line(self):
        cases = [
            "  QCoreApplication::exit(0);\n",
            "  QApplication::quit();\n",
            "  QGuiApplication::exit(3);\n",
            "  qApp->quit();\n",
            "  qApp -> exit(1);\n",
            "  QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);\n",
            "  QTimer::singleShot(0, qApp, &QApplication::quit);\n",
            "  site.TerminateApplication();\n",
            "  FSite->TerminateApplication();\n",
            "  TerminateApplication();\n",
            "  EndApplication();\n",
            "  hooks.Terminate = [] { EndApplication(); };\n",
            "  GetAutoUpgrade()->InitiateChangeoverAndTerminateApplication();\n",
            "  hooks.Halt();\n",
            "  hooks.Terminate();\n",
            "  exit(1);\n",
            "  std::exit(0);\n",
            "  ::exit(0);\n",
            "  _exit(2);\n",
            "  ::_exit(127);\n",
            "  std::_Exit(0);\n",
            "  std::quick_exit(0);\n",
            "  abort();\n",
            "  std::abort();\n",
            "  std::terminate();\n",
            "  if (bad) return std::exit(1);\n",
            "  ::kill(::getpid(), SIGTERM);\n",
            "  raise(SIGKILL);\n",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual(result.returncode, 1, result.stdout)
                first = result.stdout.splitlines()[0]
                self.assertTrue(first.startswith("projects/Halyard/Planted.cpp:2: ends the program"),
                                first)

    def test_event_loops_declarations_and_text_that_only_looks_like_a_call_pass(self):
        cases = [
            "  loop.quit();\n",
            "  loop.exit(1);\n",
            "  FLoop->quit();\n",
            "  FEmbeddedDebugLoop->exit(0);\n",
            "  thread.Terminate();\n",
            "  worker->terminate();\n",
            "  // QCoreApplication::exit(0);\n",
            "  const char* s = \"qApp->quit(); std::exit(1);\";\n",
            "}\nvirtual void TerminateApplication() = 0;\nvoid G() {\n",
            "}\nvoid TerminateApplication() override;\nvoid H() {\n",
            "}\nvoid EndApplication();\nvoid I() {\n",
            "}\nvoid TAutoUpgradeClient::InitiateChangeoverAndTerminateApplication() {\n",
            "  int exit_code = 0;\n",
            "  OnExit(1);\n",
            "  Abort();\n",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.plant(body)
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_folders_outside_lib_and_projects_are_not_read(self):
        body = "void F() {\n  qApp->quit();\n}\n"
        self.write("tests/Halyard/Planted_gui.cpp", body)
        self.write("fuzz/planted_fuzz.cpp", body)
        self.write("lib/shell_ui/Planted.cpp", body)
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line.split(":")[0] for line in result.stdout.splitlines()[:-1]],
                         ["lib/shell_ui/Planted.cpp"])

    def test_a_listed_site_passes_and_a_stale_entry_or_a_bad_line_is_reported(self):
        self.plant("  QCoreApplication::exit(0);\n")
        self.write("tools/program_ends_allowed.txt",
                   "# the list\n"
                   "projects/Halyard/Planted.cpp | QCoreApplication::exit(0); | after the question\n"
                   "lib/shell_ui/Gone.cpp | qApp->quit(); | no longer there\n"
                   "lib/shell_ui/Bad.cpp | no reason\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines()[:2], [
            "tools/program_ends_allowed.txt:4: not \"path | code | why\": "
            "lib/shell_ui/Bad.cpp | no reason",
            "tools/program_ends_allowed.txt:3: matches no site: lib/shell_ui/Gone.cpp | "
            "qApp->quit();"])


if __name__ == "__main__":
    unittest.main()
