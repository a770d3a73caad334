// Modal results shared by the program's dialogs, and the one place that shows message boxes, so
// services can report to the user and tests can see what would have been shown.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace halyard {

// Modal results of the program's dialogs.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
// The program's own result: go on past the warnings shown.
inline constexpr int mrProceed = 20;

enum class TMsgDlgType { mtInformation, mtWarning, mtError };

// Shows `text` in a modal message box with an OK button.
void ShowMessageBox(TMsgDlgType kind, const std::string& text);

// Replaces the message box with `hook` (an empty function restores it). Tests collect the texts
// this way instead of opening a box that waits for a user.
using TMessageBoxHook = std::function<void(TMsgDlgType kind, const std::string& text)>;
void SetMessageBoxHook(TMessageBoxHook hook);

// The program's name in a form fit for window captions.
std::string ApplicationTitle();

// Processes waiting events for the widget's benefit while it is visible, giving up after
// `maxRounds` rounds so a window that never hides cannot hold the caller.
void ProcessEventsWhileVisible(const QWidget& widget, int maxRounds = 1000);

}  // namespace halyard
