// The writer's preview, save and print, cancel, validation dialog and token step, on the
// presenter with a recording view and recording desktop services: the order of the steps, what
// each status skips, the barcode, the restricted notice, the Schedule 8 pass phrase, failed
// saves, the script printer and the token button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The catalogue headers go before the prescription model's, which undefines their property macro.
#include "core/Exception.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxLookups.h"
#include "medication/URxPack.h"
#include "prescribing/PrescribingExceptions.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing_ui/PrescribingUITestSupport.h"
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"
#include "ui/ClientErrDlg.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The view: the error collector answers as told and records what it showed.
class TSavingTestView : public IPrescriptionWriterView {
 public:
  // The runner takes the place of the modal dialog and returns Answer as the user's choice. It
  // copies the texts while the dialog is being shown, so each entry of Dialogs belongs to one
  // showing, with its ProceedOffered at the same index. It captures this, so the view must stay
  // where it was built.
  TSavingTestView() {
    Errors.SetDialogRunner([this](TFrmErrorDlg& dialog) {
      std::vector<std::string> shown;
      for (int index = 0; index < Errors.ErrorCount(); ++index)
        shown.push_back(Errors.GetError(index).ErrorText());
      Dialogs.push_back(shown);
      ProceedOffered.push_back(dialog.Proceed());
      return Answer;
    });
  }
  void ShowWarning(const std::string& text) override { Warnings.push_back(text); }
  void CloseWithResult(TWriterModalResult result) override { Closed.push_back(result); }
  // The handler belongs to the view, and the presenter gets a plain pointer to it. The view
  // therefore has to outlive the presenter.
  TRzErrorHandler* ErrorHandler() override { return &Errors; }
  bool InteractionsAcknowledgeRequired() override { return AcknowledgeRequired; }

  TRzErrorHandler Errors;
  // The default lets a list of mere warnings pass. Tests that expect errors set mrOk instead.
  int Answer = mrProceed;
  bool AcknowledgeRequired = false;
  std::vector<std::vector<std::string>> Dialogs;
  std::vector<bool> ProceedOffered;
  std::vector<std::string> Warnings;
  std::vector<TWriterModalResult> Closed;
};

// The fixture builds a paper prescription that passes validation and replaces the desktop
// services, so a test changes just the one thing it is about. Most expectations compare the whole
// call list, which fixes the order of the steps as well as their presence.
class WriterSaving : public ::testing::Test {
 protected:
  WriterSaving() {
    EnsureApplication();
    FData = UITestPrescription();
    // The number service below assigns numbers just when both are empty, so the order number that
    // comes with the test prescription is removed.
    FData->SetPrescriptionPlacerOrderNumberID("");
    FPresenter = std::make_unique<TPrescriptionWriterPresenter>(FView, nullptr, nullptr, FData);
    Item()->SetFrequency("daily");
    Item()->SetRoute("PO^Oral^HL70162");
    Item()->SetStrength("500 mg");
    Item()->SetIndication("68566005^Urinary tract infection^SCT");
    // FormShow is not run in this fixture, so the custom drug flag and the instruction text are
    // set by hand.
    W().FIsCustomDrug = true;
    W().Controls().memoInstructions.SetText(Item()->GetInstructions());
    RecordDesktop();
  }

  TPrescriptionWriterPresenter& W() { return *FPresenter; }
  // This is the presenter's own item, so changes made through it are what validation and saving
  // see. It needs FPresenter to exist.
  TRef<IQDMedicationItem> Item() { return W().FPrescriptionMedication; }
  TRef<IPrescriptionToken> Token() { return FData->GetPrescriptionToken(); }
  void SetStatus(TPrescriptionStatusType status) { FData->SetPrescriptionStatusType(status); }
  void Electronic() {
    FData->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  }

