// The EHR edit form's fixtures: the fixture patient's history result and a referral with
// providers, allergies and medications, both written by the form's own builders; and the
// framework the form's tests run in.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include <memory>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "archetype/RegisterArchetype.h"
#include "core/DateUtils.h"
#include "ebobj/ebUserLevel.h"
#include "editing/EditingTestSupport.h"
#include "history/HL7EHREdit.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/model/AlertsImpl.h"
#include "history/model/SocialHistoryImpl.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history/model/ebPastHistory.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/editor/FEHREditBuild.h"
#include "history_ui/editor/HL7EHREditVisual.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/caches/DLookupTables.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "logging/ebStatusManager.h"
#include "ocl/ebOCLImpl.h"
#include "parsers/RegisterParsers.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeLogin.h"
#include "support/ScopedFolder.h"
#include "support/ServerAnswer.h"
#include "support/TestFramework.h"
#include "terminology/RegisterTerminology.h"
#include "ui/UiTestSupport.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard::ehr_test {

// The logged-in user's rights as the server's token for Jane Citizen gives them: prescribing or
// not.
inline TRef<IHL7Security> JaneCitizenRights(bool mayPrescribe) {
  THL7Security security;
  security.AcceptSecurityToken(
      {"0499999A=CITIZEN^Jane",
       UserLevelToText(mayPrescribe ? SingleCapabilityUserLevel(18) : EmptyUserLevel())});
  return security.HL7Security();
}

// Jane Citizen logged in with the rights to view the drug database and to prescribe: the
// Allergies and Medications pages open for her.
inline void LogInDrugDatabaseViewer() {
  THL7Security security;
  security.AcceptSecurityToken(
      {"0499999A=CITIZEN^Jane", UserLevelToText(TwoCapabilityUserLevel(17, 18))});
  RunningTestFramework().FSecurity = MakeRef<TFakeLogin>(security.HL7Security());
}

inline constexpr const char* kFixturePID =
    "PID|1||77^^^^MR~8003608833357361^^^AUSHIC^NI||Citizen^Jane||19600101|F";

inline TRef<IHL7CE> FixtureCE(const std::string& identifier, const std::string& text) {
  return MakeRef<TDefaultCE>(identifier, text, "SCT", "", "", "");
}

inline TRef<IPID> FixturePID(const char* text = kFixturePID) {
  TRef<IPID> pid;
  THL7ComboBase::SegmentFromString("PID", text, pid);
  return pid;
}

// The fixture patient's history: illnesses, a procedure, a social history, a vital sign and an
// alert (each `count` times over).
inline TEHREditContent FixtureContent(int count = 1) {
  TEHREditContent content;
  content.PID = FixturePID();
  content.Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
  content.PastIllnesses = MakeRef<TCENSnomedContextList>();
  content.Procedures = MakeRef<TCENSnomedContextList>();
  content.SocialHistory = MakeRef<TSocialHistory>();
  content.SocialHistory->SetSocialSituation("Lives with partner");
  content.Vitals = MakeRef<TVitalsList>();
  content.Alerts = MakeRef<TAlerts>();
  content.FamilyHistory = MakeRef<TFamilyHistory>();
  for (int index = 0; index < count; ++index) {
    TRef<ISnomedContextObject> asthma = MakeRef<TCENSnomedContextObject>();
    asthma->ReadFromValues(FixtureCE("195967001", "Asthma"), "2001", true, nullptr, nullptr,
                           nullptr, "Seasonal");
    content.PastIllnesses->Add(asthma);
    TRef<ISnomedContextObject> appendicectomy = MakeRef<TCENSnomedContextObject>();
    appendicectomy->ReadFromValues(FixtureCE("80146002", "Appendicectomy"), "19950612", true,
                                   nullptr, nullptr, nullptr, "Laparoscopic");
    content.Procedures->Add(appendicectomy);
    TRef<TBloodPressure> pressure = MakeRef<TBloodPressure>();
    pressure->SetSystolic(120 + index % 20);
    pressure->SetDiastolic(80);
    pressure->SetMeasurementDate(EncodeDateTime(2024, 3, 5, 14, 30, 0, 0));
    content.Vitals->Add(pressure);
    TRef<IAlert> alert = MakeRef<TAlert>();
    alert->SetAlertType(FixtureCE("420134006", "Propensity to adverse reactions"));
    alert->SetSpecificAlert(FixtureCE("91936005", "Penicillin allergy"));
    alert->SetActive(true);
    alert->SetRecordedDate(EncodeDateTime(2024, 3, 5, 9, 15, 30, 0));
    content.Alerts->Add(alert);
  }
  return content;
}

inline std::string FixtureHistoryORU(int count = 1) {
  THL7EditingModel model;
  return BuildEHRHistoryResult(model, FixtureContent(count));
}

