// Message boxes for services below the user interface. A service says what the user should see;
// the user-interface library installs the box that shows it, and tests install a hook that
// collects the texts instead of opening a box that waits for a user.
#pragma once

#include <functional>
#include <string>

namespace halyard {

enum class TMsgDlgType { mtInformation, mtWarning, mtError };

// Shows `text` to the user: through the hook when one is set, else through the presenter the
// user-interface library installed; a program without either writes the text to stderr.
void ShowMessageBox(TMsgDlgType kind, const std::string& text);

using TMessageBoxHook = std::function<void(TMsgDlgType kind, const std::string& text)>;

// Replaces the message box with `hook` (an empty function restores it).
void SetMessageBoxHook(TMessageBoxHook hook);

// The user-interface library's modal box (an empty function removes it).
void SetMessageBoxPresenter(TMessageBoxHook presenter);

}  // namespace halyard
