// The medication list frame: the interaction checks behind the 50 ms timer, the past list,
// deleting and ceasing, writing the groups and the owner's look-ups.
#include "medication_ui/fraMedicationList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "controls_ui/HL7DateEdit.h"
#include "core/Exception.h"
#include "controls_ui/ebControlGrid.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/Medications.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "hl7/types/HL7DateTime.h"
#include "medication/MedicationTestSupport.h"
#include "medication/UMIMSSeverity.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "medication_ui/fraMedication.h"
#include "parsers/RegisterParsers.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing/RegisterPrescribing.h"
#include "core/StringList.h"
#include "terminology/RegisterTerminology.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Gives every item the same frequency and strength, so that two items built here differ only in
// name and dates. The null end date leaves a row's end date field empty, and the cease, cancel and
// re-prescribe tests below start from that.
TRef<IQDMedicationItem> ListItem(const std::string& name, TDateTime start) {
  TRef<IQDMedicationItem> item(new TQDMedicationItem());
  item->SetName(name);
  item->SetFrequency("nocte");
  item->SetStrength("5 mg");
  item->SetStartDate(start);
  item->SetEndDate(kHL7NullDate);
  return item;
}

class MedicationListTest : public ::testing::Test {
 protected:
  MedicationListTest() { EnsureApplication(); }
  void SetUp() override {
    // Made before the list and released after it in TearDown, so the list never outlives the
    // framework it was made under.
    FFramework = std::make_unique<TUiFramework>([] {
      RegisterXML();
      RegisterTerminology();
      RegisterLookupTables();
      RegisterHL7Registrar();
    });
    RegisterParsers();
    RegisterHL7();
    List = std::make_unique<TfrMedicationList>();
    // Two severities, which is why the first test expects two combo entries. The lambda below
    // captures the reference by value, so the list lives as long as the choice that hands it out.
    const TRef<TMIMSSeverityList> severities = MakeRef<TMIMSSeverityList>();
    severities->Add(MakeRef<TMIMSSeverity>(11, 1, "Minor"));
    severities->Add(MakeRef<TMIMSSeverity>(12, 2, "Severe"));
    List->SeverityChoice() = TMedicationSeverityChoice(
        [severities] { return TRef<IMIMSSeverityList>(severities); },
        [] { return TRef<IebStorage>(); }, [] { return std::string("U1"); });
    List->resize(900, 500);
    // The list has to be visible: while it is hidden the timer runs out without a check, as the
    // hidden-list test shows.
    List->show();
    // Answers the cease question without opening a window. The return value tells whether the user
    // confirmed, while ceased picks between moving the row and dropping it. Answer and Ceased are
    // read at each call, so a test can change them after SetUp.
    List->CeaseDialog = [this](const std::string& name, TDateTime, bool& ceased,
                               TDateTime& date) {
      Asked.push_back(name);
      ceased = Ceased;
      date = EncodeDate(2026, 12, 30);
      return Answer;
    };
    // Only records the frame and leaves the row where it is, so a ceased row still counts in the
    // list afterwards.
    List->OnMoveToPastMedication = [this](TfrMedication* frame) { Moved.push_back(frame); };
  }
  void TearDown() override {
    // The list goes first, then the deletions it posted are carried out while the framework still
    // stands. processEvents does not run deferred deletes by itself, so they are sent explicitly.
    // Caches and configuration follow, and the framework goes last.
    List.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseMIMSIntegration();
    ReleaseMimsDiskCache();
    ReleaseFrameworkConfig();
    FFramework.reset();
  }
  // Lets the interaction timer fire.
  void Settle() {
    // Returns at once when the timer is not running, so it can be called after any change. The
    // limit of 2000 ms turns a timer that never stops into a failed expectation instead of a hang.
    QElapsedTimer clock;
    clock.start();
    while (List->tmInteractions().isActive() && clock.elapsed() < 2000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // actDeleteExecute takes no row and works on the grid's current one, so tests select before they
  // delete.
  void Select(int index) { List->ebControlGrid1().SetItemIndex(index); }

  std::unique_ptr<TUiFramework> FFramework;
  std::unique_ptr<TfrMedicationList> List;
  std::vector<std::string> Asked;
  // Plain pointers to frames that belong to the list's rows, valid only as long as the row is
  // there.
  std::vector<TfrMedication*> Moved;
  // False means the dialog was cancelled. This differs from Ceased being false, which is a
  // confirmed answer that removes the row without moving it.
  bool Answer = true;
  bool Ceased = true;
};

TEST_F(MedicationListTest, ABurstOfAdditionsGivesOneCheckOfEachKindAfterTheLast) {
  for (const char* name : {"Warfarin", "Aspirin", "Metformin"})
    List->AddPanel(ListItem(name, EncodeDate(2026, 3, 1)), "");
  EXPECT_EQ(List->Count(), 3);
  // No events have been processed since the first row was added, so the timer had no chance to
  // fire. Settle gives it that chance, and three additions then lead to one check of each kind.
  EXPECT_EQ(List->DrugChecks(), 0) << "nothing before the timer";
  Settle();
  EXPECT_EQ(List->AllergyChecks(), 1);
  EXPECT_EQ(List->DrugChecks(), 1);
  EXPECT_EQ(List->InteractionsDisplay().SeverityCombo()->count(), 2);

  // The counters add up over the life of the list: one check from the first burst and one for
  // these two rows makes 2. A check for each row would give 3, and one inside EndUpdate as well
  // would also show.
  List->BeginUpdate();
  List->AddPanel(ListItem("Digoxin", EncodeDate(2026, 3, 2)), "");
  List->AddPanel(ListItem("Ramipril", EncodeDate(2026, 3, 3)), "");
  List->EndUpdate();
  Settle();
  EXPECT_EQ(List->DrugChecks(), 2) << "none inside EndUpdate, one from the timer";
  EXPECT_EQ(List->AllergyChecks(), 2);
}

// Medications loaded while the list is hidden (a record read before its form shows, or behind
// another page) are checked once it shows: the timer that fired meanwhile could not check, and
// the display would stay empty until the next change.
TEST_F(MedicationListTest, MedicationsLoadedWhileHiddenAreCheckedOnceTheListShows) {
  // Joins the four count boxes into one string, so that an empty box can be told from a zero: "[]"
  // means no check has written to it, "[0]" means a check ran and found nothing.
  const auto counts = [this] {
    std::string shown;
    for (const int tag : {TInteractionsDisplay::ptWarnings, TInteractionsDisplay::ptDrugDrug,
                          TInteractionsDisplay::ptAllergies, TInteractionsDisplay::ptExcluded})
      shown += "[" + List->InteractionsDisplay().CountBox(tag)->text().toStdString() + "]";
    return shown;
  };
  List->hide();
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  // The timer does start and run out here although the list is hidden, so the zero counts below
  // come from a skipped check and not from a timer still waiting.
  Settle();
  EXPECT_EQ(List->AllergyChecks() + List->DrugChecks(), 0) << "nothing checked out of sight";
  EXPECT_EQ(counts(), "[][][][]") << "not checked yet";
  List->show();
  // show() only requests the window. Settle would return immediately if the timer had not been
  // started yet, so the exposure is awaited first.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(List.get()));
  Settle();
  EXPECT_EQ(List->AllergyChecks(), 1);
  EXPECT_EQ(List->DrugChecks(), 1);
  EXPECT_EQ(counts(), "[0][0][0][0]") << "the bar shows what the check found";
  // Shown again with nothing new, it does not check again.
  List->hide();
  List->show();
  Settle();
  EXPECT_EQ(List->DrugChecks(), 1);
}

TEST_F(MedicationListTest, AnUnreachableSeverityListSaysSoAndTheCheckKeepsEveryPair) {
  // Replaces the choice before any row is added, so the very first fetch throws. The exception
  // must stay inside the check, which still counts as done below.
  List->SeverityChoice() = TMedicationSeverityChoice(
      []() -> TRef<IMIMSSeverityList> { throw EQDException("drug database unreachable"); },
      [] { return TRef<IebStorage>(); }, [] { return std::string("U1"); });
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  Settle();
  EXPECT_EQ(List->DrugChecks(), 1);
  QComboBox& combo = *List->InteractionsDisplay().SeverityCombo();
  // The failure text takes the place of the severities as the single entry. The assertion also
  // guards the itemText(0) call that follows.
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0).toStdString(), "Severity list unavailable");
  EXPECT_TRUE(combo.isEnabled());
  EXPECT_FALSE(List->SeverityChoice().Fetched()) << "asked again at the next check";
}

