// The allergy entry rows and their list offscreen: what a row writes into its AL1 and reads back,
// the allergen hierarchy each type chooses, the checks the list runs after changes (on a counting
// fake checker), the lists it collects, and the picture conversions.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebControlGrid.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/pages/AllergyInteractionsIntf.h"
#include "history_ui/pages/FraAllergies.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7/IAL1Gen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "parsers/RegisterParsers.h"
#include "support/TestHelpers.h"
#include "terminology/RegisterTerminology.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Counts its checks; raises from Execute while Fail is set.
struct TAllergyCheckCounter {
  int Checks = 0;
  int LastAllergyCount = -1;
  bool Fail = false;
  std::vector<std::string> Interactions{"Penicillin - Amoxil"};
};

class TCountingAllergyChecker : public TebInterfacedObject,
                                public virtual IAllergyInteractionChecker {
 public:
  TCountingAllergyChecker(TAllergyCheckCounter& counter, TRef<IQDAllergies> allergies,
                          const TStringList* excluded)
      : FCounter(counter), FAllergies(std::move(allergies)) {
    if (excluded) FExcluded = *excluded;
  }
  std::int32_t Execute() override {
    if (FCounter.Fail) throw EQDException("drug database unavailable");
    ++FCounter.Checks;
    FCounter.LastAllergyCount = FAllergies ? FAllergies->AL1Count() : -1;
    for (const std::string& line : FCounter.Interactions) FList.Add(line);
    return FList.Count();
  }
  const TStringList& GetInteractionsList() override { return FList; }
  std::string GetasHTML() override {
    return FCounter.Fail ? "<p>" + NotCheckedWarning() + "</p>"
                         : "<p>" + std::to_string(FCounter.Checks) + "</p>";
  }
  std::string GetInteractionString() override { return {}; }
  std::string ExclusionListString() override { return {}; }
  bool GetNotChecked() override { return FCounter.Fail; }
  std::string NotCheckedWarning() override {
    return FCounter.Fail ? "Allergy interactions could not be checked: drug database unavailable"
                         : "";
  }
  TStringList ExcludedList() override { return FExcluded; }

 private:
  TAllergyCheckCounter& FCounter;
  TRef<IQDAllergies> FAllergies;
  TStringList FList;
  TStringList FExcluded;
};

class TRecordingInteractionsDisplay : public IInteractionsDisplay {
 public:
  using IInteractionsDisplay::IInteractionsDisplay;
  void ShowAllergiesOnly(bool value) override { AllergiesOnly = value; }
  void UpdateAllergyInteractionList(const TStringList& interactions) override {
    Shown.clear();
    for (int i = 0; i < interactions.Count(); ++i) Shown.push_back(interactions[i]);
  }
  void UpdateExcludedDrugList(const TStringList* excluded) override {
    Excluded = excluded ? excluded->Count() : -1;
  }
  void HidePopup() override { ++Hidden; }
  void AllergyInteractionsNotChecked(const std::string& warning) override {
    NotChecked = warning;
  }
  bool AllergiesOnly = false;
  std::string NotChecked;
  std::vector<std::string> Shown;
  int Excluded = -2;
  int Hidden = 0;
};

