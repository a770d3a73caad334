/*
 * Exercises the combo over the embedded SNOMED CT subset and TSnomedControl, which hosts one inner
 * control chosen from the settings, the top-level concept and the drug and allergy flags. The
 * subset comes from a test file registered as a virtual file and is shared by the combos, each
 * filtering it by its own procedure flag. Settings and subset are both held once read, so a test
 * changes the source, releases the held copy and only then makes or updates a control. When the
 * inner control is replaced, the selected concept moves to the new one, and choices made inside
 * are reported through the outer control.
 */
#include "terminology_ui/SnomedControl.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TerminologyUiTestSupport.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebSnomedEmbedded.h"
#include "terminology_ui/DrugConceptCombos.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "terminology_ui/SnomedSelectionCombos.h"

namespace halyard {
namespace {

// The subset from the synthetic test file, as the site's virtual file.
class TSnomedControlTest : public TTerminologyUiTest {
 protected:
  void SetUp() override {
    TTerminologyUiTest::SetUp();
    // A subset loaded earlier is dropped, so the next use reads the file registered below.
    ReleaseEmbeddedSnomedLookup();
    // The test data is copied into the test's own folder. One test later overwrites this copy
    // under the same name, which must not touch the original.
    GetClientHL7Files()->AddVirtualFile(
        kEmbeddedSnomedFile,
        Folder.Write("EmbeddedSnomed.csv", ReadAll(TerminologyData("EmbeddedSnomedTest.csv"))),
        "");
  }
  void TearDown() override {
    // The factory installed by a test refers to that test's local variables, so it may not outlive
    // the test. The subset is released as well because SetNewCE can add concepts to it.
    SetDrugConceptComboFactory(nullptr);
    ReleaseEmbeddedSnomedLookup();
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
  // A file that cannot be opened gives an empty string and no error, so a wrong path shows up
  // later as a subset without terms.
  static std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Stores both flags and then drops the configuration already read, without which the old values
  // would stay in force. Call it before the control under test chooses its inner control.
  void Settings(bool serverLite, bool embedded) {
    Storage->Set("SNOMED", "SERVER_SNOMEDLITE", serverLite ? "1" : "0");
    Storage->Set("SNOMED", "USE_EMBEDDED", embedded ? "1" : "0");
    ReleaseFrameworkConfig();
  }
  // Collects the text the list would display for each match, by asking the box for column 0 of
  // every row.
  static std::vector<std::string> Rows(TebSnomedSelectionCombo& combo) {
    std::vector<std::string> rows;
    for (int i = 0; i < combo.Count(); ++i) {
      std::string text;
      combo.Box()->DoNeedDisplayText(i, 0, text);
      rows.push_back(text);
    }
    return rows;
  }
  static TRef<IHL7CE> CE(const char* id, const char* text, const char* system = "SCT") {
    return MakeRef<TDefaultCE>(id, text, system, "", "", "");
  }
};

TEST_F(TSnomedControlTest, SubsetComboFindsFindingsBySynonym) {
  TebSnomedSelectionCombo combo;
  combo.setText("bed");
  // The typed text matches the synonym "bed sores", yet the row displays the preferred term. The
  // synonym is available separately as the status text.
  EXPECT_EQ(Rows(combo), (std::vector<std::string>{"Decubitus ulcer"}));
  EXPECT_EQ(combo.GetStatusText(0), "bed sores");
  // Choosing takes two steps here: the index names the row, and DoItemSelected then accepts it and
  // calls OnNewConcept.
  combo.Box()->SetLastSelectedIndex(0);
  int chosen = 0;
  combo.OnNewConcept = [&](QObject*) { ++chosen; };
  combo.Box()->DoItemSelected();
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(combo.SelectedConcept()->GetIdentifier(), "90030001");
  EXPECT_EQ(combo.text().toStdString(), "Decubitus ulcer");

  TebSnomedSelectionCombo procedures;
  procedures.SetProcedureCode(true);
  procedures.setText("bed");
  EXPECT_EQ(Rows(procedures), (std::vector<std::string>{"Bed bath procedure"}));
  // The first combo is read again after the second has searched the same text, to show that the
  // procedure flag of one does not change the other's matches.
  EXPECT_EQ(Rows(combo), (std::vector<std::string>{"Decubitus ulcer"}))
      << "each combo applies its own flag to the shared subset";
}

// The subset's list chooses on a single click too, and a text edited after the choice drops the
// term.
TEST_F(TSnomedControlTest, SubsetComboChoosesOnAClickAndForgetsTheTermOnAnEdit) {
  TebSnomedSelectionCombo combo;
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.setText(QStringLiteral("be"));
  combo.setText(QStringLiteral("bed"));
  ASSERT_TRUE(combo.PopupShowing());
  QListView* list = combo.VST();
  // The click position is computed from the list's geometry, so the popup has to be on screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 0)).center());
  EXPECT_EQ(combo.SelectedConcept()->GetIdentifier(), "90030001");
  EXPECT_EQ(combo.text().toStdString(), "Decubitus ulcer");
  EXPECT_FALSE(combo.PopupShowing());
  // The edits cover text added, text replaced and one character removed. Even the last, still a
  // prefix of the term, no longer stands for the chosen concept.
  for (const char* edited : {"Decubitus ulcer 2", "2", "Decubitus ulce"}) {
    SCOPED_TRACE(edited);
    // The concept is set again in each round because the previous edit dropped it.
    combo.SetNewCE(CE("90030001", "Decubitus ulcer"));
    ASSERT_EQ(combo.SelectedConcept()->GetIdentifier(), "90030001");
    combo.setText(QString::fromUtf8(edited));
    // Without a choice SelectedConcept still returns an element, one with an empty identifier,
    // while the typed text stays in the box.
    EXPECT_EQ(combo.SelectedConcept()->GetIdentifier(), "");
    EXPECT_EQ(combo.text().toStdString(), edited);
  }
}

TEST_F(TSnomedControlTest, SetNewCEMakesAStoredSnomedConceptSelectable) {
  TebSnomedSelectionCombo combo;
  combo.SetNewCE(CE("90030020", "Test chilblains"));
  EXPECT_EQ(combo.text().toStdString(), "Test chilblains");
  combo.SetNewCE(CE("1234-5", "Test chill score", "LN"));
  // The box still shows "Test chill score", so it is emptied before the new search text goes in.
  combo.setText("");
  combo.setText("chil");
  // "chil" occurs in both texts given above, but only the concept coded SCT was added to the
  // subset. The LN one could be set and displayed without becoming a match.
  EXPECT_EQ(Rows(combo), (std::vector<std::string>{"Test chilblains"}));
}

TEST_F(TSnomedControlTest, UpdateControlChoosesTheInnerControl) {
  struct TCase {
    const char* Name;
    bool ServerLite;
    bool LocalData;
    bool Embedded;
    TsmTopLevelConcept TopLevel;
    bool Drug;
    bool Allergy;
    TSnomedControlKind Kind;
  };
  // The cases fix the order of precedence: drug, allergy, the subset for findings and procedures,
  // SNOMED Lite from server or local data, and last the look-up combo. A substance with the subset
  // switched on, for example, skips the subset and gets SnomedLite if the server offers it,
  // otherwise LookupCombo.
  const TCase cases[] = {
      {"server lite", true, false, false, TsmTopLevelConcept::tlClinicalFinding, false, false,
       TSnomedControlKind::SnomedLite},
      {"local data", false, true, false, TsmTopLevelConcept::tlClinicalFinding, false, false,
       TSnomedControlKind::SnomedLite},
      // The subset, once chosen, answers its hierarchies before the server or the database.
      {"embedded finding with server lite", true, false, true,
       TsmTopLevelConcept::tlClinicalFinding, false, false, TSnomedControlKind::EmbeddedSubset},
      {"embedded procedure with local data", false, true, true, TsmTopLevelConcept::tlProcedure,
       false, false, TSnomedControlKind::EmbeddedSubset},
      {"embedded, a substance with server lite", true, false, true,
       TsmTopLevelConcept::tlSubstance, false, false, TSnomedControlKind::SnomedLite},
      {"embedded finding", false, false, true, TsmTopLevelConcept::tlClinicalFinding, false,
       false, TSnomedControlKind::EmbeddedSubset},
      {"embedded procedure", false, false, true, TsmTopLevelConcept::tlProcedure, false, false,
       TSnomedControlKind::EmbeddedSubset},
      {"embedded substance", false, false, true, TsmTopLevelConcept::tlSubstance, false, false,
       TSnomedControlKind::LookupCombo},
      {"no embedded", false, false, false, TsmTopLevelConcept::tlClinicalFinding, false, false,
       TSnomedControlKind::LookupCombo},
      {"drug first", true, false, false, TsmTopLevelConcept::tlClinicalFinding, true, true,
       TSnomedControlKind::Drug},
      {"allergy", true, false, false, TsmTopLevelConcept::tlClinicalFinding, false, true,
       TSnomedControlKind::Allergy},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings(c.ServerLite, c.Embedded);
    // With the server flag off, the mere presence of a local database is what selects SnomedLite.
    if (c.LocalData) SnomedLiteManager()->BuildDatabase(TerminologyData("snomedlite"));
    TSnomedControl control;
    // Construction makes no inner control; the setters below do, each choosing again from the
    // state so far. Only the result after the last setter is compared.
    EXPECT_EQ(control.CurrentControl(), TSnomedControlKind::None) << "nothing made yet";
    control.SetTopLevelConcept(c.TopLevel);
    control.SetMIMSDrug(c.Drug);
    control.SetMIMSAllergy(c.Allergy);
    EXPECT_EQ(control.CurrentControl(), c.Kind);
    ASSERT_NE(control.InnerWidget(), nullptr);
    EXPECT_EQ(control.InnerWidget()->parentWidget(), &control);
    // The manager is released before its files are deleted, and the empty folder is made again for
    // the next case. A database left behind would turn later LookupCombo cases into SnomedLite.
    ReleaseSnomedLiteManager();
    std::filesystem::remove_all(Folder.Path() + "/db/");
    std::filesystem::create_directories(Folder.Path() + "/db/");
  }
}

TEST_F(TSnomedControlTest, AnEmptySubsetMeansTheLookupCombo) {
  // Only the header line is left, so the subset loads without terms. The release that follows
  // matters, since otherwise the full subset might still be in use.
  Folder.Write("EmbeddedSnomed.csv", "SNOMED_CODE,SNOMED_TXT,ALT_TEXT,TLC\n");
  ReleaseEmbeddedSnomedLookup();
  Settings(false, true);
  TSnomedControl control;
  // No setter is called in this test, so the choice has to be requested explicitly.
  control.UpdateControl();
  EXPECT_EQ(control.CurrentControl(), TSnomedControlKind::LookupCombo);
}

TEST_F(TSnomedControlTest, AChosenConceptIsCarriedToTheNewControl) {
  Settings(false, true);
  TSnomedControl control;
  // The subset does not serve substances, so the control starts with the look-up combo. Moving to
  // procedures then forces the replacement under test.
  control.SetTopLevelConcept(TsmTopLevelConcept::tlSubstance);
  ASSERT_EQ(control.CurrentControl(), TSnomedControlKind::LookupCombo);
  EXPECT_EQ(control.LookupCombo()->TopLevelConcept(), TsmTopLevelConcept::tlSubstance);
  control.SetSelectedConcept(CE("90030021", "Test bladder washout"));
  control.SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  ASSERT_EQ(control.CurrentControl(), TSnomedControlKind::EmbeddedSubset);
  EXPECT_TRUE(control.SubsetCombo()->ProcedureCode());
  EXPECT_EQ(control.SelectedConcept()->GetIdentifier(), "90030021");
  EXPECT_EQ(control.SubsetCombo()->text().toStdString(), "Test bladder washout");
  // Emptying the box drops the carried term, and the search that follows must find it among the
  // subset's entries.
  control.SubsetCombo()->setText("");
  control.SubsetCombo()->setText("washout");
  EXPECT_EQ(control.SubsetCombo()->Count(), 1) << "added under procedures";

  control.Clear();
  EXPECT_EQ(control.SelectedConcept()->GetIdentifier(), "");
}

// A drug database combo that records how it was asked for.
class TFakeDrugCombo : public IConceptSelectionCombo {
 public:
  // Notes the kind and allergy type in the test's list, for example "allergy:DA". The edit belongs
  // to the Qt parent, which deletes it, so this class needs no destructor.
  TFakeDrugCombo(QWidget* parent, std::vector<std::string>& made, TDrugConceptKind kind,
                 const std::string& allergyType)
      : FEdit(new QLineEdit(parent)) {
    made.push_back((kind == TDrugConceptKind::Allergy ? "allergy:" : "drug:") + allergyType);
  }
  QWidget* Widget() override { return FEdit; }
  void SetNewCE(const TRef<IHL7CE>& ce) override { FConcept = ce; }
  TRef<IHL7CE> SelectedConcept() override {
    if (FConcept) return FConcept;
    // With nothing set, a recognisable concept is returned, so a test can tell that the answer
    // came from this combo.
    return MakeRef<TDefaultCE>("D1", "Test penicillin", "AMT", "", "", "");
  }
  TRef<IHL7CE> ConceptAsShown() const override {
    // The cast is needed because SelectedConcept is not const in the interface; this
    // implementation changes no member.
    return CopiedCE(const_cast<TFakeDrugCombo*>(this)->SelectedConcept());
  }
  void Clear() override { FConcept = nullptr; }
  void SetFocus() override {}
  // The handler is kept in a public member so that a test can call it in place of a user's choice.
  void SetOnNewSelected(std::function<void()> handler) override { Fire = std::move(handler); }
  std::function<void()> Fire;

