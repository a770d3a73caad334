// A pass-phrase prompt for tests: answers from a queue and records the key names asked for; an
// empty queue cancels.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "PKI/PassPhrasePrompt.h"

namespace halyard::pkitest {

class TQueuedPrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  bool Prompt(const std::string& keyName, std::string& passPhrase) override {
    Asked.push_back(keyName);
    if (Answers.empty()) return false;
    passPhrase = Answers.front();
    Answers.pop_front();
    return true;
  }
  std::deque<std::string> Answers;
  std::vector<std::string> Asked;
};

}  // namespace halyard::pkitest
