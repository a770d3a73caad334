// The spelling dialog's run over a text: each answer's effect on the text and on what is asked
// next, repeated words, the check types, Undo, and auto-corrections kept for later checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "spelling/SpellCheckSession.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Runs the spelling session over a text held in memory, and checks which words it asks about and
// what each answer leaves behind. The session reads, selects and replaces through the text object,
// which keeps the content and the last selection for the tests to look at. In the usual loop Next
// finds a word and fills the prompt, a callback answers through the session, and this repeats
// until Next returns false. The engine outlives a session and keeps auto-corrections, so runs that
// share an engine can affect each other.
class TSessionText : public ISpellText {
 public:
  explicit TSessionText(std::string text) : Content(std::move(text)) {}
  std::string Text() override { return Content; }
  void Replace(std::size_t offset, std::size_t length, const std::string& with) override {
    Content.replace(offset, length, with);
  }
  void Select(std::size_t offset, std::size_t length) override {
    // Keeps the selected characters, not their place, so the word can still be compared after the
    // content has changed.
    Selected = Content.substr(offset, length);
  }
  std::string Content;
  std::string Selected;
};

class SpellCheckSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder.Write("en_AU.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n");
    // The 6 is the number of words that follow; keep it in step when adding one.
    FFolder.Write("en_AU.dic", "6\nthe\ncat\nsat\non\nmat\nhello\n");
    TSpellEngineSettings settings;
    settings.DictionaryFolders = {FFolder.Path()};
    settings.DefaultMain = {"en_AU"};
    settings.UserFolder = FFolder.Path();
    settings.UserName = "tester";
    FEngine = MakeRef<TSpellEngine>(settings);
  }
  // The words asked about, answering each with `answer`.
  template <class F>
  std::vector<std::string> Run(TSessionText& text, TSpellCheckType type, F answer,
                               std::size_t selStart = 0, std::size_t selEnd = 0,
                               std::size_t cursor = 0) {
    TSpellCheckSession session(*FEngine, text, type, selStart, selEnd, cursor);
    std::vector<std::string> asked;
    TSpellPrompt prompt;
    // The limit of 20 turns a run that never stops asking into a wrong list instead of a hang.
    while (session.Next(prompt) && asked.size() < 20) {
      asked.push_back((prompt.Repeated ? "R:" : "") + prompt.Word);
      // Checked before the answer, which may replace the word.
      EXPECT_EQ(text.Selected, prompt.Word);
      answer(session, prompt);
    }
    return asked;
  }
  // Declared before the engine, so it is destroyed after it and the engine's folder is there for
  // as long as the engine is.
  ScopedFolder FFolder{"spellsession"};
  TRef<TSpellEngine> FEngine;
};