TEST_F(MedicationListTest, APastListNeverChecksAndDeletesWithoutAsking) {
  // Set before the row is added, because adding a row is what starts the timer on a current list.
  List->SetContainsPastMedications(true);
  EXPECT_FALSE(List->InteractionsDisplay().isVisible());
  EXPECT_FALSE(List->actInteractions->isVisible());
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  // No Settle is needed in this test: the timer was never started, so there is nothing to wait
  // for.
  EXPECT_FALSE(List->tmInteractions().isActive());
  Select(0);
  List->actDeleteExecute();
  EXPECT_EQ(List->Count(), 0);
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(List->AllergyChecks() + List->DrugChecks(), 0);
}

TEST_F(MedicationListTest, DeletingANewRowDropsItCeasingMovesItNeverTakenDropsIt) {
  // A row from this action has no medication in it yet, so there is nothing to cease and no name
  // to ask about.
  List->actADDExecute();
  ASSERT_EQ(List->Count(), 1);
  Select(0);
  List->actDeleteExecute();
  EXPECT_EQ(List->Count(), 0) << "a new row goes without the dialog";
  EXPECT_TRUE(Asked.empty());

  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  Select(0);
  List->actDeleteExecute();
  EXPECT_EQ(Asked, std::vector<std::string>{"Warfarin"});
  // Stops the test here if the owner was not called, since Moved[0] is read next.
  ASSERT_EQ(Moved.size(), 1u);
  // The date the dialog returned, 30 December 2026, has reached the end date field of the very
  // frame handed to the owner.
  EXPECT_EQ(Moved[0]->edEnddate->HL7DateTime(), "20261230");
  EXPECT_EQ(List->Count(), 1) << "the owner moves it";

  // The dialog is still confirmed, but now says the medication was never taken. The row, still
  // selected from before, is dropped by the list itself and the owner is not called, so Moved
  // stays at one entry.
  Ceased = false;
  List->actDeleteExecute();
  EXPECT_EQ(List->Count(), 0);
  EXPECT_EQ(Moved.size(), 1u);
}

