// The pathology request form without its widgets: tabs and their laboratories, requests added
// and removed (new and loaded orders), the prompt boxes, validation and duplicates, the
// preview's outcomes, bulk orders and the national-record copy, over a fake view.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/OrderConfig.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/ebException.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/orders/AusPathSelectPresenter.h"
#include "dialogs_ui/orders/FOrderPrompts.h"
#include "dialogs_ui/records/PIDEditRules.h"
#include "editing/EditingTestSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"

namespace halyard {
namespace {

// Both methods do nothing on purpose: no consent values reach a message and no upload counts as
// withdrawn, so the messages the tests read hold just what the presenter and its builder put
// there.
class TAusPathFakeHubConsent : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase&, std::int32_t, const TOrderHubConsentValues&) override {}
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>&) override { return false; }
};

// Records what the presenter asked of its view, one line a call.
class TAusPathFakeView : public IAusPathSelectView {
 public:
  // Keeps the latest state instead of adding a line to Calls, so the exact call sequences the
  // tests compare contain no entry for list changes. ShowRecipients works the same way.
  void SelectedListChanged(int count, int selected) override {
    Count = count;
    Selected = selected;
  }
  void ShowSelectedItem(const std::string& requestDate, bool specimenTaken) override {
    Calls.push_back("item " + requestDate + (specimenTaken ? " specimen" : ""));
  }
  // Leaves no trace; tests of the prompt boxes read Presenter->Prompts() instead.
  void ShowPromptBoxes() override {}
  void LabChanged() override { Calls.push_back("lab"); }
  void ShowRecipients(const std::vector<std::string>& entries) override { Recipients = entries; }
  void ShowTab(int tab) override { Calls.push_back("tab " + std::to_string(tab)); }
  void SetDisplayedType(THL7OrderRequestType type) override {
    Calls.push_back("type " + OrderRequestTypeToText(type));
  }
  void ApplyAllFilter(const TRef<TRequestItem>& item) override {
    Calls.push_back("all filter " + item->Code());
  }
  void MoveCatalogueRowDown() override { Calls.push_back("next row"); }
  void ClearSearchFilter() override { Calls.push_back("clear search"); }
  void ClearCatalogueSelection() override { Calls.push_back("clear selection"); }
  void CopiesToChanged() override { Calls.push_back("copies"); }

  int Count = 0;
  // -1 stands for no selected row, the same value the presenter's SelectedIndex() gives.
  int Selected = -1;
  std::vector<std::string> Calls;
  std::vector<std::string> Recipients;
};

