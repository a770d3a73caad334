// The prescription writer's prescriber and e-prescribing availability: the local checks of the
// two national identifiers, the server's answer through a fake stored-procedure client, answers
// for an earlier prescriber or a closed writer, the prescriber editor and the treatment site.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "prescribing_ui/PrescriptionWriterTestSupport.h"
#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "logging/ebStatusManager.h"
#include "prescribing/UEPrescribing.h"
#include "support/FakeStoredProcedureClient.h"
#include "support/MainThreadQueue.h"

namespace halyard {
namespace {

constexpr const char* kPrescriberIHIPID =
    "PID|1||8003608166690503^^^AUSHIC^NI~P100^^^HOMEAA&1.2.36.1&ISO^SR^HOMEAF||Smith^John";
constexpr const char* kPrescriberNoIHIPID =
    "PID|1||P100^^^HOMEAA&1.2.36.1&ISO^SR^HOMEAF||Smith^John";

// A staff record of provider "1234567" in `state`, with or without an HPI-I.
TRef<ISTF> PrescriberTestSTF(bool withHPII, const std::string& state = "NSW") {
  std::string ids = "1234567^^^AUSHICPR^UPIN~2345678^^^AUSHIC^PRES";
  if (withHPII) ids += "~8003611234567890^^^AUSHIC^NPI";
  return Supports<ISTF>(THL7ComboBase::SegmentFromString(
      "STF", "STF|1234567|" + ids + "|Citizen^Jane||||||||1 Main St^^Town^" + state + "^5000"));
}

// The view with the prescriber editor and the site look-up.
class TPrescriberWriterView : public TRecordingWriterView {
 public:
  bool ShowPrescriberEdit(const TRef<IPrescriber>& prescriber) override {
    Edited.push_back(prescriber);
    if (!EditedState.empty()) prescriber->SetState(EditedState);
    return true;
  }
  bool LookupTreatmentSite(TRef<IHL7XCN>& site) override {
    ++SiteLookups;
    site = Site;
    return static_cast<bool>(Site);
  }

  std::vector<TRef<IPrescriber>> Edited;
  std::string EditedState;
  TRef<IHL7XCN> Site;
  int SiteLookups = 0;
};

// Posted work waits here until the test runs it.
class TWriterPostedWork : public IMainThreadDispatcher {
 public:
  explicit TWriterPostedWork(std::vector<std::function<void()>>& work) : FWork(work) {}
  void Post(std::function<void()> work) override { FWork.push_back(std::move(work)); }

 private:
  std::vector<std::function<void()>>& FWork;
};

class WriterPrescriberTest : public TPrescriptionWriterTest {
 protected:
  void SetUp() override {
    RegisterGlobalThreadPool();
    TPrescriptionWriterTest::SetUp();
    SetStoredProcedureClientAccessor([this] { return TRef<IStoredProcedureClient>(Client); });
    SetMainThreadDispatcherFactory([this] { return std::make_unique<TWriterPostedWork>(Posted); });
    Rx->SetPID(WriterTestPID(kPrescriberIHIPID));
    Registrar->FProviders["1234567"] = PrescriberTestSTF(true);
  }
  void TearDown() override {
    Presenter.reset();
    ShutdownGlobalThreadPool();
    SetMainThreadDispatcherFactory(nullptr);
    SetStoredProcedureClientAccessor(nullptr);
    TPrescriptionWriterTest::TearDown();
  }

  // A presenter whose status queries wait in Jobs; the prescription's prescriber selected.
  TPrescriptionWriterPresenter& MakeWriter() {
    Presenter.reset();
    Presenter = std::make_unique<TPrescriptionWriterPresenter>(Writer, nullptr, nullptr, Rx);
    Presenter->ValidUsers = [] { return WriterTestUsers(); };
    Presenter->FEPrescribingQueries.Runner = [this](std::function<void()> job) {
      Jobs.push_back(std::move(job));
      return true;
    };
    Presenter->SelectPrescriptionPrescriber();
    return *Presenter;
  }
  void Answer(const std::vector<std::vector<std::string>>& rows,
              std::vector<TStoredProcedureColumn> columns = {
                  {"IHI", "ST"}, {"IHI_STATUS", "ST"}, {"EPRESCRIBING_ONLINE", "ST"}}) {
    Client->Answer(kQueryEPrescribingStatus, std::move(columns), rows);
  }
  // Runs the waiting queries, then what they posted to the main thread.
  void Settle() {
    std::vector<std::function<void()>> jobs;
    jobs.swap(Jobs);
    for (auto& job : jobs) job();
    std::vector<std::function<void()>> posted;
    posted.swap(Posted);
    for (auto& work : posted) work();
  }
  // Chooses the valid user with this ID number in the prescriber combo.
  void ChoosePrescriber(const std::string& idNumber) {
    const TRef<IHL7XCNList> users = Presenter->PrescriberList();
    int index = -1;
    for (int i = 0; users && i < users->GetCount(); ++i)
      if (users->GetItem(i)->GetIDNumber() == idNumber) index = i;
    ASSERT_GE(index, 0);
    C().cbPrescribers.SetItemIndex(index);
    C().cbPrescribers.OnChange();
  }