TEST_F(MedicationListTest, CancelledCeaseChangesNothing) {
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  Select(0);
  // The dialog function still fills in ceased and a date when it returns false, so this also shows
  // that both are ignored after a cancel.
  Answer = false;
  List->actDeleteExecute();
  EXPECT_EQ(List->Count(), 1);
  EXPECT_TRUE(Moved.empty());
  EXPECT_EQ(List->Panel(0)->Frame()->edEnddate->HL7DateTime(), "");
}

TEST_F(MedicationListTest, WritingDropsInvalidRowsFirstAndPrintingNeedsAPatient) {
  // An empty row, which fails validation, placed ahead of a valid one.
  List->AddItem();
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  ASSERT_EQ(List->Count(), 2);
  for (int index = 0; index < 2; ++index)
    List->Panel(index)->Frame()->Presenter().SetOrderingProvider(nullptr);
  const TRef<IQDMedications> all = MakeRef<TebMedications>();
  // Must come before WriteToMedicationList, which removes the invalid row from the list itself:
  // the count falls from 2 to 1 there. In the reverse order both calls would see the same single
  // row.
  List->WriteToMedicationListAll(all);
  const TRef<IQDMedications> valid = MakeRef<TebMedications>();
  List->WriteToMedicationList(valid);
  EXPECT_EQ(List->Count(), 1);
  EXPECT_EQ(valid->Count(), 1);
  // Only a lower bound, so the test does not settle whether the empty row is written to the full
  // list.
  EXPECT_GE(all->Count(), valid->Count());

  std::string error;
  // No PID was set on this list, so printing gives up with false and explains itself through the
  // error argument.
  EXPECT_FALSE(List->actPrintMedicationListExecute(error));
  EXPECT_EQ(error, "PID not set.");
}

