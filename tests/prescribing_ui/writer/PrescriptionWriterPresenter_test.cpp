// The prescription writer's construction, opening, modes and the loading of an existing script,
// driven through its presenter with a recording view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7client/calls/HL7Combo.h"
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"
#include "prescribing_ui/PrescriptionWriterTestSupport.h"
#include "prescribing_ui/scripthistory/ScriptHistoryPresenter.h"
#include "support/OrderedDoses.h"

namespace halyard {
namespace {

// The body ReplyPack serves for the pack look-up. The key asked for is the item's own, 123, while
// the PrescribableID in the body is 41, and the tests tell the pack by its description.
constexpr const char* kWriterPackJSON =
    R"({"Description":"Widgetol 5 mg tablet","TermType":"MPP","PrescribableID":41})";
// The name arrives family first with the title in the fifth component, so the banner has to
// reorder it. The address has an empty second component, which must leave no double blank in the
// joined line.
constexpr const char* kWriterPID =
    "PID|1||MRN-1||Smith^John^Q^^Mr||19700305|M|||5 Side Rd^^Newtown^NSW^2042";

// Returns the message of the assertion that the call raises. Another exception type is not caught
// here and fails the test by itself. When nothing is raised, the fixed text makes the callers'
// search for the expected message fail.
std::string AssertionText(const std::function<void()>& call) {
  try {
    call();
  } catch (const EAssertionFailed& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

// The presenter refuses to be built when one of its three needs is missing. The messages are
// searched for rather than compared, so text around the constant does not matter.
TEST_F(TPrescriptionWriterTest, ConstructionRequiresPrescriptionPrescriberAndItem) {
  EXPECT_NE(AssertionText([&] {
              TPrescriptionWriterPresenter p(View, nullptr, nullptr, nullptr);
            }).find(kWriterNoPrescription),
            std::string::npos);
  TRef<TQDPrescription> noItem =
      UITestPrescription(TPrescriptionSelectionType::psltPaper, "", false);
  EXPECT_NE(AssertionText([&] {
              TPrescriptionWriterPresenter p(View, nullptr, nullptr, noItem);
            }).find(kWriterNoMedication),
            std::string::npos);
  // The prescriber object is still there and just its number is empty, which must count as having
  // no prescriber.
  FakePrescriberOf(Rx)->FPrescriberNumber.clear();
  EXPECT_NE(AssertionText([&] {
              TPrescriptionWriterPresenter p(View, nullptr, nullptr, Rx);
            }).find(kWriterNoPrescriber),
            std::string::npos);
}

// The banner is filled by construction alone, as FormShow is not called. Each change to the
// patient's data therefore needs a new presenter.
TEST_F(TPrescriptionWriterTest, BannerAndCaptionComeFromThePID) {
  Make();
  EXPECT_EQ(C().Form.Caption(), "Prescription Writer");
  EXPECT_EQ(C().lblPatientName.Caption(), "");
  EXPECT_EQ(C().lblPatientAddressData.Caption(), "");

  // Destroying a presenter clears the item's back pointer and handlers, so the old one goes before
  // the next is bound to the same item.
  Presenter.reset();
  Rx->SetPID(WriterTestPID(kWriterPID));
  Rx->SetPatientMedicareNumber("2950 12345 1");
  Make();
  EXPECT_EQ(C().Form.Caption(),
            "Prescription for [PATIENT: Mr John Q Smith] [DOB: " + WriterTestBirthText() + "]");
  EXPECT_EQ(C().lblPatientName.Caption(), "Mr John Q Smith");
  EXPECT_EQ(C().lblPatientDOBData.Caption(), WriterTestBirthText());
  EXPECT_EQ(C().lblPatientAddressData.Caption(), "5 Side Rd Newtown NSW 2042");
  EXPECT_TRUE(C().pnlPatientMedicare.Visible());
  EXPECT_EQ(C().lblPatientMedicareData.Caption(), "2950 12345 1");

  // A PID that ends after the name gives an empty address rather than stray separators, and an
  // empty Medicare number hides its panel instead of showing a blank one.
  Presenter.reset();
  Rx->SetPatientMedicareNumber("");
  Rx->SetPID(WriterTestPID("PID|1||MRN-1||Smith^John"));
  Make();
  EXPECT_FALSE(C().pnlPatientMedicare.Visible());
  EXPECT_EQ(C().lblPatientAddressData.Caption(), "");
}

// The argument of Make decides whether the presenter gets its lists. In both cases one of the two
// interaction controls shows and the other is hidden.
TEST_F(TPrescriptionWriterTest, WithoutListsTheInteractionWarningShows) {
  Make(false);
  EXPECT_TRUE(C().pnlInteractions.Visible());
  EXPECT_FALSE(C().InteractionsDisplay.Visible());
  Presenter.reset();
  Make(true);
  EXPECT_FALSE(C().pnlInteractions.Visible());
  EXPECT_TRUE(C().InteractionsDisplay.Visible());
}

// The item outlives the presenter, as the fixture holds it. A handler or back pointer left behind
// would make a later change of the item call into a destroyed presenter, so releasing the
// presenter has to undo the binding.
TEST_F(TPrescriptionWriterTest, ItemEventsAreBoundAndReleasedWithThePresenter) {
  Make();
  EXPECT_EQ(Item->GetPrescriptionData(), Rx.get());
  EXPECT_TRUE(Item->GetOnStartDateChanged());
  EXPECT_TRUE(Item->GetOnAuthorityTypeChanged());
  Presenter.reset();
  EXPECT_EQ(Item->GetPrescriptionData(), nullptr);
  EXPECT_FALSE(Item->GetOnStartDateChanged());
}

TEST_F(TPrescriptionWriterTest, OpeningRestoresTheMedication) {
  // A catalogue pack: fetched by its key and selected in the frame while loading.
  ReplyPack("123", kWriterPackJSON);
  Make().FormShow();
  // This is an ASSERT because the next lines index the first element.
  ASSERT_EQ(View.SelectedPacks.size(), 1u);
  EXPECT_EQ(View.SelectedPacks[0]->GetDescription(), "Widgetol 5 mg tablet");
  EXPECT_EQ(Item->GetPack(), View.SelectedPacks[0]);
  EXPECT_TRUE(View.Warnings.empty());
  EXPECT_TRUE(View.LookupFocused);
  // The loading flag has to be down again once the window is open. FAcknowledgeReceived is true at
  // this point, the state in which validation does not ask for the interactions to be reviewed.
  EXPECT_FALSE(Presenter->FisLoading);
  EXPECT_TRUE(Presenter->FAcknowledgeReceived);
  EXPECT_TRUE(C().InteractionsDisplay.Enabled());
  EXPECT_EQ(C().cbPrescribers.ItemIndex(), 0);
}

// A drug ID of two blanks counts as no ID. No pack is selected, and the remaining name is opened
// once as a custom drug.
TEST_F(TPrescriptionWriterTest, ABlankDrugIDWithANameOpensAsCustom) {
  Item->SetDrugID("  ");
  Make().FormShow();
  EXPECT_TRUE(View.SelectedPacks.empty());
  EXPECT_EQ(View.CustomDrugs.size(), 1u);
}

TEST_F(TPrescriptionWriterTest, AnUnknownPackStopsTheOpeningBeforeTheMode) {
  ReplyPack("123", "", "404");
  // Edit status would make the dose read-only and disable the medication group, and an updater
  // would add a second warning. One warning and two untouched controls thus show that the opening
  // ended at the failed look-up, before both steps.
  Rx->SetPrescriptionStatusType(TPrescriptionStatusType::pstEdit);
  Rx->SetUpdatedBy("someone");
  Make().FormShow();
  ASSERT_EQ(View.Warnings.size(), 1u);
  EXPECT_EQ(View.Warnings[0],
            "[Amoxicillin 500 mg capsule] Pack (PK: 123) is not found in this MIMS version.");
  EXPECT_FALSE(C().edtDose.ReadOnly());
  EXPECT_TRUE(C().gbMedication.Enabled());
  EXPECT_TRUE(View.SelectedPacks.empty());
}

// An outdated item is shown with the pack it already carries, and the catalogue is not asked. The
// same banner goes into both information panes.
TEST_F(TPrescriptionWriterTest, AnOutdatedItemKeepsItsPackAndShowsTheBanner) {
  TRef<TRxPack> pack = MakeRef<TRxPack>();
  pack->SetDescription("Oldapril 10 mg tablet");
  Item->SetPack(pack);
  Item->SetIsOutdatedMedication(true);
  Make().FormShow();  // no reply is set: a look-up would fail
  EXPECT_TRUE(View.Warnings.empty());
  ASSERT_EQ(View.SelectedPacks.size(), 1u);
  EXPECT_EQ(View.SelectedPacks[0], pack);
  EXPECT_EQ(View.UnfilteredText, "Oldapril 10 mg tablet");
  EXPECT_EQ(C().htmlInformation.Text(), kWriterOutdatedBanner);
  EXPECT_EQ(C().htmlAbbreviatedData.Text(), kWriterOutdatedBanner);

  // The frame that did select it keeps its own text.
  Presenter.reset();
  // The recorder is emptied by assignment, so View stays the same object and the next presenter
  // starts with no earlier warnings or packs.
  View = TRecordingWriterView();
  // A non-empty EnteredText plays a frame that took the selection. The presenter must then leave
  // UnfilteredText alone, whereas in the first half it had to supply the description itself.
  View.EnteredText = "Oldapril";
  Make().FormShow();
  EXPECT_EQ(View.UnfilteredText, "");
}

// The warning needs both an updater and a status of edit or cancel. Cease and new stay silent even
// with an updater, and an edit without one does too.
TEST_F(TPrescriptionWriterTest, TheUpdatedWarningNeedsUpdatedBy) {
  struct TCase {
    TPrescriptionStatusType status;
    std::string updatedBy;
    bool warned;
  } cases[] = {
      {TPrescriptionStatusType::pstEdit, "", false},
      {TPrescriptionStatusType::pstEdit, "drjones", true},
      {TPrescriptionStatusType::pstCancel, "drjones", true},
      {TPrescriptionStatusType::pstCease, "drjones", false},
      {TPrescriptionStatusType::pstNew, "drjones", false},
  };
  for (const TCase& c : cases) {
    // Each pass opens a new writer that looks its pack up, so the reply is set each time. A failed
    // look-up would add its own warning and upset the counts below.
    ReplyPack("123", kWriterPackJSON);
    Presenter.reset();
    View = TRecordingWriterView();
    Rx->SetPrescriptionStatusType(c.status);
    Rx->SetUpdatedBy(c.updatedBy);
    Rx->SetUpdatedDate("20240306");
    Make().FormShow();
    if (!c.warned) {
      EXPECT_TRUE(View.Warnings.empty()) << c.updatedBy;
      continue;
    }
    ASSERT_EQ(View.Warnings.size(), 1u);
    // The date is shown as it was stored, 20240306, without formatting, and the instructions are
    // those of the fixture's item.
    EXPECT_EQ(View.Warnings[0],
              "Please note current prescription has been updated since it was originally "
              "created\r\n - Instructions: One tablet daily, Updated by: drjones, Updated date: "
              "20240306");
  }
}

// Two ways of locking are told apart. Edit keeps pnlMain enabled and locks single controls, which
// leaves the instructions writable. Cancel, cease and reissue disable pnlMain as a whole and do
// not touch the ReadOnly flags.
TEST_F(TPrescriptionWriterTest, TheFiveModes) {
  struct TCase {
    TPrescriptionStatusType status;
    bool mainEnabled;
    bool doseReadOnly;
    bool previewEnabled;
    std::string saveCaption;
    bool saveBold;
  } cases[] = {
      {TPrescriptionStatusType::pstNew, true, false, true, "&Save and Print", false},
      {TPrescriptionStatusType::pstEdit, true, true, true, "&Save and Print", false},
      {TPrescriptionStatusType::pstCancel, false, false, false, "Cancel Prescription", true},
      {TPrescriptionStatusType::pstCease, false, false, false, "Cease Prescription", true},
      {TPrescriptionStatusType::pstReissue, false, false, true, "Reissue Prescription", true},
  };
  for (const TCase& c : cases) {
    ReplyPack("123", kWriterPackJSON);
    Presenter.reset();
    View = TRecordingWriterView();
    Rx->SetPrescriptionStatusType(c.status);
    Make().FormShow();
    const std::string label = c.saveCaption;
    EXPECT_EQ(C().pnlMain.Enabled(), c.mainEnabled) << label;
    EXPECT_EQ(C().pnlPrescribingType.Enabled(), c.status == TPrescriptionStatusType::pstNew)
        << label;
    EXPECT_EQ(C().edtDose.ReadOnly(), c.doseReadOnly) << label;
    EXPECT_EQ(C().rbRPBS.ReadOnly(), c.doseReadOnly) << label;
    EXPECT_EQ(C().cbDoNotUploadPrescriptionToMyHealthRecord.ReadOnly(), c.doseReadOnly) << label;
    EXPECT_FALSE(C().memoInstructions.ReadOnly()) << label;
    // Edit alone disables the medication and prescriber groups themselves. In the other locked
    // modes they stay enabled and pnlMain does the locking.
    EXPECT_EQ(C().gbMedication.Enabled(), c.status != TPrescriptionStatusType::pstEdit) << label;
    EXPECT_EQ(C().pnlPrescriber.Enabled(), c.status != TPrescriptionStatusType::pstEdit) << label;
    EXPECT_EQ(C().btnPrintPreview.Enabled(), c.previewEnabled) << label;
    EXPECT_EQ(C().btnSaveAndPrint.Caption(), c.saveCaption) << label;
    EXPECT_EQ(C().btnSaveAndPrint.Bold(), c.saveBold) << label;
    // The width stays 0 with the standard caption and is set together with the bold font for the
    // three special captions.
    EXPECT_EQ(C().btnSaveAndPrint.Width() != 0, c.saveBold) << label;
    EXPECT_EQ(View.LookupFocused, c.status == TPrescriptionStatusType::pstNew) << label;
  }
}

TEST_F(TPrescriptionWriterTest, LoadingFillsTheControls) {
  Make();
  // The values are set on a copy, so what the controls show must have come from the argument of
  // LoadOriginalScriptData and not from the presenter's own item.
  TRef<IQDMedicationItem> copy = Item->ShallowCopy();
  copy->SetStrength("5 mL");
  copy->SetFrequency("BD");
  copy->SetRepeats(3);
  copy->SetQuantity("100");
  copy->SetInstructions("5 mL twice daily.");
  copy->SetRegulation24(true);
  // The item stores the permission and the check box shows the prohibition, so false here has to
  // appear as a tick.
  copy->SetAllowBrandSubstitution(false);
  copy->SetClosingTheGap(true);
  // An interval of 0 means none and must come out as an empty field, not as "0".
  copy->SetRepeatsInterval(0);
  copy->SetPrescriptionType(TPrescriptionType::ptRPBS);
  // The code component is empty. The field shows the text after the caret, while the presenter's
  // own item receives the whole value with its caret.
  copy->SetIndication("^sore throat");
  copy->SetAuthorityFormNumber("AF-1");
  copy->SetAuthorityApprovalNumber("AP-2");
  copy->SetAuthorisationReferenceNumber("ARN-3");
  // These four values belong to the prescription and not to the item, so loading has to read from
  // both objects.
  Rx->SetEmergencySupply(true);
  Rx->SetAnnotation("urgent");
  Rx->SetNameOfPharmacy("Corner Chemist");
  Rx->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  Presenter->LoadOriginalScriptData(copy);
  EXPECT_FALSE(Presenter->FisLoading);
  EXPECT_EQ(C().edtDose.Text(), "5 mL");
  EXPECT_EQ(C().edtFrequency.Text(), "BD");
  EXPECT_EQ(C().edtRepeats.Text(), "3");
  EXPECT_EQ(C().edtQuantity.Text(), "100");
  EXPECT_EQ(C().memoInstructions.Text(), "5 mL twice daily.");
  EXPECT_TRUE(C().cbRegulation24.Checked());
  EXPECT_TRUE(C().cbBrandSubstitutionNotPermitted.Checked());
  EXPECT_TRUE(C().cbCTG.Checked());
  EXPECT_EQ(C().edtRepeatsInterval.Text(), "");
  EXPECT_TRUE(C().rbRPBS.Checked());
  EXPECT_FALSE(C().rbPBS.Checked());
  EXPECT_EQ(C().edtIndicationCustom.Text(), "sore throat");
  EXPECT_EQ(Item->GetIndication(), "^sore throat");
  EXPECT_TRUE(C().cbEmergencySupply.Checked());
  EXPECT_EQ(C().memoAnnotation.Text(), "urgent");
  EXPECT_EQ(C().edtPharmacyName.Text(), "Corner Chemist");
  EXPECT_TRUE(C().sbElectronic.Checked());
  EXPECT_FALSE(C().sbPaper.Checked());
  EXPECT_EQ(C().edtHospital.Text(), kWriterHospitalPrompt);
  // A new prescription's own item drops the authority numbers of the copy.
  EXPECT_EQ(Item->GetAuthorityFormNumber(), "");
  EXPECT_EQ(C().edtAuthorityNumber.Text(), "");
  EXPECT_EQ(Presenter->FAuthorityScriptNumber, "");
}

// One ordered dose is followed from the server's reply through the history retriever into the
// history line and the writer's field, and both must show the same text. The presenter is shared
// by all passes, so each load must also replace the dose of the one before.
TEST_F(TPrescriptionWriterTest, AnOrderFromTheScriptHistoryShowsTheDoseOrdered) {
  Make();
  for (const TOrderedDose& dose : OrderedDoses()) {
    SCOPED_TRACE(dose.Name);
    // Segments are separated by a carriage return, and the RXO segment under test is inserted
    // whole from the shared table.
    const std::string reply =
        "MSH|^~\\&|SERVER|FAC|HALYARD|FAC|20260301||ORR^R0R|1|P|2.3.1\r"
        "PID||77|||Citizen^Jane\rORC|NW|PL1^HALYARD\r" +
        std::string(dose.RXO) + "\rRXR|\r";
    TRef<IQDPrescriptionDataList> history = MakeRef<TQDPrescriptionDataList>();
    TPrescriptionHistoryMessageRetriever retriever;
    // The reply is captured by reference, which holds because Run is called in the same pass,
    // while the string still exists.
    retriever.SetOnHL7Execute([&reply](THL7Combo&) { return reply; });
    retriever.Run("77", history, TDateRangeFilter::drAll);
    const TRef<IQDMedicationItemList> items = history->GetMedications();
    ASSERT_EQ(items->GetCount(), 1);
    // The script history's dose line (no route or frequency here) and the writer's dose field.
    EXPECT_EQ(TScriptHistoryPresenter::DoseText(items->GetMedication(0)), dose.Shown);
    Presenter->LoadOriginalScriptData(items->GetMedication(0));
    EXPECT_EQ(C().edtDose.Text(), dose.Shown);
  }
}

// This is the counterpart of the new prescription in LoadingFillsTheControls: with edit status the
// three authority numbers of the copy are kept and shown.
TEST_F(TPrescriptionWriterTest, AnExistingScriptKeepsItsAuthorityNumbers) {
  Rx->SetPrescriptionStatusType(TPrescriptionStatusType::pstEdit);
  Make();
  TRef<IQDMedicationItem> copy = Item->ShallowCopy();
  copy->SetPrescriptionData(Rx.get());
  copy->SetAuthorityFormNumber("AF-1");
  copy->SetAuthorityApprovalNumber("AP-2");
  copy->SetAuthorisationReferenceNumber("ARN-3");
  // Of the three components, code, text and coding system, the field shows just the middle one.
  copy->SetIndication("1234^Sore throat^SCT");
  Presenter->LoadOriginalScriptData(copy);
  EXPECT_EQ(Presenter->FAuthorityScriptNumber, "AF-1");
  EXPECT_EQ(C().edtAuthorityNumber.Text(), "AP-2");
  EXPECT_EQ(C().edtARN.Text(), "ARN-3");
  EXPECT_EQ(C().edtIndicationCustom.Text(), "Sore throat");
}

// The index needs an exact match, while the tick needs just some text: "dosingpoint" in lower case
// selects nothing (-1) but still ticks the box, and an empty string does neither.
TEST_F(TPrescriptionWriterTest, SendToPharmacyAndBrandNameFromThePrescription) {
  struct TCase {
    std::string sendTo;
    int index;
    bool ticked;
  } sendCases[] = {
      {"DosingPoint", 0, true},  {"StagedSupply", 1, true}, {"RepeatOnFile", 2, true},
      {"dosingpoint", -1, true}, {"", -1, false},
  };
  Make();
  for (const TCase& c : sendCases) {
    // The presenter is shared by the passes, so both controls are cleared first. Otherwise a tick
    // or index from the previous case could pass for the result of this one.
    C().cbSendToPharmacy.SetChecked(false);
    C().edtSendToPharmacy.SetItemIndex(-1);
    Rx->SetSendToPharmacyString(c.sendTo);
    Presenter->LoadOriginalScriptData(Item->ShallowCopy());
    EXPECT_EQ(C().edtSendToPharmacy.ItemIndex(), c.index) << c.sendTo;
    EXPECT_EQ(C().cbSendToPharmacy.Checked(), c.ticked) << c.sendTo;
  }
  struct TBrandCase {
    TActiveIngredientPrescribingType type;
    bool ticked;
  } brandCases[] = {
      {TActiveIngredientPrescribingType::aiptBrandOnly, true},
      {TActiveIngredientPrescribingType::aiptActiveIngredientOnly, false},
      {TActiveIngredientPrescribingType::aiptActiveIngredientAndBrandName, true},
      {TActiveIngredientPrescribingType::aiptActiveIngredientAndBrandNameWithBSNotPermitted, true},
  };
  // The one unticked case follows a ticked one, so loading has to clear the box as well as set it.
  for (const TBrandCase& c : brandCases) {
    Rx->SetActiveIngredientPrescribingType(c.type);
    Presenter->LoadOriginalScriptData(Item->ShallowCopy());
    EXPECT_EQ(C().cbPrintBrandName.Checked(), c.ticked) << static_cast<int>(c.type);
  }
}

TEST_F(TPrescriptionWriterTest, ThePrescriberIsSelectedByExactProviderNumber) {
  Make();
  Presenter->SelectPrescriptionPrescriber();
  // Sorted by their text: Jane Citizen before Olive Other.
  ASSERT_EQ(C().cbPrescribers.Items().size(), 2u);
  EXPECT_EQ(C().cbPrescribers.Items()[1], "Olive Other (7654321)");
  EXPECT_EQ(C().cbPrescribers.ItemIndex(), 0);
  EXPECT_EQ(Presenter->SelectedPrescriber()->GetIDNumber(), "1234567");
  // One extra character is enough to lose the match. The earlier selection must be dropped too, or
  // the script would appear under a prescriber it does not name.
  Rx->SetProviderNumber("1234567a");
  Presenter->SelectPrescriptionPrescriber();
  EXPECT_EQ(C().cbPrescribers.ItemIndex(), -1);
  EXPECT_FALSE(Presenter->SelectedPrescriber());
}

// The result has to reach both the view, which closes the window, and the presenter's own
// ModalResult.
TEST_F(TPrescriptionWriterTest, TheCancelButtonClosesWithCancel) {
  Make();
  C().btnCancel.Click();
  EXPECT_EQ(View.Closed, TWriterModalResult::mrCancel);
  EXPECT_EQ(Presenter->ModalResult(), TWriterModalResult::mrCancel);
}

// AB12 finds the row ab12 at index 1. A code without a row then resets the index to -1 instead of
// leaving the earlier row selected.
TEST_F(TPrescriptionWriterTest, StreamlinedRowsMatchWithoutCase) {
  Make();
  C().grdStreamlinedAuthority.SetRows({{"1234", "First"}, {"ab12", "Second"}});
  Presenter->SelectStreamlinedAuthorityRow("AB12");
  EXPECT_EQ(C().grdStreamlinedAuthority.ItemIndex(), 1);
  Presenter->SelectStreamlinedAuthorityRow("9999");
  EXPECT_EQ(C().grdStreamlinedAuthority.ItemIndex(), -1);
}

// The controls are tested alone, without a presenter. A setter runs the handler when the value
// changes, so the repeated calls below add nothing to the counters.
TEST(PrescriptionWriterControls, SettersRunTheDesktopHandlers) {
  TWriterControls c;
  std::vector<std::string> seen;
  c.OnStateChanged = [&](TWriterControl& control, TWriterAspect) {
    seen.push_back(control.Name());
  };
  int changes = 0;
  int clicks = 0;
  c.edtDose.OnChange = [&] { ++changes; };
  c.cbCTG.OnClick = [&] { ++clicks; };
  c.edtDose.SetText("1");
  c.edtDose.SetText("1");
  c.cbCTG.SetChecked(true);
  c.cbCTG.SetChecked(true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 1);
  // The second list holds the codes that belong to the shown texts by position, so TOP leads to
  // index 1 and the text Topical.
  c.edtRoute.SetItems({"Oral", "Topical"}, {"PO", "TOP"});
  c.edtRoute.OnChange = [&] { ++changes; };
  EXPECT_EQ(c.edtRoute.SelectCode("TOP"), 1);
  EXPECT_EQ(c.edtRoute.SelectedItem(), "Topical");
  EXPECT_EQ(changes, 1);  // selecting by code runs no handler
  EXPECT_EQ(c.edtRoute.SelectCode("IV"), -1);

  int rpbsClicks = 0;
  // Sharing a group index is what makes the three buttons exclude each other: checking the last
  // one below has to clear the first.
  for (TWriterControl* rb : {&c.rbPBS, &c.rbPrivate, &c.rbRPBS}) rb->SetGroupIndex(1);
  c.rbPBS.OnClick = [&] { ++rpbsClicks; };
  c.rbPBS.SetChecked(true);
  c.rbRPBS.SetChecked(true);
  EXPECT_FALSE(c.rbPBS.Checked());
  EXPECT_EQ(rpbsClicks, 1);  // cleared by the group without its handler
  EXPECT_EQ(c.Find("rbRPBS"), &c.rbRPBS);
  EXPECT_EQ(c.Find("nothing"), nullptr);
  EXPECT_FALSE(seen.empty());
}

}  // namespace
}  // namespace halyard
