// TGELLO_IDE's completion handler: the text before the caret compiled on the current page, and
// the lists made from where the compiler stopped.
#include <QPlainTextEdit>

#include "gello_ui/editor/GelloCompletionPopup.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "core/Exception.h"

namespace halyard {

TGelloCompletionLists TGELLO_IDE::AutoCompletePopup1GetAutoCompleteList() {
  FMemoTextOutput.Clear();
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->Memo() || !tab->GelloYacc()) return {};
  const QString text = tab->Memo()->toPlainText().left(tab->Memo()->textCursor().position());
  // The partial text seldom parses to its end (the placeholder is no valid name either): the
  // grammar's failure is expected, and only the compiler's hint state is wanted of the compile.
  // What it tells the status bar and the message lines is not the user's compile, so both stay
  // as they were.
  const std::string status = StatusText();
  const int messageCount = FMessageLines.Count();
  std::string errorText;
  CompileText(GelloCompletionSource(text.toStdString()), errorText, false);
  SetStatusText(status);
  while (FMessageLines.Count() > messageCount) FMessageLines.Delete(FMessageLines.Count() - 1);
  try {
    return BuildGelloCompletionLists(TGelloHintState::FromCompiler(*tab->GelloYacc()));
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // The pop-up opens while the user types: a failure is told in the status bar, not in a box.
    SetStatusText(e.what());
    return {};
  }
}

TGelloCompletionPopup* TGELLO_IDE::AutoCompletePopup1() const {
  TGelloTabSheet* tab = CurrentMemo();
  return tab && tab->Memo() ? tab->Memo()->findChild<TGelloCompletionPopup*>(QString(), Qt::FindDirectChildrenOnly)
                            : nullptr;
}

}  // namespace halyard
