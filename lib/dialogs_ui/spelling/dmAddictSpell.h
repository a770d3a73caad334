// The program's spelling module: one per process, made on first use on the GUI thread and freed
// with the application. It checks an editor through the spelling dialog, runs the thesaurus on
// its current word and switches live spelling on and off, all over the program's spell checker.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <map>
#include <optional>

#include "spelling/SpellCheckSession.h"

class QTextEdit;
class QWidget;

namespace halyard {

class TSpellHighlighter;
class TebSpellDialog;

inline constexpr const char* kSpellCheckComplete = "The spelling check is complete.";

class TdmAddictSpell : public QObject {
  Q_OBJECT

 public:
  static TdmAddictSpell& Singleton();

  // Shows the spelling dialog over the editor's text from where `type` says; false (and
  // nothing shown) when the spell checker is not available. A check still open is cancelled.
  bool Check(QTextEdit* editor, TSpellCheckType type);
  // The thesaurus on the word at the editor's cursor; the word chosen replaces it.
  void Lookup(QTextEdit* editor);
  void AddLiveControl(QTextEdit* editor);
  void RemoveLiveControl(QTextEdit* editor);
  bool IsLiveControl(QTextEdit* editor) const;
  // The live editors mark their words again (after words were added or options changed).
  void RefreshLiveControls();
  // "Spelling Options", modal.
  void ShowOptions(QWidget* owner);
  // The open spelling dialog, else null.
  TebSpellDialog* SpellDialog() const { return FDialog; }

 private:
  explicit TdmAddictSpell(QObject* parent);

  std::map<QTextEdit*, QPointer<TSpellHighlighter>> FLive;
  QPointer<TebSpellDialog> FDialog;
  // Where the user left the spelling dialog last; it opens there again.
  std::optional<QPoint> FDialogPosition;
};

}  // namespace halyard