TEST_F(MedicationListTest, PrintingTitlesThePageAndUsesTheEHRPrinterSetting) {
  List->AddPanel(ListItem("Warfarin & co", EncodeDate(2026, 3, 1)), "");
  List->Panel(0)->Frame()->Presenter().SetOrderingProvider(nullptr);
  // Parses the segment text and asks the result for its IPID interface, which is what SetPID
  // takes.
  List->SetPID(Supports<IPID>(
      THL7ComboBase::SegmentFromString("PID", "PID|||123||Smith^John^^^^^L||19700215|M")));
  // Setting and Past go in. Selected, Title and Remembered are what must come out.
  struct Case {
    std::string Setting;
    bool Past;
    std::string Selected, Title;
    std::vector<int> Remembered;
  };
  // "Default Windows Printer" selects the default printer, and index 3 chosen while printing is
  // remembered. "Ward 3" is selected by name, and nothing is remembered although the page function
  // again reports 3.
  for (const Case& c : {Case{"Default Windows Printer", false, "default", "Current Medication List",
                             {3}},
                        Case{"Ward 3", true, "Ward 3", "Past Medication List", {}}}) {
    SCOPED_TRACE(c.Setting);
    List->SetContainsPastMedications(c.Past);
    std::string selected, page;
    std::vector<int> remembered;
    // The hooks are set again in each pass because they write to variables that belong to that
    // pass.
    List->EHRPrinterSetting = [&] { return c.Setting; };
    List->SelectPrinter = [&](bool useDefault, const std::string& name) {
      selected = useDefault ? "default" : name;
    };
    List->RememberPrinter = [&](int index) { remembered.push_back(index); };
    // Returning true reports a printed page, and chosen carries back the printer index that may
    // then be remembered.
    List->PrintPage = [&](const std::string& html, int& chosen) {
      page = html;
      chosen = 3;
      return true;
    };
    std::string error;
    EXPECT_TRUE(List->actPrintMedicationListExecute(error));
    EXPECT_EQ(selected, c.Selected);
    EXPECT_EQ(remembered, c.Remembered);
    EXPECT_NE(page.find(c.Title), std::string::npos);
    // The ampersand in the drug name arrives escaped, so names are encoded before they go into the
    // page.
    EXPECT_NE(page.find("Warfarin &amp; co"), std::string::npos);
  }
}

TEST_F(MedicationListTest, AnIdenticalNewPrescriptionOnlyMovesTheEndDateLater) {
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  // The pointer is kept across all the cases, because the existing row is updated in place and not
  // replaced.
  TfrMedication* listed = List->Panel(0)->Frame();
  struct Case {
    TDateTime NewEnd;
    std::string ListedAfter;
  };
  // The cases build on one another, so their order matters. The empty end date becomes 31 January
  // 2027, the earlier 31 December 2026 leaves that alone, and 28 February 2027 moves it on.
  for (const Case& c : {Case{EncodeDate(2027, 1, 31), "20270131"},
                        Case{EncodeDate(2026, 12, 31), "20270131"},
                        Case{EncodeDate(2027, 2, 28), "20270228"}}) {
    SCOPED_TRACE(c.ListedAfter);
    // The start is nine months after the listed one, so a different start date does not make it
    // another medication.
    const TRef<IQDMedicationItem> prescribed = ListItem("Warfarin", EncodeDate(2026, 12, 1));
    prescribed->SetEndDate(c.NewEnd);
    // ListItem sets no route, so it is taken from the listed row to keep the route from telling
    // the two apart.
    prescribed->SetRoute(listed->GetMedicationItem()->GetRoute());
    List->AddMedicationToPanel(prescribed);
    EXPECT_EQ(List->Count(), 1);
    EXPECT_EQ(listed->edEnddate->HL7DateTime(), c.ListedAfter);
  }
  const TRef<IQDMedicationItem> other = ListItem("Aspirin", EncodeDate(2026, 12, 1));
  List->AddMedicationToPanel(other);
  EXPECT_EQ(List->Count(), 2) << "not listed: a new row";
}

TEST_F(MedicationListTest, ValidationAsksEveryRowAndReadOnlyDisablesTheEdits) {
  List->SetContainsPastMedications(true);
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
  List->AddPanel(ListItem("Aspirin", EncodeDate(2026, 3, 1)), "");
  // The old entry must be gone afterwards, so the exact comparison below also proves that the
  // vector is emptied first. Both rows then appear in list order, so validation does not stop at
  // the first error.
  std::vector<std::string> errors{"stale"};
  EXPECT_FALSE(List->IsValidated(errors));
  EXPECT_EQ(errors, (std::vector<std::string>{"Past medication (Warfarin) requires an End Date.",
                                              "Past medication (Aspirin) requires an End Date."}));
  Select(0);
  // Works out the enabled states anew from the selection just made, before they are read.
  List->UpdateActions();
  EXPECT_TRUE(List->actDelete->isEnabled());
  EXPECT_TRUE(List->actSort->isEnabled());
  List->SetReadOnly(true);
  EXPECT_FALSE(List->actADD->isEnabled());
  EXPECT_FALSE(List->actDelete->isEnabled());
  EXPECT_FALSE(List->actReprescribe->isEnabled());
  EXPECT_FALSE(List->actWritePrescription->isEnabled()) << "the user may not prescribe";
  EXPECT_EQ(List->actWritePrescription->toolTip().toStdString(), kNoPrescribingRight);
  // The list is still read-only here, so writing a prescription depends on the user's right and
  // not on the read-only state. The tooltip changes along with it.
  List->SetCanPrescribe(true);
  EXPECT_TRUE(List->actWritePrescription->isEnabled());
  EXPECT_EQ(List->actWritePrescription->toolTip().toStdString(), kWritePrescriptionHint);
}