// Owns everything the presenter talks to: the view, scripted dialog answers and the record of what
// was asked. A test sets the answer members, calls Add and RunOK, then compares the recorded
// members. Every dialog is replaced by a lambda or hook, so no window waits for a user.
class AusPathSelectPresenterTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    EnsureApplication();
    RegisterORMAccess();
    // Installed for the whole process, as are the message hooks below; TearDown has to take each
    // of them out again, because the hooks capture this fixture and would outlive it.
    SetOrderHubConsent(MakeRef<TAusPathFakeHubConsent>());
    Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "", "");
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Shown.push_back(text); });
    SetYesNoCancelHook([this](const std::string& text) {
      Shown.push_back(text);
      return Answer;
    });
    // The two defaults differ in name and identifier, so a test can tell from the message header
    // which tab's default filled an empty lab box.
    const TRef<IOrderConfig> config = FrameworkConfig()->OrderConfig();
    config->SetDefaultPathologyLab(MakeRef<TDefaultHD>("PATHLAB", "1.2.36.1", "ISO"));
    config->SetDefaultRadiologist(MakeRef<TDefaultHD>("XRAYLAB", "1.2.36.2", "ISO"));
    Fresh();
  }
  void TearDown() override {
    // The presenter goes first, while the hooks, the consent object and the ORM registration it
    // may use are still in place. The base class is torn down last for the same reason.
    Presenter.reset();
    SetYesNoCancelHook(nullptr);
    SetMessageBoxHook(nullptr);
    SetInputQueryHook(nullptr);
    Registrar->FProviders.clear();
    SetOrderHubConsent(nullptr);
    UnregisterORMAccess();
    TEditingTest::TearDown();
  }

  // A new form's presenter with a complete patient and notes.
  void Fresh() {
    // The old presenter is destroyed before its view is overwritten. Only the view and the
    // presenter start again here: Shown, Listed, Previewed, Outcome and the answer members keep
    // their values, so tests that loop over cases clear the ones they compare.
    Presenter.reset();
    View = TAusPathFakeView();
    TAusPathSelectDialogs dialogs;
    // Calls through the UrgentAnswer member at the time of the click, so a test can swap the
    // answer without building a new presenter. Pregnancy and caution get no dialog at all, which
    // the prompt test relies on.
    dialogs.Urgent = [this](TOrderPromptValues& values) { return UrgentAnswer(values); };
    dialogs.CervicalSmear = [](TOrderPromptValues&) { return false; };
    dialogs.Specimen = [this](TSpecimenPrompt& prompt) {
      // The copy is taken before the fields are overwritten, so AskedSpecimen shows what the
      // presenter offered, not what the fake user entered. DateTaken is left alone and comes back
      // as offered.
      AskedSpecimen = prompt;
      prompt.SourceText = "Venous blood";
      prompt.Containers = 2;
      return SpecimenOK;
    };
    dialogs.ConfirmYesCancel = [this](const std::string& text) {
      Shown.push_back(text);
      return ConfirmAnswer;
    };
    // Keeps the request for inspection and returns the outcome the test prepared. An empty
    // orderMessage in Previewed therefore means the preview was not reached, provided the test
    // cleared it beforehand.
    dialogs.Preview = [this](const TOrderPreviewRequest& request) {
      Previewed = request;
      return Outcome;
    };
    Presenter = std::make_unique<TAusPathSelectPresenter>(View, std::move(dialogs));
    // Has to run before the segments are filled in below, since those texts are meant to replace
    // what a new order starts with.
    Presenter->InitialiseNew();
    THL7EditingModel& model = Presenter->Model();
    // With this name, birth date, provider and note in the model, adding one request is enough for
    // OK to pass validation. The validation test breaks these one at a time.
    model.SetPID_Text("PID|1||123^^^HOMEAA^MR||CITIZEN^John||19700101|M");
    model.SetPV1_Text("PV1|1|O");
    model.SetORC_Text("ORC|NW|||||||||||0499999A^CITIZEN^Jane");
    model.SetSimpleOBXString("Tired all the time");
    // Stands in for the error list dialog: it copies the text of each collected error to Listed
    // and answers with HandlerAnswer. mrCancel, the default, stops the order; mrProceed lets a
    // warning through. The runner belongs to this presenter's handler, so it is set again for each
    // new one.
    Presenter->ErrorHandler().SetDialogRunner([this](TFrmErrorDlg&) {
      for (int i = 0; i < Presenter->ErrorHandler().ErrorCount(); ++i)
        Listed.push_back(Presenter->ErrorHandler().GetError(i).ErrorText());
      return HandlerAnswer;
    });
  }

  TRef<TRequestItem> Add(const std::string& code, const std::string& description,
                         THL7OrderRequestType type = THL7OrderRequestType::rtLaboratory) {
    TRef<TRequestItem> item = TRequestItem::CreateValued(code, description, "L", "");
    // The type is set on the item and also passed as the displayed type, so the request looks as
    // if it was picked on its own tab. Tests that need the two to differ, as on the "All" tab,
    // call RequestMade directly.
    item->SetHL7OrderRequestType(type);
    Presenter->RequestMade(type, item);
    return item;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    // Uses the presenter's display text rather than the bare description, so a status suffix such
    // as "(Cancelled)" is part of what is compared.
    for (int i = 0; i < Presenter->Selected().Count(); ++i) texts.push_back(Presenter->ItemText(i));
    return texts;
  }
  // Read from the receiving facility in the message header, where the chosen laboratory ends up,
  // not from anything the view was told.
  std::string Lab() { return HDToText(Presenter->Model().MSH()->GetReceiving_Facility()); }
  // OK as the form runs it: false also when a check ended it.
  bool RunOK(const TAusPathPatientEntry& patient = {"CITIZEN", "John", "", ""}) {
    bool close = false;
    // The lambda assigns close only if OK returns normally. When a check ends the run early
    // RunsToTheEnd reports false, and both ways of not closing give the caller the same result.
    if (!RunsToTheEnd([&] { close = Presenter->OK(patient, nullptr); })) return false;
    return close;
  }
  // The ORC-1 of each group of the last build.
  std::string OrderControls() {
    std::string result;
    // Parses the built text again with a combo of its own, so the result reflects the message
    // itself and not the presenter's list. Segments that are not an ORC give a null reference from
    // Supports and are skipped; three new requests read "NW NW NW".
    THL7ComboBase combo;
    combo.LoadFromString(Presenter->OrderMessage());
    THL7MsgTranslator& translator = combo.HL7Decoder();
    for (std::int32_t i = 0; i < translator.GetCount(); ++i)
      if (TRef<IORC> orc = Supports<IORC>(translator.GetSegment(i)))
        result += (result.empty() ? "" : " ") + orc->getOrder_Control();
    return result;
  }

  // Confirms the dialog without entering a number, which is not enough to keep the urgent box
  // checked.
  std::function<bool(TOrderPromptValues&)> UrgentAnswer = [](TOrderPromptValues&) { return true; };
  TAusPathFakeView View;
  std::unique_ptr<TAusPathSelectPresenter> Presenter;
  std::vector<std::string> Shown;
  std::vector<std::string> Listed;
  TYesNoCancel Answer = TYesNoCancel::Yes;
  bool ConfirmAnswer = true;
  // The cautious default: any listed error or warning stops the order unless the test chooses
  // mrProceed.
  int HandlerAnswer = mrCancel;
  bool SpecimenOK = true;
  TSpecimenPrompt AskedSpecimen;
  TOrderPreviewOutcome Outcome;
  TOrderPreviewRequest Previewed;
};

