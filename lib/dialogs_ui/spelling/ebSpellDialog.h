// The spelling dialog: not modal, it walks a text through a check session, one word at a time,
// and answers with the user's command (Ignore, Ignore All, Change, Change All, Add,
// Auto-Correct, Undo, Options, Cancel). A repeated word is offered as the single word.
#pragma once

#include <QDialog>
#include <memory>

#include "dialogs_ui/spelling/ebSpellStrings.h"
#include "spelling/SpellCheckSession.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace halyard {

class TebSpellDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TebSpellDialog(TSpellEngine& engine, QWidget* parent = nullptr,
                          TSpellCommands visible = ProgramSpellCommands(),
                          TSpellCommands enabled = ProgramSpellCommands());
  ~TebSpellDialog() override;

  // Starts the check over `text`: shows the first word, or ends the dialog (accepted) when
  // there is none. The dialog ends accepted when the check is through, rejected on Cancel.
  void Start(std::unique_ptr<ISpellText> text, TSpellCheckType type, std::size_t selectionStart,
             std::size_t selectionEnd, std::size_t cursor);
  bool Checking() const { return FSession != nullptr; }

  // False disables every command of the dialog; true enables those the state allows.
  void FullEnable(bool enable);
  // The activation of the window changed (the user went to the editor and back).
  void ActivationChanged(bool active);

  QLabel* NotFoundText() const { return FNotFoundText; }
  QLineEdit* NotFoundEdit() const { return FNotFoundEdit; }
  QLineEdit* ReplaceWithEdit() const { return FReplaceWithEdit; }
  QListWidget* SuggestionsListbox() const { return FSuggestions; }
  QPushButton* UndoButton() const { return FUndo; }
  QPushButton* OptionsButton() const { return FOptions; }
  QPushButton* IgnoreAllButton() const { return FIgnoreAll; }
  QPushButton* IgnoreButton() const { return FIgnore; }
  QPushButton* ChangeAllButton() const { return FChangeAll; }
  QPushButton* ChangeButton() const { return FChange; }
  QPushButton* AddButton() const { return FAdd; }
  QPushButton* AutoCorrectButton() const { return FAutoCorrect; }
  QPushButton* HelpButton() const { return FHelp; }
  QPushButton* CancelButton() const { return FCancel; }
  QGridLayout* ButtonGrid() const { return FButtonGrid; }
  bool Repeated() const { return FRepeated; }
  bool Deactivated() const { return FDeactivated; }

  // Cancel, and every other way of closing the window.
  void reject() override;

 signals:
  // The user's words or the options changed: live spelling should look again.
  void SpellingChanged();
  // A word is shown, selected in the text.
  void WordShown();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Enabled(TSpellCommand command) const { return FEnabled.Contains(command); }
  bool CustomDictionaryActive() const;
  void EnableForRepeatedWord();
  void Prompt(const TSpellPrompt& prompt, bool repeated);
  void ReplacementChanged();
  void Advance();
  void Finish(bool cancelled);
  template <class F>
  void Answer(F command);
  void ShowOptions();

  TSpellEngine& FEngine;
  TSpellCommands FVisible;
  TSpellCommands FEnabled;
  std::unique_ptr<ISpellText> FText;
  std::unique_ptr<TSpellCheckSession> FSession;
  QLabel* FNotFoundText = nullptr;
  QLabel* FReplaceWithText = nullptr;
  QLabel* FSuggestionsText = nullptr;
  QLineEdit* FNotFoundEdit = nullptr;
  QLineEdit* FReplaceWithEdit = nullptr;
  QListWidget* FSuggestions = nullptr;
  QGridLayout* FButtonGrid = nullptr;
  QPushButton* FUndo = nullptr;
  QPushButton* FOptions = nullptr;
  QPushButton* FIgnoreAll = nullptr;
  QPushButton* FIgnore = nullptr;
  QPushButton* FChangeAll = nullptr;
  QPushButton* FChange = nullptr;
  QPushButton* FAdd = nullptr;
  QPushButton* FAutoCorrect = nullptr;
  QPushButton* FHelp = nullptr;
  QPushButton* FCancel = nullptr;
  bool FRepeated = false;
  bool FDeactivated = false;
  // Nothing is asked while the list shows string 64.
  bool FHaveSuggestions = false;
};

}  // namespace halyard
