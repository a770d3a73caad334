"""Tests of check_plain_text.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_plain_text  # noqa: E402
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_plain_text.py")
ALLOWED = "tools/plain_text_allowed.txt"

CLEAN = """// A form that shows a server's reply.
#include "ui/PlainText.h"

void TForm::Build() {
  FStatus = NewPlainLabel(this);
  FStatus->setText(QString::fromStdString(reply));
  FStatus->setToolTip(AsPlainText(QString::fromStdString(reply)));
  FButton->setToolTip(QStringLiteral("Send the letter"));
  FButton->setToolTip(QString());
  ShowPlainMessageBox(QMessageBox::Warning, this, windowTitle(), QString::fromStdString(reply));
  TPlainMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes, this);
  const QMessageBox::Icon icon = QMessageBox::Warning;
  QInputDialog::getText(this, title, AsPlainText(prompt), QLineEdit::Normal, {}, &ok);
  TEmbeddedOnlyTextDocument page;
  page.setHtml(QStringLiteral("<p><b>Patient</b></p>"));
  page.setHtml(QString::fromStdString("<b>" + EscapedForMarkup(name) + "</b>"));
  FEditor->insertHtml(QStringLiteral("<br/>") + QString::fromStdString(reply).toHtmlEscaped());
  void Fill(QTextDocument& document, const QTextDocument* other);
  page.resource(QTextDocument::ImageResource, url);
  auto* caption = new QGraphicsSimpleTextItem(QString::fromStdString(name));
  box.setInformativeText(QString::fromStdString(reply));
  QTextEdit* notes = FindNotes();
  notes->setText(AsPlainText(QString::fromStdString(reply)));
  notes->append(QStringLiteral("Done"));
  QLineEdit* field = FindField();
  field->setText(QString::fromStdString(reply));
  form->addRow(Buddy("&Name", field, this), field);
  form->addRow(AsPlainText(QString::fromLatin1(caption)), field);
  FGroup->setTitle(QString::fromStdString(reply));
  page.setHtml(QStringLiteral("<a href=\\"#\\">%1</a>").arg(QString::fromStdString(name).toHtmlEscaped()));
  QStaticText fixed(QStringLiteral("Patient"));
  // QMessageBox::warning(this, a, b) and new QLabel(x) in a comment are not sites.
  const char* text = "new QLabel(x) in a string is not one either";
}

QVariant TModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return TextForRole(role, QString::fromStdString(Row(index)));
  return {};
}
"""


class PlainTextCheckTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def setUp(self):
        super().setUp()
        self.write("lib/shell_ui/Form.cpp", CLEAN)
        self.write(ALLOWED, "# none yet\n")

    def test_a_tree_that_uses_the_helpers_passes(self):
        result = self.run_script()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_a_planted_site_that_bypasses_the_helpers_fails_with_path_and_line(self):
        cases = [
            ("auto* label = new QLabel(QString::fromStdString(reply), this);", "a label"),
            ("FStatus = new QLabel;", "a label"),
            ("QLabel caption(text);", "a label"),
            ("class TBanner : public QLabel {};", "a label"),
            ("QMessageBox::warning(this, title, QString::fromStdString(reply));", "a message box"),
            ("QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No);",
             "a message box"),
            ("QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);",
             "a message box"),
            ("auto* box = new QMessageBox(this);", "a message box"),
            ("FStatus->setTextFormat(Qt::RichText);", "a widget switched to markup"),
            ("FStatus->setToolTip(QString::fromStdString(reply));", "a text shown"),
            ("item->setToolTip(0, QString::fromStdString(reply));", "a text shown"),
            ("tabs->setTabToolTip(index, hint);", "a text shown"),
            ("QToolTip::showText(pos, QString::fromStdString(hint), this);", "a text shown"),
            ("QInputDialog::getText(this, title, prompt, QLineEdit::Normal, {}, &ok);",
             "a text shown"),
            ("QProgressDialog wait(QString::fromStdString(step), QString(), 0, 0, this);",
             "a text shown"),
            ("FButton->setToolTip(QStringLiteral(\"<b>Send</b> the letter\"));", "a text shown"),
            ("QTextDocument document;", "a text document"),
            ("auto* document = new QTextDocument(this);", "a text document"),
            ("auto document = std::make_unique<QTextDocument>();", "a text document"),
            ("class TPage : public QTextDocument {};", "a text document"),
            ("page.setHtml(QString::fromStdString(reply));", "markup made of a text"),
            ("FEditor->insertHtml(QString::fromStdString(\"<b>\" + name + \"</b>\"));",
             "markup made of a text"),
            ("cursor.insertFragment(QTextDocumentFragment::fromHtml(reply));",
             "markup made of a text"),
            ("auto* caption = new QGraphicsTextItem(name);", "a graphics text item"),
            ("QGraphicsTextItem caption(name);", "a graphics text item"),
            ("QTextEdit* edit = Find(); edit->setText(QString::fromStdString(reply));",
             "a text shown"),
            ("QTextEdit* log = Find(); log->append(QString::fromStdString(reply));", "a text shown"),
            ("auto* edit = new QTextEdit(QString::fromStdString(reply), this);", "a text shown"),
            ("form->addRow(QString::fromStdString(name), edit);", "a form label shown"),
            ("QWizardPage* page = Page(); page->setTitle(QString::fromStdString(name));",
             "a text shown"),
            ("QWizardPage* page = Page(); page->setSubTitle(QString::fromStdString(name));",
             "a text shown"),
            ("QSplashScreen* splash = Splash(); splash->showMessage(QString::fromStdString(step));",
             "a text shown"),
            ("editor->appendHtml(QString::fromStdString(reply));", "markup made of a text"),
            ("document.setMarkdown(QString::fromStdString(reply));", "Markdown made of a text"),
            ("box->setInformativeText(QString::fromStdString(reply));", "an informative text"),
            ("QErrorMessage::qtHandler()->showMessage(QString::fromStdString(reply));",
             "a text shown"),
            ("QStaticText caption(QString::fromStdString(name));", "a text shown"),
            ("page.setHtml(QString::fromStdString(\"<b>\" + EscapedForMarkup(name) + \"</b>\" + reply));",
             "markup made of a text"),
            ("page.setHtml(QStringLiteral(\"%1 %2\").arg(a.toHtmlEscaped(), b));",
             "markup made of a text"),
        ]
        for code, what in cases:
            with self.subTest(code=code):
                self.write("projects/Halyard/Planted.cpp", f"// Planted.\nvoid F() {{\n  {code}\n}}\n")
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                lines = result.stdout.splitlines()
                self.assertTrue(lines[0].startswith("projects/Halyard/Planted.cpp:3: " + what),
                                lines)
                self.assertTrue(lines[0].endswith(code), lines)
                self.assertEqual(len(lines), 2)  # the site and the advice
        self.write("projects/Halyard/Planted.cpp", "// Planted.\n")

    def test_a_class_deriving_from_a_sink_type_reads_its_own_unqualified_calls(self):
        self.write("lib/shell_ui/Pages.h", """// Pages.