TEST_F(AusPathSelectPresenterTest, TabsTheirRequestTypesAndTheirLaboratories) {
  struct TCase {
    int Tab;
    THL7OrderRequestType Type;
    const char* Lab;  // what an empty lab box takes on the tab
  };
  // The recently used and clinical tabs have no default laboratory, so an empty box stays empty
  // there after a request is added.
  const std::vector<TCase> cases = {
      {0, THL7OrderRequestType::rtAll, "PATHLAB^1.2.36.1^ISO"},
      {1, THL7OrderRequestType::rtLaboratory, "PATHLAB^1.2.36.1^ISO"},
      {2, THL7OrderRequestType::rtMRU, ""},
      {3, THL7OrderRequestType::rtClinical, ""},
      {4, THL7OrderRequestType::rtRadiology, "XRAYLAB^1.2.36.2^ISO"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tab);
    EXPECT_EQ(TabRequestType(c.Tab), c.Type);
    EXPECT_EQ(RequestTypeTab(c.Type), c.Tab);
    EXPECT_EQ(HDToText(DefaultReceiverForTab(c.Tab)), c.Lab);
    Fresh();
    Presenter->TabChanged(c.Tab);
    // rtAll names a tab and not a kind of request, so the item added on tab 0 is a laboratory one.
    // The other tabs add an item of their own type.
    Add("FBE", "Full blood count",
        c.Type == THL7OrderRequestType::rtAll ? THL7OrderRequestType::rtLaboratory : c.Type);
    EXPECT_EQ(Lab(), c.Lab);
  }
  // The values just outside the valid range 0 to 4. Reaching ADD_FAILURE means no exception was
  // thrown.
  for (const int bad : {-1, 5}) {
    try {
      TabRequestType(bad);
      ADD_FAILURE() << bad;
    } catch (const EQDException& e) {
      EXPECT_EQ(e.Message(), "Unknown source tab index " + std::to_string(bad) + ".");
    }
  }
  // A chosen laboratory stays.
  Fresh();
  // Set before the first request, because that is the moment an empty lab box would take the tab's
  // default.
  Presenter->SetLab(MakeRef<TDefaultHD>("OTHER", "", ""));
  Add("FBE", "Full blood count");
  EXPECT_EQ(Lab(), "OTHER");
}

TEST_F(AusPathSelectPresenterTest, RequestsJoinTheListAndMoveTheCatalogueOn) {
  Presenter->TabChanged(1);
  // Drops what changing the tab recorded, so the comparison below covers just the calls made by
  // adding the request.
  View.Calls.clear();
  Add("FBE", "Full blood count");
  EXPECT_EQ(View.Count, 1);
  EXPECT_EQ(View.Selected, 0);
  // The order matters as well as the content: the item is shown, the catalogue steps to the next
  // row, the search is cleared, and the lab is reported last, after the default was filled in.
  EXPECT_EQ(View.Calls, (std::vector<std::string>{"item " + Presenter->Selected().DefaultDate(),
                                                  "next row", "clear search", "lab"}));

  // From "All" the catalogue follows the request to its own tab, there the radiologist fills.
  Fresh();
  View.Calls.clear();
  TRef<TRequestItem> xray = TRequestItem::CreateValued("CXR", "Chest X-ray", "L", "");
  xray->SetHL7OrderRequestType(THL7OrderRequestType::rtRadiology);
  // The displayed type is rtAll while the item is radiology. The presenter then switches the type
  // and tab and filters for the item, so the sequence has no "next row": the catalogue has moved
  // to another list.
  Presenter->RequestMade(THL7OrderRequestType::rtAll, xray);
  EXPECT_EQ(Presenter->Tab(), 4);
  EXPECT_EQ(View.Calls, (std::vector<std::string>{"item " + Presenter->Selected().DefaultDate(),
                                                  "type radiology", "tab 4", "all filter CXR",
                                                  "clear search", "lab"}));
  EXPECT_EQ(Lab(), "XRAYLAB^1.2.36.2^ISO");

  // A typed request takes the shown type; several at once select the last.
  TRef<TRequestItem> typed = MakeRef<TRequestItem>();
  typed->SetDescription("Sleep study");
  // The typed item has no type of its own before this call, so it takes the clinical type passed
  // as the first argument.
  Presenter->RequestMade(THL7OrderRequestType::rtClinical, typed);
  EXPECT_EQ(typed->HL7OrderRequestType(), THL7OrderRequestType::rtClinical);
  TRef<TRequestList> several = MakeRef<TRequestList>();
  several->AddRequest(TRequestItem::CreateValued("UEC", "Urea", "L", ""));
  several->AddRequest(TRequestItem::CreateValued("LFT", "Liver function tests", "L", ""));
  Presenter->RequestsMade(THL7OrderRequestType::rtLaboratory, *several);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Chest X-ray", "Sleep study", "Urea",
                                               "Liver function tests"}));
  // Four requests are in the list by now, so index 3 is the last of the two added together.
  EXPECT_EQ(View.Selected, 3);

  // An unspecified test left unnamed is not added, and nothing escapes to the catalogue.
  SetInputQueryHook([](const std::string&, const std::string&, std::string&) { return false; });
  Shown.clear();
  Add("NOS", "Not otherwise specified");
  EXPECT_EQ(Presenter->Selected().Count(), 4);
  EXPECT_EQ(Shown, (std::vector<std::string>{kMustSpecifyRequest}));
}

