"""Tests of check_modal_owners.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_modal_owners.py")
PLANTED = "lib/dialogs_ui/Planted.cpp"


def function(body):
    return "namespace halyard {\n\nbool Run(QWidget* parent) {\n" + body + "\n}\n\n}\n"


class ModalOwnersTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def reports(self, text, path=PLANTED):
        self.write(path, text)
        result = self.run_script()
        return result.returncode, result.stdout.splitlines()

    def test_a_window_run_without_the_route_is_reported_with_path_line_and_code(self):
        cases = [
            ("  TfrmPlanted form;\n  return form.exec() == QDialog::Accepted;", 5,
             "return form.exec() == QDialog::Accepted;"),
            ("  TfrmPlanted form(parent);\n  form.exec();", 5, "form.exec();"),
            ("  TfrmPlanted form(QApplication::activeWindow());\n  form.exec();", 5,
             "form.exec();"),
            ("  auto form = std::make_unique<TfrmPlanted>();\n  return form->exec();", 5,
             "return form->exec();"),
            ("  auto* form = new TfrmPlanted(nullptr);\n  return form->exec();", 5,
             "return form->exec();"),
            ("  TPlainMessageBox box(QMessageBox::Warning, t, x, QMessageBox::Ok, parent);\n"
             "  return box.exec() == QMessageBox::Ok;", 5,
             "return box.exec() == QMessageBox::Ok;"),
            # A runner of the tests' beside exec(): the window is still run without an owner.
            ("  TfrmPlanted form;\n  return (runner ? runner(form) : form.exec()) == 1;", 5,
             "return (runner ? runner(form) : form.exec()) == 1;"),
            # The route given to another window of the same function.
            ("  TfrmPlanted other;\n  BelongToWindow(other, DialogOwnerWindow());\n"
             "  TfrmPlanted form;\n  form.exec();", 7, "form.exec();"),
            # The route after the run is too late.
            ("  TfrmPlanted form;\n  form.exec();\n  BelongToWindow(form, DialogOwnerWindow());",
             5, "form.exec();"),
        ]
        for body, line, code in cases:
            with self.subTest(body=body):
                status, lines = self.reports(function(body))
                self.assertEqual(status, 1)
                self.assertEqual(lines, [f"{PLANTED}:{line}: a window run without an owner: {code}"])

    def test_a_member_run_by_its_own_exec_needs_the_route_in_its_function(self):
        text = ("namespace halyard {\n\nbool TfrmPlanted::Execute() {\n"
                "  return exec() == QDialog::Accepted;\n}\n\n}\n")
        status, lines = self.reports(text)
        self.assertEqual(lines, [f"{PLANTED}:4: a window run without an owner: "
                                 "return exec() == QDialog::Accepted;"])
        routed = text.replace("  return exec()",
                              "  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));\n"
                              "  return exec()")
        self.assertEqual(self.reports(routed), (0, []))

    def test_the_route_an_owner_known_to_be_a_window_and_loops_pass(self):
        cases = [
            "  TfrmPlanted form;\n  BelongToWindow(form, ShownOwnerWindow(parent));\n  form.exec();",
            "  auto form = std::make_unique<TfrmPlanted>();\n"
            "  BelongToWindow(*form, DialogOwnerWindow());\n  return form->exec();",
            "  TfrmPlanted form;\n  BelongToWindow(form, DialogOwnerWindow());\n"
            "  return (runner ? runner(form) : form.exec()) == 1;",
            "  TfrmPlanted form(this);\n  form.exec();",
            "  QPrintDialog dialog(&printer, this);\n  dialog.exec();",
            "  TfrmPlanted form(ShownOwnerWindow(parent));\n  form.exec();",
            "  TfrmPlanted form(text, DialogOwnerWindow());\n  form.exec();",
            "  TfrmPlanted form(editor->window());\n  form.exec();",
            "  QEventLoop loop;\n  loop.exec();",
            "  QMenu menu;\n  menu.exec();",
            "  drag->exec(Qt::MoveAction);",
            "  return QApplication::exec();",
            "  // TfrmPlanted form; form.exec();",
            "  const char* text = \"form.exec();\";",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.assertEqual(self.reports(function(body)), (0, []))

    def test_a_window_held_in_a_member_may_be_routed_where_it_is_made(self):
        text = ("namespace halyard {\n\nTHolder::THolder() {\n  FForm = new TfrmPlanted;\n"
                "  BelongToWindow(*FForm, DialogOwnerWindow());\n}\n\n"
                "int THolder::Show() {\n  return FForm->exec();\n}\n\n}\n")
        self.assertEqual(self.reports(text), (0, []))
        status, lines = self.reports(text.replace(
            "  BelongToWindow(*FForm, DialogOwnerWindow());\n", ""))
        self.assertEqual(lines, [f"{PLANTED}:8: a window run without an owner: "
                                 "return FForm->exec();"])

    def test_a_dialog_of_qts_takes_an_owner_known_to_be_a_window(self):
        for first, reported in (("nullptr", True), ("QApplication::activeWindow()", True),
                                ("owner", True), ("this", False),
                                ("ShownOwnerWindow(owner)", False), ("DialogOwnerWindow()", False)):
            for call in ("QFileDialog::getOpenFileName", "QInputDialog::getText"):
                with self.subTest(call=call, first=first):
                    code = f"const QString chosen = {call}({first}, QString(), QString());"
                    status, lines = self.reports(function("  " + code))
                    self.assertEqual(lines, [f"{PLANTED}:4: a dialog of Qt's without an owner: "
                                             f"{code}"] if reported else [])

    def test_a_first_size_past_a_small_screen_with_its_frame_is_reported(self):
        # 1024 by 736 for windows, less 40 for the frame: 984 by 696 is the largest that fits.
        cases = [
            ("resize(985, 400);", True), ("resize(400, 697);", True), ("resize(900, 760);", True),
            ("resize(QSize(630, 767));", True), ("setFixedSize(1000, 500);", True),
            ("setMinimumSize(500, 700);", True), ("setGeometry(0, 0, 600, 740);", True),
            ("resize(984, 696);", False), ("resize(20, 20);", False),
            ("ResizeWithinScreen(*this, QSize(1460, 980));", False),
            ("// resize(1000, 1000);", False),
        ]
        for code, reported in cases:
            with self.subTest(code=code):
                status, lines = self.reports(
                    "namespace halyard {\n\nTfrmPlanted::TfrmPlanted() {\n  " + code + "\n}\n\n}\n")
                self.assertEqual(lines, [f"{PLANTED}:4: a first size past a small screen: {code}"]
                                 if reported else [])

    def test_only_user_interface_code_is_read(self):
        body = function("  TfrmPlanted form;\n  form.exec();")
        for path, reported in (("lib/ui/Planted.cpp", True), ("projects/Halyard/Planted.cpp", True),
                               ("lib/history_ui/pages/Planted.h", True),
                               ("lib/history/Planted.cpp", False),
                               ("tests/dialogs_ui/Planted_test.cpp", False)):
            with self.subTest(path=path):
                self.folder.cleanup()
                os.makedirs(self.root, exist_ok=True)
                status, lines = self.reports(body, path)
                self.assertEqual(status, 1 if reported else 0)

    def test_a_window_given_modality_and_shown_takes_the_route_as_exec_does(self):
        reported = [
            ("  auto* form = new TfrmPlanted(nullptr);\n"
             "  form->setWindowModality(Qt::ApplicationModal);\n  form->show();", 6,
             "form->show();"),
            ("  QProgressDialog wait(text, QString(), 0, 0, QApplication::activeWindow());\n"
             "  wait.setWindowModality(Qt::ApplicationModal);\n  wait.show();", 6, "wait.show();"),
            ("  TfrmPlanted form;\n  form.setModal(true);\n  form.show();", 6, "form.show();"),
            ("  TfrmPlanted form;\n  form.setWindowModality(Qt::WindowModal);\n  form.show();", 6,
             "form.show();"),
        ]
        for body, line, code in reported:
            with self.subTest(body=body):
                self.assertEqual(self.reports(function(body)),
                                 (1, [f"{PLANTED}:{line}: a modal window shown without an owner: "
                                      f"{code}"]))
        passing = [
            "  QWidget* owner = DialogOwnerWindow();\n"
            "  QProgressDialog wait(text, QString(), 0, 0, owner);\n"
            "  BelongToWindow(wait, owner);\n"
            "  wait.setWindowModality(Qt::ApplicationModal);\n  wait.show();",
            "  TfrmPlanted form(this);\n  form.setModal(true);\n  form.show();",
            # Shown without modality: no modal run.
            "  auto* form = new TfrmPlanted(nullptr);\n  form->show();",
            "  TfrmPlanted form;\n  form.setWindowModality(Qt::NonModal);\n  form.show();",
        ]
        for body in passing:
            with self.subTest(body=body):
                self.assertEqual(self.reports(function(body)), (0, []))
        member = ("namespace halyard {\n\nvoid TfrmPlanted::RunModal() {\n"
                  "  setWindowModality(Qt::ApplicationModal);\n  show();\n}\n\n}\n")
        self.assertEqual(self.reports(member),
                         (1, [f"{PLANTED}:5: a modal window shown without an owner: show();"]))
        self.assertEqual(self.reports(member.replace(
            "  setWindowModality", "  BelongToWindow(*this, ShownOwnerWindow(nullptr));\n"
            "  setWindowModality")), (0, []))

    def test_a_windows_computed_size_or_place_goes_through_the_screens_rule(self):
        header = ("lib/dialogs_ui/Planted.h",
                  "class TfrmPlanted : public QDialog {};\nclass TPlantedPopUp : public QFrame {};\n"
                  "class TPlantedPanel : public QFrame {};\nclass TfrmDerived : public TfrmPlanted {};\n")
        popup = "TPlantedPopUp::TPlantedPopUp(QWidget* owner) : QFrame(owner, Qt::Tool) {}\n"

        def member(cls, line):
            return f"namespace halyard {{\n\nvoid {cls}::Grow() {{\n  {line}\n}}\n\n}}\n"

        cases = [
            (member("TfrmPlanted", "resize(width(), FOldHeight + grow);"), True),
            (member("TfrmDerived", "this->move(x(), y() - 40);"), True),
            (member("TPlantedPopUp", "move(place);"), True),
            (member("TfrmPlanted", "setGeometry(QRect(at, size()));"), True),
            # A window of such a class sized by another.
            (member("TOther", "TfrmPlanted form;\n  form.move(FLeft, FTop);"), True),
            # Any window placed from a screen's area worked out by hand.
            (member("TOther", "const QRect area = screen->availableGeometry();\n"
                              "  window.move(area.center());"), True),
            (member("TfrmPlanted", "ResizeWithinScreen(*this, QSize(width(), FOldHeight + grow));"),
             False),
            (member("TfrmPlanted", "PlaceWithinScreen(*this, QRect(at, size()));"), False),
            (member("TfrmPlanted", "resize(640, 360);"), False),
            (member("TfrmPlanted", "FList->resize(width(), 20);"), False),
            (member("TPlantedPanel", "resize(width(), FOldHeight + grow);"), False),
            (member("TOther", "const QRect area = screen->availableGeometry();\n"
                              "  auto* editor = new QLineEdit(viewport());\n"
                              "  editor->setGeometry(QRect(at, area.size()));"), False),
        ]
        for text, reported in cases:
            with self.subTest(text=text):
                self.folder.cleanup()
                os.makedirs(self.root, exist_ok=True)
                self.write(*header)
                self.write("lib/dialogs_ui/PlantedPopUp.cpp", popup)
                status, lines = self.reports(text)
                self.assertEqual(status, 1 if reported else 0, lines)
                if reported:
                    self.assertEqual(len(lines), 1)
                    self.assertIn(": a window placed without the screen's rule: ", lines[0])

    def test_a_listed_site_passes_and_a_stale_entry_is_reported(self):
        self.write("tools/modal_owners_allowed.txt",
                   "# comment\n" + PLANTED + " | form.exec(); | made and routed by its opener\n")
        self.assertEqual(self.reports(function("  TfrmPlanted form;\n  form.exec();")), (0, []))
        status, lines = self.reports(function("  return 0;"))
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["tools/modal_owners_allowed.txt:2: no such site: "
                                 f"{PLANTED} | form.exec();"])


if __name__ == "__main__":
    unittest.main()