  // Every service records its call in Calls; answers come from the fields below.
  void RecordDesktop() {
    TPrescriptionWriterDesktop& d = W().Desktop;
    // The request is kept so that a test can check what was offered, such as whether paper was
    // allowed.
    d.AskTokenDelivery = [this](const TTokenSelectionRequest& request) {
      Calls.push_back("token");
      FTokenRequest = request;
      return TokenAnswer;
    };
    d.ShowError = [this](const std::string& text) { Calls.push_back("error: " + text); };
    d.ShowRestrictedNotice = [this](const std::string& html) {
      Calls.push_back("notice: " + html);
      return NoticeAnswer;
    };
    d.AskPassPhrase = [this](std::string& passPhrase) {
      Calls.push_back("ask");
      // An empty queue answers like a user who closes the question without a pass phrase.
      if (PassPhrases.empty()) return false;
      passPhrase = PassPhrases.front();
      PassPhrases.erase(PassPhrases.begin());
      return true;
    };
    // The check itself is not recorded, so the call lists show how often the user was asked and
    // not how often a phrase was tested.
    d.CheckPassPhrase = [](const std::string& passPhrase) { return passPhrase == "right"; };
    d.GenerateBarcode = [this] {
      Calls.push_back("barcode");
      return Barcode;
    };
    // The call is recorded even when the numbers are already there, but they are then left as they
    // are. A second attempt therefore shows "numbers" again and still carries G1 and G1-1.
    d.AssignPlacerNumbers = [this](const TRef<IQDPrescriptionData>& data) {
      Calls.push_back("numbers");
      if (data->GetPrescriptionPlacerGroupNumberID().empty() &&
          data->GetPrescriptionPlacerOrderNumberID().empty()) {
        data->SetPrescriptionPlacerGroupNumberID("G1");
        data->SetPrescriptionPlacerOrderNumberID("G1-1");
      }
    };
    d.LogException = [this](const Exception& error, const std::string& location) {
      Calls.push_back("log: " + location + ": " + error.Message());
    };
    d.Preview = [this](const TRef<IQDPrescriptionData>&) { Calls.push_back("preview"); };
    d.ScriptPrinter = [this] { return ScriptPrinter; };
    d.ResetCurrentPrinterToSessionDefault = [this] { Calls.push_back("reset printer"); };
    // The call is recorded before the exception is raised, so a test can see that the setup was
    // the last step reached.
    d.ApplyPrinterSetup = [this](const std::string& name) {
      Calls.push_back("apply printer: " + name);
      if (PrinterSetupFails) throw EQDException("Invalid Printer setup - \"" + name + "\"");
    };
    // The index goes back through the reference. The value 3 has to turn up again in "last
    // printer: 3" after a successful print.
    d.ExecutePrintDialog = [this](int& index) {
      Calls.push_back("print dialog");
      index = 3;
      return PrintConfirmed;
    };
    d.Print = [this](const TRef<IQDPrescriptionData>&) {
      Calls.push_back("print");
      if (!PrintError.empty()) throw EQDException(PrintError);
    };
    d.SetLastSelectedPrinter = [this](int index) {
      Calls.push_back("last printer: " + std::to_string(index));
    };
    // A fixed day makes the prescription's date and the date in the CTG annotation predictable.
    d.Now = [] { return EncodeDate(2024, 6, 1); };
    W().SetOnSavePrescription([this] {
      Calls.push_back("save");
      // The token is noted before a failure is raised, so SavedTokens also holds what a failed
      // attempt tried to send.
      SavedTokens.push_back(Token()->GetToken());
      // An empty SaveError means success, whatever SaveFailure says.
      if (SaveError.empty()) return;
      // The exception's type tells the presenter how far the save got, and the message and the
      // fate of the token depend on it.
      switch (SaveFailure) {
        case TSaveFailure::Other: throw EQDException(SaveError);
        case TSaveFailure::NotSent: throw EPrescriptionNotSent(SaveError);
        case TSaveFailure::NoReply: throw EPrescriptionOutcomeUnknown(SaveError);
        case TSaveFailure::Refused: throw EHL7ResponseException(SaveError);
      }
    });
  }

  // Members are destroyed in reverse order, so the presenter, declared after the view and the
  // prescription, goes before the objects it works on.
  TPrescribingUIParts FParts;
  TSavingTestView FView;
  TRef<TQDPrescription> FData;
  std::unique_ptr<TPrescriptionWriterPresenter> FPresenter;
  std::vector<std::string> Calls;
  std::string Barcode = "ETP-0001";
  // In order: the question was accepted, the mobile number, the e-mail address, and whether to
  // print as well. A default-built answer stands for a cancelled question.
  TTokenSelectionAnswer TokenAnswer{true, "0412345678", "", true};
  TTokenSelectionRequest FTokenRequest;
  TRestrictedNoticeAnswer NoticeAnswer = TRestrictedNoticeAnswer::Restricted;
  std::vector<std::string> PassPhrases;
  // With this name the writer resets the printer to the session default. Another name, such as
  // "Scripts Tray 2", is applied as a printer setup.
  std::string ScriptPrinter = "Default Windows Printer";
  bool PrinterSetupFails = false;
  bool PrintConfirmed = true;
  std::string PrintError;
  std::string SaveError;
  enum class TSaveFailure { Other, NotSent, NoReply, Refused };
  TSaveFailure SaveFailure = TSaveFailure::Other;
  std::vector<std::string> SavedTokens;
};

