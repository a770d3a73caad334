/*
 * Gives the editors one shared spell checker, kept in a hook that SetSpellChecker fills. While the
 * hook is empty, SpellChecker returns a stand-by object that is made once and shared by later
 * calls.
 */
#include "editing/SpellCheckerIntf.h"

#include "editing/EditingHook.h"

namespace halyard {

namespace {

class TNoSpellChecker : public TebInterfacedObject, public virtual ISpellChecker {
 public:
  bool IsAvailable() override { return false; }
  // Every word passes, so an editor that asks without testing IsAvailable marks nothing as
  // misspelt.
  bool CheckWord(const std::string&) override { return true; }
  std::vector<std::string> Suggestions(const std::string&) override { return {}; }
  void AddToUserDictionary(const std::string&) override {}
  std::vector<std::string> Synonyms(const std::string&) override { return {}; }
};

TEditingHook<TRef<ISpellChecker>>& SpellCheckerHook() {
  static TEditingHook<TRef<ISpellChecker>> hook;
  return hook;
}

}  // namespace

void SetSpellChecker(TRef<ISpellChecker> checker) {
  SpellCheckerHook().Set(std::move(checker));
}

TRef<ISpellChecker> SpellChecker() {
  TRef<ISpellChecker> checker = SpellCheckerHook().Get();
  if (checker) return checker;
  static const TRef<ISpellChecker> none = MakeRef<TNoSpellChecker>();
  return none;
}

}  // namespace halyard