class AllergyFrames : public ::testing::Test {
 protected:
  AllergyFrames() { EnsureApplication(); }
  void SetUp() override {
    FFramework = std::make_unique<TUiFramework>([] {
      RegisterXML();
      RegisterTerminology();
      RegisterLookupTables();
      RegisterHL7Registrar();
    });
    // The date edit reads what is typed through the date-entry grammar.
    RegisterParsers();
    RegisterHL7();
    RegisterHistoryUI();
    // Types and severities come from the look-up tables' built-in tables 127 and 128.
    SetAllergyInteractionCheckerFactory(
        [this](const TRef<IInterface>&, const TStringList* excluded,
               const TRef<IQDAllergies>& allergies) {
          return TRef<IAllergyInteractionChecker>(
              MakeRef<TCountingAllergyChecker>(FCounter, allergies, excluded));
        });
    SetInteractionsDisplayFactory([this](QWidget* parent) {
      FDisplay = new TRecordingInteractionsDisplay(parent);
      return FDisplay;
    });
    SetInteractionsHTMLWindow(
        [this](const std::string& caption, const std::string& html, QWidget* asker) {
          FWindows.push_back(caption + "|" + html);
          FAskers.emplace_back(asker);
        });
  }
  void TearDown() override {
    FList.reset();
    FGrid.reset();
    SetAllergyInteractionCheckerFactory(nullptr);
    SetInteractionsDisplayFactory(nullptr);
    SetInteractionsHTMLWindow(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseFrameworkConfig();
    FFramework.reset();
  }
  static TRef<IHL7CE> CE(const char* id, const char* text, const char* system) {
    return MakeRef<TDefaultCE>(id, text, system, "", "", "");
  }
  TfrAllergyList* List() {
    if (!FList) {
      FList = std::make_unique<TfrAllergyList>();
      FList->SetBasePath("ALLERGY");
      FList->resize(700, 400);
      FList->show();
    }
    return FList.get();
  }
  TfrAllergies* NewFrame() {
    if (!FGrid) {
      FGrid = std::make_unique<TebControlGrid>();
      FGrid->SetPanelClassName(kAllergiesPanelClass);
    }
    auto* row =
        dynamic_cast<TebAllergiesPanel*>(FGrid->Add("." + std::to_string(FGrid->Count()), 0));
    return row ? row->Frame() : nullptr;
  }
  // Chooses the allergen as the user would: shown, then told.
  static void ChooseAllergen(TfrAllergies* frame, const TRef<IHL7CE>& allergen) {
    frame->edAllergyTo->SetSelectedConcept(allergen);
    if (frame->edAllergyTo->OnNewSelected) frame->edAllergyTo->OnNewSelected(frame->edAllergyTo);
  }
  static void Fill(TfrAllergies* frame, const char* type, const TRef<IHL7CE>& allergen,
                   const char* severity, const char* date, const char* reactions) {
    frame->edAllergyType->SetHL7Code(type);
    frame->AllergyTypeChanged();
    if (allergen) ChooseAllergen(frame, allergen);
    frame->edSeverity->SetHL7Code(severity);
    frame->eddate->setText(QString::fromUtf8(date));
    frame->edReaction->setPlainText(QString::fromUtf8(reactions));
  }
  static TRef<IAL1> AL1(const char* type, const TRef<IHL7CE>& allergen) {
    TRef<IAL1> al1 = Supports<IAL1>(THL7ComboBase::SegmentHolder("AL1"));
    al1->SetAllergy_Type(CE(type, "", ""));
    al1->setAllergy_Code_Mnemonic_Description(allergen);
    return al1;
  }
  bool WaitForChecks(int count) {
    return QTest::qWaitFor([&] { return FCounter.Checks >= count; }, 2000);
  }

  std::unique_ptr<TUiFramework> FFramework;
  std::unique_ptr<TebControlGrid> FGrid;
  std::unique_ptr<TfrAllergyList> FList;
  TAllergyCheckCounter FCounter;
  TRecordingInteractionsDisplay* FDisplay = nullptr;
  std::vector<std::string> FWindows;
  std::vector<QWidget*> FAskers;
};

TEST_F(AllergyFrames, EntriesWrittenAsAL1Fields) {
  const struct {
    const char* Name;
    const char* Type;
    TRef<IHL7CE> Allergen;
    const char* Severity;
    const char* Date;
    const char* Reactions;
    bool Written;
    const char* TypeCode;
    const char* TypeText;
    const char* AllergenSystem;
    std::vector<std::string> WrittenReactions;
  } cases[] = {
      {"food allergy without allergen", "FA", nullptr, "SV", "", "", false, "", "", "", {}},
      {"no type", "", CE("91936005", "Penicillin", "SCT"), "", "", "", false, "", "", "", {}},
      {"drug database product",
       "MIMS_Prod",
       CE("1234", "Amoxil", "MIMS_Prod"),
       "MO",
       "1/2/2020",
       "Rash",
       true,
       "DA",
       "Drug allergy",
       "MIMS_Prod",
       {"Rash"}},
      {"blank middle reaction line",
       "FA",
       CE("227493005", "Cashew nut", "SCT"),
       "SV",
       "",
       "Hives\n   \nSwelling",
       true,
       "FA",
       nullptr,
       "SCT",
       {"Hives", "Swelling"}},
      {"reactions kept as typed",
       "MA",
       CE("256259004", "Pollen", "SCT"),
       "",
       "",
       " Sneezing\n\nItchy eyes ",
       true,
       "MA",
       nullptr,
       "SCT",
       {" Sneezing", "Itchy eyes "}},
      {"drug allergy",
       "DA",
       CE("91936005", "Penicillin", "SCT"),
       "",
       "",
       "",
       true,
       "DA",
       nullptr,
       "SCT",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrAllergies* frame = NewFrame();
    ASSERT_NE(frame, nullptr);
    Fill(frame, c.Type, c.Allergen, c.Severity, c.Date, c.Reactions);
    const TRef<IAL1> al1 = frame->GetAL1();
    ASSERT_EQ(static_cast<bool>(al1), c.Written);
    if (!al1) continue;
    EXPECT_EQ(al1->GetAllergy_Type()->GetIdentifier(), c.TypeCode);
    // The segment names a table type itself; only the drug-database kinds carry their own text.
    if (c.TypeText) {
      EXPECT_EQ(al1->GetAllergy_Type()->GetText(), c.TypeText);
    }
    EXPECT_EQ(al1->getAllergy_Code_Mnemonic_Description()->GetIdentifier(),
              c.Allergen->GetIdentifier());
    EXPECT_EQ(al1->getAllergy_Code_Mnemonic_Description()->GetNameOfCodingSystem(),
              c.AllergenSystem);
    EXPECT_EQ(al1->GetAllergy_Severity()->GetIdentifier(), c.Severity);
    std::vector<std::string> reactions;
    for (int i = 0; i < al1->Allergy_Reaction_count(); ++i)
      reactions.push_back(al1->getAllergy_Reaction(i));
    EXPECT_EQ(reactions, c.WrittenReactions);
  }
}

TEST_F(AllergyFrames, DateWrittenAsYYYYMMDD) {
  TfrAllergies* frame = NewFrame();
  Fill(frame, "FA", CE("91936005", "Penicillin", "SCT"), "MI", "15/03/2021", "");
  const TRef<IAL1> al1 = frame->GetAL1();
  ASSERT_TRUE(al1);
  EXPECT_EQ(al1->getIdentification_Date(), "20210315");
}

TEST_F(AllergyFrames, ReadingBackShowsTheEntry) {
  // A drug-database product comes back as "DA" with the product's coding system.
  TfrAllergies* written = NewFrame();
  Fill(written, "MIMS_Prod", CE("1234", "Amoxil", "MIMS_Prod"), "MO", "1/2/2020", "Rash\nFever");
  const TRef<IAL1> al1 = written->GetAL1();
  ASSERT_TRUE(al1);
  TfrAllergies* read = NewFrame();
  read->SetAL1(al1);
  EXPECT_EQ(read->edAllergyType->HL7Code(), "MIMS_Prod");
  EXPECT_TRUE(read->edAllergyTo->MIMSAllergy());
  EXPECT_EQ(read->edAllergyTo->SelectedConcept()->GetIdentifier(), "1234");
  EXPECT_EQ(read->edSeverity->HL7Code(), "MO");
  EXPECT_EQ(read->eddate->HL7DateTime(), "20200201");
  EXPECT_EQ(read->edReaction->toPlainText().toStdString(), "Rash\nFever");
  const TRef<IAL1> again = read->GetAL1();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetAllergy_Type()->GetIdentifier(), "DA");
  EXPECT_EQ(again->getAllergy_Code_Mnemonic_Description()->GetNameOfCodingSystem(), "MIMS_Prod");

  // "GS" marks a drug-database allergy: the allergen control reads in that mode, and a
  // drug-database allergen is written back as a drug allergy.
  TfrAllergies* legacy = NewFrame();
  legacy->SetAL1(AL1("GS", CE("77", "Sulfonamides", "MIMS_SC")));
  EXPECT_TRUE(legacy->edAllergyTo->MIMSAllergy());
  EXPECT_EQ(legacy->edAllergyTo->SelectedConcept()->GetText(), "Sulfonamides");
  ASSERT_TRUE(legacy->GetAL1());
  EXPECT_EQ(legacy->GetAL1()->GetAllergy_Type()->GetIdentifier(), "DA");
  TfrAllergies* bare = NewFrame();
  bare->SetAL1(AL1("GS", CE("91936005", "Penicillin", "SCT")));
  EXPECT_TRUE(bare->edAllergyTo->MIMSAllergy());
  EXPECT_EQ(bare->edAllergyType->currentIndex(), -1);
}

TEST_F(AllergyFrames, TypeTheTableLacksIsKept) {
  TfrAllergies* frame = NewFrame();
  frame->SetAL1(AL1("XX", CE("256259004", "Pollen", "SCT")));
  EXPECT_EQ(frame->edAllergyType->HL7Code(), "XX");
  ASSERT_TRUE(frame->GetAL1());
  EXPECT_EQ(frame->GetAL1()->GetAllergy_Type()->GetIdentifier(), "XX");
  EXPECT_GE(frame->edAllergyType->IndexOfHL7Code("DA"), 0) << "drug allergy is always offered";
}

TEST_F(AllergyFrames, TypeChoosesTheAllergenHierarchy) {
  const struct {
    const char* Type;
    bool DrugDatabase;
    const char* ChildOf;
  } cases[] = {
      {"DA", false, "414053005"}, {"FA", false, "414284002"}, {"MA", false, "406455002"},
      {"MIMS_SC", true, ""},      {"MIMS_Gen", true, ""},     {"EA", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    TfrAllergies* frame = NewFrame();
    frame->edAllergyType->SetHL7Code(c.Type);
    frame->AllergyTypeChanged();
    EXPECT_EQ(frame->edAllergyTo->MIMSAllergy(), c.DrugDatabase);
    if (!c.DrugDatabase) {
      EXPECT_EQ(frame->edAllergyTo->ChildOf(), c.ChildOf);
    }
    EXPECT_EQ(frame->edAllergyTo->TopLevelConcept(), TsmTopLevelConcept::tlSubstance);
  }
  // Leaving a drug-database type switches that mode off again.
  TfrAllergies* frame = NewFrame();
  frame->edAllergyType->SetHL7Code("MIMS_Prod");
  frame->AllergyTypeChanged();
  frame->edAllergyType->SetHL7Code("FA");
  frame->AllergyTypeChanged();
  EXPECT_FALSE(frame->edAllergyTo->MIMSAllergy());
  EXPECT_EQ(frame->edAllergyTo->ChildOf(), "414284002");
}

TEST_F(AllergyFrames, SameTypeTwiceKeepsTheAllergen) {
  TfrAllergies* frame = NewFrame();
  frame->edAllergyType->SetHL7Code("FA");
  frame->AllergyTypeChanged();
  ChooseAllergen(frame, CE("227493005", "Cashew nut", "SCT"));
  frame->edAllergyType->SetHL7Code("FA");
  frame->AllergyTypeChanged();
  EXPECT_EQ(frame->edAllergyTo->SelectedConcept()->GetIdentifier(), "227493005");
  // Another type that forces the substance hierarchy again keeps it too: it already is one.
  frame->edAllergyType->SetHL7Code("MA");
  frame->AllergyTypeChanged();
  EXPECT_EQ(frame->edAllergyTo->SelectedConcept()->GetIdentifier(), "227493005");
}

// Every caption of a row stays on the screen whether the row has the focus or not: one filled and
// left still says what its type and its allergen are.
TEST_F(AllergyFrames, ARowKeepsItsCaptionsWhenTheFocusLeavesIt) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  TebControlGrid* grid = new TebControlGrid(&window);
  grid->SetPanelClassName(kAllergiesPanelClass);
  layout->addWidget(grid, 1);
  auto* elsewhere = new QLineEdit(&window);
  layout->addWidget(elsewhere);
  auto* row = dynamic_cast<TebAllergiesPanel*>(grid->Add(".0", 0));
  ASSERT_NE(row, nullptr);
  TfrAllergies* frame = row->Frame();
  window.resize(700, 300);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto captions = [frame] {
    std::vector<std::string> shown;
    for (QLabel* label : {frame->lbType, frame->lbSnomed})
      if (label->isVisibleTo(frame->window())) shown.push_back(label->text().toStdString());
    return shown;
  };
  const std::vector<std::string> both = {"Allergy Type:", "Allergy To:"};
  EXPECT_EQ(captions(), both) << "an empty row";
  frame->edAllergyType->setFocus();
  Fill(frame, "DA", CE("91936005", "Penicillin", "SCT"), "", "", "");
  EXPECT_EQ(captions(), both) << "while the row has the focus";
  elsewhere->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }, 2000));
  EXPECT_EQ(captions(), both) << "the row filled and left";
  frame->edAllergyTo->SetFocus();
  elsewhere->setFocus();
  EXPECT_EQ(captions(), both) << "left from the allergen";
}