using TCallList = std::vector<std::string>;

// The full path of a new paper script. The barcode and the numbers must be there before the save,
// the save comes before the printer is touched, and the chosen printer is remembered after the
// print has gone through.
TEST_F(WriterSaving, NewPaperPrescriptionIsSavedAndPrintedOnTheRememberedDefault) {
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", "save", "reset printer", "print dialog", "print",
                          "last printer: 3"}));
  EXPECT_EQ(FView.Closed, std::vector<TWriterModalResult>{TWriterModalResult::mrOK});
  EXPECT_EQ(FData->GetDate(), EncodeDate(2024, 6, 1));
  EXPECT_EQ(Token()->GetToken(), "ETP-0001");
  EXPECT_EQ(FData->GetPrescriptionPlacerOrderNumberID(), "G1-1");
  EXPECT_TRUE(FView.Dialogs.empty());
}

// Once the order has gone, a print dialog cancelled or a print that fails closes the writer
// (the script is saved) and says that the order was sent and the script not printed, and where
// to print it again.
TEST_F(WriterSaving, NamedScriptPrinterAppliedAndAPrintThatDidNotHappenSaysTheOrderWasSent) {
  const std::string reprint = " It can be printed again from the script history (Reprint).";
  const struct {
    const char* Name;
    bool Confirmed;
    const char* Error;
    TCallList Tail;
  } cases[] = {
      {"dialog cancelled", false, "",
       {"print dialog",
        "error: The prescription was sent, but the script was not printed." + reprint}},
      {"print failed", true, "The prescription could not be printed to \"/no/such/script.pdf\"",
       {"print dialog", "print",
        "log: TfrmPrescriptionWriter.PrintPrescription: The prescription could not be printed to "
        "\"/no/such/script.pdf\"",
        "error: The prescription was sent, but the script was not printed: The prescription could "
        "not be printed to \"/no/such/script.pdf\"." + reprint}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Calls.clear();
    FView.Closed.clear();
    // The token of the previous pass would be reused and no barcode fetched, so it is emptied to
    // keep the start of the call list the same in both cases.
    FData->GetPrescriptionToken()->SetToken("");
    ScriptPrinter = "Scripts Tray 2";
    PrintConfirmed = c.Confirmed;
    PrintError = c.Error;
    W().actSaveAndPrintExecute();
    TCallList expected{"barcode", "numbers", "save", "apply printer: Scripts Tray 2"};
    expected.insert(expected.end(), c.Tail.begin(), c.Tail.end());
    EXPECT_EQ(Calls, expected);
    EXPECT_EQ(FView.Closed, std::vector<TWriterModalResult>{TWriterModalResult::mrOK});
  }
}

// A failing printer setup is not turned into a message like a failing print. The exception reaches
// the caller of the save action, neither the print dialog nor the closing follows, and the save
// has already been made.
TEST_F(WriterSaving, UnknownScriptPrinterRaisesAfterTheSaveAndLeavesTheWriterOpen) {
  ScriptPrinter = "Nowhere";
  PrinterSetupFails = true;
  EXPECT_THROW(W().actSaveAndPrintExecute(), EQDException);
  EXPECT_EQ(Calls.back(), "apply printer: Nowhere");
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "save"), Calls.end());
  EXPECT_TRUE(FView.Closed.empty());
}

// A missing save callback is allowed: the step is left out and the rest of the sequence stays as
// it is.
TEST_F(WriterSaving, WithoutCallbackTheWriterStillPrintsAndCloses) {
  W().SetOnSavePrescription(nullptr);
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", "reset printer", "print dialog", "print",
                          "last printer: 3"}));
  EXPECT_EQ(FView.Closed.size(), 1u);
}

