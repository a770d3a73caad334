#include "PKI/PassPhrasePrompt.h"

#include <openssl/crypto.h>

#include <mutex>

#include "core/Exception.h"

namespace halyard {

namespace {

std::mutex gPromptLock;

TRef<IPassPhrasePrompt>& Installed() {
  static TRef<IPassPhrasePrompt> prompt;
  return prompt;
}

}  // namespace

void SetPassPhrasePrompt(const TRef<IPassPhrasePrompt>& prompt) {
  std::lock_guard<std::mutex> guard(gPromptLock);
  Installed() = prompt;
}

TRef<IPassPhrasePrompt> InstalledPassPhrasePrompt() {
  std::lock_guard<std::mutex> guard(gPromptLock);
  return Installed();
}

std::string PromptForPassPhrase(const std::string& keyName) {
  TRef<IPassPhrasePrompt> prompt = InstalledPassPhrasePrompt();
  if (!prompt) throw Exception(kNoPassPhrasePrompt);
  std::string passPhrase;
  TWipeOnExit wipe(passPhrase);
  if (!prompt->Prompt(keyName, passPhrase)) throw EAbort(kPassPhraseCancelled);
  return std::string(passPhrase);
}

void Wipe(std::string& secret) {
  // The whole buffer: a shorter secret may have replaced a longer one in it. Growing within the
  // capacity keeps the buffer.
  secret.resize(secret.capacity());
  OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace halyard