class TWelcomePage : public QWizardPage {};
class TNameEdit : public QLineEdit {};
""")
        self.write("lib/shell_ui/Pages.cpp", """// Pages.
void TWelcomePage::Fill() {
  setTitle(QString::fromStdString(practice));
}

void TNameEdit::Fill() {
  setText(QString::fromStdString(practice));
}
""")
        self.assertEqual(check_plain_text.problems(self.root),
                         ["lib/shell_ui/Pages.cpp:3: a text shown without AsPlainText: "
                          "setTitle(QString::fromStdString(practice));"])

    def test_a_delegate_that_paints_its_rows_as_markup_is_a_site(self):
        self.write("lib/history_ui/Rows.cpp", """// Rows.
class TRowDelegate : public QStyledItemDelegate {
 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TEmbeddedOnlyTextDocument row;
    row.setHtml(index.data().toString());
    row.drawContents(painter);
  }
};

class TPlainDelegate : public QStyledItemDelegate {
 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->drawText(option.rect, index.data().toString());
  }
};
""")
        self.assertEqual(check_plain_text.problems(self.root), [
            "lib/history_ui/Rows.cpp:7: markup made of a text not escaped: "
            "row.setHtml(index.data().toString());",
            "lib/history_ui/Rows.cpp:2: a delegate that paints its rows as markup: "
            "class TRowDelegate : public QStyledItemDelegate {",
        ])

    def test_a_model_tool_tip_must_go_through_the_helper(self):
        self.write("lib/terminology_ui/Model.cpp", """// A model.