TEST_F(AusPathSelectPresenterTest, AddingAllAsksFromSixteenRows) {
  struct TCase {
    int Rows;
    bool Confirm;
    bool Added;
    const char* Asked;
  };
  // 15 rows pass without a question; the false answer prepared for that case proves it is not
  // consulted. From 16 on the answer decides, and the text carries the actual row count.
  const std::vector<TCase> cases = {
      {15, false, true, nullptr},
      {16, true, true, "You're attempting to add 16 tests; are you sure you want to continue?"},
      {16, false, false, "You're attempting to add 16 tests; are you sure you want to continue?"},
      {40, true, true, "You're attempting to add 40 tests; are you sure you want to continue?"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rows);
    Shown.clear();
    ConfirmAnswer = c.Confirm;
    EXPECT_EQ(Presenter->ConfirmAddAll(c.Rows), c.Added);
    EXPECT_EQ(Shown, c.Asked ? std::vector<std::string>{c.Asked} : std::vector<std::string>{});
  }
}

TEST_F(AusPathSelectPresenterTest, RemovingNewItemsMovesTheSelectionAndClearsTheLab) {
  Presenter->TabChanged(1);
  Add("FBE", "Full blood count");
  EXPECT_EQ(Lab(), "PATHLAB^1.2.36.1^ISO");
  // Removing the only request also empties the laboratory, so the next request can fill in the
  // default again. At the end of this test one request remains, and the laboratory stays.
  Presenter->RemoveSelected();
  EXPECT_EQ(Presenter->Selected().Count(), 0);
  EXPECT_EQ(Presenter->SelectedIndex(), -1);
  EXPECT_EQ(View.Selected, -1);
  EXPECT_EQ(Lab(), "");

  // The word in the description is what switches the fasting prompt on. The prompt follows the
  // list, so it must go off again once this request is removed.
  Add("GLU", "Glucose (fasting)");
  Add("FBE", "Full blood count");
  Add("LFT", "Liver function tests");
  EXPECT_TRUE(Presenter->Prompts().Fasting);
  Presenter->SelectItem(0);
  Presenter->RemoveSelected();
  // The first removed: no selection; nothing about fasting is left.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Full blood count", "Liver function tests"}));
  // The selection moves to the row before the removed one: removing row 0 gives -1, which is no
  // selection, and removing row 1 further down gives 0.
  EXPECT_EQ(Presenter->SelectedIndex(), -1);
  EXPECT_FALSE(Presenter->Prompts().Fasting);
  Presenter->SelectItem(1);
  Presenter->RemoveSelected();
  EXPECT_EQ(Presenter->SelectedIndex(), 0);
  EXPECT_EQ(Lab(), "PATHLAB^1.2.36.1^ISO");
}

TEST_F(AusPathSelectPresenterTest, ItemsOfALoadedOrderAreCancelledAndUncancelled) {
  Outcome.accepted = true;
  Add("FBE", "Full blood count");
  Add("LFT", "Liver function tests");
  Add("TSH", "Thyroid stimulating hormone");
  ASSERT_TRUE(RunOK());
  EXPECT_EQ(OrderControls(), "NW NW NW");
  // The third test arrives cancelled, the second completed.
  std::string order = Presenter->OrderMessage();
  // Each inner find locates one order group and the next search starts one character after it, so
  // the outermost call lands on the third ORC. The replacement has the same six characters,
  // leaving the rest of the message untouched.
  const std::size_t third =
      order.find("ORC|NW", order.find("ORC|NW", order.find("ORC|NW") + 1) + 1);
  order.replace(third, 6, "ORC|CA");

  Fresh();
  // Loading the text marks its requests as already existing, which is why removing one below
  // changes its status instead of deleting the row.
  Presenter->EditOrder(order);
  ASSERT_EQ(Texts(), (std::vector<std::string>{"Full blood count", "Liver function tests",
                                               "Thyroid stimulating hormone (Cancelled)"}));
  // Set on the item directly because the message built above carries no completed status.
  Presenter->Selected().Item(1)->SetOrder_Status(kOrderStatusCompleted);
  EXPECT_EQ(Presenter->ItemText(1), "Liver function tests (Completed)");

  Presenter->SelectItem(0);
  // On a loaded request this is a toggle: the row and the selection stay, and the item is only
  // marked cancelled. The second call below, with the same row still selected, takes the mark off
  // again.
  Presenter->RemoveSelected();
  EXPECT_EQ(Presenter->ItemText(0), "Full blood count (Cancelled)");
  EXPECT_EQ(Presenter->SelectedIndex(), 0);
  EXPECT_TRUE(Shown.empty());
  ASSERT_TRUE(RunOK());
  // The first request was cancelled here and the third arrived cancelled, so both send CA. The
  // completed one in the middle keeps NW.
  EXPECT_EQ(OrderControls(), "CA NW CA");
  Presenter->RemoveSelected();
  EXPECT_EQ(Presenter->ItemText(0), "Full blood count");

  Presenter->SelectItem(1);
  // Neither of these two can change: a completed test cannot be cancelled, and a test that arrived
  // cancelled cannot be restored, unlike row 0, which was cancelled in this session. Each attempt
  // shows one message and leaves all three rows.
  Presenter->RemoveSelected();
  Presenter->SelectItem(2);
  Presenter->RemoveSelected();
  EXPECT_EQ(Shown,
            (std::vector<std::string>{kCompletedCannotBeCancelled, kCancelledCannotBeUncancelled}));
  EXPECT_EQ(Presenter->Selected().Count(), 3);
  EXPECT_EQ(Presenter->ItemText(2), "Thyroid stimulating hormone (Cancelled)");
}

