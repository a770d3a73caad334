/*
 * Installs a spell checker that costs nothing until it is used. RegisterSpelling hands the editing
 * model a thin wrapper; the first call that reaches the wrapper builds a TSpellEngine from
 * ProgramSpellSettings, and later calls go to that same engine. The framework must therefore be
 * able to give its base directory at that first call.
 */
#include "spelling/RegisterSpelling.h"

#include <mutex>

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "platform/Paths.h"
#include "platform/ebSystemInfo.h"

namespace halyard {

namespace {

TLibraryRegistration gSpellingRegistration;

// Loading the dictionaries takes a moment: it waits for the first word.
class TLazySpellChecker : public TebInterfacedObject, public virtual ISpellChecker {
 public:
  bool IsAvailable() override { return Engine().IsAvailable(); }
  bool CheckWord(const std::string& word) override { return Engine().CheckWord(word); }
  std::vector<std::string> Suggestions(const std::string& word) override {
    return Engine().Suggestions(word);
  }
  void AddToUserDictionary(const std::string& word) override { Engine().AddToUserDictionary(word); }
  std::vector<std::string> Synonyms(const std::string& word) override {
    return Engine().Synonyms(word);
  }

  TSpellEngine& Engine() {
    // Threads that arrive together wait for one construction. If the construction throws, the flag
    // stays unset and the next call tries again.
    std::call_once(FMade, [this] { FEngine = MakeRef<TSpellEngine>(ProgramSpellSettings()); });
    return *FEngine;
  }

 private:
  std::once_flag FMade;
  TRef<TSpellEngine> FEngine;
};

}  // namespace

TSpellEngineSettings ProgramSpellSettings() {
  TSpellEngineSettings settings;
  const std::string data = IncludeTrailingPathDelimiter(Framework()->Base_Directory());
  const std::string program = FolderOfFile(ExecutablePath());
  // The order matters: FindSpellDictionaries keeps the first dictionary of a given name, so the
  // program's folder wins over the data folder, and both win over the system's.
  settings.DictionaryFolders = {program, data + "FILES", "/usr/share/hunspell"};
  settings.ThesaurusFolders = {data + "FILES", "/usr/share/mythes"};
  settings.ConfigFile = data + "Spell.cfg";
  settings.UserFolder = data;
  settings.UserName = GetCurrentUserName();
  return settings;
}

TRef<TSpellEngine> SpellEngineOf(const TRef<ISpellChecker>& checker) {
  if (auto* engine = dynamic_cast<TSpellEngine*>(checker.get())) return TRef<TSpellEngine>(engine);
  // Asking for the engine loads the dictionaries if no word has been checked yet.
  if (auto* lazy = dynamic_cast<TLazySpellChecker*>(checker.get()))
    return TRef<TSpellEngine>(&lazy->Engine());
  return nullptr;
}

void RegisterSpelling() {
  gSpellingRegistration.Register([] { SetSpellChecker(MakeRef<TLazySpellChecker>()); });
}

void UnregisterSpelling() {
  gSpellingRegistration.Unregister([] { SetSpellChecker(nullptr); });
}

}  // namespace halyard