 private:
  QLineEdit* FEdit;
  TRef<IHL7CE> FConcept;
};

TEST_F(TSnomedControlTest, AllergyModeUsesTheDrugDatabaseCombo) {
  std::vector<std::string> made;
  TFakeDrugCombo* last = nullptr;
  SetDrugConceptComboFactory([&](TDrugConceptKind kind, const std::string& allergyType,
                                 QWidget* parent) {
    auto combo = std::make_unique<TFakeDrugCombo>(parent, made, kind, allergyType);
    // The plain pointer is taken before ownership moves out, as the local unique_ptr is empty
    // afterwards. It lets the test reach the combo but does not own it.
    last = combo.get();
    return std::unique_ptr<IConceptSelectionCombo>(std::move(combo));
  });
  Settings(true, false);
  TSnomedControl control;
  int selected = 0;
  control.OnNewSelected = [&](QObject* sender) {
    EXPECT_EQ(sender, &control);
    ++selected;
  };
  control.UpdateControl();
  ASSERT_EQ(control.CurrentControl(), TSnomedControlKind::SnomedLite);
  // The type is set before the allergy flag because the combo receives it when it is made. The
  // single entry in the list shows that one combo was made, and already with "DA".
  control.SetAllergyType("DA");
  control.SetMIMSAllergy(true);
  ASSERT_EQ(control.CurrentControl(), TSnomedControlKind::Allergy);
  EXPECT_EQ(made, (std::vector<std::string>{"allergy:DA"}));
  EXPECT_EQ(control.SelectedConcept()->GetIdentifier(), "D1");
  // A choice in the inner combo must reach the outer handler once, with the control itself as
  // sender.
  last->Fire();
  EXPECT_EQ(selected, 1);

  // Without a factory the control falls back to a plain edit. What is typed there comes back as an
  // element with text but no identifier.
  SetDrugConceptComboFactory(nullptr);
  control.SetMIMSAllergy(false);
  control.SetMIMSDrug(true);
  ASSERT_EQ(control.CurrentControl(), TSnomedControlKind::Drug);
  auto* edit = dynamic_cast<QLineEdit*>(control.InnerWidget());
  ASSERT_NE(edit, nullptr) << "the free-text stand-in";
  edit->setText("Test aspirin tablets");
  TRef<IHL7CE> typed = control.SelectedConcept();
  EXPECT_EQ(typed->GetIdentifier(), "");
  EXPECT_EQ(typed->GetText(), "Test aspirin tablets");
}

}  // namespace
}  // namespace halyard
