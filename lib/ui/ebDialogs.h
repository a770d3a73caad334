// Modal results shared by the program's dialogs, and the modal box that shows the services'
// messages (core/UserMessages.h).
#pragma once

#include <string>

#include "core/UserMessages.h"

class QWidget;

namespace halyard {

// Modal results of the program's dialogs.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
// The program's own result: go on past the warnings shown.
inline constexpr int mrProceed = 20;

// ShowMessageBox, SetMessageBoxHook and TMsgDlgType come from core/UserMessages.h. This library
// presents them as a modal box with an OK button.
void ShowModalMessageBox(TMsgDlgType kind, const std::string& text);
// The same box titled `caption`.
void ShowModalMessageBox(TMsgDlgType kind, const std::string& caption, const std::string& text);
// InputQuery of core/UserMessages.h as a modal one-line input dialog.
bool ShowModalInputQuery(const std::string& title, const std::string& prompt, std::string& text);

// The program's name in a form fit for window captions.
std::string ApplicationTitle();

// Processes waiting events for the widget's benefit while it is visible, giving up after
// `maxRounds` rounds so a window that never hides cannot hold the caller.
void ProcessEventsWhileVisible(const QWidget& widget, int maxRounds = 1000);

}  // namespace halyard
