/*
 * Checks words against Hunspell dictionaries and a user's own lists, and finds suggestions,
 * synonyms and issues in a text. Settings come from one ini file with a section for each user;
 * custom words and auto-corrections share one file, learned replacements have another.
 * Construction loads the configuration, the user's words, the dictionaries and the thesaurus in
 * that order. Afterwards the public methods that touch changeable state take FLock, while the
 * load, save and lookup helpers rely on their caller holding it. Changes act in memory first and
 * are then written if the file allows it.
 */
#include "spelling/SpellEngine.h"

#include <hunspell.hxx>
#include <mythes.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "platform/AtomicFile.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "platform/StoreFile.h"
#include "store/IniFiles.h"

namespace halyard {

namespace {

constexpr const char* kLogLocation = "TSpellEngine";
// Number of cached words at which CheckLocked empties the whole cache and starts again.
constexpr std::size_t kSpellVerdictCacheLimit = 50000;

void LogSkipped(const std::string& what, const std::string& fileName) {
  // Without a framework log the message is dropped, and loading goes on either way.
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(2, kLogLocation, what + ": %s", {fileName});
}

// The converter of a dictionary's encoding name ("UTF-8", "ISO8859-1", "ISO-8859-1"...).
bool EncodingOfName(std::string name, TTextEncoding& encoding) {
  name = Trim(name);
  if (name.empty()) {
    // Hunspell's default.
    encoding = teLatin1;
    return true;
  }
  if (TryEncodingFromName(name, encoding)) return true;
  // "ISO8859-1": the hyphen the registered name has after "ISO".
  if (name.size() > 3 && CompareText(name.substr(0, 3), "ISO") == 0 && name[3] != '-')
    return TryEncodingFromName("ISO-" + name.substr(3), encoding);
  return false;
}

// The first line of a file that starts with `keyword` and a blank, less both.
bool FirstLineWith(const std::string& fileName, const std::string& keyword, std::string& value) {
  // False means only that the file could not be opened as a regular file. "SET UTF-8" with the
  // keyword "SET" gives "UTF-8"; a file without such a line gives true and an empty value.
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  value.clear();
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the carriage return of a CR LF line end is still
    // there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > keyword.size() && line.compare(0, keyword.size(), keyword) == 0 &&
        (line[keyword.size()] == ' ' || line[keyword.size()] == '\t')) {
      value = Trim(line.substr(keyword.size() + 1));
      return true;
    }
  }
  return true;  // readable, no such line
}

// Why a word file's reading did not take it whole: `count` lines left out.
std::string LinesLeftOutReason(std::size_t count) {
  return Format("%d lines that are no word of up to %d characters in UTF-8 left out",
                {static_cast<int>(count), static_cast<int>(kSpellWordLimit)});
}

// The user name as a file name: characters names may not hold become "_".
std::string UserFileName(const std::string& user) {
  // "a:b" becomes "a_b". Leading dots are taken off afterwards, so the name is neither a hidden
  // file nor a step to a parent folder; a name of dots alone ends up as "default".
  std::string name;
  for (char c : user) {
    const bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                     c == '<' || c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20;
    name += bad ? '_' : c;
  }
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name.empty() ? std::string("default") : name;
}

}  // namespace

// One opened Hunspell dictionary with its encoding. Words inside the engine are UTF-8, so they
// pass through Encode before a call to Checker, and its results pass through Decode.
struct TSpellEngine::TDictionary {
  std::string FileName;
  TTextEncoding Encoding = teUTF8;
  std::unique_ptr<Hunspell> Checker;