TEST_F(AusPathSelectPresenterTest, ValidationCollectsWhatStopsTheOrder) {
  struct TCase {
    const char* Name;
    // Runs after Fresh, so it can spoil the complete patient or notes that Fresh put in the model.
    std::function<void()> Arrange;
    TAusPathPatientEntry Patient;
    std::vector<std::string> Listed;
  };
  // The second case still passes "John" as the typed first name, yet both errors appear: name and
  // birth date are judged from the model's PID. E-mail and mobile are judged from the entry, as
  // the third case shows. Several faults are listed together, in a fixed order.
  const std::vector<TCase> cases = {
      {"nothing requested", [] {}, {"CITIZEN", "John", "", ""}, {kNothingRequested}},
      {"no first name and no birth date",
       [this] {
         Add("FBE", "Full blood count");
         Presenter->Model().SetPID_Text("PID|1||123||CITIZEN");
       },
       {"CITIZEN", "John", "", ""},
       {"Date of birth must be specified", kPatientNameOrDOB}},
      {"no notes, bad e-mail and mobile",
       [this] {
         Add("FBE", "Full blood count");
         Presenter->Model().SetSimpleOBXString("");
       },
       {"CITIZEN", "John", "john@", "0212345678"},
       {kNoNotesProvided, kInvalidEMail, kInvalidMobile}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    Listed.clear();
    c.Arrange();
    EXPECT_FALSE(RunOK(c.Patient));
    EXPECT_EQ(Listed, c.Listed);
    // A stopped order must not get as far as the preview.
    EXPECT_TRUE(Previewed.orderMessage.empty());
  }

  // A warning alone may be passed.
  Fresh();
  Listed.clear();
  Add("FBE", "Full blood count");
  // The same missing notes were listed in the last case above, where the cancel answer stopped the
  // order. Here it is the sole entry, and proceeding closes the form.
  Presenter->Model().SetSimpleOBXString("");
  HandlerAnswer = mrProceed;
  Outcome.accepted = true;
  EXPECT_TRUE(RunOK({"CITIZEN", "John", "john@example.com", "0412345678"}));
  EXPECT_EQ(Listed, (std::vector<std::string>{kNoNotesProvided}));
}

TEST_F(AusPathSelectPresenterTest, DuplicateCodesAreOfferedForRemoval) {
  struct TCase {
    TYesNoCancel Answer;
    bool Previewed;
    std::vector<std::string> Left;
  };
  // Duplicates are matched by code, since the two FBE requests have different descriptions. Yes
  // keeps the first and removes the later one, No sends both, and Cancel leaves the list as it was
  // and returns to the form without a preview.
  const std::vector<TCase> cases = {
      {TYesNoCancel::Yes, true, {"Full blood count", "Glucose"}},
      {TYesNoCancel::No, true, {"Full blood count", "Glucose", "Full blood count (again)"}},
      {TYesNoCancel::Cancel, false, {"Full blood count", "Glucose", "Full blood count (again)"}},
  };
  Outcome.accepted = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Answer));
    Fresh();
    Shown.clear();
    // Fresh does not clear this, so without the reset the message from the previous case would
    // make the cancelled one look as if it had been previewed.
    Previewed = {};
    Answer = c.Answer;
    Add("FBE", "Full blood count");
    Add("GLU", "Glucose");
    Add("FBE", "Full blood count (again)");
    EXPECT_EQ(RunOK(), c.Previewed);
    EXPECT_EQ(Shown, (std::vector<std::string>{kDuplicateTests}));
    EXPECT_EQ(Texts(), c.Left);
    EXPECT_EQ(!Previewed.orderMessage.empty(), c.Previewed);
  }
  // Tests of a loaded order are never duplicates; different tests never ask.
  Fresh();
  Shown.clear();
  Add("FBE", "Full blood count");
  Add("GLU", "Glucose");
  // Marks the first FBE as part of a loaded order. The second FBE then repeats its code but no
  // question is asked, because only new requests are compared with each other.
  Presenter->Selected().Item(0)->SetExisting(true);
  Add("FBE", "Full blood count");
  EXPECT_TRUE(RunOK());
  EXPECT_TRUE(Shown.empty());
}