TEST_F(AllergyFrames, CollapsedAndExpandedRows) {
  TfrAllergies* frame = NewFrame();
  EXPECT_FALSE(frame->Expanded());
  EXPECT_EQ(frame->height(), TfrAllergies::kCollapsedHeight);
  EXPECT_EQ(frame->parentWidget()->height(), TfrAllergies::kCollapsedHeight);
  EXPECT_TRUE(frame->edReaction->isHidden());
  frame->ExpandClicked();
  EXPECT_TRUE(frame->Expanded());
  EXPECT_EQ(frame->height(), TfrAllergies::kExpandedHeight);
  EXPECT_EQ(frame->parentWidget()->height(), TfrAllergies::kExpandedHeight);
  EXPECT_FALSE(frame->edReaction->isHidden());
  EXPECT_TRUE(frame->imgCollapsed->isHidden());
  EXPECT_EQ(frame->edReaction->toolTip().toStdString(),
            "To add multiple reactions, enter each reaction on a new line.");
  frame->CollapseClicked();
  EXPECT_EQ(frame->height(), TfrAllergies::kCollapsedHeight);
}

TEST_F(AllergyFrames, QuickSelectionsRunOneCheck) {
  TfrAllergyList* list = List();
  ASSERT_NE(FDisplay, nullptr);
  EXPECT_TRUE(FDisplay->AllergiesOnly);
  TebAllergiesPanel* row = list->AddPanel(AL1("FA", CE("227493005", "Cashew nut", "SCT")));
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(list->tmInteractions->isActive()) << "loading a row starts no check";
  for (const char* code : {"256349002", "227493005", "102263004"})
    ChooseAllergen(row->Frame(), CE(code, "Nut", "SCT"));
  ASSERT_TRUE(WaitForChecks(1));
  QTest::qWait(3 * kAllergyCheckDelayMs);
  EXPECT_EQ(FCounter.Checks, 1);
  EXPECT_EQ(FCounter.LastAllergyCount, 1);
  EXPECT_EQ(FDisplay->Shown, std::vector<std::string>{"Penicillin - Amoxil"});
  EXPECT_EQ(FDisplay->Excluded, -1);
  EXPECT_EQ(list->AllergyInteractionHTML(), "<p>1</p>");

  // The full details open the report under the program's caption, over the list that asked.
  FDisplay->OnShowFullAllergyInteractionDetails();
  EXPECT_EQ(FWindows, std::vector<std::string>{"MIMS Interactions|<p>1</p>"});
  EXPECT_EQ(FAskers, std::vector<QWidget*>{list});
  list->HideInteractionsPopUp();
  EXPECT_EQ(FDisplay->Hidden, 1);

  // Add, delete and the end of an update each run the check again.
  list->AddItem();
  ASSERT_TRUE(WaitForChecks(2));
  list->ebControlGrid1->SetItemIndex(1);
  list->DeleteSelected();
  ASSERT_TRUE(WaitForChecks(3));
  list->BeginUpdate();
  list->EndUpdate();
  ASSERT_TRUE(WaitForChecks(4));
}