  // The word in the dictionary's encoding; false when it has no spelling there.
  bool Encode(const std::string& word, std::string& encoded) const {
    if (Encoding == teUTF8) {
      encoded = word;
      return true;
    }
    try {
      // The strict conversion raises for a character the encoding lacks, where a lenient one would
      // have a different word checked.
      encoded = EncodeTextStrict(word, Encoding);
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  std::string Decode(const std::string& bytes) const {
    return Encoding == teUTF8 ? Utf8Sanitize(bytes) : DecodeText(bytes, Encoding);
  }
};

// The opened thesaurus; as with a dictionary, the encoding applies to both the word looked up and
// the synonyms returned.
struct TSpellEngine::TThesaurus {
  TTextEncoding Encoding = teUTF8;
  std::unique_ptr<MyThes> Data;
};

std::vector<TSpellDictionaryInfo> FindSpellDictionaries(const std::vector<std::string>& folders) {
  // Keyed by file name without extension, which gives a list sorted by name and one entry for each
  // name.
  std::map<std::string, TSpellDictionaryInfo> found;
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const auto& entry : FolderEntries(folder, error)) {
      const std::filesystem::path& path = entry.path();
      if (path.extension() != ".dic" || !entry.is_regular_file(error)) continue;
      const std::string name = path.stem().string();
      // The first folder that has the name wins, so the order of `folders` is a priority.
      if (found.count(name)) continue;
      std::filesystem::path aff = path;
      aff.replace_extension(".aff");
      std::string encoding;
      const bool readable = ReadDictionaryEncoding(aff.string(), encoding);
      found[name] = {readable ? name : "???", path.string()};
    }
  }
  std::vector<TSpellDictionaryInfo> list;
  for (auto& [name, info] : found) list.push_back(std::move(info));
  return list;
}

bool ReadDictionaryEncoding(const std::string& affFile, std::string& encodingName) {
  // An .aff file without a SET line passes: the empty name then counts as Latin-1. For an encoding
  // that is not known the result is false, though encodingName still holds the name that was read.
  if (!FirstLineWith(affFile, "SET", encodingName)) return false;
  TTextEncoding encoding;
  return EncodingOfName(encodingName, encoding);
}

// Both file names are built from FSettings, so it has to be declared before the two file members.
// LoadDictionaries needs FMain from the configuration and FCustomWords from the user's files,
// which is why it comes after both.
TSpellEngine::TSpellEngine(TSpellEngineSettings settings)
    : FSettings(std::move(settings)),
      FCustomFile(CustomDictionaryFile(), kLogLocation),
      FLearningFile(LearningListFile(), kLogLocation) {
  LoadConfiguration();
  LoadUserWords();
  LoadDictionaries();
  LoadThesaurus();
}

// Defined here, where TDictionary and TThesaurus are complete types, as deleting them through
// unique_ptr requires.
TSpellEngine::~TSpellEngine() = default;

std::string TSpellEngine::CustomDictionaryFile() const {
  return IncludeTrailingPathDelimiter(FSettings.UserFolder) + UserFileName(FSettings.UserName) +
         ".adu";
}

std::string TSpellEngine::LearningListFile() const {
  return IncludeTrailingPathDelimiter(FSettings.UserFolder) + UserFileName(FSettings.UserName) +
         "_sp.adl";
}

void TSpellEngine::ReadConfiguration(TMemIniFile& ini, TStoreFile& file) {
  // Without a configuration file `ini` stays empty, and the user is treated as new.
  if (FSettings.ConfigFile.empty()) return;
  ini.SetText(file.Read());
  // Comments and lines before the first section would not be written back.
  if (ini.LinesLeftOut() > 0)
    file.LeftOut(
        Format("%d lines that are no setting left out", {static_cast<int>(ini.LinesLeftOut())}));
}

void TSpellEngine::ChangeConfiguration(const std::function<void(TMemIniFile&)>& change) {
  // Read again at each change: the file holds the other users' sections.
  TMemIniFile ini;
  TStoreFile file(FSettings.ConfigFile, kLogLocation);
  ReadConfiguration(ini, file);
  // When there is no file, or BeforeSave refuses, `change` does not run and nothing is written;
  // the settings in memory still hold for this session.
  if (FSettings.ConfigFile.empty() || !file.BeforeSave()) return;
  change(ini);
  TStringList lines;
  ini.GetStrings(lines);
  WriteFileAtomically(FSettings.ConfigFile, lines.Text());
}