TEST_F(MedicationListTest, SortsByDateLatestFirstWithEmptyDatesLast) {
  List->AddPanel(ListItem("A", EncodeDate(2025, 1, 1)), "");
  List->AddPanel(ListItem("B", kHL7NullDate), "");
  List->AddPanel(ListItem("C", EncodeDate(2026, 6, 1)), "");
  // DoSort takes no argument, so the kind of sort has to be set beforehand.
  List->SetSortType(TSortType::stDate);
  List->DoSort();
  std::vector<std::string> names;
  for (int index = 0; index < List->Count(); ++index)
    names.push_back(List->Panel(index)->SelectedMedicationName());
  // C starts in 2026 and A in 2025, so the latest comes first. B has a null start date and goes to
  // the end, although it was added between them.
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(MedicationListTest, SameMedicationIsFoundByTheERxToken) {
  List->AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "TOKEN-1");
  List->AddPanel(ListItem("Aspirin", EncodeDate(2026, 3, 1)), "");
  // Name and start date equal those of the first row, yet nothing is found, because the comparison
  // runs on the prescription token alone.
  const TRef<IQDMedicationItem> none = ListItem("Warfarin", EncodeDate(2026, 3, 1));
  EXPECT_EQ(List->ExistingFrameWithSameMedication(none), nullptr) << "no prescription";

  RegisterPrescribing();
  const TRef<TQDPrescriptionData> prescription = MakeRef<TQDPrescriptionData>();
  struct Case {
    std::string Token;
    int Row;
  };
  // The item is named Aspirin throughout, yet "TOKEN-1" finds the Warfarin row, so the name plays
  // no part. Lower case does not match, and an empty token must not match the second row, whose
  // own token is empty too.
  for (const Case& c : {Case{"TOKEN-1", 0}, Case{"token-1", -1}, Case{"", -1}}) {
    SCOPED_TRACE(c.Token);
    prescription->GetPrescriptionToken()->SetToken(c.Token);
    const TRef<IQDMedicationItem> item = ListItem("Aspirin", EncodeDate(2026, 3, 1));
    item->SetPrescriptionData(prescription.get());
    TfrMedication* found = List->ExistingFrameWithSameMedication(item);
    EXPECT_EQ(found, c.Row < 0 ? nullptr : List->Panel(c.Row)->Frame());
    // One prescription serves all the cases, so it is detached from this item before the next one
    // takes it.
    item->SetPrescriptionData(nullptr);
  }

  TStringList excluded;
  // A third row without a drug name, which must add nothing to the excluded drugs.
  List->AddItem();
  List->GetExcludedDrugs(excluded);
  EXPECT_EQ(excluded.Count(), 2) << "both custom drugs, not the empty row";
}

