// The spell checker over small Hunspell and MyThes files the tests write: the configuration a
// new user gets and keeps, the options, the user's words and learned replacements across
// restarts, dictionaries in another encoding, the thesaurus, broken files and the text check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "editing/SpellCheckerIntf.h"
#include "spelling/SpellEngine.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

class SpellEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dictionaries());
    std::filesystem::create_directories(Users());
    std::filesystem::create_directories(FFolder.File("thes"));
    WritePair("en_AU", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n",
              {"hello", "world", "colour", "the", "cat", "patient", "approx.", "notes", "IDs"});
    // A second dictionary in ISO 8859-1, as older dictionaries are.
    WritePair("fr_TEST", "SET ISO8859-1\nTRY a\xE9\n", {"caf\xE9"});
    // A broken pair: the affix file is a folder, so it cannot be read.
    std::filesystem::create_directories(Dictionaries() + "/broken.aff");
    FFolder.Write("dicts/broken.dic", "1\nbroken\n");
    // The thesaurus: one entry.
    const std::string dat = "UTF-8\nhappy|1\n(adj)|glad|cheerful|happy\n";
    FFolder.Write("thes/th_en_AU_v2.dat", dat);
    FFolder.Write("thes/th_en_AU_v2.idx", "UTF-8\n1\nhappy|6\n");
  }

  std::string Dictionaries() const { return FFolder.File("dicts"); }
  std::string Users() const { return FFolder.File("users"); }

  void WritePair(const std::string& name, const std::string& aff,
                 const std::vector<std::string>& words) {
    std::string dic = std::to_string(words.size()) + "\n";
    for (const std::string& word : words) dic += word + "\n";
    FFolder.Write("dicts/" + name + ".aff", aff);
    FFolder.Write("dicts/" + name + ".dic", dic);
  }

  TSpellEngineSettings Settings(const std::string& user = "Dr O'Neil") const {
    TSpellEngineSettings settings;
    settings.DictionaryFolders = {Dictionaries(), FFolder.File("missing")};
    settings.ThesaurusFolders = {FFolder.File("thes")};
    settings.DefaultMain = {"en_AU", "en_GB"};
    settings.ConfigFile = FFolder.File("Spell.cfg");
    settings.UserFolder = Users();
    settings.UserName = user;
    return settings;
  }

  ScopedFolder FFolder{"spelling"};
};

TEST_F(SpellEngineTest, ANewUserGetsTheDefaultDictionariesThatAreThere) {
  TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
  ASSERT_TRUE(engine->IsAvailable());
  ASSERT_EQ(engine->MainDictionaries().size(), 1u);
  EXPECT_EQ(std::filesystem::path(engine->MainDictionaries()[0]).stem(), "en_AU");
  std::vector<std::string> titles;
  for (const TSpellDictionaryInfo& info : engine->AvailableMainDictionaries())
    titles.push_back(info.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"???", "en_AU", "fr_TEST"}));
  EXPECT_TRUE(engine->CheckWord("hello"));
  EXPECT_TRUE(engine->CheckWord("Hello"));
  EXPECT_FALSE(engine->CheckWord("helo"));
  const std::vector<std::string> suggestions = engine->Suggestions("helo");
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions[0], "hello");
}

TEST_F(SpellEngineTest, OptionsAndDictionariesAreKeptPerUserAtOnce) {
  {
    TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
    EXPECT_FALSE(engine->CheckWord("IDs")) << "two leading capitals are reported by default";
    EXPECT_FALSE(engine->CheckWord("ECGX"));
    engine->SetOption(TSpellOption::soUpcase, true);
    engine->SetOption(TSpellOption::soDUalCaps, false);
    EXPECT_TRUE(engine->CheckWord("ECGX"));
    EXPECT_TRUE(engine->CheckWord("IDs"));
    engine->SetMainDictionaryActive(Dictionaries() + "/fr_TEST.dic", true);
    EXPECT_TRUE(engine->CheckWord("caf\xC3\xA9")) << "UTF-8 crosses to ISO 8859-1";
  }
  TRef<TSpellEngine> again = MakeRef<TSpellEngine>(Settings());
  EXPECT_TRUE(again->Options().Has(TSpellOption::soUpcase));
  EXPECT_FALSE(again->Options().Has(TSpellOption::soDUalCaps));
  EXPECT_EQ(again->MainDictionaries().size(), 2u);
  EXPECT_TRUE(again->CheckWord("caf\xC3\xA9"));
  // Another user starts from the defaults.
  TRef<TSpellEngine> other = MakeRef<TSpellEngine>(Settings("Nurse Smith"));
  EXPECT_EQ(other->Options(), DefaultSpellOptions());

  // Unticking both main dictionaries leaves nothing to check with, at once and after a restart.
  again->SetMainDictionaryActive(Dictionaries() + "/fr_TEST.dic", false);
  again->SetMainDictionaryActive(again->MainDictionaries()[0], false);
  EXPECT_FALSE(again->IsAvailable());
  EXPECT_TRUE(again->CheckWord("zzxq")) << "nothing is reported without a dictionary";
  EXPECT_TRUE(again->FindIssues("zzxq qqq").empty());
  EXPECT_FALSE(MakeRef<TSpellEngine>(Settings())->IsAvailable());
  again->ResetDefaults();
  EXPECT_TRUE(again->IsAvailable());
  EXPECT_EQ(again->Options(), DefaultSpellOptions());
}