void TSpellEngine::LoadConfiguration() {
  FMain.clear();
  FOptions = DefaultSpellOptions();
  TMemIniFile ini;
  TStoreFile file(FSettings.ConfigFile, kLogLocation);
  ReadConfiguration(ini, file);
  const std::string& section = FSettings.UserName;
  // SaveConfiguration writes "Options" even when no option is on, so its absence marks a user
  // whose settings were never saved.
  if (!ini.ValueExists(section, "Options")) {
    // A new user: the default main dictionaries that are there.
    const std::vector<TSpellDictionaryInfo> available = AvailableMainDictionaries();
    // The outer loop runs over the defaults, so FMain keeps their order of preference and not the
    // alphabetical order of the available list.
    for (const std::string& name : FSettings.DefaultMain)
      for (const TSpellDictionaryInfo& info : available)
        if (std::filesystem::path(info.FileName).stem() == name) FMain.push_back(info.FileName);
    return;
  }
  TSpellOptions options;
  TStringList names;
  names.SetCommaText(ini.ReadString(section, "Options", ""));
  for (int index = 0; index < names.Count(); ++index) {
    TSpellOption option;
    // Names that are not known as options are passed over.
    if (SpellOptionFromName(names[index], option)) options.Set(option, true);
  }
  FOptions = options;
  // Text that is no number counts as 0, and the loop stops at 100 entries however large the count
  // is. Entries are numbered from 1, so index 0 reads "Main1".
  const int count = IniStrToIntDef(ini.ReadString(section, "MainCount", "0"), 0);
  for (int index = 0; index < count && index < 100; ++index) {
    const std::string file = ini.ReadString(section, "Main" + std::to_string(index + 1), "");
    if (!file.empty()) FMain.push_back(file);
  }
}

void TSpellEngine::SaveConfiguration() {
  ChangeConfiguration([this](TMemIniFile& ini) {
    const std::string& section = FSettings.UserName;
    // The section is written from nothing. Going from three dictionaries to two would otherwise
    // leave the old "Main3" behind.
    ini.EraseSection(section);
    TStringList names;
    for (std::size_t index = 0; index < kSpellOptionCount; ++index) {
      const auto option = static_cast<TSpellOption>(index);
      if (FOptions.Has(option)) names.Add(SpellOptionName(option));
    }
    ini.WriteString(section, "Options", names.CommaText());
    ini.WriteString(section, "MainCount", std::to_string(FMain.size()));
    for (std::size_t index = 0; index < FMain.size(); ++index)
      ini.WriteString(section, "Main" + std::to_string(index + 1), FMain[index]);
  });
}

void TSpellEngine::LoadUserWords() {
  // Without a user folder the lists start empty, and later additions last only as long as the
  // engine.
  if (FSettings.UserFolder.empty()) return;
  const std::string custom = FCustomFile.Read();
  // The same text is parsed twice, since the one file holds both the custom words and the
  // auto-corrections.
  FCustomWords = ParseCustomDictionary(custom);
  FAutoCorrect = ParseAutoCorrections(custom);
  if (const std::size_t leftOut = CustomDictionaryLinesLeftOut(custom))
    FCustomFile.LeftOut(LinesLeftOutReason(leftOut));
  const std::string learned = FLearningFile.Read();
  FLearned = ParseLearningList(learned);
  if (const std::size_t leftOut = LearningListLinesLeftOut(learned))
    FLearningFile.LeftOut(LinesLeftOutReason(leftOut));
}

void TSpellEngine::LoadDictionaries() {
  FDictionaries.clear();
  // The cached verdicts came from the dictionaries being replaced and would be wrong for the new
  // set.
  FVerdicts.clear();
  const std::vector<TSpellDictionaryInfo> available = AvailableMainDictionaries();
  for (const std::string& file : FMain) {
    // Only dictionaries of the listed folders are opened.
    const bool listed =
        std::any_of(available.begin(), available.end(), [&](const TSpellDictionaryInfo& info) {
          // The path has to match exactly. A dictionary that was removed stays in FMain and in the
          // configuration, so it loads again once it is back.
          return info.FileName == file && info.Title != "???";
        });
    if (!listed) {
      LogSkipped("Dictionary not available", file);
      continue;
    }
    std::filesystem::path aff(file);
    aff.replace_extension(".aff");
    std::string encodingName;
    auto dictionary = std::make_unique<TDictionary>();
    dictionary->FileName = file;
    if (!ReadDictionaryEncoding(aff.string(), encodingName) ||
        !EncodingOfName(encodingName, dictionary->Encoding)) {
      LogSkipped("Dictionary not loaded", file);
      // A dictionary that fails is logged and left out; the others still load.
      continue;
    }
    try {
      dictionary->Checker = std::make_unique<Hunspell>(aff.string().c_str(), file.c_str());
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      LogSkipped("Dictionary not loaded", file);
      continue;
    }
    FDictionaries.push_back(std::move(dictionary));
  }
  // Hunspell keeps added words only in the object, so the user's words are given to each newly
  // made one. A dictionary whose encoding cannot hold a word goes without it.
  for (const std::string& word : FCustomWords)
    for (const auto& dictionary : FDictionaries) {
      std::string encoded;
      if (dictionary->Encode(word, encoded)) dictionary->Checker->add(encoded);
    }
}

