/*
 * Checks two type-ahead combos that list concepts while the user types: one asks the fake
 * terminology server, the other filters a named value set without any server call. In both, a
 * change of text starts a timer, and the tests call ChangeTimerTick themselves in place of waiting
 * for the pause. For the server-backed combo, the request it sent is read back field by field,
 * which shows how the text, hierarchy and parent concepts become a query. The remaining tests
 * cover choosing a row, editing the text afterwards, a failing search and registration as a
 * chooser.
 */
#include "terminology_ui/SnomedSelectionCombos.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TerminologyUiTestSupport.h"
#include "controls_ui/SnomedFragmentChooser.h"
#include "core/Exception.h"
#include "terminology/ebSMQueries.h"
#include "terminology_ui/RegisterTerminologyUI.h"

namespace halyard {
namespace {

class TSnomedLiteComboTest : public TTerminologyUiTest {
 protected:
  // Types the text as the user would and lets the typing pause pass.
  void TypeAndPause(const std::string& text) {
    Combo.setText(QString::fromStdString(text));
    // The tick is run only if the change of text left the timer active, so a text that starts no
    // search is not pushed into one by the test.
    if (Combo.ChangeTimer().isActive()) Combo.ChangeTimerTick();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    // Reads the display texts from the result set, so the rows can be compared without opening the
    // list.
    for (int i = 0; i < Combo.Count(); ++i) rows.push_back(Combo.ResultSet()->GetDisplayText(i));
    return rows;
  }
  std::string LastQRD() { return Server->LastQuery("SNOMED_LITE"); }
  // QRD-9 (the search text) and QRD-11 (hierarchy or parents) of the last search.
  std::string QRDField(int index) {
    const std::string qrd = LastQRD();
    std::size_t start = 0;
    // Each pass moves start just behind the next bar. In "QRD|a|b", index 2 takes start from 0 to
    // 4 to 6 and gives "b"; for a last field the closing find returns npos and substr takes the
    // rest.
    for (int i = 0; i < index && start != std::string::npos; ++i) start = qrd.find('|', start) + 1;
    if (start == 0 || start > qrd.size()) return {};
    return qrd.substr(start, qrd.find('|', start) - start);
  }
  TebSnomedLiteSelectionCombo Combo;
};

TEST_F(TSnomedLiteComboTest, TypingSearchesOncePerPause) {
  EXPECT_EQ(Combo.ChangeTimer().interval(), 700);
  // A single letter is too short to search for: the server is not called and the list stays empty.
  TypeAndPause("a");
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 0);
  EXPECT_EQ(Combo.Count(), 0);
  TypeAndPause("asth");
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 1);
  EXPECT_EQ(QRDField(9), "^asth") << LastQRD();
  // Two changes without a tick between them must lead to one search, for the later text; the call
  // count therefore goes from 1 to 2, not to 3.
  Combo.setText("asthm");
  Combo.setText("asthma");
  EXPECT_TRUE(Combo.ChangeTimer().isActive()) << "each change restarts the timer";
  Combo.ChangeTimerTick();
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 2);
  // The shorter "asth" was sent without a star, while "asthma" gets one at its end.
  EXPECT_EQ(QRDField(9), "^asthma*") << LastQRD();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Test asthma", "Test severe asthma"}));
  Combo.ChangeTimerTick();
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 2) << "an unchanged filter is not searched again";
}

