// The spelling module, the spelling dialog and "Spelling Options" offscreen over a tiny
// dictionary: one module per process, live spelling through the module, each command of the
// dialog on a prepared text, repeated words, a word without suggestions, the check types,
// deactivation, an answer after the text was edited, and the options applied at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <sstream>

#include "controls_ui/SpellMarks.h"
#include "dialogs_ui/spelling/dmAddictSpell.h"
#include "dialogs_ui/spelling/ebSpellCheckConfigDialog.h"
#include "dialogs_ui/spelling/ebSpellDialog.h"
#include "dialogs_ui/spelling/ebThesaurusDialog.h"
#include "spelling/SpellTestDictionaries.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

std::string SpellDialogsFileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SpellDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    FFolder.Write("th_en_AU_v2.idx", "UTF-8\n1\nhappy|6\n");
    FFolder.Write("th_en_AU_v2.dat", "UTF-8\nhappy|1\n(adj)|glad|content\n");
    FEngine = MakeRef<TSpellEngine>(WriteSpellTestDictionaries(FFolder));
    SetSpellChecker(FEngine);
  }
  void TearDown() override { SetSpellChecker(nullptr); }

  // Starts a check of `editor` and gives the dialog it opened.
  TebSpellDialog* StartCheck(QTextEdit& editor, TSpellCheckType type) {
    EXPECT_TRUE(TdmAddictSpell::Singleton().Check(&editor, type));
    return TdmAddictSpell::Singleton().SpellDialog();
  }
  // Answers each word with the button `answer` names until the check ends; the words asked.
  std::vector<std::string> RunCheck(QTextEdit& editor, TSpellCheckType type,
                                    const std::function<QPushButton*(TebSpellDialog&)>& answer) {
    TebSpellDialog* dialog = StartCheck(editor, type);
    std::vector<std::string> asked;
    while (dialog && dialog->Checking() && asked.size() < 20) {
      asked.push_back(dialog->NotFoundEdit()->text().toStdString());
      answer(*dialog)->click();
    }
    return asked;
  }

  ScopedFolder FFolder{"spelldialogs"};
  TRef<TSpellEngine> FEngine;
  TMessageBoxCapture FBoxes;
};

TEST_F(SpellDialogsTest, SingletonIsOneModuleOwnedByTheApplication) {
  TdmAddictSpell& first = TdmAddictSpell::Singleton();
  TdmAddictSpell& second = TdmAddictSpell::Singleton();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.parent(), QCoreApplication::instance());
}

TEST_F(SpellDialogsTest, LiveSpellingMarksMisspeltWordsAndUnmarksAfterAdd) {
  QTextEdit editor;
  editor.setPlainText("teh cat zat on the mat");
  TdmAddictSpell& module = TdmAddictSpell::Singleton();
  module.AddLiveControl(&editor);
  EXPECT_TRUE(module.IsLiveControl(&editor));
  EXPECT_EQ(SpellMarks(editor.document()), (std::vector<std::string>{"teh", "zat"}));
  // Add from the spelling dialog: the live marks follow at once.
  TebSpellDialog* dialog = StartCheck(editor, TSpellCheckType::ctAll);
  ASSERT_NE(dialog, nullptr);
  dialog->AddButton()->click();
  EXPECT_EQ(SpellMarks(editor.document()), std::vector<std::string>{"zat"});
  dialog->CancelButton()->click();
  module.RemoveLiveControl(&editor);
  EXPECT_FALSE(module.IsLiveControl(&editor));
  EXPECT_TRUE(SpellMarks(editor.document()).empty());
}

