// The EHR edit form's medications presenter on fake medication services: prescriptions written,
// cancelled, ceased and re-issued against the current and past lists, the save failures' texts,
// the reprint's printer and note, and the My Health Record retrieval and import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "editing/EditingTestSupport.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/editor/FEHREditMedications.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/LinesLog.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

using ehr_test::FakeItem;
using ehr_test::TFakeMedicationList;
using ehr_test::TFakePrescribing;

// One question the presenter asked, kept with its button set, since the choice between YesNo,
// YesOnly and OkCancel is checked as well as the wording.
struct TAskedQuestion {
  std::string Text;
  TEHRQuestion Buttons;
};

// Drives the presenter without a form: both lists and the prescribing service are fakes shared
// with the fixture, and messages and questions go into vectors instead of opening windows. A test
// sets up the fakes, calls the presenter, then reads what the fakes and vectors recorded.
class EHRMedicationsPresenter : public TEditingTest {
 protected:
  EHRMedicationsPresenter() { EnsureApplication(); }
  void SetUp() override {
    TEditingTest::SetUp();
    // The framework log is the fixture's own, so a test can look up the lines a failed save
    // writes.
    RunningTestFramework().FLog = Log;
    Current = MakeRef<TFakeMedicationList>(nullptr);
    Past = MakeRef<TFakeMedicationList>(nullptr);
    TEHRMedicationsDialogs dialogs;
    dialogs.Show = [this](TMsgDlgType, const std::string& text) { Shown.push_back(text); };
    // Each question takes the front of Answers. With none queued the answer is yes, so a test
    // queues an answer just where it wants a no or wants the choice to be plain.
    dialogs.Ask = [this](TMsgDlgType, const std::string& text, TEHRQuestion buttons) {
      Asked.push_back({text, buttons});
      const bool answer = Answers.empty() ? true : Answers.front();
      if (!Answers.empty()) Answers.erase(Answers.begin());
      return answer;
    };
    // The fixture keeps its own references to the lists and the service, so a test can change or
    // read them after the presenter is built.
    Presenter = std::make_unique<TEHRMedicationsPresenter>(Current, Past, Prescribing, dialogs);
    Presenter->ReloadPrescriptionHistory = [this] { ++Reloads; };
    Presenter->ProviderNumber = [] { return std::string("0499999A"); };
    // The field is read at each call, not copied here, so a test can take the right away or give
    // it back on a presenter that already exists.
    Presenter->MayPrescribe = [this] { return MayPrescribe; };
    Presenter->UserNames = [] { return std::pair<std::string, std::string>("Jane", "CITIZEN"); };
    // A fixed time makes the stamp in the reprint note predictable.
    Presenter->Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
  }
  // The presenter goes first, while the log and the framework it was built under are still in
  // place.
  void TearDown() override {
    Presenter.reset();
    RunningTestFramework().FLog = nullptr;
    TEditingTest::TearDown();
  }
  // The manager's prescribed medication for the next write.
  void Prescribes(const std::string& text, TDateTime start = EncodeDate(2024, 6, 1)) {
    // The item stays on the manager until replaced, so one call can serve several writes.
    Prescribing->Manager->Prescribed = FakeItem(text, start);
  }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakeMedicationList> Current;
  TRef<TFakeMedicationList> Past;
  TRef<TFakePrescribing> Prescribing = MakeRef<TFakePrescribing>();
  std::unique_ptr<TEHRMedicationsPresenter> Presenter;
  std::vector<std::string> Shown;
  std::vector<TAskedQuestion> Asked;
  // Replies still to be given, first in first out. One that no question uses up stays for the next
  // question.
  std::vector<bool> Answers;
  // Grows by one each time the presenter asks for the prescription history to be reloaded. It is
  // not reset between the passes of a loop.
  int Reloads = 0;
  // The acting user's prescribing right as the log-in answers it at the time of the call.
  bool MayPrescribe = true;
};