// These statuses end with mrOK without calling the save callback, although the fixture sets one.
// The token question comes just for an electronic reissue: the electronic cease in the table goes
// from the barcode straight to the numbers.
TEST_F(WriterSaving, CancelCeaseAndReissueCloseWithoutSavingOrValidating) {
  struct Case {
    TPrescriptionStatusType status;
    bool electronic;
    TCallList expected;
  };
  const Case cases[] = {
      {TPrescriptionStatusType::pstCancel, false, {"barcode", "numbers"}},
      {TPrescriptionStatusType::pstCease, true, {"barcode", "numbers"}},
      {TPrescriptionStatusType::pstReissue, false, {"barcode", "numbers"}},
      {TPrescriptionStatusType::pstReissue, true, {"barcode", "token", "numbers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    SCOPED_TRACE(c.electronic);
    Calls.clear();
    FView.Closed.clear();
    // Without this the second pass would find a token in place and "barcode" would be missing from
    // its list.
    Token()->SetToken("");
    SetStatus(c.status);
    FData->SetPrescriptionSelection(c.electronic ? TPrescriptionSelectionType::psltElectronic
                                                 : TPrescriptionSelectionType::psltPaper);
    Item()->SetFrequency("");  // would fail validation
    W().actSaveAndPrintExecute();
    EXPECT_EQ(Calls, c.expected);
    EXPECT_TRUE(FView.Dialogs.empty());
    EXPECT_EQ(FView.Closed, std::vector<TWriterModalResult>{TWriterModalResult::mrOK});
  }
  // A reissued electronic prescription is asked without paper.
  EXPECT_FALSE(FTokenRequest.PaperAllowed);
}

// One error is enough to withhold Proceed, and nothing at all is called, not even for the barcode.
// With warnings alone the user's answer decides.
TEST_F(WriterSaving, ValidationErrorsStopAndWarningsLetTheUserChoose) {
  Item()->SetFrequency("");
  FView.Answer = mrOk;
  W().actSaveAndPrintExecute();
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(FView.Dialogs, (std::vector<std::vector<std::string>>{{"Frequency is required."}}));
  EXPECT_EQ(FView.ProceedOffered, std::vector<bool>{false});
  EXPECT_TRUE(FView.Closed.empty());

  // Only warnings: Proceed is offered; Cancel stops, Proceed saves.
  Item()->SetFrequency("daily");
  Item()->SetIndication("");
  // Together with the empty indication the 181 characters give two entries, and both must be mere
  // warnings, as Proceed is offered.
  W().Controls().memoInstructions.SetText(std::string(181, 'i'));
  FView.Answer = mrCancel;
  W().actSaveAndPrintExecute();
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(FView.Dialogs.back().size(), 2u);
  EXPECT_TRUE(FView.ProceedOffered.back());
  // Nothing but the answer changes between the two attempts, so the save that follows is due to
  // Proceed.
  FView.Answer = mrProceed;
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls.front(), "barcode");
  EXPECT_EQ(FView.Closed.size(), 1u);
}

// ValidatePrescription is called directly, and each step corrects the previous complaint before
// raising the next. The dialog then holds exactly one line each time.
TEST_F(WriterSaving, ValidationReadsTheInteractionAcknowledgementAndTheWritersControls) {
  // The acknowledgement is tested with the interactions display visible and the view asking for a
  // review. FAcknowledgeReceived then settles whether there is an error.
  W().Controls().InteractionsDisplay.SetVisible(true);
  FView.AcknowledgeRequired = true;
  FView.Answer = mrOk;  // the answer of a list with errors
  W().FAcknowledgeReceived = false;
  EXPECT_FALSE(W().ValidatePrescription());
  EXPECT_EQ(FView.Dialogs.back(),
            std::vector<std::string>{"Drug-drug and allergy interactions must be reviewed."});
  W().FAcknowledgeReceived = true;
  W().FIsSchedule8Medicine = true;
  // The message takes the field's name from the label's current caption, so it follows whatever
  // the label says: "Permit Number" becomes "Permit Number is required."
  W().Controls().lblARN.SetCaption("Permit Number");
  EXPECT_FALSE(W().ValidatePrescription());
  EXPECT_EQ(FView.Dialogs.back(), std::vector<std::string>{"Permit Number is required."});
  W().Controls().cbDoNotUploadPrescriptionToMyHealthRecord.SetChecked(true);
  W().FIsSchedule8Medicine = false;
  // Set after the box was ticked, so the false found below can come just from validation, which
  // writes the tick inverted into the prescription.
  FData->SetUploadToMyHealthRecord(true);
  EXPECT_TRUE(W().ValidatePrescription());
  EXPECT_FALSE(FData->GetUploadToMyHealthRecord());
}

// Validation rewrites the dose instead of rejecting it. The field and the item must change
// together, so that the prescriber sees the text that goes out.
TEST_F(WriterSaving, ValidationShowsAThousandsDoseAsItWillBeSent) {
  W().Controls().edtDose.SetText("1,000 IU");
  Item()->SetStrength("1,000 IU");
  EXPECT_TRUE(W().ValidatePrescription());
  EXPECT_EQ(W().Controls().edtDose.Text(), "1000 IU");
  EXPECT_EQ(Item()->GetStrength(), "1000 IU");
}

// The empty frequency would normally be an error, and the brand type would be worked out anew from
// the check boxes. For an outdated item both steps are skipped, in the preview as well as in the
// save.
TEST_F(WriterSaving, OutdatedItemSkipsValidationAndTheBrandRule) {
  Item()->SetIsOutdatedMedication(true);
  Item()->SetFrequency("");
  FData->SetActiveIngredientPrescribingType(TActiveIngredientPrescribingType::aiptBrandOnly);
  W().actPrintPreviewExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", "preview"}));
  W().actSaveAndPrintExecute();
  EXPECT_TRUE(FView.Dialogs.empty());
  EXPECT_EQ(FData->GetActiveIngredientPrescribingType(),
            TActiveIngredientPrescribingType::aiptBrandOnly);
  EXPECT_EQ(FView.Closed.size(), 1u);
}

// The preview runs the same preparation as a save, including the barcode and the numbers, but
// calls neither the save callback nor the closing.
TEST_F(WriterSaving, PreviewValidatesFetchesNumbersAnnotatesAndStaysOpen) {
  Item()->SetClosingTheGap(true);
  W().actPrintPreviewExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", "preview"}));
  EXPECT_TRUE(FView.Closed.empty());
  EXPECT_EQ(Item()->GetCTGAnnotation(), CTGAnnotation(1, EncodeDate(2024, 6, 1)));
  // The next attempt reuses the barcode and keeps the annotation.
  Item()->SetCTGAnnotation("CTG01X");
  Calls.clear();
  W().actPrintPreviewExecute();
  EXPECT_EQ(Calls, (TCallList{"numbers", "preview"}));
  EXPECT_EQ(Item()->GetCTGAnnotation(), "CTG01X");
}

// Paper goes on without a barcode. An electronic script stops at once, before the token question
// and before numbers are assigned. The token stayed empty after the preview, so the second attempt
// asks for the barcode again.
TEST_F(WriterSaving, EmptyBarcodeStopsElectronicButNotPaper) {
  Barcode = "";
  W().actPrintPreviewExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", "preview"}));
  Calls.clear();
  Electronic();
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode",
                          "error: Unable to retrieve ePrescribing barcode from server. Please "
                          "change to paper prescription."}));
  EXPECT_TRUE(FView.Closed.empty());
}