  TPrescriberWriterView Writer;
  TRef<TFakeStoredProcedureClient> Client = MakeRef<TFakeStoredProcedureClient>();
  std::vector<std::function<void()>> Jobs;
  std::vector<std::function<void()>> Posted;
};

}  // namespace

TEST_F(WriterPrescriberTest, ElectronicPrescribingNeedsBothIdentifiersAndTheServersYes) {
  enum class TReply { Online, InactiveIHI, NoStatusFields, Fails, NotAsked };
  struct Case {
    const char* Name;
    const char* PID;
    int STF;  // 0: none, 1: without an HPI-I, 2: with one
    TReply Reply;
    TPrescriptionStatusType Status;
    bool OpenedElectronic;  // an electronic script loaded: enabled before the check
    bool Enabled;
    bool ChoiceEnabled;
    const char* Hint;
    const char* Reasons;  // the warning while disabled
  };
  using enum TPrescriptionStatusType;
  const char* paperOnly = "Only Paper Prescribing is available.";
  const char* both = "Both Paper/Electronic Prescribing are available.";
  const std::vector<Case> cases = {
      {"no IHI", kPrescriberNoIHIPID, 2, TReply::NotAsked, pstNew, false, false, false, paperOnly,
       "E-Prescribing Disabled: [Unable to determine state][No Patient IHI]"},
      {"no HPI-I", kPrescriberIHIPID, 1, TReply::NotAsked, pstNew, false, false, false, paperOnly,
       "E-Prescribing Disabled: [Unable to determine state][No Provider HPI-I]"},
      {"no staff record, no IHI", kPrescriberNoIHIPID, 0, TReply::NotAsked, pstNew, false, false,
       false, paperOnly,
       "E-Prescribing Disabled: [Unable to determine state][No Patient IHI][Unable to Retrieve "
       "Provider Details]"},
      {"both present and online", kPrescriberIHIPID, 2, TReply::Online, pstNew, false, true, true,
       both, nullptr},
      {"inactive IHI", kPrescriberIHIPID, 2, TReply::InactiveIHI, pstNew, false, false, false,
       paperOnly, "E-Prescribing Disabled: [Patient IHI Must be Valid and Active]"},
      {"an answer without the status fields", kPrescriberIHIPID, 2, TReply::NoStatusFields, pstNew,
       false, false, false, paperOnly,
       "E-Prescribing Disabled: [Patient IHI Must be Valid and Active][ePrescibing Service "
       "Unavailable]"},
      {"service down", kPrescriberIHIPID, 2, TReply::Fails, pstNew, false, false, false, paperOnly,
       "E-Prescribing Disabled: [Unable to determine state]"},
      {"editing a paper script, all in order", kPrescriberIHIPID, 2, TReply::Online, pstEdit, false,
       true, false, paperOnly, nullptr},
      {"editing a paper script, no HPI-I", kPrescriberIHIPID, 1, TReply::NotAsked, pstEdit, false,
       false, false, paperOnly,
       "E-Prescribing Disabled: [Unable to determine state][No Provider HPI-I]"},
      {"editing an electronic script, no HPI-I", kPrescriberIHIPID, 1, TReply::NotAsked, pstEdit,
       true, true, false, paperOnly, nullptr},
      {"editing an electronic script, service down", kPrescriberIHIPID, 2, TReply::Fails, pstEdit,
       true, true, false, paperOnly, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Client = MakeRef<TFakeStoredProcedureClient>();
    switch (c.Reply) {
      case TReply::Online:
        Answer({{"8003608166690503", "True", "True"}});
        break;
      case TReply::InactiveIHI:
        Answer({{"8003608166690503", "False", "True"}});
        break;
      case TReply::NoStatusFields:
        Answer({{"8003608166690503"}}, {{"IHI", "ST"}});
        break;
      case TReply::Fails:
        Client->Fail(kQueryEPrescribingStatus, EQDException("server unreachable"));
        break;
      case TReply::NotAsked:
        break;
    }
    Rx->SetPID(WriterTestPID(c.PID));
    Rx->SetPrescriptionStatusType(c.Status);
    if (c.STF == 0) {
      Registrar->FProviders.erase("1234567");
    } else {
      Registrar->FProviders["1234567"] = PrescriberTestSTF(c.STF == 2);
    }
    MakeWriter();
    if (c.OpenedElectronic) Presenter->SetEPrescribingEnabled(true);
    Presenter->UpdateEPrescribingStatus();
    Settle();

    const auto calls = Client->Calls();
    ASSERT_EQ(calls.size(), c.Reply == TReply::NotAsked ? 0u : 1u);
    if (!calls.empty()) {
      ASSERT_EQ(calls[0].Parameters.size(), 2u);
      EXPECT_EQ(calls[0].Parameters[0].Values, std::vector<std::string>{"8003608166690503"});
      EXPECT_EQ(calls[0].Parameters[1].Values, std::vector<std::string>{"P100"});
    }
    EXPECT_EQ(Presenter->FEPrescribingEnabled, c.Enabled);
    EXPECT_EQ(C().pnlPrescribingType.Visible(), c.Enabled);
    if (c.Enabled) {
      EXPECT_EQ(C().pnlPrescribingType.Enabled(), c.ChoiceEnabled);
    }
    EXPECT_EQ(C().pnlPrescribingType.Hint(), c.Hint);
    EXPECT_EQ(C().pnlEPrescribing.Visible(), !c.Enabled);
    EXPECT_EQ(C().imgStatusEPrescribing.ItemIndex(), c.Enabled ? 1 : 0);
    if (c.Reasons) {
      EXPECT_EQ(C().lblEPrescribing2.Caption(), c.Reasons);
    }
  }
  Registrar->FProviders["1234567"] = PrescriberTestSTF(true);
}

TEST_F(WriterPrescriberTest, AnAnswerForAnEarlierPrescriberIsDroppedAndEveryChoiceIsCheckedAgain) {
  Answer({{"8003608166690503", "True", "True"}});
  Registrar->FProviders["7654321"] = PrescriberTestSTF(false);
  MakeWriter();
  ASSERT_TRUE(Presenter->SelectedPrescriber());
  ASSERT_EQ(Presenter->SelectedPrescriber()->GetIDNumber(), "1234567");
  Presenter->UpdateEPrescribingStatus();
  ASSERT_EQ(Jobs.size(), 1u);

  // Another prescriber, without an HPI-I, before the first answer is in.
  ChoosePrescriber("7654321");
  EXPECT_EQ(Jobs.size(), 1u) << "no query for a failed local check";
  Settle();
  EXPECT_FALSE(Presenter->FEPrescribingEnabled) << "the first prescriber's yes is not this one's";
  EXPECT_EQ(C().lblEPrescribing2.Caption(),
            "E-Prescribing Disabled: [Unable to determine state][No Provider HPI-I]");

  // Back to the first prescriber: asked again, and this answer counts.
  ChoosePrescriber("1234567");
  Settle();
  EXPECT_TRUE(Presenter->FEPrescribingEnabled);
  C().sbElectronic.SetChecked(true);

  // After a yes, a prescriber without an HPI-I takes a new prescription back to paper.
  ChoosePrescriber("7654321");
  EXPECT_FALSE(Presenter->FEPrescribingEnabled);
  EXPECT_FALSE(C().pnlPrescribingType.Visible());
  EXPECT_TRUE(C().pnlEPrescribing.Visible());
  EXPECT_TRUE(C().sbPaper.Checked());
  EXPECT_FALSE(C().sbElectronic.Checked());
  EXPECT_EQ(Client->Calls().size(), 2u);
}

TEST_F(WriterPrescriberTest, AnAnswerOnItsWayWhenTheWriterClosesIsDropped) {
  Answer({{"8003608166690503", "True", "True"}});
  MakeWriter();
  Presenter->UpdateEPrescribingStatus();
  ASSERT_EQ(Jobs.size(), 1u);
  // Closed while the query is out: its answer finds no way back.
  Presenter.reset();
  Settle();
  EXPECT_EQ(Client->Calls().size(), 1u);

  // Closed after the answer was posted but before the main thread ran it: it is dropped too.
  MakeWriter();
  Presenter->UpdateEPrescribingStatus();
  std::vector<std::function<void()>> jobs;
  jobs.swap(Jobs);
  for (auto& job : jobs) job();
  ASSERT_EQ(Posted.size(), 1u) << "the answer waits for the main thread";
  Presenter.reset();
  Settle();
  EXPECT_TRUE(Posted.empty());
}

TEST_F(WriterPrescriberTest, TheServerIsAskedOnThePoolAndAnsweredOnTheMainThread) {
  Answer({{"8003608166690503", "True", "True"}});
  TMainThreadQueue mainThread;
  SetMainThreadDispatcherFactory(
      [&mainThread] { return std::make_unique<TQueueDispatcher>(mainThread); });
  Presenter = std::make_unique<TPrescriptionWriterPresenter>(Writer, nullptr, nullptr, Rx);
  Presenter->ValidUsers = [] { return WriterTestUsers(); };
  Presenter->SelectPrescriptionPrescriber();
  Presenter->UpdateEPrescribingStatus();
  EXPECT_FALSE(Presenter->FEPrescribingEnabled) << "paper until the answer is in";
  EXPECT_TRUE(mainThread.PumpUntil([this] { return Presenter->FEPrescribingEnabled; },
                                   std::chrono::seconds(10)));
  EXPECT_TRUE(C().pnlPrescribingType.Visible());
  EXPECT_EQ(C().pnlPrescribingType.Hint(), "Both Paper/Electronic Prescribing are available.");
  Presenter.reset();
}

TEST_F(WriterPrescriberTest, ThePrescriberComesFromTheStaffRecordAndTheStateNamesTheARN) {
  Registrar->FProviders["1234567"] = PrescriberTestSTF(true, "SA");
  MakeWriter();
  Presenter->actPrescriberEditUpdate();
  EXPECT_TRUE(C().actPrescriberEdit.Enabled());
  ChoosePrescriber("1234567");
  EXPECT_EQ(Rx->GetPrescriber()->GetState(), "SA");
  EXPECT_EQ(Rx->GetPrescriber()->GetFamilyName(), "Citizen");
  EXPECT_EQ(C().lblARN.Caption(), "Permit Number");

  // The editor may change the state; the label follows.
  Writer.EditedState = "VIC";
  C().actPrescriberEdit.Click();
  ASSERT_EQ(Writer.Edited.size(), 1u);
  EXPECT_EQ(Writer.Edited[0].get(), Rx->GetPrescriber().get());
  EXPECT_EQ(C().lblARN.Caption(), "Warrant Number");

  C().cbPrescribers.SetItemIndex(-1);
  Presenter->actPrescriberEditUpdate();
  EXPECT_FALSE(C().actPrescriberEdit.Enabled());
}

TEST_F(WriterPrescriberTest, AnotherPrescriberReplacesTheOldOneWhole) {
  Registrar->FProviders["1234567"] = Supports<ISTF>(THL7ComboBase::SegmentFromString(
      "STF", "STF|1234567|1234567^^^AUSHICPR^UPIN~2345678^^^AUSHIC^PRES|Citizen^Jane^^^^^MBBS||||"
             "||(02)9999 0000^WPN^PH||1 Main St^Harbour Practice^Town^SA^5000"));
  // B's record has no office address and no phone.
  Registrar->FProviders["7654321"] = Supports<ISTF>(THL7ComboBase::SegmentFromString(
      "STF", "STF|7654321|7654321^^^AUSHICPR^UPIN~8765432^^^AUSHIC^PRES|Other^Olive^^^^^BMed"));
  MakeWriter();
  const auto prescriber = [this] { return Rx->GetPrescriber(); };
  ChoosePrescriber("1234567");
  ASSERT_EQ(prescriber()->GetAddress(), "1 Main St");
  ASSERT_EQ(prescriber()->GetPracticeName(), "Harbour Practice");

  ChoosePrescriber("7654321");
  EXPECT_EQ(prescriber()->GetFamilyName(), "Other");
  EXPECT_EQ(prescriber()->GetPrescriberNumber(), "8765432");
  for (const auto& [field, value] : std::vector<std::pair<const char*, std::string>>{
           {"address", prescriber()->GetAddress()},
           {"suburb", prescriber()->GetSuburb()},
           {"state", prescriber()->GetState()},
           {"postcode", prescriber()->GetPostcode()},
           {"practice", prescriber()->GetPracticeName()},
           {"phone", prescriber()->GetPhoneNumber()}})
    EXPECT_EQ(value, "") << "A's " << field << " under B's name";
  EXPECT_EQ(C().lblARN.Caption(), AuthorityNumberLabel("")) << "the state rules read B's state";
  EXPECT_TRUE(C().btnSaveAndPrint.Enabled());

  // B's record cannot be had: no prescriber at all, and the script cannot go.
  ChoosePrescriber("1234567");
  Registrar->FProviders.erase("7654321");
  ChoosePrescriber("7654321");
  EXPECT_EQ(prescriber()->GetFamilyName(), "");
  EXPECT_EQ(prescriber()->GetAddress(), "");
  EXPECT_EQ(prescriber()->GetState(), "");
  EXPECT_EQ(Rx->GetProviderNumber(), "");
  EXPECT_FALSE(prescriber()->IsValid());
  for (TWriterControl* control : {&C().btnSaveAndPrint, &C().actSaveAndPrint,
                                  &C().btnPrintPreview, &C().actPrintPreview})
    EXPECT_FALSE(control->Enabled());

  // A prescriber that loads makes them available again.
  ChoosePrescriber("1234567");
  EXPECT_EQ(prescriber()->GetFamilyName(), "Citizen");
  EXPECT_TRUE(C().btnSaveAndPrint.Enabled());
  EXPECT_TRUE(C().btnPrintPreview.Enabled());
}

// A log-out while the writer is open takes the prescriber with it: the list holds the users valid
// now (none), the script names no prescriber, it cannot be saved or previewed, and nothing is
// asked of the server for a prescriber; a log-in offers that user's list again.
TEST_F(WriterPrescriberTest, ALogOutWhileOpenLeavesNoPrescriberAndAsksTheServerNothing) {
  MakeWriter();
  ChoosePrescriber("1234567");
  Settle();
  ASSERT_EQ(Rx->GetPrescriber()->GetFamilyName(), "Citizen");
  const std::size_t asked = Client->Calls().size();
  Jobs.clear();
  bool loggedIn = false;
  Presenter->ValidUsers = [&]() -> TRef<IHL7XCNList> {
    return loggedIn ? WriterTestUsers() : nullptr;
  };
  Presenter->UserChanged();
  EXPECT_TRUE(C().cbPrescribers.Items().empty());
  EXPECT_EQ(C().cbPrescribers.ItemIndex(), -1);
  EXPECT_EQ(Rx->GetPrescriber()->GetFamilyName(), "") << "no prescriber named on the script";
  EXPECT_EQ(Rx->GetProviderNumber(), "");
  for (TWriterControl* control : {&C().btnSaveAndPrint, &C().actSaveAndPrint,
                                  &C().btnPrintPreview, &C().actPrintPreview})
    EXPECT_FALSE(control->Enabled());
  EXPECT_TRUE(Jobs.empty()) << "no e-prescribing query for a prescriber";
  Settle();
  EXPECT_EQ(Client->Calls().size(), asked) << "nothing asked of the server";

  loggedIn = true;
  Presenter->UserChanged();
  EXPECT_FALSE(C().cbPrescribers.Items().empty()) << "the new user's list";
  EXPECT_EQ(C().cbPrescribers.ItemIndex(), -1) << "chosen by the person, not kept from before";
}

TEST_F(WriterPrescriberTest, TheSiteComesOnlyFromTheLookupAndAnyKeyClearsIt) {
  MakeWriter();
  EXPECT_EQ(C().edtHospital.Text(), "Lookup Treatment Site");
  C().rbbHospital.Click();
  EXPECT_EQ(Writer.SiteLookups, 1);
  EXPECT_EQ(C().edtHospital.Text(), "Lookup Treatment Site") << "a cancelled look-up";
  EXPECT_FALSE(Rx->GetHospitalProvider());

  Writer.Site = MakeRef<TDefaultXCNList>("H100^Harbour Hospital")->GetItem(0);
  C().rbbHospital.Click();
  EXPECT_EQ(C().edtHospital.Text(), "Harbour Hospital (H100)");
  ASSERT_TRUE(Rx->GetHospitalProvider());
  EXPECT_EQ(Rx->GetHospitalProvider()->GetIDNumber(), "H100");

  C().edtHospital.KeyDown('x');
  EXPECT_EQ(C().edtHospital.Text(), "");
  EXPECT_FALSE(Rx->GetHospitalProvider());
}

TEST_F(WriterPrescriberTest, SettingThePIDSetsThePrescriptions) {
  MakeWriter();
  const TRef<IPID> pid = WriterTestPID(kPrescriberNoIHIPID);
  Presenter->SetPID(pid);
  ASSERT_TRUE(Rx->GetPID());
  EXPECT_EQ(Rx->GetPatientSurname(), "Smith");
}

}  // namespace halyard