TEST_F(AllergyFrames, FailedCheckShowsNotCheckedOnTheBoxAndTheFullReport) {
  TfrAllergyList* list = List();
  list->SetExcludedDrugAndAllergyListCallBack([] {
    auto excluded = std::make_unique<TStringList>();
    excluded->Add("Amoxil");
    return excluded;
  });
  list->AddPanel(AL1("FA", CE("227493005", "Cashew nut", "SCT")));
  list->RefreshInteractions();
  EXPECT_EQ(FCounter.Checks, 1);
  EXPECT_EQ(FDisplay->Excluded, 1);
  FCounter.Fail = true;
  FCounter.Interactions = {"other"};
  list->RefreshInteractions();
  EXPECT_EQ(FDisplay->Shown, std::vector<std::string>{"Penicillin - Amoxil"});
  EXPECT_EQ(FDisplay->NotChecked,
            "Allergy interactions could not be checked: drug database unavailable")
      << "a failed check is never shown as an old count";
  EXPECT_EQ(list->AllergyInteractionHTML(),
            "<p>Allergy interactions could not be checked: drug database unavailable</p>")
      << "the report never shows the earlier check's result";
  EXPECT_FALSE(FFramework->Log().LinesWith("TfrAllergyList.CheckAllergyInteractions").empty());
}

