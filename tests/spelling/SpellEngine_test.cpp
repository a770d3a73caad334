// The spell checker over small Hunspell and MyThes files the tests write: the configuration a
// new user gets and keeps, the options, the user's words and learned replacements across
// restarts, dictionaries in another encoding, the thesaurus, broken files and the text check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/StoreNotices.h"
#include "core/Streams.h"
#include "editing/SpellCheckerIntf.h"
#include "platform/SetAsideFiles.h"
#include "platform/StoreFile.h"
#include "spelling/SpellEngine.h"
#include "support/ByteSweep.h"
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

// A line the reading leaves out (text that is no UTF-8, a word past the limit, a pair with an
// empty side) is never lost by the next save: the file as it was is kept beside itself, told
// once, and the save writes what was read and the change.
TEST_F(SpellEngineTest, ALineTheReadingLeavesOutIsKeptInACopyBesideTheFile) {
  const std::string latin1 = "M\xfcller";
  const std::string tooLong(120, 'y');
  struct TCase {
    const char* Name;
    std::string File;  // beside the users' folder
    std::string Bytes;
    std::function<void(TSpellEngine&)> Change;
    std::string Saved;
  };
  const TCase cases[] = {
      {"the custom dictionary", "Dr O'Neil.adu",
       "Halyard\n" + latin1 + "\n" + tooLong + "\nteh\tthe\n\tempty\n",
       [](TSpellEngine& engine) { engine.AddToUserDictionary("Quandrel"); },
       "Halyard\nQuandrel\nteh\tthe\n"},
      {"the learning list", "Dr O'Neil_sp.adl", "wrold\tworld\n" + latin1 + "\tMuller\nnotab\n",
       [](TSpellEngine& engine) { engine.LearnReplacement("helo", "hello"); },
       "helo\thello\nwrold\tworld\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(Users());
    std::filesystem::create_directories(Users());
    const std::string path = FFolder.Write("users/" + c.File, c.Bytes);
    std::vector<std::string> notices;
    SetStoreNoticeHook([&](const std::string&, const std::string& title, const std::string&) {
      notices.push_back(title);
    });
    {
      TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
      EXPECT_EQ(ReadFileToString(path), c.Bytes) << "nothing moves before a save";
      c.Change(*engine);
      c.Change(*engine);
    }
    SetStoreNoticeHook(nullptr);
    EXPECT_EQ(ReadFileToString(path), c.Saved);
    EXPECT_EQ(KeptCopiesBeside(Users(), c.File), std::vector<std::string>{c.Bytes});
    EXPECT_EQ(notices, std::vector<std::string>{kSetAsideTitle});
    // The saved file reads whole: the next save keeps no copy.
    {
      TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
      c.Change(*engine);
      engine->AddToUserDictionary("Another");
    }
    EXPECT_EQ(KeptCopiesBeside(Users(), c.File).size(), 1u);
  }
}

// A word file or the configuration that is there and cannot be read (a folder in its place: the
// tests run with every right, so no mode keeps them from reading a file) is not taken for an
// empty one: nothing is written over it, the person is told once, and the changes hold for the
// session.
TEST_F(SpellEngineTest, AFileThatCannotBeReadIsNeverReplaced) {
  for (const char* file : {"users/Dr O'Neil.adu", "users/Dr O'Neil_sp.adl", "Spell.cfg"}) {
    SCOPED_TRACE(file);
    std::filesystem::remove_all(Users());
    std::filesystem::remove_all(FFolder.File("Spell.cfg"));
    std::filesystem::create_directories(Users());
    std::filesystem::create_directories(FFolder.File(file));
    FFolder.Write(std::string(file) + "/inside", "kept");
    std::vector<std::string> notices;
    SetStoreNoticeHook([&](const std::string&, const std::string& title, const std::string&) {
      notices.push_back(title);
    });
    ForgetStoreNotices();
    {
      TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
      engine->AddToUserDictionary("Quandrel");
      engine->AddToUserDictionary("Halyard");
      engine->LearnReplacement("wrold", "world");
      engine->SetOption(TSpellOption::soUpcase, true);
      EXPECT_TRUE(engine->CheckWord("Quandrel"));
      EXPECT_EQ(engine->Suggestions("wrold").at(0), "world");
      EXPECT_TRUE(engine->CheckWord("ECGX"));
    }
    SetStoreNoticeHook(nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(FFolder.File(file)));
    EXPECT_EQ(ReadFileToString(FFolder.File(std::string(file) + "/inside")), "kept");
    EXPECT_EQ(notices, std::vector<std::string>{kStoreFileUnreadableTitle});
  }
}

// The configuration's comments and lines before its first section are not written back by a
// change: the file as it was is kept beside it first.
TEST_F(SpellEngineTest, AConfigurationLineTheChangeWouldDropIsKeptBesideTheFile) {
  const std::string original = "; kept by hand\n[Nurse Smith]\nOptions=soUpcase\n";
  const std::string path = FFolder.Write("Spell.cfg", original);
  {
    TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
    engine->SetOption(TSpellOption::soUpcase, true);
    engine->SetOption(TSpellOption::soNumbers, true);
  }
  EXPECT_EQ(KeptCopiesBeside(FFolder.Path(), "Spell.cfg"), std::vector<std::string>{original});
  const std::string saved = ReadFileToString(path);
  EXPECT_EQ(saved.rfind("[Nurse Smith]\r\nOptions=soUpcase\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("[Dr O'Neil]\r\n"), std::string::npos) << saved;
}

// The byte sweep of a custom dictionary: whatever a cut or a flipped byte did to it, one added
// word and its save keep every line the damaged file still holds whole, in the file or in the
// copy kept beside it.
TEST_F(SpellEngineTest, EveryDamageOfAWordFileKeepsEveryWholeLine) {
  const std::string valid = "Halyard\nQuandrel\nteh\tthe\nrecieve\treceive\nzebra\n";
  const TByteAlphabet alphabet{std::string("\n\t\r\x01\xff\x80", 6), 0};
  const auto isRecord = [](std::string_view line) { return !line.empty(); };
  int kept = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, alphabet)) {
    SCOPED_TRACE(variant.Name);
    std::filesystem::remove_all(Users());
    std::filesystem::create_directories(Users());
    const std::string path = FFolder.Write("users/Dr O'Neil.adu", variant.Bytes);
    try {
      TRef<TSpellEngine> engine = MakeRef<TSpellEngine>(Settings());
      engine->AddToUserDictionary("Added");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    const std::string saved = ReadFileToString(path);
    std::vector<std::string> readBack;
    for (std::size_t start = 0; start < saved.size();) {
      const std::size_t end = saved.find('\n', start);
      readBack.push_back(saved.substr(start, end - start));
      start = end + 1;
    }
    EXPECT_NE(std::find(readBack.begin(), readBack.end(), "Added"), readBack.end());
    const std::vector<std::string> copies = KeptCopiesBeside(Users(), "Dr O'Neil.adu");
    const std::vector<std::string> lost =
        LostRecords(WholeRecords(valid, variant.Bytes, '\n', isRecord), readBack, copies, '\n');
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
    if (!copies.empty()) ++kept;
  }
  EXPECT_GT(kept, 0);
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
