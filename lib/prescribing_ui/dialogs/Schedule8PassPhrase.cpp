// The Schedule 8 pass-phrase confirmation on the PKI.
#include "prescribing_ui/dialogs/Schedule8PassPhrase.h"

#include <string_view>
#include <vector>

#include "PKI/IPKI.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIKeyRingFile.h"
#include "PKI/PKIObjects.h"
#include "PKI/PassPhrasePrompt.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "util/ebString.h"

namespace halyard {

bool ConfirmSchedule8PassPhrase(const TSchedule8PassPhraseAsk& ask,
                                const TSchedule8PassPhraseCheck& check) {
  for (int attempt = 1; attempt <= kSchedule8PassPhraseAttempts; ++attempt) {
    std::string passPhrase;
    TWipeOnExit wipe(passPhrase);
    if (!ask || !ask(passPhrase)) return false;
    if (check && check(passPhrase)) return true;
  }
  return false;
}

bool PassPhraseUnlocksSigningKey(const std::string& passPhrase) {
  try {
    TRef<IPKI> pki = GetPKI();
    if (!pki) return false;
    TPKILockBracket lock;
    const std::string keyName = pki->DefaultKeyName();
    if (!keyName.empty()) {
      if (TRef<IPKIToken> token = pki->TokenByName(keyName)) {
        // A log-in ends the card's earlier one first: after a refused phrase the token is
        // marked disconnected, so the next signing asks for the PIN again.
        const bool wasConnected = token->Connected();
        try {
          token->Connect(passPhrase);
          return true;
        } catch (const EPKIException&) {
          if (wasConnected) token->Disconnect();
          return false;
        }
      }
    }
    TRef<IPKIStore> store = pki->Store();
    if (!store || store->Filename().empty()) return false;
    std::vector<std::uint8_t> bytes = LoadFileToBytes(store->Filename());
    std::vector<TKeyRingCertRef> entries;
    bool withMac = false;
    const TPKCS12ReadResult read =
        ReadPKCS12(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   passPhrase, entries, &withMac);
    // Without its integrity check a PKCS#12 opens with any phrase and proves nothing.
    if (read != TPKCS12ReadResult::Ok || !withMac) return false;
    for (const TKeyRingCertRef& entry : entries)
      if (entry->HasPrivateKey() && (keyName.empty() || SameText(entry->CommonName(), keyName)))
        return true;
    return false;
  } catch (const std::exception&) {  // an unreadable ring or a failing PKI proves nothing
    PassOnOutOfMemory();
    return false;
  }
}

bool AskSigningKeyPassPhrase(std::string& passPhrase) {
  TRef<IPassPhrasePrompt> prompt = InstalledPassPhrasePrompt();
  if (!prompt) return false;
  std::string keyName;
  try {
    if (TRef<IPKI> pki = GetPKI()) {
      TPKILockBracket lock;
      keyName = pki->DefaultKeyName();
    }
  } catch (const Exception&) {
    keyName.clear();
  }
  return prompt->Prompt(keyName, passPhrase);
}

}  // namespace halyard