TEST_F(TSnomedLiteComboTest, ChoosingARowGivesTheConceptAndBothEvents) {
  std::vector<std::string> fired;
  // The first handler throws on purpose. The combo has to catch and log that, then still fire
  // OnNewConcept, so a failing handler cannot keep the second event from its listener.
  Combo.OnNewSelected = [&](QObject*) {
    fired.push_back("selected");
    throw std::runtime_error("handler failed");
  };
  Combo.OnNewConcept = [&](QObject*) { fired.push_back("concept"); };
  TypeAndPause("asthma");
  // Sets the row and reports the choice through the list box itself, so no window has to be shown.
  Combo.Box()->SetLastSelectedIndex(1);
  Combo.Box()->DoItemSelected();
  EXPECT_EQ(fired, (std::vector<std::string>{"selected", "concept"}));
  EXPECT_EQ(Log->LinesWith("TebSnomedLiteSelectionCombo.DoNewSelected-1").size(), 1u);
  EXPECT_EQ(Combo.SelectedConcept()->GetIdentifier(), "90010006");
  EXPECT_EQ(Combo.SelectedConcept()->GetNameOfCodingSystem(), "SCT");
  EXPECT_EQ(Combo.text().toStdString(), "Test severe asthma");
  EXPECT_FALSE(Combo.ChangeTimer().isActive()) << "showing the choice searches nothing";
  // Choosing a row also empties the last filter, so it no longer holds "asthma".
  EXPECT_EQ(Combo.LastFilter(), "");

  Combo.setText("");
  EXPECT_EQ(Combo.SelectedConcept()->GetIdentifier(), "") << "an empty text drops the concept";
  // Words that match no chosen row still give a concept object, with the text filled in and the
  // identifier empty.
  Combo.setText("my own words");
  TRef<IHL7CE> free = Combo.SelectedConcept();
  EXPECT_EQ(free->GetIdentifier(), "");
  EXPECT_EQ(free->GetText(), "my own words");
}

// A click on an offered row chooses it as Down and Return do: the same concept, text and event,
// the list closed.
TEST_F(TSnomedLiteComboTest, AClickOnAnOfferedRowChoosesItAsReturnDoes) {
  struct TCase {
    int Row;
    bool ByMouse;
    const char* Identifier;
    const char* Text;
  };
  // For row 0 the Down loop below runs zero times, so Return alone has to take the first row; for
  // row 1 it is pressed once.
  const TCase cases[] = {
      {0, true, "90009001", "Test asthma"},  {1, true, "90010006", "Test severe asthma"},
      {0, false, "90009001", "Test asthma"}, {1, false, "90010006", "Test severe asthma"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Row) + (c.ByMouse ? " clicked" : " by Return"));
    // A fresh combo for each case keeps an earlier choice from passing as the result of this one.
    TebSnomedLiteSelectionCombo combo;
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    int chosen = 0;
    combo.OnNewConcept = [&](QObject*) { ++chosen; };
    combo.setText(QStringLiteral("asthma"));
    combo.ChangeTimerTick();
    ASSERT_TRUE(combo.PopupShowing());
    QListView* list = combo.VST();
    // The list is a window of its own and must be on screen before its row rectangles can be used
    // for a click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    if (c.ByMouse) {
      const QRect row = list->visualRect(list->model()->index(c.Row, 0));
      // An item view receives its mouse events on the viewport, and visualRect is in viewport
      // coordinates, so the click is sent there.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    } else {
      // Keys go to the combo, not to the list, because the user's focus stays in the edit field
      // while the list is open.
      for (int down = 0; down < c.Row; ++down) QTest::keyClick(&combo, Qt::Key_Down);
      QTest::keyClick(&combo, Qt::Key_Return);
    }
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(combo.SelectedConcept()->GetIdentifier(), c.Identifier);
    EXPECT_EQ(combo.text().toStdString(), c.Text);
    EXPECT_FALSE(combo.PopupShowing());
    EXPECT_TRUE(combo.HaveValue()) << "kept when the focus leaves";
  }
}

// A text changed after its term was chosen is no longer that term: the words stay as typed, with
// no code behind them; only the term's own text keeps the term.
TEST_F(TSnomedLiteComboTest, TextChangedAfterAChoiceUnchoosesTheTerm) {
  // The comparison with the term's own text is exact: text added, replaced or cut off, a leading
  // space, and a mere difference in case each drop the code.
  for (const char* edited : {"Test severe asthma45", "45", "Test severe asthm",
                             " Test severe asthma", "test severe asthma"}) {
    SCOPED_TRACE(edited);
    TebSnomedLiteSelectionCombo combo;
    combo.setText(QStringLiteral("asthma"));
    combo.ChangeTimerTick();
    combo.Box()->SetLastSelectedIndex(1);
    combo.Box()->DoItemSelected();
    ASSERT_EQ(combo.SelectedConcept()->GetIdentifier(), "90010006");
    combo.setText(QString::fromUtf8(edited));
    const TRef<IHL7CE> concept_ = combo.SelectedConcept();
    EXPECT_EQ(concept_->GetIdentifier(), "");
    EXPECT_EQ(concept_->GetText(), edited) << "the words as typed";
    EXPECT_EQ(combo.text().toStdString(), edited);
  }
}