void TSpellEngine::LoadThesaurus() {
  FThesaurus.reset();
  // Language outranks folder: the first language is sought in all folders before the second is
  // tried. The first thesaurus that can be used ends the search.
  for (const std::string& language : FSettings.ThesaurusLanguages)
    for (const std::string& folder : FSettings.ThesaurusFolders) {
      std::error_code error;
      for (const auto& entry : FolderEntries(folder, error)) {
        const std::filesystem::path& idx = entry.path();
        const std::string name = idx.filename().string();
        // Matches by prefix, so the language "en" accepts "th_en_US_v2.idx".
        if (idx.extension() != ".idx" || name.rfind("th_" + language, 0) != 0) continue;
        std::filesystem::path dat = idx;
        dat.replace_extension(".dat");
        // The index is of no use without its data file, so a lone .idx is skipped.
        if (!FileExists(dat.string())) continue;
        auto thesaurus = std::make_unique<TThesaurus>();
        thesaurus->Data = std::make_unique<MyThes>(idx.string().c_str(), dat.string().c_str());
        const char* encoding = thesaurus->Data->get_th_encoding();
        if (!EncodingOfName(encoding ? encoding : "", thesaurus->Encoding)) {
          LogSkipped("Thesaurus not loaded", idx.string());
          continue;
        }
        FThesaurus = std::move(thesaurus);
        return;
      }
    }
}

std::vector<TSpellDictionaryInfo> TSpellEngine::AvailableMainDictionaries() const {
  // The folders are scanned at each call, so a dictionary installed while the program runs appears
  // without a restart.
  return FindSpellDictionaries(FSettings.DictionaryFolders);
}

std::vector<std::string> TSpellEngine::MainDictionaries() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FMain;
}

void TSpellEngine::SetMainDictionaryActive(const std::string& fileName, bool active) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const auto found = std::find(FMain.begin(), FMain.end(), fileName);
  // Nothing to do when the dictionary is already in the wanted state; this saves a rewrite of the
  // configuration and a reload of all dictionaries. It also guarantees that `found` is valid for
  // the erase below and that no path is added twice.
  if (active == (found != FMain.end())) return;
  if (active)
    FMain.push_back(fileName);
  else
    FMain.erase(found);
  SaveConfiguration();
  LoadDictionaries();
}

TSpellOptions TSpellEngine::Options() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FOptions;
}

void TSpellEngine::SetOption(TSpellOption option, bool on) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FOptions.Set(option, on);
  FVerdicts.clear();
  SaveConfiguration();
}

void TSpellEngine::ResetDefaults() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // With the section gone, LoadConfiguration takes its path for a new user and picks the defaults,
  // which are then saved. Other users' sections are kept.
  ChangeConfiguration([this](TMemIniFile& ini) { ini.EraseSection(FSettings.UserName); });
  LoadConfiguration();
  SaveConfiguration();
  LoadDictionaries();
}

bool TSpellEngine::IsAvailable() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return !FDictionaries.empty();
}

bool TSpellEngine::DictionaryKnows(const std::string& word) {
  for (const auto& dictionary : FDictionaries) {
    std::string encoded;
    // One dictionary that knows the word is enough, so several languages can be active together. A
    // word that cannot be encoded for a dictionary is unknown to that one only.
    if (dictionary->Encode(word, encoded) && dictionary->Checker->spell(encoded)) return true;
  }
  return false;
}