TEST_F(AusPathSelectPresenterTest, PromptBoxesStayCheckedOnlyWithTheirAnswers) {
  struct TCase {
    const char* Name;
    std::function<bool(TOrderPromptValues&)> Dialog;
    bool Checked;
  };
  // A box needs both a confirmed dialog and at least one number. The second case fills in a phone
  // number but returns false, so what was typed before cancelling must not count.
  const std::vector<TCase> cases = {
      {"confirmed without phone or fax", [](TOrderPromptValues&) { return true; }, false},
      {"cancelled",
       [](TOrderPromptValues& v) {
         v.UrgentPhone = true;
         v.UrgentPhoneNumber = "0298765432";
         return false;
       },
       false},
      {"a phone number",
       [](TOrderPromptValues& v) {
         v.UrgentPhone = true;
         v.UrgentPhoneNumber = "0298765432";
         return true;
       },
       true},
      {"a fax number",
       [](TOrderPromptValues& v) {
         v.UrgentFax = true;
         v.UrgentFaxNumber = "0298765431";
         return true;
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    UrgentAnswer = c.Dialog;
    Fresh();
    EXPECT_EQ(Presenter->UrgentClicked(true), c.Checked);
    EXPECT_EQ(Presenter->Prompts().Urgent, c.Checked);
  }
  // Unchecking leaves the box unchecked even though the dialog answer from the last case would
  // have confirmed it.
  EXPECT_FALSE(Presenter->UrgentClicked(false));
  // Cancelling a prompt unchecks its box; a prompt without a dialog keeps nothing.
  EXPECT_FALSE(Presenter->CervicalSmearClicked(true));
  EXPECT_FALSE(Presenter->Prompts().CervicalSmearChecked);
  EXPECT_FALSE(Presenter->PregnantClicked(true));
  EXPECT_FALSE(Presenter->CautionClicked(true));
}

TEST_F(AusPathSelectPresenterTest, SpecimenBelongsToTheSelectedTest) {
  // The list is empty here, while the second click below finds two tests but no selection. The two
  // situations give different messages, compared together afterwards.
  EXPECT_FALSE(Presenter->SpecimenClicked(true));
  EXPECT_EQ(Presenter->SpecimenHint(), kNoTestSelectedHint);
  Add("FBE", "Full blood count");
  Add("GLU", "Glucose");
  // Adding a request selects it, so the selection has to be taken away explicitly.
  Presenter->SelectItem(-1);
  EXPECT_FALSE(Presenter->SpecimenClicked(true));
  EXPECT_EQ(Shown, (std::vector<std::string>{kNeedTestBeforeSpecimen, kSelectTestFirst}));

  Presenter->SelectItem(1);
  EXPECT_EQ(Presenter->SpecimenHint(), kNoSpecimenTakenHint);
  EXPECT_TRUE(Presenter->SpecimenClicked(true));
  // The starting values for a test without a specimen: a source code, one container and today's
  // date. The fake then answers with "Venous blood" and two containers, and those are what the
  // item and the hint show.
  EXPECT_EQ(AskedSpecimen.SourceCode, "BLDV");
  EXPECT_EQ(AskedSpecimen.Containers, 1);
  EXPECT_EQ(AskedSpecimen.DateTaken, TodayYYYYMMDD());
  const TRef<TRequestItem> item = Presenter->Selected().Item(1);
  EXPECT_TRUE(item->SpecimenTaken());
  EXPECT_EQ(item->SpecimenSource(), "Venous blood");
  EXPECT_EQ(Presenter->SpecimenHint(), "Source: Venous blood\rContainers: 2\rDate: " +
                                           FormatHL7Date(TodayYYYYMMDD(), "dd/mm/yyyy"));
  // The specimen is stored on the selected request, so the other one must be unaffected.
  EXPECT_FALSE(Presenter->Selected().Item(0)->SpecimenTaken());

  // Asked again, the item's own values come first; a cancel drops the specimen.
  SpecimenOK = false;
  EXPECT_FALSE(Presenter->SpecimenClicked(true));
  EXPECT_EQ(AskedSpecimen.SourceText, "Venous blood");
  EXPECT_EQ(AskedSpecimen.Containers, 2);
  EXPECT_FALSE(item->SpecimenTaken());
}

TEST_F(AusPathSelectPresenterTest, ThePreviewDecidesWhetherTheFormCloses) {
  struct TCase {
    const char* Name;
    TOrderPreviewOutcome Outcome;
    bool Closes;
    bool ChangedText;
    std::vector<std::string> Shown;
  };
  // The first two flags each close the form, and the third decides whether the order text is
  // replaced by the preview's. In the last case the form closes but "changed" is ignored, because
  // the third flag is false.
  const std::vector<TCase> cases = {
      {"cancelled before sending", {false, false, false, "changed"}, false, false, {kOrderNotSent}},
      {"closed after sending", {false, true, true, "changed"}, true, true, {}},
      {"accepted with a consent change", {true, false, true, "changed"}, true, true, {}},
      {"accepted as built", {true, false, false, "changed"}, true, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    Shown.clear();
    Outcome = c.Outcome;
    Add("FBE", "Full blood count");
    Add("GLU", "Glucose");
    EXPECT_EQ(RunOK({"CITIZEN", "John", "john@example.com", ""}), c.Closes);
    EXPECT_EQ(Shown, c.Shown);
    EXPECT_EQ(Previewed.orderCountRequested, 2);
    // The preview's patient is the model's: a contact changed there reaches the form.
    Previewed.previewPID->GetPatient_Name(0)->SetGivenName("Jon");
    EXPECT_EQ(Presenter->Model().PID()->GetPatient_Name(0)->GetGivenName(), "Jon");
    EXPECT_NE(Previewed.orderMessage.find("ORM^O01"), std::string::npos);
    EXPECT_EQ(Presenter->OrderMessage() == "changed", c.ChangedText);
    // The builder keeps its message only for an accepted outcome. Closing after sending also
    // closes the form, yet leaves the builder's combo empty.
    EXPECT_EQ(Presenter->Builder().Combo().AsString().empty(), !c.Outcome.accepted);
  }
  // Without a preview the order is not lost: the form stays open with a message.
  Fresh();
  // OrderPreviewEntry gives access to a process-wide entry, so it is saved here and put back at
  // the end. The checks in between use EXPECT and not ASSERT, since an early return would leave
  // other tests without their preview.
  const TOrderPreviewRun installed = OrderPreviewEntry();
  OrderPreviewEntry() = nullptr;
  TAusPathSelectDialogs none;
  TAusPathFakeView view;
  TAusPathSelectPresenter bare(view, none);
  // This presenter is built without Fresh and has no error dialog runner, so its model needs a
  // valid patient and notes to get past validation to the preview step.
  bare.Model().SetPID_Text("PID|1||123||CITIZEN^John||19700101");
  bare.Model().SetSimpleOBXString("Notes");
  bare.RequestMade(THL7OrderRequestType::rtLaboratory,
                   TRequestItem::CreateValued("FBE", "Full blood count", "L", ""));
  Shown.clear();
  // Starts as true so that the false checked below must have come from OK itself.
  bool close = true;
  EXPECT_TRUE(RunsToTheEnd([&] { close = bare.OK({"CITIZEN", "John", "", ""}, nullptr); }));
  EXPECT_FALSE(close);
  EXPECT_EQ(Shown, (std::vector<std::string>{"The order preview is not available"}));
  EXPECT_EQ(bare.Selected().Count(), 1);
  OrderPreviewEntry() = installed;
}

TEST_F(AusPathSelectPresenterTest, BulkOrdersNeedNoPatientAndSkipValidation) {
  TAusPathSelectSetup setup;
  setup.IsBulk = true;
  // For a bulk order this provider becomes the ordering provider, in place of the user passed to
  // SetUp, as the ORC check below shows.
  setup.RCPAProvider = TextToXCN("0311111K^BULK^Bob");
  Presenter->SetUp(setup, TextToXCN("0499999A^CITIZEN^Jane"), false);
  Presenter->Model().SetPID_Text("PID|1");
  const TAusPathPatientEntry nobody;
  // Being a bulk order lifts the need for a patient but not for a request: OK becomes available
  // only after the first test is added.
  EXPECT_FALSE(Presenter->OKEnabled(nobody));
  Add("FBE", "Full blood count");
  EXPECT_TRUE(Presenter->OKEnabled(nobody));
  EXPECT_FALSE(Presenter->HavePatient(nobody));
  EXPECT_EQ(Presenter->Model().ORC()->getOrdering_Provider()->GetIDNumber(), "0311111K");
  Outcome.accepted = true;
  EXPECT_TRUE(RunOK(nobody));
  EXPECT_TRUE(Listed.empty());

  // A new order needs both names.
  Fresh();
  Add("FBE", "Full blood count");
  // A first name of a single space counts as missing.
  EXPECT_FALSE(Presenter->OKEnabled({"CITIZEN", " ", "", ""}));
  EXPECT_TRUE(Presenter->OKEnabled({"CITIZEN", "John", "", ""}));
}

TEST_F(AusPathSelectPresenterTest, TheNationalRecordIsACopyOnlyWithConsent) {
  THL7ComboBase segments;
  // Parsed into MSH, STF and OBR at indexes 0, 1 and 2. The STF serves as the cached provider
  // entry. The OBR's copy list names three recipients: the ordering user, the national record and
  // one other doctor.
  segments.LoadFromString(
      "MSH|^~\\&|A|B|C|D|20240101||ADT^A28|1|P|2.3.1\r"
      "STF|1|XM4558000H8^^^^UPIN|MY HEALTH^RECORD\r"
      "OBR|1|||||||||||||||||||||||||||0499999A^CITIZEN^Jane~"
      "XM4558000H8^RECORD~0422222B^OTHER^Olive\r");
  THL7MsgTranslator& translator = segments.HL7Decoder();
  const TRef<IOBR> callerOBR = Supports<IOBR>(translator.GetSegment(2));
  struct TCase {
    const char* Name;
    TExtendedBoolean Consent;
    bool Known;  // the provider cache knows the national record
    const char* Hint;
    std::vector<std::string> Copies;
  };
  // The user's own entry is dropped from the copies in each case. The national record is not
  // simply carried over: where it is wanted it comes after the other doctor, although the caller's
  // OBR lists it before, and with consent refused or no cached entry it is missing.
  const std::vector<TCase> cases = {
      {"consent given",
       TExtendedBoolean::ebTrue,
       true,
       kConsentGivenHint,
       {"0422222B", "XM4558000H8"}},
      {"consent refused", TExtendedBoolean::ebFalse, true, kConsentNotGivenHint, {"0422222B"}},
      {"consent unknown, setting sends",
       TExtendedBoolean::ebUnknown,
       true,
       kConsentUnknownHint,
       {"0422222B", "XM4558000H8"}},
      {"no record of it", TExtendedBoolean::ebTrue, false, kConsentGivenHint, {"0422222B"}},
  };
  // Decides the unknown-consent case: with this setting false, a patient whose consent is unknown
  // still gets the national record as a copy.
  FrameworkConfig()->OrderConfig()->SetDefaultDoNotSendMyHR(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared for each case, or the entry from an earlier one would still be found in the last
    // case.
    Registrar->FProviders.clear();
    if (c.Known) Registrar->FProviders[kNationalRecordProviderID] = translator.GetSegment(1);
    Fresh();
    TAusPathSelectSetup setup;
    setup.OBR = callerOBR;
    setup.PCEHRPatientConsent = c.Consent;
    Presenter->SetUp(setup, TextToXCN("0499999A^CITIZEN^Jane"), false);
    EXPECT_EQ(Presenter->PCEHRConsentHint(), c.Hint);
    std::vector<std::string> copies;
    const TRef<IOBR> obr = Presenter->Model().OBR();
    for (std::int32_t i = 0; i < obr->Result_Copies_To_Count(); ++i)
      copies.push_back(obr->GetResult_Copies_To(i)->GetIDNumber());
    EXPECT_EQ(copies, c.Copies);
    EXPECT_EQ(Presenter->Model().ORC()->getOrdering_Provider()->GetIDNumber(), "0499999A");
  }
  // Withdrawing the consent takes the national record off the copies.
  View.Calls.clear();
  Registrar->FProviders[kNationalRecordProviderID] = translator.GetSegment(1);
  Fresh();
  TAusPathSelectSetup setup;
  // No OBR is given in this setup, so the single copy counted below can only be the national
  // record added because of the consent.
  setup.PCEHRPatientConsent = TExtendedBoolean::ebTrue;
  // A user who is not a medical user orders for nobody.
  Presenter->Model().SetORC_Text("ORC|NW");
  Presenter->SetUp(setup, TextToXCN("0499999A^CITIZEN^Jane"), true);
  EXPECT_EQ(Presenter->Model().ORC()->getOrdering_Provider()->GetIDNumber(), "");
  ASSERT_EQ(Presenter->Model().OBR()->Result_Copies_To_Count(), 1);
  Presenter->PCEHRWithdrawConsentClicked(true);
  EXPECT_EQ(Presenter->Model().OBR()->Result_Copies_To_Count(), 0);
  EXPECT_TRUE(Presenter->Form().PCEHRWithdrawConsent);
  EXPECT_EQ(View.Calls.back(), "copies");
}

TEST_F(AusPathSelectPresenterTest, TheLabBoxListKeepsAddNewRecipientOnce) {
  // Mixes both line endings with a blank line between them: the blank line yields no recipient,
  // and the last break does not add an empty one.
  const std::vector<TRef<IHL7HD>> first = RecipientsFromText("LABA^1.2.3^ISO\r\n\r\nLABB\n");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(HDToText(first[1]), "LABB");
  const std::vector<std::string> once = MergeRecipientEntries({}, first);
  EXPECT_EQ(once, (std::vector<std::string>{"LABA^1.2.3^ISO", "LABB", kAddNewRecipient}));
  // The earlier laboratories are replaced, not added to. The "add new" entry is the one thing kept
  // from the old list, so it now stands before the new laboratory; in the first merge it was
  // absent and was appended at the end.
  const std::vector<std::string> again =
      MergeRecipientEntries(once, {MakeRef<TDefaultHD>("LABC", "", "")});
  EXPECT_EQ(again, (std::vector<std::string>{kAddNewRecipient, "LABC"}));
  EXPECT_TRUE(RecipientsFromText("").empty());
}

}  // namespace
}  // namespace halyard
