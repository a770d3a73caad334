// The completion pop-up of an editor page: a QCompleter over the names offered at the caret,
// opened after "." or "->" or on Ctrl+Space, placed at the caret and inserting the chosen name.
#pragma once

#include <QObject>

#include <functional>

#include "gello_ui/editor/GelloAutoComplete.h"

class QCompleter;
class QModelIndex;
class QPlainTextEdit;
class QStringListModel;

namespace halyard {

class TGelloCompletionPopup : public QObject {
  Q_OBJECT
 public:
  // The lists are asked for on every opening; nothing is kept between openings.
  using TListSource = std::function<TGelloCompletionLists()>;
  TGelloCompletionPopup(QPlainTextEdit* editor, TListSource source);

  // Opens the pop-up at the caret with fresh lists; false when there is nothing to offer.
  bool Open();
  bool Visible() const;
  // The insert texts of the current opening, in list order.
  const std::vector<std::string>& InsertList() const { return FLists.Insert; }
  QCompleter* Completer() const { return FCompleter; }
  // Inserts insert-list entry `index` in place of the word before the caret.
  void Complete(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The lists' entry of an index of the model or of the completer's filtered one; -1 for none.
  int SourceRow(const QModelIndex& index) const;
  // The word the user typed before the caret since the pop-up opened.
  QString WordBeforeCaret() const;
  void AfterKey();

  QPlainTextEdit* FEditor;
  TListSource FSource;
  QCompleter* FCompleter;
  QStringListModel* FModel;
  TGelloCompletionLists FLists;
};

}  // namespace halyard
