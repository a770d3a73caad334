// The thesaurus on one word: its synonyms, looked up again on any of them, and the word chosen
// to replace it.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "editing/SpellCheckerIntf.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace halyard {

class TebThesaurusDialog : public QDialog {
  Q_OBJECT

 public:
  TebThesaurusDialog(TRef<ISpellChecker> checker, const std::string& word,
                     QWidget* parent = nullptr);

  // The word to write in place of the one looked up (after Replace).
  std::string Replacement() const;
  void LookUp(const std::string& word);
  // Back to the word looked up before.
  void Previous();

  QLineEdit* LookedUpEdit() const { return FLookedUp; }
  QListWidget* SynonymsList() const { return FSynonyms; }
  QLineEdit* ReplaceWithEdit() const { return FReplaceWith; }
  QPushButton* LookUpButton() const { return FLookUp; }
  QPushButton* PreviousButton() const { return FPrevious; }
  QPushButton* ReplaceButton() const { return FReplace; }

 private:
  void Show(const std::string& word);

  TRef<ISpellChecker> FChecker;
  std::vector<std::string> FHistory;
  QLineEdit* FLookedUp = nullptr;
  QListWidget* FSynonyms = nullptr;
  QLineEdit* FReplaceWith = nullptr;
  QPushButton* FLookUp = nullptr;
  QPushButton* FPrevious = nullptr;
  QPushButton* FReplace = nullptr;
  QPushButton* FClose = nullptr;
};

}  // namespace halyard