// The right is asked at every prescription, whatever the page showed when it was built: a user
// without it (one who logged in after the page was built, or nobody) gets no writer at all, in
// any of its ways, and nothing changes in the lists.
TEST_F(EHRMedicationsPresenter, APrescriptionNeedsTheActingUsersRightAtTheTime) {
  Prescribes("Amoxil 500 mg");
  const TPrescriptionStatusType statuses[] = {
      TPrescriptionStatusType::pstNew, TPrescriptionStatusType::pstEdit,
      TPrescriptionStatusType::pstCancel, TPrescriptionStatusType::pstCease,
      TPrescriptionStatusType::pstReissue};
  // The five refused writes come first, then the five permitted ones. The request list is not
  // cleared in between, so it stays at 0 through the first five and ends at 5.
  for (const bool right : {false, true})
    for (const TPrescriptionStatusType status : statuses) {
      SCOPED_TRACE(std::to_string(static_cast<int>(status)) + (right ? " may" : " may not"));
      MayPrescribe = right;
      Shown.clear();
      // Requests pile up over the loop, so each pass compares with the count just before its own
      // call.
      const std::size_t requests = Prescribing->Requests.size();
      Presenter->WritePrescription(FakeItem("Amoxil 500 mg"), status);
      EXPECT_EQ(Prescribing->Requests.size(), requests + (right ? 1 : 0));
      EXPECT_EQ(Shown, right ? std::vector<std::string>{}
                             : std::vector<std::string>{kNoPrescribingRight});
    }
  // With no callback set, the presenter has to treat the user as having no right rather than call
  // an empty function.
  Presenter->MayPrescribe = nullptr;
  const std::size_t requests = Prescribing->Requests.size();
  Presenter->WritePrescription(nullptr, TPrescriptionStatusType::pstNew);
  EXPECT_EQ(Prescribing->Requests.size(), requests) << "no one to ask: no prescription";
}

// Covers both answers to the replace question. On yes the old row moves to the past list with an
// end date; on no the old and new rows stand side by side as current.
TEST_F(EHRMedicationsPresenter, ANewPrescriptionForACurrentDrugAsksWhetherToReplaceIt) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    // Strength differs but the first word, Amoxil, is the same, which is enough for the drug to
    // count as already current.
    Current->Rows = {FakeItem("Amoxil 250 mg")};
    Past->Rows.clear();
    Past->Barcodes.clear();
    Current->EndDates.clear();
    Asked.clear();
    // The flag is cleared as the fakes are, so that the second pass shows it being set again
    // rather than left over from the first.
    Presenter->SetChangesMustBeSaved(false);
    Answers = {replace};
    Prescribes("Amoxil 500 mg", EncodeDate(2024, 6, 1));
    Presenter->WritePrescription(nullptr, TPrescriptionStatusType::pstNew);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text,
              "Amoxil 500 mg is already a current medication. Replace with the new prescription?");
    EXPECT_EQ(Asked[0].Buttons, TEHRQuestion::YesNo);
    if (replace) {
      EXPECT_EQ(Current->Texts(), "Amoxil 500 mg");
      EXPECT_EQ(Past->Texts(), "Amoxil 250 mg");
      EXPECT_EQ(Past->Barcodes, std::vector<std::string>{"BAR-Amoxil 250 mg"});
      // The end date is set through the current list, on the old row, while the barcode above is
      // recorded by the past list.
      EXPECT_EQ(Current->EndDates, std::vector<std::string>{"Amoxil 250 mg=20240601"});
    } else {
      EXPECT_EQ(Current->Texts(), "Amoxil 250 mg|Amoxil 500 mg");
      EXPECT_EQ(Past->Texts(), "");
    }
    EXPECT_TRUE(Presenter->ChangesMustBeSaved());
    EXPECT_GT(Current->Sorts, 0);
    EXPECT_GT(Past->Sorts, 0);
  }
  // One reload for each pass: the history is reloaded whether or not the old row was replaced.
  EXPECT_EQ(Reloads, 2);
  ASSERT_FALSE(Prescribing->Requests.empty());
  EXPECT_EQ(Prescribing->Requests[0].ProviderNumber, "0499999A");
  EXPECT_EQ(Prescribing->Requests[0].Status, TPrescriptionStatusType::pstNew);
}

