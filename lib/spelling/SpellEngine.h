// The program's spell checker: Hunspell main dictionaries, the user's custom dictionary and
// learning list, the options of "Spelling Options" per user in "Spell.cfg", and the MyThes
// thesaurus. Words cross to each dictionary in its own encoding; everything else is UTF-8.
// Thread-safe: one lock guards the dictionaries and the verdict cache.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editing/SpellCheckerIntf.h"
#include "platform/StoreFile.h"
#include "spelling/SpellWordLists.h"
#include "spelling/SpellWords.h"

namespace halyard {

struct TSpellEngineSettings {
  // Searched in order for Hunspell pairs ("<name>.aff" beside "<name>.dic").
  std::vector<std::string> DictionaryFolders;
  // Searched in order for MyThes pairs ("th_<language>*.idx" beside its ".dat").
  std::vector<std::string> ThesaurusFolders;
  // The main dictionaries of a new configuration, by name, in order ("en_AU", ...).
  std::vector<std::string> DefaultMain = {"en_AU", "en_GB", "medical"};
  // The thesaurus languages, the first found taken.
  std::vector<std::string> ThesaurusLanguages = {"en_AU", "en_US"};
  // The configuration file ("Spell.cfg"), one section per user.
  std::string ConfigFile;
  // The folder of the user's "<user>.adu" and "<user>_sp.adl".
  std::string UserFolder;
  std::string UserName;
  // Both limits: -1 for none.
  int MaxSuggestions = -1;
};

struct TSpellDictionaryInfo {
  std::string Title;     // the name, "???" when its affix file cannot be read
  std::string FileName;  // the ".dic" path
};

// A word the check reports in a text.
class TMemIniFile;

struct TSpellIssue {
  std::size_t Offset = 0;
  std::size_t Length = 0;
  bool Repeated = false;  // the same word again (else misspelt)
};

// The pairs found in `folders` (each name once, the first folder winning), in name order.
std::vector<TSpellDictionaryInfo> FindSpellDictionaries(const std::vector<std::string>& folders);
// The encoding of a Hunspell affix file's "SET" line ("ISO8859-1" and the like); false when the
// file cannot be read or names an encoding the program cannot convert.
bool ReadDictionaryEncoding(const std::string& affFile, std::string& encodingName);

class TSpellEngine : public TebInterfacedObject, public virtual ISpellChecker {
 public:
  explicit TSpellEngine(TSpellEngineSettings settings);
  ~TSpellEngine() override;

  // ISpellChecker
  bool IsAvailable() override;
  bool CheckWord(const std::string& word) override;
  std::vector<std::string> Suggestions(const std::string& word) override;
  void AddToUserDictionary(const std::string& word) override;
  std::vector<std::string> Synonyms(const std::string& word) override;

  // The misspelt and (with soRepeated) repeated words of a text, in order.
  std::vector<TSpellIssue> FindIssues(std::string_view text);
  // Ignored for the rest of the session ("Ignore All").
  void IgnoreAll(const std::string& word);
  // A replacement chosen for a misspelling ranks first among its suggestions from now on.
  void LearnReplacement(const std::string& word, const std::string& replacement);
  // The auto-correct list, kept in the user's custom dictionary: live correction (with
  // soLiveCorrect) and every later check change the misspelling without asking.
  void AddAutoCorrection(const std::string& word, const std::string& replacement);
  // The replacement of `word`, empty when it has none.
  std::string AutoCorrection(const std::string& word) const;

  // The configuration, written to the file at each change (there is nothing to cancel).
  std::vector<TSpellDictionaryInfo> AvailableMainDictionaries() const;
  std::vector<std::string> MainDictionaries() const;
  void SetMainDictionaryActive(const std::string& fileName, bool active);
  TSpellOptions Options() const;
  void SetOption(TSpellOption option, bool on);
  void ResetDefaults();
  std::string CustomDictionaryFile() const;
  std::string LearningListFile() const;

 private:
  struct TDictionary;
  struct TThesaurus;
  void LoadConfiguration();
  void SaveConfiguration();
  // "Spell.cfg" read into `ini` through `file`, which is told what the reading leaves out.
  void ReadConfiguration(TMemIniFile& ini, TStoreFile& file);
  // Reads the configuration file again, makes `change` and writes it; nothing when the file
  // cannot be read or set aside.
  void ChangeConfiguration(const std::function<void(TMemIniFile&)>& change);
  // The custom dictionary and the learning list.
  void LoadUserWords();
  void LoadDictionaries();
  void LoadThesaurus();
  bool CheckLocked(const std::string& word);
  bool DictionaryKnows(const std::string& word);

  TSpellEngineSettings FSettings;
  TStoreFile FCustomFile;
  TStoreFile FLearningFile;
  mutable std::recursive_mutex FLock;
  std::vector<std::string> FMain;
  TSpellOptions FOptions;
  std::vector<std::unique_ptr<TDictionary>> FDictionaries;
  std::unique_ptr<TThesaurus> FThesaurus;
  std::vector<std::string> FCustomWords;
  std::vector<TLearnedReplacement> FAutoCorrect;
  void SaveCustomDictionary();
  std::vector<TLearnedReplacement> FLearned;
  std::unordered_set<std::string> FIgnored;
  std::unordered_map<std::string, bool> FVerdicts;
};

}  // namespace halyard
