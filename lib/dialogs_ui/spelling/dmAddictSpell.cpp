#include "dialogs_ui/spelling/dmAddictSpell.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <cassert>
#include <memory>

#include "controls_ui/SpellHighlighter.h"
#include "controls_ui/SpellTextEdit.h"
#include "core/UserMessages.h"
#include "dialogs_ui/spelling/ebSpellCheckConfigDialog.h"
#include "dialogs_ui/spelling/ebSpellDialog.h"
#include "dialogs_ui/spelling/ebThesaurusDialog.h"
#include "spelling/RegisterSpelling.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

// Moves the dialog off the selected word: below it, or above when the screen has no room below.
void AvoidSelection(QWidget& dialog, QTextEdit& editor) {
  const QTextCursor selection = editor.textCursor();
  QTextCursor start(selection), end(selection);
  start.setPosition(selection.selectionStart());
  end.setPosition(selection.selectionEnd());
  const QRect local = editor.cursorRect(start).united(editor.cursorRect(end));
  const QRect word(editor.viewport()->mapToGlobal(local.topLeft()), local.size());
  const QRect frame = dialog.frameGeometry();
  if (!frame.intersects(word)) return;
  constexpr int kGap = 8;
  const QRect screen = dialog.screen()->availableGeometry();
  const int frameTop = word.bottom() + kGap + frame.height() <= screen.bottom()
                           ? word.bottom() + kGap
                           : word.top() - kGap - frame.height();
  PlaceWithinScreen(dialog, dialog.geometry().translated(0, frameTop - frame.top()));
}

}  // namespace

TdmAddictSpell::TdmAddictSpell(QObject* parent) : QObject(parent) {
  setObjectName("dmAddictSpell");
}

TdmAddictSpell& TdmAddictSpell::Singleton() {
  static QPointer<TdmAddictSpell> module;
  assert(QCoreApplication::instance() &&
         QThread::currentThread() == QCoreApplication::instance()->thread());
  if (!module) module = new TdmAddictSpell(QCoreApplication::instance());
  return *module;
}

bool TdmAddictSpell::Check(QTextEdit* editor, TSpellCheckType type) {
  const TRef<TSpellEngine> engine = SpellEngineOf(SpellChecker());
  if (!editor || !engine || !engine->IsAvailable()) return false;
  if (FDialog) FDialog->reject();
  auto text = std::make_unique<TSpellTextEdit>(editor);
  const std::size_t selectionStart = text->SelectionStart();
  const std::size_t selectionEnd = text->SelectionEnd();
  const std::size_t cursor = text->Cursor();
  // The cursor goes back where it was when the check ends.
  const int originalPosition = editor->textCursor().position();
  const int originalAnchor = editor->textCursor().anchor();

  auto* dialog = new TebSpellDialog(*engine, editor->window());
  dialog->setWindowFlag(Qt::Dialog);
  FDialog = dialog;
  // The dialog reads the editor through `text`: it must not outlive it. While the editor is
  // being destroyed its pointer still looks valid, hence the flag.
  auto editorGone = std::make_shared<bool>(false);
  connect(editor, &QObject::destroyed, dialog, [dialog, editorGone] {
    *editorGone = true;
    dialog->reject();
  });
  connect(dialog, &TebSpellDialog::SpellingChanged, this, &TdmAddictSpell::RefreshLiveControls);
  connect(dialog, &TebSpellDialog::WordShown, dialog, [dialog, editor, editorGone] {
    if (!*editorGone && dialog->isVisible()) AvoidSelection(*dialog, *editor);
  });
  connect(dialog, &QDialog::finished, this,
          [this, dialog, editor, editorGone, engine, originalPosition, originalAnchor](int result) {
            if (!*editorGone) {
              disconnect(editor, &QObject::destroyed, dialog, nullptr);
              QTextCursor restored(editor->document());
              const int end = editor->document()->characterCount() - 1;
              restored.setPosition(std::min(originalAnchor, end));
              restored.setPosition(std::min(originalPosition, end), QTextCursor::KeepAnchor);
              editor->setTextCursor(restored);
            }
            disconnect(dialog, &QDialog::finished, this, nullptr);
            if (dialog->windowHandle()) FDialogPosition = dialog->pos();
            RefreshLiveControls();
            dialog->deleteLater();
            if (result == QDialog::Accepted)
              ShowMessageBox(TMsgDlgType::mtInformation, kSpellCheckComplete);
          });
  dialog->Start(std::move(text), type, selectionStart, selectionEnd, cursor);
  if (!dialog->Checking()) return true;
  if (FDialogPosition) PlaceWithinScreen(*dialog, QRect(*FDialogPosition, dialog->size()));
  dialog->show();
  AvoidSelection(*dialog, *editor);
  return true;
}