// A medication group whose ORC-7 ends at `end` ("" for none).
inline std::string FixtureMedication(const std::string& drug, const std::string& end) {
  return "ORC|NW|" + drug + "|||||^BID^^20240101^" + end + "\rRXO|" + drug + "^" + drug +
         "^L|5||MG^mg\r";
}

// A referral with the provider Dr John Smith, the allergies `al1s` and the medication groups;
// `more` adds to its history.
inline std::string FixtureReferral(const std::vector<std::string>& al1s,
                                   const std::string& medications = {},
                                   const std::function<void(TEHREditContent&)>& more = {}) {
  TEHREditContent content = FixtureContent();
  if (more) more(content);
  TRef<IPRD> provider;
  THL7ComboBase::SegmentFromString("PRD", "PRD|RT|Smith^John^^^Dr|||||0499999B", provider);
  content.Providers = {provider};
  for (const std::string& text : al1s) {
    TRef<IAL1> al1;
    THL7ComboBase::SegmentFromString("AL1", text, al1);
    content.Allergies.push_back(al1);
  }
  THL7EditingModel model;
  return BuildEHRHistoryReferral(model, content) + medications;
}

// Offscreen, in the editing model's framework, with the history frames' rows registered. The
// framework's data folder is one of the test's own: the archetype store and the caches under it
// start empty, whatever another test left in a shared folder.
class TEHREditTest : public TEditingTest {
 protected:
  TEHREditTest() { EnsureApplication(); }
  void SetUp() override {
    RegisterXML();
    RegisterTerminology();
    RegisterLookupTables();
    TEditingTest::SetUp();
    FSharedBase = RunningTestFramework().Base_Directory();
    RunningTestFramework().SetBaseDirectory(FBase.Path() + "/");
    RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
    RegisterArchetype();
    RegisterParsers();
    RegisterHistoryUI();
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Shown.push_back(text); });
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RunningTestFramework().FStatusManager = nullptr;
    RunningTestFramework().SetBaseDirectory(FSharedBase);
    SetMessageBoxHook(nullptr);
    TEditingTest::TearDown();
  }
  // `saved` as the server answers the history query with it (acknowledged, the query echoed)
  // reads by both roads: the record the rules read keeps no failure, and the editor opened on
  // the answer says nothing of an unreadable history and reads the allergies the record holds.
  void ExpectReadsByBothRoads(const std::string& saved) {
    // The rules' record is read in the rule language's package, registered for this reading.
    struct TRulesPackage {
      TRulesPackage() {
        RegisterISO21090();
        CreateOCLRegistry();
        HL7_v2_VMR_V1::RegisterVMRPackage();
      }
      ~TRulesPackage() {
        HL7_v2_VMR_V1::UnregisterVMRPackage();
        ReleaseOCLRegistry();
      }
    } package;
    const std::string framing =
        "MSA|AA|Q77\rQAK|Q77|OK\rQRD|20260101120000|R|I|Q77|||1^RD|^Citizen^Jane|CPH\r"
        "QRF|HIS||||19600101\r";
    const TRef<TEHRData> ehr = TEHRData::CreateForEHRData(HistoryQueryAnswer(saved, framing), "");
    const std::shared_ptr<const Exception> failure = ehr->RecordFailure();
    EXPECT_EQ(failure, nullptr) << failure->Message() << "\n" << saved;
    if (failure) return;
    Storage->Set("EMR_EDITOR", "USE_MEDICATION_CAPABLE_EMR_EDITOR", "1");
    ReleaseFrameworkConfig();
    std::string edited;
    const std::size_t open = TfrmEHREdit::OpenEditors().size();
    const std::size_t shown = Shown.size();
    EXPECT_FALSE(THL7EHREdit::CreateForEHRData(TRef<IEHRObject>(ehr.get()))
                     ->EditPastHistory(false, edited, nullptr));
    EXPECT_EQ(Shown.size(), shown) << Shown.back();
    ASSERT_EQ(TfrmEHREdit::OpenEditors().size(), open + 1);
    TfrmEHREdit* form = TfrmEHREdit::OpenEditors().back();
    EXPECT_TRUE(form->lblHistoryUnreadable->isHidden())
        << form->lblHistoryUnreadable->text().toStdString();
    const TRef<HL7_v2_VMR_V1::ISequence_Allergy_> allergies = ehr->Record()->Getallergies();
    EXPECT_EQ(form->Allergies->Count() + (form->cbNillKnownAllergies->isChecked() ? 1 : 0),
              allergies ? allergies->GetCount() : 0);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::vector<std::string> Shown;

 private:
  ScopedFolder FBase{"ehr-edit-base"};
  std::string FSharedBase;
};

}  // namespace halyard::ehr_test