TEST_F(AllergyFrames, WithoutACheckerNothingRunsAndNothingShows) {
  SetAllergyInteractionCheckerFactory(nullptr);
  SetInteractionsDisplayFactory(nullptr);
  TfrAllergyList* list = List();
  list->AddPanel(AL1("FA", CE("227493005", "Cashew nut", "SCT")));
  list->RefreshInteractions();
  EXPECT_FALSE(list->InteractionsDisplay->isVisible());
  EXPECT_EQ(FCounter.Checks, 0);
}

TEST_F(AllergyFrames, CollectedListsLeaveOutInvalidEntries) {
  TfrAllergyList* list = List();
  list->AddPanel(AL1("FA", CE("227493005", "Cashew nut", "SCT")));
  list->AddPanel(AL1("DA", CE("91936005", "Penicillin", "SCT")));
  list->AddPanel(AL1("FA", CE("", "", "")));              // no allergen
  list->AddPanel(AL1("MA", CE("256259004", "", "SCT")));  // no concept text
  list->AddPanel(AL1("EA", CE("256259004", "Pollen", "SCT")));
  TebAllergiesPanel* undated = list->AddPanel(AL1("MA", CE("3", "Latex", "SCT")));
  undated->Frame()->eddate->setText(QStringLiteral("not a date"));
  ASSERT_EQ(list->Count(), 6);

  const TRef<IQDAllergies> allergies = list->GetAllergyList();
  ASSERT_EQ(allergies->AL1Count(), 3);
  const std::vector<std::string> setIDs = {"1", "2", "5"};
  for (int i = 0; i < 3; ++i) {
    allergies->SetAL1Index(i);
    EXPECT_EQ(allergies->GetAL1()->getSet_ID_AL1(), setIDs[static_cast<std::size_t>(i)]);
  }
  EXPECT_FALSE(list->RetrieveAL1(2));
  EXPECT_EQ(list->RetrieveAL1(4)->getSet_ID_AL1(), "5");

  TStringList nonDrug;
  list->GetNonDrugAllergyList(nonDrug);
  ASSERT_EQ(nonDrug.Count(), 2);
  EXPECT_EQ(nonDrug[0], "Cashew nut");
  EXPECT_EQ(nonDrug[1], "Pollen");

  list->CleanupInvalidEntries();
  EXPECT_EQ(list->Count(), 3);
}

