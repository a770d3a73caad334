// Message boxes and one-line questions for services below the user interface. A service says what
// the user should see or answer; the user-interface library installs the box that shows it, and
// tests install a hook that collects the texts (and gives the answers) instead of opening a box
// that waits for a user.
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

// As ShowMessageBox, the box titled `caption`: the hook sees the text alone; without a captioned
// presenter the plain one shows it; a program without either writes "caption: text" to stderr.
void ShowMessageBox(TMsgDlgType kind, const std::string& caption, const std::string& text);

using TCaptionedMessageBoxPresenter =
    std::function<void(TMsgDlgType kind, const std::string& caption, const std::string& text)>;

// The user-interface library's modal box with a caption (an empty function removes it).
void SetCaptionedMessageBoxPresenter(TCaptionedMessageBoxPresenter presenter);

// Asks for one line of text in a box titled `title` with `prompt`, starting from `text`: true with
// the answer in `text` for OK, false (and `text` as it was) for cancel. Through the hook when one
// is set, else through the presenter the user-interface library installed; a program without
// either cannot ask and answers false.
bool InputQuery(const std::string& title, const std::string& prompt, std::string& text);

using TInputQueryHook =
    std::function<bool(const std::string& title, const std::string& prompt, std::string& text)>;

// Replaces the question box with `hook` (an empty function restores it).
void SetInputQueryHook(TInputQueryHook hook);

// The user-interface library's modal question box (an empty function removes it).
void SetInputQueryPresenter(TInputQueryHook presenter);

}  // namespace halyard