TEST_F(TSnomedLiteComboTest, SetNewCEShowsAConceptWithoutSearching) {
  int concepts = 0;
  Combo.OnNewConcept = [&](QObject*) { ++concepts; };
  // Setting a concept from code fills in the text and fires OnNewConcept once, but must not start
  // the timer, or the text just shown would be searched for.
  Combo.SetNewCE(MakeRef<TDefaultCE>("90009001", "Test asthma", "SCT", "", "", ""));
  EXPECT_EQ(Combo.text().toStdString(), "Test asthma");
  EXPECT_FALSE(Combo.ChangeTimer().isActive());
  EXPECT_EQ(concepts, 1);
  EXPECT_EQ(Combo.SelectedConcept()->GetIdentifier(), "90009001");
  EXPECT_TRUE(Combo.HaveValue());
}

TEST_F(TSnomedLiteComboTest, TopLevelConceptSearchesAChangedHierarchyAtOnce) {
  Combo.SetTopLevelConcept(TsmTopLevelConcept::tlNull);
  Combo.SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 0) << "no filter: only stored";
  TypeAndPause("test heart");
  ASSERT_EQ(Server->Calls("SNOMED_LITE"), 1);
  EXPECT_EQ(QRDField(11), "71388002") << LastQRD();
  Combo.SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 1) << "the same hierarchy does nothing";
  // With a filter in place, a different hierarchy searches at once: no tick is called here, yet
  // the call count rises to 2 and the filter text is kept.
  Combo.SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 2);
  EXPECT_EQ(QRDField(11), "404684003") << LastQRD();
  EXPECT_EQ(Combo.LastFilter(), "test heart");
}

TEST_F(TSnomedLiteComboTest, SetupWithQueryRestrictsTheSearchToItsParents) {
  struct TCase {
    std::vector<std::pair<const char*, bool>> Relations;
    const char* Codes;
  };
  // The flag marks a negated relation. Such parents are left out, and the others are joined in
  // order with a comma and a space: of three codes with the middle one negated, the first and
  // third remain.
  const TCase cases[] = {
      {{{"90008009", false}, {"90005007", true}, {"90011005", false}}, "90008009, 90011005"},
      {{{"90008009", false}, {"90005007", true}}, "90008009"},
  };
  for (const TCase& c : cases) {
    TebSnomedLiteSelectionCombo combo;
    auto query = MakeRef<TsmQuery>();
    for (const auto& [code, negated] : c.Relations) query->AddChildof(code, negated);
    query->SetSearchString("test");
    combo.SetupWithQuery(query);
    EXPECT_EQ(combo.ChildofCodes(), c.Codes);
    // The query's search string becomes the current filter without anything being typed.
    EXPECT_EQ(combo.LastFilter(), "test");
  }
  auto query = MakeRef<TsmQuery>();
  query->AddChildof("90008009", false);
  Combo.SetupWithQuery(query);
  TypeAndPause("test");
  // Parent codes change the form of the request: the search text gets a CHILD_OF prefix, and
  // QRD-11 carries the parents where the test above found the hierarchy.
  EXPECT_EQ(QRDField(9), "CHILD_OF^test") << LastQRD();
  EXPECT_EQ(QRDField(11), "90008009") << LastQRD();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Test asthma", "Test severe asthma"}));

  TebSnomedLiteSelectionCombo byHierarchy;
  auto procedures = MakeRef<TsmQuery>();
  // A query can name a hierarchy by its code instead of listing parents; the combo turns the code
  // into the matching enum value and leaves its parent list empty.
  procedures->SetParentTopLevelConcept("71388002");
  byHierarchy.SetupWithQuery(procedures);
  EXPECT_EQ(byHierarchy.TopLevelConcept(), TsmTopLevelConcept::tlProcedure);
  EXPECT_EQ(byHierarchy.ChildofCodes(), "");
}