TEST_F(WriterSaving, ElectronicTokenStepDecidesPrintingAndTheSaveButton) {
  Electronic();
  // The last value declines printing: the list ends with the save, no printer is touched, and the
  // button reads Send.
  TokenAnswer = {true, "0412345678", "", false};
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "token", "numbers", "save"}));
  EXPECT_EQ(W().Controls().btnSaveAndPrint.Caption(), "Send");
  EXPECT_EQ(Token()->GetMobileNumber(), "0412345678");
  EXPECT_EQ(FView.Closed.size(), 1u);

  // A cancelled question stops before the numbers.
  Calls.clear();
  // The barcode of the first attempt is still there, so the question is the first call, and its
  // refusal ends the attempt.
  TokenAnswer = {};
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"token"}));
}

// The prescription is electronic, yet its call list equals that of a new paper script: no token
// question is put, and the script is printed.
TEST_F(WriterSaving, EmergencySupplyAndPharmacyDeliveryPrintWithoutAsking) {
  Electronic();
  FData->SetEmergencySupply(true);
  W().Controls().cbEmergencySupply.SetChecked(true);
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", "save", "reset printer", "print dialog", "print",
                          "last printer: 3"}));
}

// The notice comes after the numbers and before the save. Closing it stops the attempt, Private
// changes the item and also stops, and Restricted goes on to the save.
TEST_F(WriterSaving, RestrictedNoticeAnswers) {
  const TRef<TRxPack> pack = MakeRef<TRxPack>();
  const TRef<TRxIndication> restriction = MakeRef<TRxIndication>();
  restriction->SetIndication("Chronic severe pain");
  restriction->SetNote("Not for acute pain");
  pack->SetRestrictedBenefitsIndication(restriction);
  W().FPack = pack;
  Item()->SetAuthorityType(TAuthorityType::authRestricted);
  const std::string notice =
      "notice: <p>Chronic severe pain</p><p><b>Note: </b></p><p>Not for acute pain</p>";

  NoticeAnswer = TRestrictedNoticeAnswer::Closed;
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", notice}));
  EXPECT_TRUE(FView.Closed.empty());

  Calls.clear();
  // The choice of Private does not save by itself. The item becomes private and the writer stays
  // open, so the user has to save again, which then happens without the notice.
  NoticeAnswer = TRestrictedNoticeAnswer::Private;
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"numbers", notice}));
  EXPECT_EQ(Item()->GetPrescriptionType(), TPrescriptionType::ptPrivate);
  EXPECT_TRUE(FView.Closed.empty());

  // Prescribed privately now: no notice again.
  Calls.clear();
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls.at(1), "save");

  Calls.clear();
  // The answer Private changed the item, so it is made a restricted PBS item again for the last
  // case.
  Item()->SetPrescriptionType(TPrescriptionType::ptPBS);
  Item()->SetAuthorityType(TAuthorityType::authRestricted);
  // Without a note its heading paragraph must go too, leaving the single paragraph of the
  // indication.
  restriction->SetNote("");
  NoticeAnswer = TRestrictedNoticeAnswer::Restricted;
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls.at(1), "notice: <p>Chronic severe pain</p>");
  EXPECT_EQ(Calls.at(2), "save");
}

