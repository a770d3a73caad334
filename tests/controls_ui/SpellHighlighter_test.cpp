// Live spelling over a document: misspelt and repeated words marked at the right characters
// (also behind characters of more than one UTF-8 byte), nothing while the checker is not
// available or live spelling is off, and the marks following the user's dictionary; the editor
// as the check's text.
#include <gtest/gtest.h>

#include <QTextEdit>

#include "controls_ui/SpellMarks.h"
#include "controls_ui/SpellTextEdit.h"
#include "spelling/SpellTestDictionaries.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class SpellHighlighterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    FEngine = MakeRef<TSpellEngine>(WriteSpellTestDictionaries(FFolder));
  }
  ScopedFolder FFolder{"spellhighlighter"};
  TRef<TSpellEngine> FEngine;
};

TEST_F(SpellHighlighterTest, MarksMisspeltAndRepeatedWordsOfEveryParagraph) {
  struct Case {
    const char* text;
    std::vector<std::string> marks;
  } cases[] = {
      {"the cat sat", {}},
      {"teh cat zat on the mat", {"teh", "zat"}},
      {"the the cat\nhello helo", {"R:the", "helo"}},
      // Characters of two and four UTF-8 bytes before the word move its mark in bytes only.
      {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 hello wrng", {"\xC3\xA9t\xC3\xA9", "wrng"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QTextDocument document;
    document.setPlainText(QString::fromUtf8(c.text));
    TSpellHighlighter highlighter(&document, FEngine);
    highlighter.rehighlight();
    EXPECT_EQ(SpellMarks(&document), c.marks);
  }
}

TEST_F(SpellHighlighterTest, FollowsTheUserDictionaryAndTheLiveSpellingOption) {
  QTextDocument document;
  document.setPlainText("teh cat zat");
  TSpellHighlighter highlighter(&document, FEngine);
  highlighter.rehighlight();
  EXPECT_EQ(SpellMarks(&document), (std::vector<std::string>{"teh", "zat"}));
  FEngine->AddToUserDictionary("zat");
  highlighter.rehighlight();
  EXPECT_EQ(SpellMarks(&document), std::vector<std::string>{"teh"});
  FEngine->SetOption(TSpellOption::soLiveSpelling, false);
  highlighter.rehighlight();
  EXPECT_TRUE(SpellMarks(&document).empty());
}

TEST_F(SpellHighlighterTest, MarksNothingWithoutADictionaryAndOverAPlainChecker) {
  ScopedFolder empty("spellhighlighter_empty");
  TSpellEngineSettings settings;
  settings.DictionaryFolders = {empty.Path()};
  settings.UserFolder = empty.Path();
  settings.UserName = "tester";
  QTextDocument document;
  document.setPlainText("teh cat");
  TSpellHighlighter none(&document, MakeRef<TSpellEngine>(settings));
  none.rehighlight();
  EXPECT_TRUE(SpellMarks(&document).empty());
  // The checker that is not available.
  TSpellHighlighter unavailable(&document, SpellChecker());
  unavailable.rehighlight();
  EXPECT_TRUE(SpellMarks(&document).empty());
}

TEST_F(SpellHighlighterTest, EditorTextMapsByteOffsetsOntoCharacters) {
  QTextEdit editor;
  editor.setPlainText(QString::fromUtf8("caf\xC3\xA9 teh\n\xF0\x9F\x98\x80 mat"));
  TSpellTextEdit text(&editor);
  const std::string content = text.Text();
  const std::size_t teh = content.find("teh");
  text.Select(teh, 3);
  EXPECT_EQ(editor.textCursor().selectedText(), "teh");
  EXPECT_EQ(text.SelectionStart(), teh);
  EXPECT_EQ(text.SelectionEnd(), teh + 3);
  text.Replace(teh, 3, "th\xC3\xA9");
  const std::size_t mat = text.Text().find("mat");
  text.Replace(mat, 3, "rug");
  EXPECT_EQ(text.Text(), "caf\xC3\xA9 th\xC3\xA9\n\xF0\x9F\x98\x80 rug");
  text.SetCursor(mat);
  EXPECT_EQ(text.Cursor(), mat);
}

}  // namespace
}  // namespace halyard