void TdmAddictSpell::Lookup(QTextEdit* editor) {
  if (!editor) return;
  const TRef<ISpellChecker> checker = SpellChecker();
  if (!checker->IsAvailable()) return;
  QTextCursor cursor = editor->textCursor();
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  const std::string word = cursor.selectedText().trimmed().toStdString();
  if (word.empty()) return;
  TebThesaurusDialog dialog(checker, word, editor->window());
  if (dialog.exec() != QDialog::Accepted || dialog.Replacement().empty()) return;
  cursor.insertText(QString::fromStdString(dialog.Replacement()));
}

void TdmAddictSpell::AddLiveControl(QTextEdit* editor) {
  if (!editor || IsLiveControl(editor)) return;
  auto* highlighter = new TSpellHighlighter(editor->document(), SpellChecker());
  FLive[editor] = highlighter;
  highlighter->rehighlight();
  connect(editor, &QObject::destroyed, this, [this, editor] { FLive.erase(editor); });
  // Live correction: a word of the auto-correct list is replaced once the user types the
  // character that ends it.
  connect(editor->document(), &QTextDocument::contentsChange, highlighter,
          [editor](int position, int removed, int added) {
            if (added != 1 || removed != 0) return;
            const TRef<TSpellEngine> engine = SpellEngineOf(SpellChecker());
            if (!engine || !engine->Options().Has(TSpellOption::soLiveCorrect)) return;
            const QChar typed = editor->document()->characterAt(position);
            if (typed.isLetterOrNumber() || typed == '\'') return;
            QTextCursor word(editor->document());
            word.setPosition(position);
            word.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            const std::string text = word.selectedText().toStdString();
            const std::string replacement = text.empty() ? "" : engine->AutoCorrection(text);
            // Deferred: the document must not change inside its own change notice.
            if (!replacement.empty())
              QMetaObject::invokeMethod(
                  editor,
                  [editor, start = word.selectionStart(), end = word.selectionEnd(), text,
                   replacement] {
                    QTextCursor cursor(editor->document());
                    cursor.setPosition(start);
                    cursor.setPosition(end, QTextCursor::KeepAnchor);
                    if (cursor.selectedText().toStdString() == text)
                      cursor.insertText(QString::fromStdString(replacement));
                  },
                  Qt::QueuedConnection);
          });
}

void TdmAddictSpell::RemoveLiveControl(QTextEdit* editor) {
  const auto found = FLive.find(editor);
  if (found == FLive.end()) return;
  delete found->second.data();
  FLive.erase(found);
  disconnect(editor, &QObject::destroyed, this, nullptr);
}

bool TdmAddictSpell::IsLiveControl(QTextEdit* editor) const {
  const auto found = FLive.find(editor);
  return found != FLive.end() && found->second;
}

void TdmAddictSpell::RefreshLiveControls() {
  for (auto& [editor, highlighter] : FLive)
    if (highlighter) highlighter->rehighlight();
}

void TdmAddictSpell::ShowOptions(QWidget* owner) {
  const TRef<TSpellEngine> engine = SpellEngineOf(SpellChecker());
  if (!engine) return;
  TebSpellCheckConfigDialog::ShowOptions(*engine, owner);
  RefreshLiveControls();
}

}  // namespace halyard