// Markup is put into both the indication and the note. The script element and the event attribute
// must be gone from the finished page while the plain word stays.
TEST_F(WriterSaving, RestrictedNoticePageIsCleaned) {
  const std::string page =
      RestrictedNoticePage(RestrictedNoticeHTML("<script>alert(1)</script>Pain", "<img src=x "
                                                "onerror=alert(2)>"));
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(page.find("onerror"), std::string::npos) << page;
  EXPECT_NE(page.find("Pain"), std::string::npos) << page;
}

// The pass phrase is asked for after the numbers and before the save. A wrong one is followed by a
// new question, up to three in one attempt.
TEST_F(WriterSaving, Schedule8PassPhraseRightAndWrongThreeTimes) {
  W().FIsSchedule8Medicine = true;
  W().Controls().lblARN.SetCaption("Authorisation Number");
  // Validation requires this number for a Schedule 8 medicine and would otherwise stop the attempt
  // before the first question.
  Item()->SetAuthorisationReferenceNumber("ARN1");
  PassPhrases = {"wrong", "right"};
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"barcode", "numbers", "ask", "ask", "save", "reset printer",
                          "print dialog", "print", "last printer: 3"}));

  Calls.clear();
  FView.Closed.clear();
  // The fourth phrase would be accepted, so the three questions in the list show that the limit
  // ended the attempt and not an empty queue.
  PassPhrases = {"wrong", "wrong", "wrong", "right"};
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls, (TCallList{"numbers", "ask", "ask", "ask"}));
  EXPECT_EQ(FView.Warnings, std::vector<std::string>{"Unable to validate current passphrase. "
                                                     "Schedule 8 medications require validation "
                                                     "to continue!"});
  EXPECT_TRUE(FView.Closed.empty());

  // An edited Schedule 8 prescription is not asked again.
  Calls.clear();
  SetStatus(TPrescriptionStatusType::pstEdit);
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Calls.at(1), "save");
}