TEST_F(TSnomedLiteComboTest, AFailingSearchIsLoggedAndTriedAgain) {
  Server->SetReplyFor("SNOMED_LITE", std::string(TFakeTerminologyServer::kReplyHeader) +
                                         "MSA|AE|R1|Search failed\r");
  TypeAndPause("asthma");
  EXPECT_EQ(Combo.Count(), 0);
  // The failed text is not remembered as the last filter. If it were, the next tick would take
  // "asthma" as unchanged and never try again.
  EXPECT_EQ(Combo.LastFilter(), "");
  EXPECT_FALSE(Log->LinesWith("ChangeTimerTick").empty());
  Server->SetReplyFor("SNOMED_LITE", "");
  Combo.ChangeTimerTick();
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 2) << "the same text searches again";
  EXPECT_EQ(Combo.Count(), 2);
}

class TSnomedFragmentComboTest : public TTerminologyUiTest {};

TEST_F(TSnomedFragmentComboTest, FiltersTheNamedValueSet) {
  TebSnomedFragmentSelectionCombo combo;
  EXPECT_EQ(combo.ChangeTimer().interval(), 200);
  combo.SetFragmentName("Severities");
  combo.setText("MO");
  ASSERT_TRUE(combo.ChangeTimer().isActive());
  combo.ChangeTimerTick();
  ASSERT_EQ(combo.Count(), 3);
  EXPECT_EQ(combo.ResultSet()->GetDisplayText(0), "Moderate to severe");
  // The example used for the popup's width has 18 letters, as many as there are characters in
  // "Moderate to severe".
  EXPECT_EQ(combo.PopupWidthMaxExample(), std::string(18, 'X'));
  EXPECT_EQ(combo.GetStatusText(0), "Synonyms required here!");
  // An index of -1, as with no row selected, gives an empty status instead of an error.
  EXPECT_EQ(combo.GetStatusText(-1), "");
  EXPECT_EQ(Server->TotalCalls(), 0);

  EXPECT_THROW(combo.SetFragmentName("Occupations"), Exception);
  EXPECT_EQ(combo.FragmentName(), "Severities");
  EXPECT_EQ(combo.ResultSet()->Count(), 3) << "the earlier rows are kept";

  // The match ignores case but needs the whole text: "moderate" finds "Moderate" and not "Moderate
  // to severe". Without a match the words come back with an empty identifier.
  TRef<IHL7CE> matched = combo.ResultSetValueMatchingText("moderate");
  EXPECT_EQ(matched->GetIdentifier(), "6736007");
  EXPECT_EQ(matched->GetText(), "Moderate");
  TRef<IHL7CE> unmatched = combo.ResultSetValueMatchingText("Slightly off");
  EXPECT_EQ(unmatched->GetIdentifier(), "");
  EXPECT_EQ(unmatched->GetText(), "Slightly off");
}

TEST_F(TSnomedFragmentComboTest, RegisteredAsTheSpecialtyChooser) {
  // Registration decides which widget CreateSnomedFragmentChooser builds, and it outlasts this
  // test's objects, so it is undone at the end.
  RegisterTerminologyUI();
  QWidget form;
  std::unique_ptr<ISnomedFragmentChooser> chooser = CreateSnomedFragmentChooser("Providers", &form);
  ASSERT_NE(dynamic_cast<TebSnomedFragmentSelectionCombo*>(chooser->Widget()), nullptr);
  int changes = 0;
  // The callback is set before SetNewCE so that the change made from code is counted too.
  chooser->SetOnChange([&] { ++changes; });
  TRef<IHL7CE> dentist = chooser->ResultSetValueMatchingText("dentist");
  ASSERT_NE(dentist, nullptr);
  EXPECT_EQ(dentist->GetIdentifier(), "106289002");
  chooser->SetNewCE(dentist);
  EXPECT_EQ(chooser->Text(), "Dentist");
  EXPECT_GT(changes, 0);
  EXPECT_EQ(chooser->GetSelectedConcept()->GetIdentifier(), "106289002");
  // Blank text gives null here, unlike unknown words in the test above, so a caller has to check
  // the result before using it.
  EXPECT_EQ(chooser->ResultSetValueMatchingText("  "), nullptr);
  UnregisterTerminologyUI();
  // Once unregistered, the same call still returns a chooser, but its widget is no longer this
  // combo, so the cast yields null.
  EXPECT_EQ(dynamic_cast<TebSnomedFragmentSelectionCombo*>(
                CreateSnomedFragmentChooser("Providers", &form)->Widget()),
            nullptr);
}

}  // namespace
}  // namespace halyard
