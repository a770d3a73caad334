// Asking the user for a key's pass phrase. The PKI sits below the user interface, so the dialog
// library installs the prompt here and PromptForPassPhrase calls it.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

inline constexpr const char* kPassPhraseCancelled = "User cancelled";
inline constexpr const char* kNoPassPhrasePrompt = "No pass-phrase prompt is installed";

class IPassPhrasePrompt : public virtual IInterface {
 public:
  // Shows the pass-phrase dialog for `keyName`; false when the user cancels.
  virtual bool Prompt(const std::string& keyName, std::string& passPhrase) = 0;
};

// Installs the prompt; null removes it.
void SetPassPhrasePrompt(const TRef<IPassPhrasePrompt>& prompt);
TRef<IPassPhrasePrompt> InstalledPassPhrasePrompt();

// The pass phrase the user gives for `keyName`. A cancelled dialog raises the silent EAbort
// "User cancelled"; without an installed prompt (a program without dialogs) it raises Exception
// "No pass-phrase prompt is installed".
std::string PromptForPassPhrase(const std::string& keyName);

// Overwrites a secret (pass phrase, PIN) with OPENSSL_cleanse and empties it.
void Wipe(std::string& secret);

// Wipes the secret it is given when it goes out of scope, however the scope ends.
class TWipeOnExit {
 public:
  explicit TWipeOnExit(std::string& secret) : FSecret(secret) {}
  ~TWipeOnExit() { Wipe(FSecret); }
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;

 private:
  std::string& FSecret;
};

}  // namespace halyard