// The token is given up in one case alone: a new electronic script that was not sent. Where the
// server refused it, or may have stored it, the token stays, so that a repeated save carries the
// same script.
TEST_F(WriterSaving, FailedSavesReportByStatusAndSelection) {
  using F = TSaveFailure;
  struct Case {
    const char* name;
    F failure;
    TPrescriptionStatusType status;
    bool electronic;
    const char* message;
    const char* tokenAfter;
  };
  // This message serves the cases in which the outcome is open. A plain EQDException counts among
  // them, as it does not say whether the server got the order.
  const char* const unknown =
      "The server did not confirm the save: the prescription may have been saved; saving again "
      "sends the same script.\r\nError: server down";
  const Case cases[] = {
      {"new electronic, never sent", F::NotSent, TPrescriptionStatusType::pstNew, true,
       "Unable to save e-Prescription, change to a paper prescription and try again.\r\nError: "
       "server down",
       ""},
      {"new electronic, refused by the server", F::Refused, TPrescriptionStatusType::pstNew, true,
       "Unable to save e-Prescription, change to a paper prescription and try again.\r\nError: "
       "server down",
       "ETP-0001"},
      {"new electronic, no reply", F::NoReply, TPrescriptionStatusType::pstNew, true, unknown,
       "ETP-0001"},
      {"new electronic, a failure of unknown origin", F::Other, TPrescriptionStatusType::pstNew,
       true, unknown, "ETP-0001"},
      {"edited electronic", F::Refused, TPrescriptionStatusType::pstEdit, true,
       "Unable to edit e-Prescription.\r\nError: server down", "ETP-0001"},
      {"new paper", F::NotSent, TPrescriptionStatusType::pstNew, false,
       "Unable to save prescription - Error: server down", "ETP-0001"},
      {"new paper, no reply", F::NoReply, TPrescriptionStatusType::pstNew, false, unknown,
       "ETP-0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls.clear();
    // Each pass fetches its barcode afresh, so ETP-0001 in the last column means kept and an empty
    // text means cleared.
    Token()->SetToken("");
    SetStatus(c.status);
    FData->SetPrescriptionSelection(c.electronic ? TPrescriptionSelectionType::psltElectronic
                                                 : TPrescriptionSelectionType::psltPaper);
    SaveError = "server down";
    SaveFailure = c.failure;
    W().actSaveAndPrintExecute();
    // Guards the subtractions below, which would wrap around on a shorter list because the size is
    // unsigned.
    ASSERT_GE(Calls.size(), 3u);
    // Counted from the end, because the start of the list varies: a new electronic script has the
    // token question in it and a paper one does not.
    EXPECT_EQ(Calls[Calls.size() - 3], "save");
    EXPECT_EQ(Calls[Calls.size() - 2],
              "log: TPrescriptionManager.Execute - Unable to save prescription: server down");
    EXPECT_EQ(Calls.back(), std::string("error: ") + c.message);
    EXPECT_EQ(Token()->GetToken(), c.tokenAfter);
    EXPECT_TRUE(FView.Closed.empty());
  }
}

TEST_F(WriterSaving, ASaveWithoutAReplyIsSentAgainAsTheSameScript) {
  Electronic();
  SaveError = "Read timed out";
  SaveFailure = TSaveFailure::NoReply;
  W().actSaveAndPrintExecute();
  EXPECT_EQ(Token()->GetToken(), "ETP-0001");
  const std::string group = FData->GetPrescriptionPlacerGroupNumberID();
  const std::string order = FData->GetPrescriptionPlacerOrderNumberID();
  EXPECT_EQ(order, "G1-1");
  // The second attempt: same token, same placer numbers, and no new barcode fetched.
  Barcode = "ETP-0002";
  SaveError.clear();
  Calls.clear();
  W().actSaveAndPrintExecute();
  EXPECT_EQ(SavedTokens, (std::vector<std::string>{"ETP-0001", "ETP-0001"}));
  EXPECT_EQ(FData->GetPrescriptionPlacerGroupNumberID(), group);
  EXPECT_EQ(FData->GetPrescriptionPlacerOrderNumberID(), order);
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "barcode"), 0);
}

// The writer turns failures of the program's own exception classes into messages. A
// std::runtime_error is not one of them and has to reach the caller, with the writer still open.
TEST_F(WriterSaving, ExceptionsOutsideTheProgramsHierarchyPassThrough) {
  W().SetOnSavePrescription([] { throw std::runtime_error("not ours"); });
  EXPECT_THROW(W().actSaveAndPrintExecute(), std::runtime_error);
  EXPECT_TRUE(FView.Closed.empty());
}