bool TSpellEngine::CheckLocked(const std::string& word) {
  // Without a dictionary every word passes, so a missing installation does not mark the whole text
  // as wrong.
  if (FDictionaries.empty() || word.empty()) return true;
  if (SpellWordIgnored(word, FOptions)) return true;
  // Tested ahead of the ignored words and the dictionaries, so neither can make such a word right.
  if (FOptions.Has(TSpellOption::soDUalCaps) && HasDualCapitals(word)) return false;
  // Looked up before the cache, so a word ignored just now passes although a negative verdict for
  // it may be cached. Ignoring disregards case.
  if (FIgnored.count(Utf8LowerCase(word))) return true;
  // Keyed by the exact spelling, since a dictionary may accept a word in one case and refuse it in
  // another.
  const auto cached = FVerdicts.find(word);
  if (cached != FVerdicts.end()) return cached->second;
  const bool right = DictionaryKnows(word);
  // Letters hold a few thousand distinct words; text that is no prose (a pasted table, a
  // binary) would otherwise grow the cache without end.
  if (FVerdicts.size() >= kSpellVerdictCacheLimit) FVerdicts.clear();
  FVerdicts.emplace(word, right);
  return right;
}

bool TSpellEngine::CheckWord(const std::string& word) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return CheckLocked(word);
}

std::vector<std::string> TSpellEngine::Suggestions(const std::string& word) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::vector<std::string> result;
  // Keeps the first place of a candidate that comes from several sources, and drops empty ones.
  const auto add = [&](const std::string& candidate) {
    if (candidate.empty() || std::find(result.begin(), result.end(), candidate) != result.end())
      return;
    result.push_back(candidate);
  };
  // The user's earlier choices come first, so the limit at the end cuts dictionary suggestions
  // before them.
  for (const auto& [misspelling, replacement] : FLearned)
    if (misspelling == word) add(replacement);
  for (const auto& dictionary : FDictionaries) {
    std::string encoded;
    if (!dictionary->Encode(word, encoded)) continue;
    for (const std::string& candidate : dictionary->Checker->suggest(encoded)) {
      // The user's words were added to the Hunspell objects too, so they can turn up among these
      // candidates.
      const std::string text = dictionary->Decode(candidate);
      // Main dictionaries only: a suggestion that only the user's words spell is left out.
      if (FOptions.Has(TSpellOption::soPrimaryOnly) &&
          std::find(FCustomWords.begin(), FCustomWords.end(), text) != FCustomWords.end())
        continue;
      add(text);
    }
  }
  if (FSettings.MaxSuggestions >= 0 &&
      result.size() > static_cast<std::size_t>(FSettings.MaxSuggestions))
    result.resize(static_cast<std::size_t>(FSettings.MaxSuggestions));
  // A negative MaxSuggestions means no limit, and 0 gives none. With a limit of 5, one learned
  // replacement and seven other candidates, the last three are dropped.
  return result;
}

void TSpellEngine::AddToUserDictionary(const std::string& word) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // A word the file format cannot hold is not taken at all, so the memory and the file do not
  // drift apart.
  if (!IsStorableSpellWord(word)) return;
  if (std::find(FCustomWords.begin(), FCustomWords.end(), word) != FCustomWords.end()) return;
  FCustomWords.push_back(word);
  for (const auto& dictionary : FDictionaries) {
    std::string encoded;
    if (dictionary->Encode(word, encoded)) dictionary->Checker->add(encoded);
  }
  // The word may be cached as wrong from the check that led to this call.
  FVerdicts.clear();
  SaveCustomDictionary();
}

// Words and auto-corrections are always written together, as leaving one out would erase it from
// the shared file.
void TSpellEngine::SaveCustomDictionary() {
  // A file that could not be read is never written over: the words stay for this session.
  if (!FSettings.UserFolder.empty() && FCustomFile.BeforeSave())
    WriteFileAtomically(CustomDictionaryFile(), FormatCustomDictionary(FCustomWords, FAutoCorrect));
}