TEST_F(SpellEngineTest, TheUsersWordsAndLearnedReplacementsSurviveARestart) {
  {
    TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
    EXPECT_FALSE(engine->CheckWord("Halyard"));
    engine->AddToUserDictionary("Halyard");
    engine->AddToUserDictionary(std::string(101, 'x'));  // too long to keep
    EXPECT_TRUE(engine->CheckWord("Halyard"));
    engine->LearnReplacement("wrold", "world");
    engine->IgnoreAll("Zyx");
    EXPECT_TRUE(engine->CheckWord("zyx"));
  }
  EXPECT_TRUE(std::filesystem::exists(Users() + "/Dr O'Neil.adu"));
  TRef<TSpellEngine> again = MakeRef<TSpellEngine>(Settings());
  EXPECT_TRUE(again->CheckWord("Halyard"));
  EXPECT_FALSE(again->CheckWord("Zyx")) << "Ignore All lasts for the session only";
  ASSERT_FALSE(again->Suggestions("wrold").empty());
  EXPECT_EQ(again->Suggestions("wrold")[0], "world");
  EXPECT_EQ(ReadFileToString(again->CustomDictionaryFile()), "Halyard\n");
}

TEST_F(SpellEngineTest, AUserNameBecomesAPlainFileName) {
  TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings("../../etc/x:y"));
  EXPECT_EQ(std::filesystem::path(engine->CustomDictionaryFile()).parent_path(),
            std::filesystem::path(Users()));
  engine->AddToUserDictionary("Word");
  EXPECT_TRUE(std::filesystem::exists(engine->CustomDictionaryFile()));
}

TEST_F(SpellEngineTest, TheThesaurusGivesEachSynonymOnce) {
  TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
  EXPECT_EQ(engine->Synonyms("Happy"), (std::vector<std::string>{"glad", "cheerful"}));
  EXPECT_TRUE(engine->Synonyms("sad").empty());
  EXPECT_TRUE(engine->Synonyms("").empty());
}

TEST_F(SpellEngineTest, TheTextCheckReportsMisspeltAndRepeatedWords) {
  TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
  const std::string text = "Teh cat the the notes approx. www.exampel.org wrold";
  std::vector<std::string> found;
  for (const TSpellIssue& issue : engine->FindIssues(text))
    found.push_back((issue.Repeated ? "R:" : "M:") + text.substr(issue.Offset, issue.Length));
  EXPECT_EQ(found, (std::vector<std::string>{"M:Teh", "R:the", "M:wrold"}));
  engine->SetOption(TSpellOption::soRepeated, false);
  EXPECT_EQ(engine->FindIssues(text).size(), 2u);
}

TEST(SpellCheckerSeam, WithoutAnInstalledCheckerSpellingIsNotAvailable) {
  TRef<ISpellChecker> checker = SpellChecker();
  ASSERT_TRUE(checker);
  EXPECT_FALSE(checker->IsAvailable());
  EXPECT_TRUE(checker->CheckWord("zzxq"));
  ScopedFolder folder("spellseam");
  TSpellEngineSettings settings;
  settings.DictionaryFolders = {folder.Path()};
  SetSpellChecker(MakeRef<TSpellEngine>(settings));
  EXPECT_FALSE(SpellChecker()->IsAvailable()) << "no dictionary at all";
  SetSpellChecker(nullptr);
  EXPECT_FALSE(SpellChecker()->IsAvailable());
}

}  // namespace
}  // namespace halyard
