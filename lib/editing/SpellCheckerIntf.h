// The spell checker and thesaurus the editors ask: words in UTF-8. The spelling library installs
// the real one; until then, and when no dictionary could be loaded, it says it is not available
// and the editors leave spelling off.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kSpellCheckingNotAvailable = "Spell checking is not available";

class ISpellChecker : public virtual IInterface {
 public:
  virtual bool IsAvailable() = 0;
  // True when `word` is spelt right, or the options say it is not to be checked.
  virtual bool CheckWord(const std::string& word) = 0;
  // The replacements to offer, best first.
  virtual std::vector<std::string> Suggestions(const std::string& word) = 0;
  // Into the user's own dictionary, from now on and in later sessions.
  virtual void AddToUserDictionary(const std::string& word) = 0;
  // The thesaurus' words for `word`, each once.
  virtual std::vector<std::string> Synonyms(const std::string& word) = 0;
};

// Null restores the checker that is not available.
void SetSpellChecker(TRef<ISpellChecker> checker);
// Never null.
TRef<ISpellChecker> SpellChecker();

}  // namespace halyard