// Runs one write per status from a fresh current list. Edit puts the new row at the end and moves
// the old one to past; cancel drops the row without a past entry; cease and re-issue leave both
// lists as they were and nothing to save.
TEST_F(EHRMedicationsPresenter, EachStatusChangesTheCurrentListItsOwnWay) {
  const struct {
    TPrescriptionStatusType Status;
    const char* Question;  // "" for none
    const char* CurrentAfter;
    const char* PastAfter;
    bool MustSave;
  } cases[] = {
      {TPrescriptionStatusType::pstNew, "", "Panadol|Amoxil 500 mg", "", true},
      {TPrescriptionStatusType::pstEdit,
       "Amoxil 500 mg was found in a current medication. Need to replace with the edited "
       "prescription.",
       "Panadol|Amoxil 500 mg", "Amoxil 500 mg", true},
      {TPrescriptionStatusType::pstCancel,
       "Amoxil 500 mg was found in a current medication. Need to delete the prescription.",
       "Panadol", "", true},
      {TPrescriptionStatusType::pstCease, "", "Amoxil 500 mg|Panadol", "", false},
      {TPrescriptionStatusType::pstReissue, "", "Amoxil 500 mg|Panadol", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Status));
    // A new prescription is "similar" only by its first word: "Amoxil" is the one current.
    Current->Rows = {FakeItem(c.Status == TPrescriptionStatusType::pstNew ? "Keflex 250 mg"
                                                                          : "Amoxil 500 mg"),
                     FakeItem("Panadol")};
    // For a new prescription this leaves Panadol alone, so nothing shares the first word of Amoxil
    // 500 mg, no question is asked and the row is simply added.
    if (c.Status == TPrescriptionStatusType::pstNew) Current->Rows.erase(Current->Rows.begin());
    Past->Rows.clear();
    Asked.clear();
    Presenter->SetChangesMustBeSaved(false);
    Prescribes("Amoxil 500 mg");
    Presenter->WritePrescription(FakeItem("Amoxil 500 mg"), c.Status);
    EXPECT_EQ(Asked.empty() ? std::string() : Asked[0].Text, c.Question);
    // The questions for edit and cancel offer Yes alone: they announce the change to the list and
    // give no way to decline it.
    if (!Asked.empty()) {
      EXPECT_EQ(Asked[0].Buttons, TEHRQuestion::YesOnly);
    }
    EXPECT_EQ(Current->Texts(), c.CurrentAfter);
    EXPECT_EQ(Past->Texts(), c.PastAfter);
    EXPECT_EQ(Presenter->ChangesMustBeSaved(), c.MustSave);
  }
}

// Four ways a write stops early: an outdated pack for a new or edited prescription, an outdated
// pack whose cease is declined, a medication the manager finds invalid, and one left unconfirmed.
TEST_F(EHRMedicationsPresenter, OutdatedInvalidAndUnconfirmedPrescriptionsStop) {
  const TRef<ehr_test::TFakeMedicationItem> outdated = FakeItem("Old pack");
  outdated->Outdated = true;
  Prescribes("Old pack");
  for (const auto status : {TPrescriptionStatusType::pstNew, TPrescriptionStatusType::pstEdit}) {
    Shown.clear();
    Presenter->WritePrescription(outdated, status);
    EXPECT_EQ(Shown, std::vector<std::string>{
                         "This medication(pack) it not available in current MIMS Version, please "
                         "prescribe other medication."});
  }
  // Both refusals came before the prescribing service was asked for anything.
  EXPECT_TRUE(Prescribing->Requests.empty());

  // Stands for pressing Cancel. An outdated pack may still be ceased, but the user has to agree
  // first.
  Answers = {false};
  Presenter->WritePrescription(outdated, TPrescriptionStatusType::pstCease);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Text,
            "This medication(pack) is not available in current MIMS Version, are you sure want to "
            "proceed?");
  EXPECT_EQ(Asked[0].Buttons, TEHRQuestion::OkCancel);
  EXPECT_TRUE(Prescribing->Requests.empty());

  Shown.clear();
  Prescribing->Manager->Valid = false;
  Presenter->WritePrescription(FakeItem("Panadol"), TPrescriptionStatusType::pstNew);
  EXPECT_EQ(Shown, std::vector<std::string>{"Not a valid medication"});
  // Validity is restored so that the next write gets past that check and stops at the confirmation
  // instead.
  Prescribing->Manager->Valid = true;
  Prescribing->Manager->Confirm = false;
  Presenter->WritePrescription(FakeItem("Panadol"), TPrescriptionStatusType::pstNew);
  // The current list started empty and no write got through, so it must still be empty, with no
  // reload and nothing to save.
  EXPECT_EQ(Current->Texts(), "");
  EXPECT_EQ(Reloads, 0);
  EXPECT_FALSE(Presenter->ChangesMustBeSaved());
}