TEST_F(SpellCheckSessionTest, EachAnswerChangesTheTextAsItSays) {
  // The misspelling stands twice in the text, which separates answers for one place from lasting
  // ones: Ignore and Change are asked again at the second "teh", the other three are not.
  struct Case {
    const char* name;
    // A plain function pointer, so the answers below cannot capture anything.
    void (*answer)(TSpellCheckSession&, const TSpellPrompt&);
    const char* text;
    std::vector<std::string> asked;
  } cases[] = {
      {
          "ignore",
          [](TSpellCheckSession& s, const TSpellPrompt&) { s.Ignore(); },
          "teh cat sat teh mat",
          {"teh", "teh"},
      },
      {"ignore all",
       [](TSpellCheckSession& s, const TSpellPrompt&) { s.IgnoreAll(); },
       "teh cat sat teh mat",
       {"teh"}},
      {"change",
       [](TSpellCheckSession& s, const TSpellPrompt&) { s.Change("the"); },
       "the cat sat the mat",
       {"teh", "teh"}},
      {"change all",
       [](TSpellCheckSession& s, const TSpellPrompt&) { s.ChangeAll("the"); },
       "the cat sat the mat",
       {"teh"}},
      {"add",
       [](TSpellCheckSession& s, const TSpellPrompt&) { s.Add(); },
       "teh cat sat teh mat",
       {"teh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case a new engine, so words ignored for the session do not carry over. The folder
    // is not emptied: what an answer saves for the user is still there for later cases, and "add"
    // comes last.
    SetUp();
    TSessionText text("teh cat sat teh mat");
    EXPECT_EQ(Run(text, TSpellCheckType::ctAll, c.answer), c.asked);
    EXPECT_EQ(text.Content, c.text);
  }
}

TEST_F(SpellCheckSessionTest, ARepeatedWordOffersTheSingleWordAndChangeDeletesIt) {
  TSessionText text("the the cat sat");
  std::vector<std::string> offered;
  const auto asked =
      Run(text, TSpellCheckType::ctAll, [&](TSpellCheckSession& session, const TSpellPrompt&) {
        // The suggestions belong to the word being asked about, so they are taken before the
        // answer.
        offered = session.Suggestions();
        session.Change(offered.at(0));
      });
  EXPECT_EQ(asked, std::vector<std::string>{"R:the"});
  EXPECT_EQ(offered, std::vector<std::string>{"the"});
  // Only "the" was selected, yet one blank goes with it; otherwise two blanks would be left
  // together.
  EXPECT_EQ(text.Content, "the cat sat");
}

TEST_F(SpellCheckSessionTest, TheCheckTypesDecideWhereTheRunGoes) {
  // The words start at 0, 4, 8, 12 and 16. The selection 4 to 11 therefore covers "cat bbb", with
  // its end not included. Cursor 9 lies inside "bbb": the smart check without a selection starts
  // at that word's beginning, runs to the end and then wraps round to "aaa". Cursor 5 is in "cat",
  // which is spelt correctly, so nothing is asked.
  const std::string source = "aaa cat bbb sat ccc";
  struct Case {
    TSpellCheckType type;
    std::size_t selStart, selEnd, cursor;
    std::vector<std::string> asked;
  } cases[] = {
      {TSpellCheckType::ctAll, 0, 0, 9, {"aaa", "bbb", "ccc"}},
      {TSpellCheckType::ctFromCursor, 0, 0, 8, {"bbb", "ccc"}},
      {TSpellCheckType::ctSelected, 4, 11, 0, {"bbb"}},
      {TSpellCheckType::ctSmart, 4, 11, 0, {"bbb"}},
      {TSpellCheckType::ctSmart, 0, 0, 9, {"bbb", "ccc", "aaa"}},
      {TSpellCheckType::ctCurrent, 0, 0, 17, {"ccc"}},
      {TSpellCheckType::ctCurrent, 0, 0, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TSessionText text(source);
    EXPECT_EQ(Run(
                  text, c.type, [](TSpellCheckSession& s, const TSpellPrompt&) { s.Ignore(); },
                  c.selStart, c.selEnd, c.cursor),
              c.asked);
  }
}

TEST_F(SpellCheckSessionTest, UndoTakesTheLastAnswerBackAndAsksAgain) {
  TSessionText text("teh cat");
  // The session is driven by hand here, because Undo has to come between two calls of Next.
  TSpellCheckSession session(*FEngine, text, TSpellCheckType::ctAll, 0, 0, 0);
  TSpellPrompt prompt;
  ASSERT_TRUE(session.Next(prompt));
  EXPECT_FALSE(session.CanUndo());
  session.Change("tea");
  EXPECT_EQ(text.Content, "tea cat");
  EXPECT_TRUE(session.CanUndo());
  // Undo puts back both the text and the place in it, so the next call asks about the same word,
  // but it leaves what the engine learnt.
  session.Undo();
  EXPECT_EQ(text.Content, "teh cat");
  ASSERT_TRUE(session.Next(prompt));
  EXPECT_EQ(prompt.Word, "teh");
  // The choice was learnt: it is the first suggestion now.
  EXPECT_EQ(session.Suggestions().at(0), "tea");
}

TEST_F(SpellCheckSessionTest, AnAutoCorrectionChangesLaterChecksWithoutAsking) {
  {
    TSessionText text("helo cat");
    EXPECT_EQ(Run(text, TSpellCheckType::ctAll,
                  [](TSpellCheckSession& s, const TSpellPrompt&) { s.AutoCorrect("hello"); }),
              std::vector<std::string>{"helo"});
    EXPECT_EQ(text.Content, "hello cat");
  }
  // A new session on the same engine. Ignore would leave "helo" as it is, so the changed text can
  // only come from the stored correction.
  TSessionText later("helo mat helo");
  EXPECT_TRUE(Run(later, TSpellCheckType::ctAll, [](TSpellCheckSession& s, const TSpellPrompt&) {
                s.Ignore();
              }).empty());
  // The first correction makes the text one character longer and moves the second "helo" from
  // offset 9 to 10, so the run has to follow the shift.
  EXPECT_EQ(later.Content, "hello mat hello");
  // Kept in the user's custom dictionary for the next session.
  TSpellEngineSettings settings;
  settings.DictionaryFolders = {FFolder.Path()};
  settings.DefaultMain = {"en_AU"};
  settings.UserFolder = FFolder.Path();
  settings.UserName = "tester";
  // The fixture's engine is still alive, so the correction must have reached the file when it was
  // made, not when the engine is destroyed. The same user folder and name lead the second engine
  // to it.
  EXPECT_EQ(MakeRef<TSpellEngine>(settings)->AutoCorrection("helo"), "hello");
}

}  // namespace
}  // namespace halyard