TEST_F(AllergyFrames, NonDrugListFallsBackToTheAlternateText) {
  TfrAllergyList* list = List();
  list->AddPanel(AL1("FA", MakeRef<TDefaultCE>("1", "  ", "L", "2", " Peanut ", "L")));
  TStringList nonDrug;
  list->GetNonDrugAllergyList(nonDrug);
  ASSERT_EQ(nonDrug.Count(), 1);
  EXPECT_EQ(nonDrug[0], "Peanut");
}

TEST_F(AllergyFrames, ListRowsAreNamedAndExpandTogether) {
  TfrAllergyList* list = List();
  list->AddPanel(AL1("FA", CE("227493005", "Cashew nut", "SCT")));
  list->AddItem();
  EXPECT_EQ(list->ebControlGrid1->Panels(), (std::vector<std::string>{"AL1.0", "ALLERGY.1"}));
  list->ExpandAll();
  for (int i = 0; i < list->Count(); ++i) EXPECT_TRUE(list->Row(i)->Frame()->Expanded());
  list->CollapseAll();
  for (int i = 0; i < list->Count(); ++i) EXPECT_FALSE(list->Row(i)->Frame()->Expanded());
}

TEST_F(AllergyFrames, PictureConversions) {
  QPicture metafile;
  {
    QPainter painter(&metafile);
    painter.fillRect(QRect(10, 20, 30, 40), Qt::red);
  }
  QImage png;
  MetafileToPNG(metafile, png);
  EXPECT_EQ(png.size(), QSize(30, 40));
  EXPECT_EQ(png.format(), QImage::Format_RGB888);
  EXPECT_EQ(png.pixelColor(0, 0), QColor(Qt::red));

  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  metafile.save(&stream);
  MetafileStreamToPNG(stream);
  EXPECT_EQ(stream.pos(), stream.size());
  QImage read;
  ASSERT_TRUE(read.loadFromData(stream.data(), "PNG"));
  EXPECT_EQ(read.size(), QSize(30, 40));
  EXPECT_EQ(PngToBitmap(read).pixelColor(5, 5), QColor(Qt::red));

  QBuffer garbage;
  garbage.setData("not a drawing");
  garbage.open(QIODevice::ReadWrite);
  ExpectRaises<EQDException>([&] { MetafileStreamToPNG(garbage); }, "Invalid metafile");
  EXPECT_EQ(garbage.data(), QByteArray("not a drawing")) << "a refused stream is left as it was";
}

}  // namespace
}  // namespace halyard
