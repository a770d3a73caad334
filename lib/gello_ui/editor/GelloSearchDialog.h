// The find and replace dialogs of the GELLO editor: the searched text and its options, Find
// Next, Replace and Replace All on the editor they are bound to, "Search string '%s' not found."
// when nothing more is found and "Replace this occurence of '%s'?" before each replacement.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QPointer>

#include "gello_ui/editor/GelloMemo.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace halyard {

// A message text with its '%s' filled by `text`.
std::string GelloSearchText(const char* format, const std::string& text);

class TGelloSearchDialog : public QDialog {
  Q_OBJECT

 public:
  // `replace` adds the replacement text and its buttons.
  TGelloSearchDialog(bool replace, QWidget* parent = nullptr);

  // The editor searched; the window binds the current page's editor.
  void SetMemo(TGelloMemo* memo) { FMemo = memo; }
  TGelloMemo* Memo() const { return FMemo.data(); }

  QLineEdit* FindEdit() const { return FFind; }
  QLineEdit* ReplaceEdit() const { return FReplace; }
  TGelloSearchOptions Options() const;

  // The dialog's actions; each answers whether something was found or replaced.
  bool FindNext();
  bool ReplaceOne();
  int ReplaceAll();

  // How the dialog tells and asks; message boxes unless set (the tests answer them).
  void SetOnNotFound(std::function<void(const std::string& message)> handler) { FOnNotFound = std::move(handler); }
  void SetOnConfirm(std::function<TGelloReplaceAnswer(const std::string& question)> handler) {
    FOnConfirm = std::move(handler);
  }

 private:
  void NotFound();
  int ReplaceOccurrences(bool all);
  TGelloReplaceAnswer Confirm(const QString& text);

  QPointer<TGelloMemo> FMemo;
  QLineEdit* FFind = nullptr;
  QLineEdit* FReplace = nullptr;
  QCheckBox* FCase = nullptr;
  QCheckBox* FWholeWord = nullptr;
  QCheckBox* FBackward = nullptr;
  QCheckBox* FPrompt = nullptr;
  std::function<void(const std::string&)> FOnNotFound;
  std::function<TGelloReplaceAnswer(const std::string&)> FOnConfirm;
};

}  // namespace halyard