QVariant TModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  return QString::fromStdString(Row(index));
}
""")
        self.assertEqual(check_plain_text.problems(self.root),
                         ["lib/terminology_ui/Model.cpp:3: a tool tip shown without AsPlainText: "
                          "if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};"])

    def test_listed_markup_passes_and_its_label_takes_only_escaped_texts(self):
        self.write("lib/config_ui/Links.cpp", """// Links.
void Build() {
  link = new QLabel(parent);
  link->setTextFormat(Qt::RichText);
  link->setText(QStringLiteral("<a href=\\"#\\">%1</a>").arg(name.toHtmlEscaped()));
  link->setText(QString::fromStdString(reply));
}
""")
        self.write(ALLOWED, "# The program's links.\n"
                   "lib/config_ui/Links.cpp | link = new QLabel(parent); | a link it draws\n"
                   "lib/config_ui/Links.cpp | link->setTextFormat(Qt::RichText); | the same\n")
        self.assertEqual(check_plain_text.problems(self.root),
                         ["lib/config_ui/Links.cpp:6: a text on a label that shows markup, not "
                          "escaped: link->setText(QString::fromStdString(reply));"])

    def test_stale_and_malformed_entries_of_the_list_are_reported(self):
        self.write(ALLOWED, "lib/shell_ui/Gone.cpp | auto* label = new QLabel(this); | moved\n"
                   "lib/shell_ui/Form.cpp | no reason given\n")
        self.assertEqual(check_plain_text.problems(self.root), [
            f"{ALLOWED}:2: not \"path | code | why\": lib/shell_ui/Form.cpp | no reason given",
            f"{ALLOWED}:1: matches no site: lib/shell_ui/Gone.cpp | auto* label = new QLabel(this);",
        ])

    def test_only_the_user_interface_folders_are_checked(self):
        planted = "// Planted.\nvoid F() { QMessageBox::warning(this, t, x); }\n"
        for relative, checked in (("lib/ui/Box.cpp", True), ("lib/history_ui/pages/Box.h", True),
                                  ("projects/Tindle/Box.cpp", True), ("lib/history/Box.cpp", False),
                                  ("tests/shell_ui/Box_test.cpp", False),
                                  ("lib/ui/PlainText.cpp", False)):
            with self.subTest(relative=relative):
                self.write(relative, planted)
                self.assertEqual(bool(check_plain_text.problems(self.root)), checked)
                self.write(relative, "// Clean.\n")



class BlankingTest(unittest.TestCase):
    """The blanking of comments and literals that the source checks read code through."""

    def test_literals_are_blanked_and_every_line_and_column_is_kept(self):
        cases = [
            ("x = 'a' + u8'b';", "x = ' ' + u8' ';"),
            # A quote between the digits of a number separates them and opens no literal.
            ("n = 1'000'000 + 0x7f'ff + 1.5'0 + 'q';", "n = 1'000'000 + 0x7f'ff + 1.5'0 + ' ';"),
            ('s = "it\'s"; // it\'s', 's = "    ";' + " " * 8),
            # A literal left open at the end of its line ends there, the line's end kept.
            ("a = 'open\nb = 1;", "a = '   '\nb = 1;"),
        ]
        for text, blanked in cases:
            with self.subTest(text=text):
                self.assertEqual(check_plain_text.blank_comments_and_strings(text), blanked)


if __name__ == "__main__":
    unittest.main()