// Each of cancel, cease and re-issue fails once as an electronic prescription and once as an
// ordinary one. The text shown differs between the two, while the log location depends on the
// status alone.
TEST_F(EHRMedicationsPresenter, AFailedSaveIsLoggedAndShownAndLeavesTheListsAlone) {
  const struct {
    TPrescriptionStatusType Status;
    bool Electronic;
    const char* Text;
    const char* Location;
  } cases[] = {
      {TPrescriptionStatusType::pstCancel, true,
       "Unable to cancel e-Prescription. please cease the prescription by clicking \"Cease "
       "Prescription\".\r\nError: refused",
       "TfrmEHREdit.WritePrescription - Unable to cancel prescription"},
      {TPrescriptionStatusType::pstCancel, false, "Unable to cancel prescription - Error: refused",
       "TfrmEHREdit.WritePrescription - Unable to cancel prescription"},
      {TPrescriptionStatusType::pstCease, true, "Unable to cease e-Prescription.\r\nError: refused",
       "TfrmEHREdit.WritePrescription - Unable to cease prescription"},
      {TPrescriptionStatusType::pstCease, false, "Unable to cease prescription - Error: refused",
       "TfrmEHREdit.WritePrescription - Unable to cease prescription"},
      {TPrescriptionStatusType::pstReissue, true,
       "Unable to re-issue e-Prescription.\r\nError: refused",
       "TfrmEHREdit.WritePrescription - Unable to re-issue prescription"},
      {TPrescriptionStatusType::pstReissue, false,
       "Unable to re-issue prescription - Error: refused",
       "TfrmEHREdit.WritePrescription - Unable to re-issue prescription"},
  };
  // Set once for the six cases; the reason given here comes back after "Error: " in each message.
  Prescribing->Manager->SaveFailure = "refused";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Shown.clear();
    Current->Rows = {FakeItem("Amoxil 500 mg")};
    const TRef<ehr_test::TFakeMedicationItem> item = FakeItem("Amoxil 500 mg");
    item->Electronic = c.Electronic;
    Prescribes("Amoxil 500 mg");
    Presenter->WritePrescription(item, c.Status);
    EXPECT_EQ(Shown, std::vector<std::string>{c.Text});
    EXPECT_FALSE(Log->LinesWith(c.Location).empty());
    // Even a cancel keeps its row, because the list may change only after the save has succeeded.
    EXPECT_EQ(Current->Texts(), "Amoxil 500 mg");
  }
  EXPECT_EQ(Reloads, 0);
  EXPECT_FALSE(Presenter->ChangesMustBeSaved());
}

TEST_F(EHRMedicationsPresenter, ReprintUsesThePrinterOfTheSettingAndAppendsTheNote) {
  const TRef<ehr_test::TFakeMedicationItem> item = FakeItem("Amoxil 500 mg");
  item->Notes = "First note";
  // This name selects the default printer; another name, such as the ward printer further down, is
  // passed on as a printer of that name.
  Presenter->ScriptPrinter = [] { return std::string("Default Session Printer"); };
  Presenter->Reprint(item);
  const std::string note =
      "Reprinted " + DateTimeToStr(EncodeDateTime(2024, 6, 1, 9, 30, 0, 0)) + " by Jane CITIZEN.";
  // The order matters: the printer is set before the dialog opens, the choice is remembered and
  // printed after it is accepted, and the note is written last, once there is a print to record.
  EXPECT_EQ(Prescribing->Calls,
            (std::vector<std::string>{"default printer", "dialog", "remember 3", "print",
                                      "note RX1: " + note}));
  EXPECT_EQ(item->Notes, "First note\r\n" + note);

  Prescribing->Calls.clear();
  Presenter->ScriptPrinter = [] { return std::string("Ward printer"); };
  // Declining the dialog ends the reprint there: nothing is remembered, printed or noted.
  Prescribing->DialogOK = false;
  Presenter->Reprint(item);
  EXPECT_EQ(Prescribing->Calls, (std::vector<std::string>{"printer Ward printer", "dialog"}));

  Prescribing->Calls.clear();
  Prescribing->DialogOK = true;
  // A note that cannot be saved is raised as an exception to the caller rather than shown as a
  // message.
  Prescribing->NotesOK = false;
  try {
    Presenter->Reprint(item);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to append prescription notes.");
  }
  // Without a preview the reprint ends before a printer is even chosen. Notes are still set to
  // fail here, yet nothing is raised, because that step is not reached.
  Prescribing->PreviewOK = false;
  Prescribing->Calls.clear();
  Presenter->Reprint(item);
  EXPECT_TRUE(Prescribing->Calls.empty());
}

