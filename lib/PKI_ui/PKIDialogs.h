// Puts the pass-phrase dialog behind the PKI's pass-phrase prompt.
#pragma once

#include <string>

#include "PKI/PassPhrasePrompt.h"

namespace halyard {

inline constexpr const char* kNoApplicationForPrompt =
    "No application object to show the pass-phrase dialog";

// The prompt over TPGPPasswordDlg. The dialog runs on the application's main thread: a call from
// another thread hands it there and waits for the answer (the main thread's event loop must be
// running). Without an application object it raises Exception "No application object to show
// the pass-phrase dialog".
class TPassPhraseDialogPrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  bool Prompt(const std::string& keyName, std::string& passPhrase) override;
};

// The token wait dialog (TfrmPKIConfirm::WaitForToken) on the main thread, as the pass-phrase
// prompt is shown.
bool WaitForTokenOnMainThread();

// Installs TPassPhraseDialogPrompt as the PKI's pass-phrase prompt and the token wait dialog as
// the signing strategies' wait. The program calls it once at start-up, after making its
// application object.
void RegisterPKIDialogs();

}  // namespace halyard
