// The pass-phrase prompt hook: the installed prompt's answer, a cancel as the silent abort, and
// no prompt at all.
#include "PKI/PassPhrasePrompt.h"

#include <gtest/gtest.h>

#include "support/TestHelpers.h"

namespace halyard {
namespace {

class TScriptedPrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  explicit TScriptedPrompt(bool answers) : FAnswers(answers) {}
  bool Prompt(const std::string& keyName, std::string& passPhrase) override {
    AskedFor = keyName;
    passPhrase = "phrase for " + keyName;
    return FAnswers;
  }
  std::string AskedFor;

 private:
  bool FAnswers;
};

TEST(PromptForPassPhrase, AsksTheInstalledPrompt) {
  auto answering = MakeRef<TScriptedPrompt>(true);
  SetPassPhrasePrompt(answering);
  EXPECT_EQ(PromptForPassPhrase("Jo Bloggs"), "phrase for Jo Bloggs");
  EXPECT_EQ(answering->AskedFor, "Jo Bloggs");

  SetPassPhrasePrompt(MakeRef<TScriptedPrompt>(false));
  ExpectRaisesClass([] { PromptForPassPhrase("Jo Bloggs"); }, "EAbort", "User cancelled");

  SetPassPhrasePrompt(nullptr);
  ExpectRaisesClass([] { PromptForPassPhrase("Jo Bloggs"); }, "Exception",
                    "No pass-phrase prompt is installed");
}

}  // namespace
}  // namespace halyard