// An unticked box gives the active ingredient alone, whatever else is set. A ticked and enabled
// box adds the brand name, and the substitution box picks between the two variants. A ticked but
// disabled box gives brand only when the pack carries flag 8, and otherwise the active ingredient
// alone.
TEST_F(WriterSaving, BrandCheckBoxesSetTheActiveIngredientType) {
  using A = TActiveIngredientPrescribingType;
  struct Case {
    bool printBrand, enabled, notPermitted, flag8;
    A expected;
  };
  const Case cases[] = {
      {false, true, true, true, A::aiptActiveIngredientOnly},
      {true, true, false, false, A::aiptActiveIngredientAndBrandName},
      {true, true, true, false, A::aiptActiveIngredientAndBrandNameWithBSNotPermitted},
      {true, false, false, true, A::aiptBrandOnly},
      {true, false, false, false, A::aiptActiveIngredientOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printBrand << c.enabled << c.notPermitted << c.flag8);
    const TRef<TRxPack> pack = MakeRef<TRxPack>();
    pack->SetTermType("TPUU");
    if (c.flag8) {
      const TRef<TRxSupplementaryFlag> flag = MakeRef<TRxSupplementaryFlag>();
      flag->SetId(8);
      pack->GetSupplementaryFlags()->Add(flag);
    }
    W().FPack = pack;
    // The loading flag is held up while the boxes are set one by one, so the type is judged from
    // the finished combination by the explicit call below.
    W().FisLoading = true;
    W().Controls().cbPrintBrandName.SetChecked(c.printBrand);
    W().Controls().cbPrintBrandName.SetEnabled(c.enabled);
    W().Controls().cbBrandSubstitutionNotPermitted.SetChecked(c.notPermitted);
    W().FisLoading = false;
    W().UpdateActiveIngredientPrescribingType();
    EXPECT_EQ(FData->GetActiveIngredientPrescribingType(), c.expected);
  }
}

TEST_F(WriterSaving, CancelClosesWithCancelAndAddItemStaysDisabled) {
  W().actCancelExecute();
  EXPECT_EQ(FView.Closed, std::vector<TWriterModalResult>{TWriterModalResult::mrCancel});
  EXPECT_TRUE(Calls.empty());
  // Enabled on purpose, so that the update has something to switch off.
  W().Controls().actAddItem.SetEnabled(true);
  W().actAddItemUpdate();
  EXPECT_FALSE(W().Controls().actAddItem.Enabled());
}

// The button puts the question by itself, without a barcode, numbers or a save, and stores the
// answer in the token. Accepting print as well changes the save button to "Send and Print".
TEST_F(WriterSaving, TokenButtonAsksAndItsEnabledStateFollowsStatusAndElectronic) {
  Electronic();
  TokenAnswer = {true, "", "pat@example.org", true};
  W().actEPrescribingTokenCommunicationExecute();
  EXPECT_EQ(Calls, (TCallList{"token"}));
  EXPECT_EQ(Token()->GetEmailAddress(), "pat@example.org");
  EXPECT_EQ(W().Controls().btnSaveAndPrint.Caption(), "Send and Print");

  W().Controls().sbElectronic.SetChecked(true);
  W().FEPrescribingEnabled = true;
  W().actEPrescribingTokenCommunicationUpdate();
  EXPECT_TRUE(W().Controls().actEPrescribingTokenCommunication.Enabled());
  W().FEPrescribingEnabled = false;
  W().actEPrescribingTokenCommunicationUpdate();
  EXPECT_FALSE(W().Controls().actEPrescribingTokenCommunication.Enabled());
  // FEPrescribingEnabled is still false here, so a reissue enables the button regardless of it,
  // while a cease disables it again.
  SetStatus(TPrescriptionStatusType::pstReissue);
  W().actEPrescribingTokenCommunicationUpdate();
  EXPECT_TRUE(W().Controls().btnERXToken.Enabled());
  SetStatus(TPrescriptionStatusType::pstCease);
  W().actEPrescribingTokenCommunicationUpdate();
  EXPECT_FALSE(W().Controls().btnERXToken.Enabled());
}

// A presenter built from the view alone has no prescription. Each action must return before it
// reaches a service, and validation answers false instead of failing on the absent data.
TEST(WriterSavingBase, TheBaseWindowWithoutPrescriptionDoesNothing) {
  EnsureApplication();
  TSavingTestView view;
  TPrescriptionWriterPresenter presenter(view);
  // Both services count into one number, so 0 shows that neither the barcode nor the token
  // question was reached by the three actions.
  int served = 0;
  presenter.Desktop.GenerateBarcode = [&] {
    ++served;
    return std::string("ETP");
  };
  presenter.Desktop.AskTokenDelivery = [&](const TTokenSelectionRequest&) {
    ++served;
    return TTokenSelectionAnswer{};
  };
  presenter.actPrintPreviewExecute();
  presenter.actSaveAndPrintExecute();
  presenter.actEPrescribingTokenCommunicationExecute();
  EXPECT_FALSE(presenter.ValidatePrescription());
  EXPECT_EQ(served, 0);
  EXPECT_TRUE(view.Closed.empty());
}

}  // namespace
}  // namespace halyard