// Rows made while the list is hidden (a referral's medications load before the form shows)
// are as wide as the list's viewport once it shows, and after every resize, whichever way they
// were added.
TEST_F(MedicationListTest, RowsAddedWhileHiddenTakeTheWidthTheListShowsAt) {
  const std::string referral =
      "MSH|^~\\&|A|B|C|D|20260101120000||REF^I12^REF_I12|1|P|2.3.1\rRF1|F\r"
      "PRD|RT|Smith^John\rPID|1||77||Citizen^Jane||19600101|F\r"
      "ORC|NW|ALPHAPRIN|||||^BID^^20240101\rRXO|ALPHAPRIN^ALPHAPRIN^L|5||MG^mg\r";
  const TRef<IREFAccess> access = CreateREFAccess(referral);
  // Each way fills a list through a different call, and all of them must end with the same row
  // width.
  const struct {
    const char* Way;
    std::function<void(TfrMedicationList&)> Add;
  } ways[] = {
      {"a medication", [](TfrMedicationList& list) {
         list.AddPanel(ListItem("Warfarin", EncodeDate(2026, 3, 1)), "");
       }},
      {"a referral's medication", [&](TfrMedicationList& list) { list.AddPanel(access->GetREF()); }},
      {"an empty row", [](TfrMedicationList& list) { list.AddItem(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    TfrMedicationList hidden;
    // A separate list does not get the fixture's choice by itself, so any check begun by showing
    // it reads the same severities.
    hidden.SeverityChoice() = List->SeverityChoice();
    // Added twice, so that the width is checked both for the first row and for one joining a list
    // that already has a row.
    way.Add(hidden);
    way.Add(hidden);
    // The list shrinks from 900 to 640 and then grows to 1100, so a width taken once, or one that
    // can only grow, would fail.
    for (const QSize size : {QSize(900, 500), QSize(640, 400), QSize(1100, 450)}) {
      // Resized while still hidden, so the rows have to pick up the new width when the list is
      // shown.
      hidden.resize(size);
      hidden.show();
      QApplication::processEvents();
      const int width = hidden.ebControlGrid1().viewport()->width();
      // Makes sure the viewport has really been laid out. At 900 it must be wider than 450;
      // without this, rows and viewport could agree on a meaningless small width.
      EXPECT_GT(width, size.width() / 2);
      for (int row = 0; row < hidden.Count(); ++row)
        EXPECT_EQ(hidden.Panel(row)->width(), width) << size.width() << ", row " << row;
      hidden.hide();
    }
  }
}

TEST_F(MedicationListTest, TheFormsSeamReachesTheFrameByRowAndReportsAMoveByRow) {
  InstallEHRMedicationSeams();
  QWidget host;
  const TRef<IEHRMedicationListFrame> seam = CreateEHRMedicationListFrame(&host);
  ASSERT_TRUE(seam);
  // The seam offers a plain widget; the cast reaches the real frame, so the test can select rows
  // and answer the cease dialog.
  auto* frame = qobject_cast<TfrMedicationList*>(seam->Widget());
  ASSERT_TRUE(frame);
  // Gives a null severity list and an empty string, so this frame does not depend on the fixture's
  // severities.
  frame->SeverityChoice() = TMedicationSeverityChoice(
      [] { return TRef<IMIMSSeverityList>(); }, [] { return TRef<IebStorage>(); },
      [] { return std::string(); });
  std::vector<int> moved;
  TEHRMedicationListCallbacks callbacks;
  // Through the seam the owner receives a row number, where the frame's own OnMoveToPastMedication
  // passes a frame pointer.
  callbacks.MoveToPastMedication = [&](int row) { moved.push_back(row); };
  seam->SetCallbacks(callbacks);
  frame->CeaseDialog = [](const std::string&, TDateTime, bool& ceased, TDateTime& date) {
    ceased = true;
    date = EncodeDate(2026, 12, 30);
    return true;
  };
  seam->AddPanel(TEHRMedicationItem::Wrap(ListItem("Warfarin", EncodeDate(2026, 3, 1))), "TOK");
  seam->AddPanel(TEHRMedicationItem::Wrap(ListItem("Aspirin", EncodeDate(2026, 3, 1))), "");
  ASSERT_EQ(seam->Count(), 2);
  EXPECT_EQ(seam->ERXBarcode(0), "TOK");
  ASSERT_TRUE(seam->MedicationItem(1));
  EXPECT_EQ(seam->MedicationItem(1)->Name(), "Aspirin");
  // A row past the end gives a null item, so the caller can test for it.
  EXPECT_FALSE(seam->MedicationItem(5));
  frame->ebControlGrid1().SetItemIndex(1);
  frame->actDeleteExecute();
  // The ceased row was the second one, reported by its zero-based index. The callback leaves it in
  // place, so two rows are still there for the calls that follow.
  EXPECT_EQ(moved, std::vector<int>{1});
  seam->SetEndDate(0, "20261201");
  EXPECT_EQ(frame->Panel(0)->Frame()->edEnddate->HL7DateTime(), "20261201");
  seam->DeletePanel(0);
  EXPECT_EQ(seam->Count(), 1);
}

}  // namespace
}  // namespace halyard