TEST_F(EHRMedicationsPresenter, MyHealthRecordNeedsAnIHIAndShowsWhatCameBack) {
  TRef<IPID> pid;
  ASSERT_TRUE(THL7ComboBase::SegmentFromString("PID", "PID|1||77^^^^MR", pid));
  // Captured by reference, so the presenter sees the segment parsed again below without being
  // given a new callback.
  Presenter->PID = [&] { return pid; };
  std::string ihi;
  // The segment holds just the local record number 77, so there is nothing to query with and the
  // panel stays hidden.
  EXPECT_FALSE(Presenter->BeginMyHRRetrieval(ihi));
  EXPECT_FALSE(Presenter->MyHR().Visible);

  // The second identifier, after the tilde, is the one the retrieval picks out.
  ASSERT_TRUE(THL7ComboBase::SegmentFromString(
      "PID", "PID|1||77^^^^MR~8003608833357361^^^AUSHIC^NI", pid));
  ASSERT_TRUE(Presenter->BeginMyHRRetrieval(ihi));
  EXPECT_EQ(ihi, "8003608833357361");
  EXPECT_TRUE(Presenter->MyHR().Visible);
  EXPECT_EQ(Presenter->MyHR().StatusText, "Loading. Please note this may take a few moments...");

  const struct {
    const char* Document;
    const char* Failure;
    const char* Status;
    std::size_t Rows;
  } cases[] = {
      {"", "", "No MHR medication data for this patient found.", 0},
      {"", "server down", "EQDException: server down", 0},
      {"Amoxil 500 mg;Panadol", "", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Status);
    Prescribing->MyHRDocument = c.Document;
    Prescribing->MyHRFailure = c.Failure;
    std::string data;
    std::string error;
    // Retrieval has three steps: begin yields the identifier and shows the loading text, this
    // static call fills data or error without touching a presenter, and completion turns the
    // result into rows or a status.
    TEHRMedicationsPresenter::RunMyHRRetrieval(*Prescribing, ihi, "0499999A", data, error);
    Presenter->MyHRCompleted(data, error);
    EXPECT_EQ(Presenter->MyHR().StatusText, c.Status);
    EXPECT_EQ(Presenter->MyHR().Medications.size(), c.Rows);
  }
  EXPECT_EQ(Prescribing->Asked.back(), "8003608833357361/0499999A");
  // The argument works as a number of chosen rows, not a row index: 0 is refused although two rows
  // are loaded.
  EXPECT_TRUE(Presenter->CanImport(1));
  EXPECT_FALSE(Presenter->CanImport(0));
}

TEST_F(EHRMedicationsPresenter, ImportAddsTheChosenRowsAndKeepsOnesAnsweredNo) {
  Prescribing->MyHRDocument = "Amoxil 500 mg;Panadol;Keflex 250 mg";
  // The document is handed straight to completion, so no retrieval has to run before the import.
  Presenter->MyHRCompleted(Prescribing->MyHRDocument, "");
  // This row's pack is then looked up as AMT, while the two rows left alone are looked up as MIMS.
  dynamic_cast<ehr_test::TFakeMedicationItem&>(*Presenter->MyHR().Medications[2]).DrugSource = 5;
  Current->Rows = {FakeItem("Panadol Osteo")};
  // The single no goes to Panadol, which shares its first word with Panadol Osteo. The other two
  // rows match nothing current and raise no question.
  Answers = {false};
  const std::vector<int> imported = Presenter->Import({0, 1, 2});
  // Rows are taken from the last to the first: 2 is added, 1 is declined, 0 is added. Keflex
  // therefore comes before Amoxil in the current list.
  EXPECT_EQ(imported, (std::vector<int>{2, 0}));
  EXPECT_EQ(Current->Texts(), "Panadol Osteo|Keflex 250 mg|Amoxil 500 mg");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Text,
            "Panadol appears to already be in the current medication list. Add anyway?");
  // The pack for Panadol is looked up too, although the row is not added.
  EXPECT_EQ(Prescribing->Calls, (std::vector<std::string>{"pack Keflex 250 mg AMT",
                                                          "pack Panadol MIMS",
                                                          "pack Amoxil 500 mg MIMS"}));
}

}  // namespace
}  // namespace halyard