void TSpellEngine::AddAutoCorrection(const std::string& word, const std::string& replacement) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!IsStorableSpellWord(word) || !IsStorableSpellWord(replacement)) return;
  // Any older pair for the word goes first, so a word has one replacement, the latest.
  std::erase_if(FAutoCorrect, [&](const TLearnedReplacement& pair) { return pair.first == word; });
  FAutoCorrect.emplace_back(word, replacement);
  SaveCustomDictionary();
}

std::string TSpellEngine::AutoCorrection(const std::string& word) const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // Compares the exact spelling, case included. An empty result means there is no correction, and
  // the checking session then asks the user.
  for (const auto& [misspelling, replacement] : FAutoCorrect)
    if (misspelling == word) return replacement;
  return {};
}

void TSpellEngine::IgnoreAll(const std::string& word) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // Held in memory only and for the life of the engine, so it also applies to later checks. The
  // cache needs no clearing, because CheckLocked looks here first.
  FIgnored.insert(Utf8LowerCase(word));
}

void TSpellEngine::LearnReplacement(const std::string& word, const std::string& replacement) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!IsStorableSpellWord(word) || !IsStorableSpellWord(replacement)) return;
  std::erase_if(FLearned, [&](const TLearnedReplacement& pair) { return pair.first == word; });
  // The newest choice goes to the front, the order in which Suggestions offers them.
  FLearned.insert(FLearned.begin(), {word, replacement});
  if (!FSettings.UserFolder.empty() && FLearningFile.BeforeSave())
    WriteFileAtomically(LearningListFile(), FormatLearningList(FLearned));
}

std::vector<std::string> TSpellEngine::Synonyms(const std::string& word) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::vector<std::string> result;
  if (!FThesaurus || word.empty()) return result;
  std::string encoded;
  if (FThesaurus->Encoding == teUTF8) {
    // The lookup uses the lower-case form, so a word at the start of a sentence is found as well.
    encoded = Utf8LowerCase(word);
  } else {
    try {
      encoded = EncodeTextStrict(Utf8LowerCase(word), FThesaurus->Encoding);
    } catch (const Exception&) {
      // A word that the thesaurus encoding cannot express cannot be in it, so the empty result is
      // the answer.
      return result;
    }
  }
  mentry* meanings = nullptr;
  const int count =
      FThesaurus->Data->Lookup(encoded.c_str(), static_cast<int>(encoded.size()), &meanings);
  for (int meaning = 0; meaning < count; ++meaning)
    for (int index = 0; index < meanings[meaning].count; ++index) {
      const char* synonym = meanings[meaning].psyns[index];
      if (!synonym) continue;
      const std::string text = FThesaurus->Encoding == teUTF8
                                   ? Utf8Sanitize(synonym)
                                   : DecodeText(synonym, FThesaurus->Encoding);
      // The word itself is no synonym, whatever its case. The check after it drops words that
      // occur under several meanings.
      if (Utf8SameText(text, word)) continue;
      if (std::find(result.begin(), result.end(), text) == result.end()) result.push_back(text);
    }
  // MyThes allocated the meanings and has to free them with the same count. The synonyms were
  // copied into strings before this.
  if (count > 0) FThesaurus->Data->CleanUpAfterLookup(&meanings, count);
  return result;
}

std::vector<TSpellIssue> TSpellEngine::FindIssues(std::string_view text) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::vector<TSpellIssue> issues;
  // Without a dictionary not even repeated words are reported.
  if (FDictionaries.empty()) return issues;
  const bool repeated = FOptions.Has(TSpellOption::soRepeated);
  for (const TSpellWord& word : SplitSpellWords(text, FOptions.Has(TSpellOption::soInternet))) {
    if (repeated && word.Repeat) {
      // A repetition is reported once, as such; its spelling is not checked here.
      issues.push_back({word.Offset, word.Length, true});
      continue;
    }
    const std::string spelling(text.substr(word.Offset, word.Length));
    if (CheckLocked(spelling)) continue;
    // "approx.": the dictionary may know the word with its full stop.
    if (word.Period && FOptions.Has(TSpellOption::soAbbreviations) &&
        DictionaryKnows(spelling + "."))
      continue;
    // Offsets count bytes from the start of `text`; a caller that passes a window of a longer text
    // adds the window's start.
    issues.push_back({word.Offset, word.Length, false});
  }
  return issues;
}

}  // namespace halyard