TEST_F(SpellDialogsTest, LiveCorrectionReplacesAnAutoCorrectedWordWhenItEnds) {
  FEngine->AddAutoCorrection("teh", "the");
  QTextEdit editor;
  TdmAddictSpell::Singleton().AddLiveControl(&editor);
  struct Case {
    bool liveCorrect;
    const char* typed;
    const char* text;
  } cases[] = {
      {true, "teh ", "the "},
      {true, "tehx ", "tehx "},
      {true, "teh", "teh"},  // the word has not ended yet
      {false, "teh ", "teh "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FEngine->SetOption(TSpellOption::soLiveCorrect, c.liveCorrect);
    editor.clear();
    for (const char* at = c.typed; *at; ++at) {
      editor.textCursor().insertText(QString(QChar(*at)));
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(editor.toPlainText().toStdString(), c.text);
  }
  TdmAddictSpell::Singleton().RemoveLiveControl(&editor);
}

TEST_F(SpellDialogsTest, EachCommandAnswersAsItSays) {
  using Button = QPushButton* (*)(TebSpellDialog&);
  struct Case {
    const char* name;
    std::vector<Button> answers;  // in turn, the last one repeated
    std::vector<std::string> asked;
    const char* text;
    bool completeMessage;
  } cases[] = {
      {"ignore",
       {[](TebSpellDialog& d) { return d.IgnoreButton(); }},
       {"teh", "teh"},
       "teh cat sat teh mat",
       true},
      {"ignore all",
       {[](TebSpellDialog& d) { return d.IgnoreAllButton(); }},
       {"teh"},
       "teh cat sat teh mat",
       true},
      {"change",
       {[](TebSpellDialog& d) { return d.ChangeButton(); }},
       {"teh", "teh"},
       "the cat sat the mat",
       true},
      {"change all",
       {[](TebSpellDialog& d) { return d.ChangeAllButton(); }},
       {"teh"},
       "the cat sat the mat",
       true},
      {"add",
       {[](TebSpellDialog& d) { return d.AddButton(); }},
       {"teh"},
       "teh cat sat teh mat",
       true},
      {"auto-correct",
       {[](TebSpellDialog& d) { return d.AutoCorrectButton(); }},
       {"teh"},
       "the cat sat the mat",
       true},
      {"undo a change",
       {[](TebSpellDialog& d) { return d.ChangeButton(); },
        [](TebSpellDialog& d) { return d.UndoButton(); },
        [](TebSpellDialog& d) { return d.IgnoreButton(); }},
       {"teh", "teh", "teh", "teh"},
       "teh cat sat teh mat",
       true},
      {"cancel",
       {[](TebSpellDialog& d) { return d.CancelButton(); }},
       {"teh"},
       "teh cat sat teh mat",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new user each time: Add and Auto-Correct keep their words.
    ScopedFolder folder("spelldialogs_command");
    FEngine = MakeRef<TSpellEngine>(WriteSpellTestDictionaries(folder));
    SetSpellChecker(FEngine);
    QTextEdit editor;
    editor.setPlainText("teh cat sat teh mat");
    std::size_t turn = 0;
    const std::size_t boxesBefore = FBoxes.Shown().size();
    const std::vector<std::string> asked =
        RunCheck(editor, TSpellCheckType::ctAll, [&](TebSpellDialog& dialog) {
          const Button button = c.answers[std::min(turn++, c.answers.size() - 1)];
          EXPECT_EQ(dialog.ReplaceWithEdit()->text(), "the");
          return button(dialog);
        });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(editor.toPlainText().toStdString(), c.text);
    EXPECT_EQ(TdmAddictSpell::Singleton().SpellDialog() == nullptr ||
                  !TdmAddictSpell::Singleton().SpellDialog()->Checking(),
              true);
    EXPECT_EQ(
        FBoxes.Shown().size() > boxesBefore && FBoxes.Shown().back().second == kSpellCheckComplete,
        c.completeMessage);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SpellDialogsTest, RepeatedWordOffersTheSingleWordAndChangeDeletesTheRepetition) {
  QTextEdit editor;
  editor.setPlainText("the the cat");
  TebSpellDialog* dialog = StartCheck(editor, TSpellCheckType::ctAll);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Repeated());
  EXPECT_EQ(dialog->NotFoundEdit()->text(), "the the");
  EXPECT_EQ(dialog->NotFoundText()->text().toStdString(), SpellDialogString(20));
  EXPECT_EQ(dialog->ReplaceWithEdit()->text(), "the");
  EXPECT_TRUE(dialog->IgnoreButton()->isEnabled());
  EXPECT_TRUE(dialog->ChangeButton()->isEnabled());
  EXPECT_TRUE(dialog->OptionsButton()->isEnabled());
  for (QPushButton* off : {dialog->IgnoreAllButton(), dialog->ChangeAllButton(),
                           dialog->AddButton(), dialog->AutoCorrectButton()})
    EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
  dialog->ChangeButton()->click();
  EXPECT_EQ(editor.toPlainText(), "the cat");
  EXPECT_FALSE(dialog->Checking());

  // After a repetition, a misspelt word gets the full set of commands and string 19 again.
  editor.setPlainText("the the teh");
  dialog = StartCheck(editor, TSpellCheckType::ctAll);
  ASSERT_NE(dialog, nullptr);
  dialog->IgnoreButton()->click();
  EXPECT_FALSE(dialog->Repeated());
  EXPECT_EQ(dialog->NotFoundText()->text().toStdString(), SpellDialogString(19));
  EXPECT_TRUE(dialog->IgnoreAllButton()->isEnabled());
  EXPECT_TRUE(dialog->AddButton()->isEnabled());
  dialog->CancelButton()->click();
  EXPECT_EQ(editor.toPlainText(), "the the teh");
}

TEST_F(SpellDialogsTest, WordWithoutSuggestionsShowsString64AndDisablesChange) {
  QTextEdit editor;
  editor.setPlainText("qqqqzzzzxx cat");
  TebSpellDialog* dialog = StartCheck(editor, TSpellCheckType::ctAll);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->ReplaceWithEdit()->text().isEmpty());
  EXPECT_FALSE(dialog->ChangeButton()->isEnabled());
  EXPECT_FALSE(dialog->ChangeAllButton()->isEnabled());
  EXPECT_FALSE(dialog->AutoCorrectButton()->isEnabled());
  ASSERT_EQ(dialog->SuggestionsListbox()->count(), 1);
  EXPECT_EQ(dialog->SuggestionsListbox()->item(0)->text().toStdString(), SpellDialogString(64));
  EXPECT_FALSE(dialog->SuggestionsListbox()->isEnabled());
  // Typing a replacement enables Change; the user's word is written.
  dialog->ReplaceWithEdit()->setText("dog");
  EXPECT_TRUE(dialog->ChangeButton()->isEnabled());
  EXPECT_TRUE(dialog->AutoCorrectButton()->isEnabled());
  dialog->ChangeButton()->click();
  EXPECT_EQ(editor.toPlainText(), "dog cat");
}

TEST_F(SpellDialogsTest, CheckTypesStartWhereTheyShould) {
  // "aaa cat bbb mat ccc": the cursor at "bbb" (8), the selection "cat bbb" (4 to 11).
  struct Case {
    TSpellCheckType type;
    bool selection;
    std::vector<std::string> asked;
  } cases[] = {
      {TSpellCheckType::ctSelected, true, {"bbb"}},
      {TSpellCheckType::ctFromCursor, false, {"bbb", "ccc"}},
      {TSpellCheckType::ctAll, false, {"aaa", "bbb", "ccc"}},
      {TSpellCheckType::ctSmart, false, {"bbb", "ccc", "aaa"}},
      {TSpellCheckType::ctSmart, true, {"bbb"}},
      {TSpellCheckType::ctCurrent, false, {"bbb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    QTextEdit editor;
    editor.setPlainText("aaa cat bbb mat ccc");
    QTextCursor cursor(editor.document());
    cursor.setPosition(c.selection ? 4 : 8);
    if (c.selection) cursor.setPosition(11, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    EXPECT_EQ(RunCheck(editor, c.type, [](TebSpellDialog& d) { return d.IgnoreButton(); }),
              c.asked);
    // The cursor is back where it was.
    EXPECT_EQ(editor.textCursor().position(), c.selection ? 11 : 8);
  }
}

TEST_F(SpellDialogsTest, DeactivationDisablesUntilTheDialogIsActiveAgain) {
  QTextEdit editor;
  editor.setPlainText("qqqqzzzzxx teh");
  TebSpellDialog* dialog = StartCheck(editor, TSpellCheckType::ctAll);
  ASSERT_NE(dialog, nullptr);
  dialog->ActivationChanged(false);
  EXPECT_TRUE(dialog->Deactivated());
  for (QWidget* off : std::initializer_list<QWidget*>{
           dialog->IgnoreButton(), dialog->IgnoreAllButton(), dialog->AddButton(),
           dialog->OptionsButton(), dialog->ReplaceWithEdit(), dialog->SuggestionsListbox()})
    EXPECT_FALSE(off->isEnabled());
  dialog->ActivationChanged(true);
  EXPECT_FALSE(dialog->Deactivated());
  EXPECT_TRUE(dialog->IgnoreButton()->isEnabled());
  EXPECT_TRUE(dialog->ReplaceWithEdit()->isEnabled());
  // Still no replacement for this word: Change stays off.
  EXPECT_FALSE(dialog->ChangeButton()->isEnabled());
  EXPECT_FALSE(dialog->SuggestionsListbox()->isEnabled());
  dialog->CancelButton()->click();
}

TEST_F(SpellDialogsTest, AnswerAfterTheTextWasEditedLooksAgainInsteadOfOverwriting) {
  QTextEdit editor;
  editor.setPlainText("teh cat zat");
  TebSpellDialog* dialog = StartCheck(editor, TSpellCheckType::ctAll);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->NotFoundEdit()->text(), "teh");
  // The user puts a word in front while the dialog waits.
  QTextCursor cursor(editor.document());
  cursor.insertText("a ");
  dialog->ChangeButton()->click();
  EXPECT_EQ(editor.toPlainText(), "a teh cat zat");
  EXPECT_EQ(dialog->NotFoundEdit()->text(), "teh");
  dialog->ChangeButton()->click();
  EXPECT_EQ(editor.toPlainText(), "a the cat zat");
  dialog->CancelButton()->click();
}

TEST_F(SpellDialogsTest, EditorGoneWhileCheckingCancelsTheCheck) {
  auto* editor = new QTextEdit;
  editor->setPlainText("teh cat");
  QPointer<TebSpellDialog> dialog = StartCheck(*editor, TSpellCheckType::ctAll);
  ASSERT_TRUE(dialog);
  delete editor;
  EXPECT_TRUE(!dialog || !dialog->Checking());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dialog);
}

TEST_F(SpellDialogsTest, HiddenOptionsCommandPutsUndoInItsPlace) {
  TSpellCommands commands = ProgramSpellCommands();
  commands.Exclude(TSpellCommand::scOptions);
  TebSpellDialog dialog(*FEngine, nullptr, commands, commands);
  int row = 0, column = 0, rows = 0, columns = 0;
  dialog.ButtonGrid()->getItemPosition(dialog.ButtonGrid()->indexOf(dialog.UndoButton()), &row,
                                       &column, &rows, &columns);
  EXPECT_EQ(std::make_pair(row, column), std::make_pair(3, 0));
  EXPECT_TRUE(dialog.OptionsButton()->isHidden());
  EXPECT_TRUE(dialog.HelpButton()->isHidden());
  // The texts come from the string table under their numbers.
  EXPECT_EQ(dialog.windowTitle().toStdString(), SpellDialogString(14));
  EXPECT_EQ(dialog.IgnoreAllButton()->text().toStdString(), SpellDialogString(25));
  EXPECT_EQ(dialog.CancelButton()->text().toStdString(), SpellDialogString(32));
}

// ---------------------------------------------------------------------------------------------
// "Spelling Options"

TEST_F(SpellDialogsTest, OptionsShowTheChangeableOptionsAndShrinkByHiddenBoxes) {
  using O = TSpellOption;
  auto optionsOf = [](std::initializer_list<O> list) {
    TSpellOptions options;
    for (O option : list) options.Set(option, true);
    return options;
  };
  const TSpellOptions all =
      optionsOf({O::soUpcase, O::soNumbers, O::soPrimaryOnly, O::soRepeated, O::soDUalCaps,
                 O::soLiveSpelling, O::soLiveCorrect, O::soInternet, O::soAbbreviations});
  TebSpellCheckConfigDialog full(*FEngine, nullptr, all);
  full.show();
  const int distance = full.OptionBox(1)->y() - full.OptionBox(0)->y();
  ASSERT_GT(distance, 0);
  struct Case {
    TSpellOptions available;
    std::vector<std::string> texts;
    std::vector<bool> ticks;
  } cases[] = {
      {AvailableSpellOptions(),
       {SpellOptionText(O::soUpcase), SpellOptionText(O::soNumbers),
        SpellOptionText(O::soPrimaryOnly), SpellOptionText(O::soRepeated),
        SpellOptionText(O::soDUalCaps)},
       {false, false, false, true, true}},
      {optionsOf({O::soUpcase, O::soNumbers, O::soRepeated, O::soDUalCaps}),
       {SpellOptionText(O::soUpcase), SpellOptionText(O::soNumbers), SpellOptionText(O::soRepeated),
        SpellOptionText(O::soDUalCaps)},
       {false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.size());
    TebSpellCheckConfigDialog dialog(*FEngine, nullptr, c.available);
    dialog.show();
    std::vector<std::string> texts;
    std::vector<bool> ticks;
    int hidden = 0;
    for (int box = 0; box < TebSpellCheckConfigDialog::kOptionBoxes; ++box) {
      if (dialog.OptionBox(box)->isHidden()) {
        ++hidden;
        continue;
      }
      texts.push_back(dialog.OptionBox(box)->text().toStdString());
      ticks.push_back(dialog.OptionBox(box)->isChecked());
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(hidden, TebSpellCheckConfigDialog::kOptionBoxes - static_cast<int>(c.texts.size()));
    // Nine boxes shown in the full one: each further hidden box takes one distance off.
    EXPECT_EQ(full.height() - dialog.height(), (9 - static_cast<int>(c.texts.size())) * distance);
  }
  // A box sets its option in the configuration at once.
  TebSpellCheckConfigDialog dialog(*FEngine, nullptr);
  dialog.OptionBox(0)->click();
  EXPECT_TRUE(FEngine->Options().Has(O::soUpcase));
  EXPECT_NE(SpellDialogsFileText(FFolder.File("Spell.cfg")).find("soUpcase"), std::string::npos);
}

TEST_F(SpellDialogsTest, UntickingAMainDictionaryTakesItOutOfTheConfigurationAtOnce) {
  TebSpellCheckConfigDialog dialog(*FEngine, nullptr);
  QTreeWidget* list = dialog.MainDictionaries();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "en_AU");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "medical");
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
  const std::string medical = list->topLevelItem(1)->text(1).toStdString();
  EXPECT_EQ(medical, FFolder.File("medical.dic"));

  list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(FEngine->MainDictionaries(), std::vector<std::string>{FFolder.File("en_AU.dic")});
  const std::string stored = SpellDialogsFileText(FFolder.File("Spell.cfg"));
  EXPECT_EQ(stored.find(medical), std::string::npos) << stored;
  EXPECT_NE(stored.find(FFolder.File("en_AU.dic")), std::string::npos) << stored;
  EXPECT_FALSE(FEngine->CheckWord("femur"));

  // A click on the row beside the box ticks it again; a click on the box itself toggles once.
  dialog.show();
  const QRect row = list->visualItemRect(list->topLevelItem(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(list->columnViewportPosition(1) + 10, row.center().y()));
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_TRUE(FEngine->CheckWord("femur"));
  QStyleOptionButton box;
  const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, list);
  const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(row.left() + margin + 1 + indicator / 2, row.center().y()));
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(FEngine->CheckWord("femur"));
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);

  // Reset: the defaults, and the lists show them.
  list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  dialog.OptionBox(0)->click();
  dialog.ResetButton()->click();
  EXPECT_EQ(FEngine->Options(), DefaultSpellOptions());
  EXPECT_EQ(dialog.MainDictionaries()->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_FALSE(dialog.OptionBox(0)->isChecked());
  EXPECT_EQ(dialog.CustomCombo()->currentText(), "tester.adu");
  EXPECT_TRUE(dialog.DictionariesButton()->isHidden());
}

TEST_F(SpellDialogsTest, ThesaurusOffersSynonymsAndGoesBack) {
  TebThesaurusDialog dialog(FEngine, "happy");
  ASSERT_EQ(dialog.SynonymsList()->count(), 2);
  EXPECT_EQ(dialog.SynonymsList()->item(0)->text(), "glad");
  EXPECT_EQ(dialog.Replacement(), "glad");
  dialog.LookUp("sad");
  EXPECT_EQ(dialog.SynonymsList()->count(), 1);
  EXPECT_EQ(dialog.Replacement(), "sad");
  EXPECT_TRUE(dialog.PreviousButton()->isEnabled());
  dialog.Previous();
  EXPECT_EQ(dialog.LookedUpEdit()->text(), "happy");
  EXPECT_FALSE(dialog.PreviousButton()->isEnabled());
}

TEST_F(SpellDialogsTest, LookupReplacesTheWordAtTheCursorWithTheChosenSynonym) {
  QTextEdit editor;
  editor.setPlainText("I am happy today");
  QTextCursor cursor(editor.document());
  cursor.setPosition(7);
  editor.setTextCursor(cursor);
  AnswerNextModal([](QWidget& shown) {
    auto* dialog = qobject_cast<TebThesaurusDialog*>(&shown);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->LookedUpEdit()->text(), "happy");
    dialog->SynonymsList()->setCurrentRow(1);
    emit dialog->SynonymsList()->itemClicked(dialog->SynonymsList()->item(1));
    dialog->ReplaceButton()->click();
  });
  TdmAddictSpell::Singleton().Lookup(&editor);
  EXPECT_EQ(editor.toPlainText(), "I am content today");
  // Close leaves the text alone.
  AnswerNextModal([](QWidget& shown) { static_cast<QDialog&>(shown).reject(); });
  TdmAddictSpell::Singleton().Lookup(&editor);
  EXPECT_EQ(editor.toPlainText(), "I am content today");
}

TEST_F(SpellDialogsTest, NothingHappensWithoutASpellChecker) {
  SetSpellChecker(nullptr);
  QTextEdit editor;
  editor.setPlainText("teh cat");
  EXPECT_FALSE(TdmAddictSpell::Singleton().Check(&editor, TSpellCheckType::ctAll));
  EXPECT_EQ(editor.toPlainText(), "teh cat");
}

}  // namespace
}  // namespace halyard
