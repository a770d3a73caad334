// How the look-up dialogs run an action from a button, key or click: a failure reaches the user
// as an error box instead of the event loop, and the silent abort (a cancelled look-up, checks
// that have said why already) ends the action without a word.
#pragma once

#include <QLineEdit>
#include <exception>

#include "core/Exception.h"
#include "core/UserMessages.h"

namespace halyard {

template <class F>
void ReportedDialogAction(F&& action) {
  try {
    action();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

// A letter key typed outside the search edit: appended lower-case, the edit focused, the caret
// at its end.
inline void AppendSearchLetter(QLineEdit& edit, int key) {
  edit.setText(edit.text() + QChar('a' + (key - Qt::Key_A)));
  edit.setFocus();
  edit.setCursorPosition(static_cast<int>(edit.text().size()));
}

}  // namespace halyard
