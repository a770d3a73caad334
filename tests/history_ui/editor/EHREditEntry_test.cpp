// The door to the history editor: the setting that chooses the route, modal OK and Cancel, the
// modeless call, the form's input (the history message or the patient), a history that cannot
// be opened; and, against the fake messaging server on the loopback address, the report set-up
// form's editor sending the referral, a refused send retried, then kept and opened again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTabWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <atomic>

#include <string>
#include <vector>

#include "dialogs_ui/orders/FOBRSetup.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "history/HL7EHREdit.h"
#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/editor/HL7EHREditVisual.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7/IPRDGen.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "support/ServerAnswer.h"
#include "support/TestHelpers.h"
#include "vmr/VMRHL7V2.h"

namespace halyard {
namespace {

using ehr_test::FixtureHistoryORU;
using ehr_test::FixturePID;

TRef<IPRD> EntryProvider() {
  TRef<IPRD> provider;
  THL7ComboBase::SegmentFromString("PRD", "PRD|RT|Smith^John^^^Dr|||||0499999B", provider);
  return provider;
}

// A history object over a real record of the fixture patient that answers the history from a
// field and sends into a list (refusing the first `Refusals` sends).
class TEntryEHR : public TebInterfacedObject,
                  public virtual IEHRObject,
                  public virtual IEHRObjectInternal {
 public:
  explicit TEntryEHR(TRef<TEHRData> inner = TEHRData::CreateForPID(FixturePID()))
      : FInner(std::move(inner)) {}
  bool IsNullObject() override { return false; }
  void UpdatePID(const TRef<IPID>&) override {}
  TRef<ISinglePatient> GetEMR() override { return FInner->GetEMR(); }
  TRef<ITextTable> PastHistory() override { return nullptr; }
  TEHRTempFileHandle SaveEHRDataToTempRTFFile(const TEHRMergeRenderer&, int) override {
    return nullptr;
  }
  void SaveEditedMessage(const std::string& message) override {
    if (Refusals > 0) {
      --Refusals;
      throw EHL7Exception("Server refused");
    }
    Sent.push_back(message);
  }
  void RetrievePatientHistory() override { ++Retrievals; }
  TRef<HL7_v2_VMR_V1::IHL7Model> GetEMRHL7() override { return FInner->GetEMRHL7(); }
  std::string GetPatientHistoryORU() override { return History; }
  void SetPatientHistoryORU(const std::string& value) override { History = value; }
  void MarkEdited() override { Edited = true; }
  std::string UnsentEditedMessage() override { return Unsent; }
  void SetUnsentEditedMessage(const std::string& value) override { Unsent = value; }
  std::shared_ptr<const Exception> RecordFailure() override { return FInner->RecordFailure(); }

  std::string History;
  std::string Unsent;
  std::vector<std::string> Sent;
  int Refusals = 0;
  int Retrievals = 0;
  bool Edited = false;

 private:
  TRef<TEHRData> FInner;
};

class EHREditEntry : public ehr_test::TEHREditTest {
 protected:
  void SetUp() override {
    TEHREditTest::SetUp();
    EHR = MakeRef<TEntryEHR>();  // its PID is read with the segment classes registered
    UseForm(true);
  }
  void TearDown() override {
    EHR = nullptr;
    THL7EHREdit::SetFormCreatedHook(nullptr);
    TEHREditTest::TearDown();
  }
  void UseForm(bool value) {
    Storage->Set("EMR_EDITOR", "USE_MEDICATION_CAPABLE_EMR_EDITOR", value ? "1" : "0");
    ReleaseFrameworkConfig();
  }
  // The next editor, once shown, gets a provider and OK.
  void AnswerEditorWithOK() {
    AnswerNextModal([](QWidget& dialog) {
      auto& form = dynamic_cast<TfrmEHREdit&>(dialog);
      if (form.edProviders->Count() == 0) form.edProviders->AddPanel(EntryProvider());
      form.actOKExecute();
      // A refused OK would leave the editor waiting for a user.
      if (form.isVisible()) form.done(QDialog::Rejected);
    });
  }
  TRef<TEntryEHR> EHR;
};

TEST_F(EHREditEntry, WithoutTheSettingTheArchetypedRouteSaysItsArchetypeIsMissing) {
  Storage->DeleteKey("EMR_EDITOR", "USE_MEDICATION_CAPABLE_EMR_EDITOR");
  ReleaseFrameworkConfig();
  std::string edited = "stale";
  try {
    THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(true, edited, nullptr);
    ADD_FAILURE() << "nothing raised";
  } catch (const EHL7FailedMethod& e) {
    EXPECT_EQ(e.Message(), "Archetype \"HL7V2-VMR.v1\" is not available");
  }
  EXPECT_TRUE(edited.empty());
  EXPECT_FALSE(EditAndSendPastHistory(*EHR));
  EXPECT_EQ(Shown, std::vector<std::string>{"Archetype \"HL7V2-VMR.v1\" is not available"});
  EXPECT_TRUE(EHR->Sent.empty());
  EXPECT_TRUE(TfrmEHREdit::OpenEditors().empty());
}

TEST_F(EHREditEntry, ModalCancelGivesNothingAndOKGivesTheReferralToTheCallback) {
  EHR->History = FixtureHistoryORU();
  AnswerNextModal([](QWidget& dialog) {
    // Something typed into the record: cancelling asks first.
    auto& form = dynamic_cast<TfrmEHREdit&>(dialog);
    ASSERT_NE(form.edReasonReferral, nullptr);
    QTest::keyClick(form.edReasonReferral, Qt::Key_A);
    AnswerNextModal([](QWidget& question) {
      auto* box = qobject_cast<QMessageBox*>(&question);
      ASSERT_NE(box, nullptr) << "the question, not " << question.metaObject()->className();
      EXPECT_EQ(box->text().toStdString(), "Cancel changes?");
      box->button(QMessageBox::Yes)->click();
    });
    form.actCancelExecute();
  });
  std::string edited;
  std::vector<std::string> called;
  const auto callback = [&](const std::string& text) { called.push_back(text); };
  EXPECT_FALSE(THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(true, edited, callback));
  EXPECT_TRUE(edited.empty());
  EXPECT_TRUE(called.empty());
  EXPECT_EQ(EHR->Retrievals, 1);
  EXPECT_TRUE(EHR->Edited);

  AnswerEditorWithOK();
  EXPECT_TRUE(THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(true, edited, callback))
      << (Shown.empty() ? std::string() : Shown.back());
  EXPECT_NE(edited.find("|REF^I12^REF_I12|"), std::string::npos) << edited;
  EXPECT_NE(edited.find("|Smith^John^^^Dr|"), std::string::npos) << edited;
  EXPECT_EQ(called, std::vector<std::string>{edited});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(TfrmEHREdit::OpenEditors().empty());
}

TEST_F(EHREditEntry, TheFormReadsTheHistoryMessageOrTakesThePatient) {
  for (const bool withHistory : {true, false}) {
    SCOPED_TRACE(withHistory);
    EHR->History = withHistory ? FixtureHistoryORU() : std::string();
    std::string edited = "stale";
    EXPECT_FALSE(THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(false, edited, nullptr));
    EXPECT_TRUE(edited.empty());
    ASSERT_EQ(TfrmEHREdit::OpenEditors().size(), 1u);
    TfrmEHREdit* form = TfrmEHREdit::OpenEditors()[0];
    EXPECT_FALSE(form->Modal());
    EXPECT_EQ(form->InputORUMessage.empty(), !withHistory);
    EXPECT_EQ(form->frPMH->Count(), withHistory ? 1 : 0);
    ASSERT_TRUE(form->PID());
    EXPECT_EQ(form->PID()->GetPatient_Name(0)->GetFamilyName(), "Citizen");
    EXPECT_EQ(form->FinalMessageType, "REF");
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(TfrmEHREdit::OpenEditors().empty());
}

// What the editor sends for a new patient and for one with a history comes back from the
// server as the history it keeps, and reads by both roads.
TEST_F(EHREditEntry, ASentRecordReadsByBothRoadsWhenTheServerAnswersWithIt) {
  for (const bool withHistory : {false, true}) {
    SCOPED_TRACE(withHistory ? "a history" : "a new patient");
    EHR->History = withHistory ? FixtureHistoryORU() : std::string();
    AnswerEditorWithOK();
    std::string edited;
    EXPECT_TRUE(THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(true, edited, nullptr))
        << (Shown.empty() ? std::string() : Shown.back());
    ASSERT_NE(edited.find("|REF^I12^REF_I12|"), std::string::npos) << edited;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ExpectReadsByBothRoads(edited);
  }
}

// A record whose first load fails is never edited as if whole: the form says so at the head of
// the Medical History page, with the reason, and the archetyped editor does not open; a record
// that reads shows no such line.
TEST_F(EHREditEntry, ARecordThatCannotBeReadIsSaidSoWhereTheHistoryShows) {
  const std::string noPatient =
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|F1|P|2.3.1\r"
      "OBR|1||F1^LAB|PANEL^Glucose panel^L\r";
  const std::string unreadable =
      std::string("The patient's history could not be read.\n") + HL7_v2_VMR_V1::kFirstMessageWithoutPID;
  for (const bool reads : {true, false}) {
    SCOPED_TRACE(reads ? "a record that reads" : "a record that cannot be read");
    EHR = reads ? MakeRef<TEntryEHR>() : MakeRef<TEntryEHR>(TEHRData::CreateForEHRData(noPatient, ""));
    std::string edited;
    EXPECT_FALSE(THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(false, edited, nullptr));
    ASSERT_EQ(TfrmEHREdit::OpenEditors().size(), 1u);
    TfrmEHREdit* form = TfrmEHREdit::OpenEditors()[0];
    ASSERT_NE(form->lblHistoryUnreadable, nullptr);
    EXPECT_EQ(!form->lblHistoryUnreadable->isHidden(), !reads);
    EXPECT_EQ(form->pcEHR->currentIndex(), TfrmEHREdit::tsPastHistory);
    EXPECT_TRUE(form->pcEHR->widget(TfrmEHREdit::tsPastHistory)->isAncestorOf(form->lblHistoryUnreadable));
    if (!reads) {
      EXPECT_EQ(form->lblHistoryUnreadable->text().toStdString(), unreadable);
    }
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The archetyped editor reads the record into its panels: it does not open.
  UseForm(false);
  EHR = MakeRef<TEntryEHR>(TEHRData::CreateForEHRData(noPatient, ""));
  std::string edited = "stale";
  ExpectRaises<EHL7FailedMethod>(
      [&] { THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(true, edited, nullptr); },
      "The patient's history could not be read. " + std::string(HL7_v2_VMR_V1::kFirstMessageWithoutPID));
  EXPECT_TRUE(edited.empty());
}

// A history the server keeps as the referral it was sent as opens as that referral, whatever
// frames the answer: every allergy (one "No Known Allergies" alone as its box), every provider,
// every medication by its end date, and the history entries; a history result opens as before.
TEST_F(EHREditEntry, AHistoryKeptAsAReferralOpensWithItsAllergiesProvidersAndMedications) {
  const std::string peanut = "AL1|1|FA|256349002^Peanut^SCT";
  const std::string penicillin = "AL1|2|DA|91936005^Penicillin allergy^SCT";
  const std::string none = "AL1|1|DA|160244002^No Known Allergies^SCT";
  const std::string current = ehr_test::FixtureMedication("ALPHAPRIN", "");
  const std::string ended = ehr_test::FixtureMedication("ENDED", "20240101");
  const std::string acknowledged = "MSA|AA|Q77\r";
  const std::string queryEchoed =
      acknowledged + "QRD|20260101120000|R|I|Q77|||1^RD|^Citizen^Jane|CPH\rQRF|HIS||||19600101\r";
  const struct {
    const char* Name;
    std::string Answer;
    bool Referral;
    int AllergyRows;
    bool NoneKnown;
    std::vector<std::int32_t> Current, Past;
  } cases[] = {
      {"acknowledged", HistoryQueryAnswer(ehr_test::FixtureReferral({peanut}, current), acknowledged),
       true, 1, false, {0}, {}},
      {"query echoed",
       HistoryQueryAnswer(ehr_test::FixtureReferral({penicillin, peanut}, current + ended),
                       queryEchoed),
       true, 2, false, {0}, {1}},
      {"no known allergies", HistoryQueryAnswer(ehr_test::FixtureReferral({none}), acknowledged),
       true, 0, true, {}, {}},
      {"the referral as sent", ehr_test::FixtureReferral({peanut, none}, ended), true, 2, false,
       {}, {0}},
      {"a history result", HistoryQueryAnswer(FixtureHistoryORU(), acknowledged), false, 0, false,
       {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ehr_test::TInstalledMedicationFakes fakes;
    EHR->History = c.Answer;
    std::string edited;
    EXPECT_FALSE(THL7EHREdit::CreateForEHRData(EHR)->EditPastHistory(false, edited, nullptr));
    ASSERT_EQ(TfrmEHREdit::OpenEditors().size(), 1u) << (Shown.empty() ? "" : Shown.back());
    TfrmEHREdit* form = TfrmEHREdit::OpenEditors()[0];
    EXPECT_EQ(form->ExistingMessageLoaded(), c.Referral);
    EXPECT_EQ(form->Allergies->Count(), c.AllergyRows);
    EXPECT_EQ(form->cbNillKnownAllergies->isChecked(), c.NoneKnown);
    EXPECT_EQ(form->edProviders->Count(), c.Referral ? 1 : 0);
    EXPECT_EQ(fakes.Current().ReferralRows, c.Current);
    EXPECT_EQ(fakes.Past().ReferralRows, c.Past);
    EXPECT_EQ(form->frPMH->Count(), 1);
    ASSERT_TRUE(form->PID());
    EXPECT_EQ(form->PID()->GetPatient_Name(0)->GetFamilyName(), "Citizen");
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(Shown.empty()) << Shown[0];
}

// A referral the form cannot read is said to be so rather than opened without what it holds.
TEST_F(EHREditEntry, AKeptReferralThatCannotBeReadSaysSoAndLeavesNoForm) {
  EHR->History = HistoryQueryAnswer(ehr_test::FixtureReferral({"AL1|1|FA|256349002^Peanut^SCT"}),
                                 "MSA|AA|Q77\rZXX|not of a referral\r");
  EXPECT_FALSE(EditAndSendPastHistory(*EHR));
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_TRUE(Shown[0].starts_with("The patient's history could not be opened: ")) << Shown[0];
  EXPECT_TRUE(TfrmEHREdit::OpenEditors().empty());
  EXPECT_TRUE(EHR->Sent.empty());
}

// The record reopened and sent again is the record: OK sends the allergy, the provider and the
// medication it was opened with, as an update of the referral the server keeps.
TEST_F(EHREditEntry, AReopenedReferralIsSentAgainWithWhatItHeld) {
  EHR->History = HistoryQueryAnswer(
      ehr_test::FixtureReferral({"AL1|1|FA|256349002^Peanut^SCT"},
                                ehr_test::FixtureMedication("ALPHAPRIN", "")),
      "MSA|AA|Q77\r");
  AnswerNextModal([](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmEHREdit&>(dialog);
    form.actOKExecute();
    // A refused OK (no provider came back) would leave the editor waiting for a user.
    if (form.isVisible()) form.done(QDialog::Rejected);
  });
  EXPECT_TRUE(EditAndSendPastHistory(*EHR)) << (Shown.empty() ? "" : Shown.back());
  ASSERT_EQ(EHR->Sent.size(), 1u);
  const std::string& sent = EHR->Sent[0];
  for (const char* held : {"|256349002^Peanut^SCT", "|Smith^John^^^Dr|", "RXO|ALPHAPRIN^ALPHAPRIN^L|",
                           "195967001^Asthma^SCT", "RF1|C^^HL70283"})
    EXPECT_NE(sent.find(held), std::string::npos) << held << "\n" << sent;
  EXPECT_EQ(sent.find("MSA|"), std::string::npos) << sent;
}

TEST_F(EHREditEntry, AHistoryThatCannotBeOpenedSaysSoAndLeavesNoForm) {
  EHR->Unsent = "this is not a referral";
  AnswerNextModal([](QWidget& question) {
    dynamic_cast<QMessageBox&>(question).button(QMessageBox::Yes)->click();
  });
  EXPECT_FALSE(EditAndSendPastHistory(*EHR));
  ASSERT_EQ(Shown.size(), 1u) << Shown[0];
  EXPECT_TRUE(Shown[0].starts_with("The patient's history could not be opened: ")) << Shown[0];
  EXPECT_TRUE(TfrmEHREdit::OpenEditors().empty());
  EXPECT_TRUE(EHR->Sent.empty());
  // The text that could not load is kept; answered No it is given up.
  EXPECT_EQ(EHR->Unsent, "this is not a referral");
  AnswerNextModal([](QWidget& question) {
    dynamic_cast<QMessageBox&>(question).button(QMessageBox::No)->click();
    AnswerNextModal([](QWidget& dialog) { dynamic_cast<TfrmEHREdit&>(dialog).done(0); });
  });
  EXPECT_FALSE(EditAndSendPastHistory(*EHR));
  EXPECT_TRUE(EHR->Unsent.empty());
}

TEST_F(EHREditEntry, ARefusedSendOffersRetryThenKeepsTheEditsForTheNextEdit) {
  EHR->History = FixtureHistoryORU();
  EHR->Refusals = 2;
  std::vector<std::string> asked;
  // The editor's OK, then after it has closed: Retry (refused again), then Cancel.
  AnswerNextModal([&](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmEHREdit&>(dialog);
    form.edProviders->AddPanel(EntryProvider());
    form.actOKExecute();
    AnswerNextModal([&](QWidget& box) {
      auto& message = dynamic_cast<QMessageBox&>(box);
      asked.push_back(message.text().toStdString());
      message.button(QMessageBox::Retry)->click();
      AnswerNextModal([&](QWidget& again) {
        auto& second = dynamic_cast<QMessageBox&>(again);
        asked.push_back(second.text().toStdString());
        second.button(QMessageBox::Cancel)->click();
      });
    });
  });
  EXPECT_FALSE(EditAndSendPastHistory(*EHR));
  EXPECT_EQ(asked, (std::vector<std::string>{"The edited history could not be sent: Server refused",
                                             "The edited history could not be sent: Server refused"}));
  EXPECT_TRUE(EHR->Sent.empty());
  ASSERT_FALSE(EHR->Unsent.empty());
  const std::string unsent = EHR->Unsent;

  // The next edit offers them and opens them as the referral they are.
  std::string question;
  int loadedIllnesses = -1;
  AnswerNextModal([&](QWidget& box) {
    auto& message = dynamic_cast<QMessageBox&>(box);
    question = message.text().toStdString();
    message.button(QMessageBox::Yes)->click();
  });
  THL7EHREdit::SetFormCreatedHook([&](TfrmEHREdit&) {
    AnswerNextModal([&](QWidget& dialog) {
      auto& form = dynamic_cast<TfrmEHREdit&>(dialog);
      loadedIllnesses = form.frPMH->Count();
      EXPECT_TRUE(form.ExistingMessageLoaded());
      EXPECT_EQ(form.edProviders->Count(), 1);
      form.actOKExecute();
    });
  });
  EXPECT_TRUE(EditAndSendPastHistory(*EHR));
  EXPECT_EQ(question, "Open the changes that were not sent?");
  EXPECT_EQ(loadedIllnesses, 1);
  ASSERT_EQ(EHR->Sent.size(), 1u);
  EXPECT_NE(EHR->Sent[0].find("RF1|C^^HL70283"), std::string::npos) << EHR->Sent[0];
  EXPECT_TRUE(EHR->Unsent.empty());
}

// ---- End to end: the report set-up form's editor and the messaging server

class EHREditLoopback : public THL7LoopbackTest {
 protected:
  EHREditLoopback() { EnsureApplication(); }
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RunningTestFramework().FSecurity = MakeRef<TEditingLogin>();
    RegisterXML();
    RegisterTerminology();
    RegisterArchetype();
    RegisterParsers();
    RegisterHL7Client();
    OpenSTFCache();
    RegisterLookupTables();
    RegisterHistoryUI();
    FGlobal->Set("EMR_EDITOR", "USE_MEDICATION_CAPABLE_EMR_EDITOR", "1");
    ReleaseFrameworkConfig();
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Shown.push_back(text); });
    FResponder = [this](const std::string&, const std::string&) {
      std::string reply = kLoopbackReplyHeader;
      if (Refuse) reply.replace(reply.find("MSA|AA"), 6, "MSA|AE");
      return reply;
    };
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageBoxHook(nullptr);
    CloseSTFCache();
    UnregisterHL7Client();
    RunningTestFramework().FSecurity = nullptr;
    THL7LoopbackTest::TearDown();
  }
  std::atomic<bool> Refuse{false};
  std::vector<std::string> Shown;
};

TEST_F(EHREditLoopback, TheSetUpFormsEditorSendsTheReferralToTheServer) {
  ASSERT_TRUE(TfrmOBRSetup::PastHistoryEditor());
  TRef<TEHRData> ehr = TEHRData::CreateForEHRData(FixtureHistoryORU(), "");
  AnswerNextModal([](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmEHREdit&>(dialog);
    form.edProviders->AddPanel(EntryProvider());
    form.actOKExecute();
    if (form.isVisible()) form.done(QDialog::Rejected);
  });
  EXPECT_TRUE(TfrmOBRSetup::PastHistoryEditor()(*ehr)) << (Shown.empty() ? "" : Shown[0]);
  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("REF^I12"), std::string::npos);
  EXPECT_NE(bodies[0].find("|Smith^John^^^Dr|"), std::string::npos);
  EXPECT_NE(bodies[0].find("195967001^Asthma^SCT"), std::string::npos);
  EXPECT_TRUE(ehr->UnsentEditedMessage().empty());
}

TEST_F(EHREditLoopback, ARefusedSendIsKeptAndReopenedUntilTheServerTakesIt) {
  TRef<TEHRData> ehr = TEHRData::CreateForEHRData(FixtureHistoryORU(), "");
  Refuse = true;
  AnswerNextModal([](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmEHREdit&>(dialog);
    form.edProviders->AddPanel(EntryProvider());
    form.actOKExecute();
    AnswerNextModal([](QWidget& box) {
      dynamic_cast<QMessageBox&>(box).button(QMessageBox::Cancel)->click();
    });
  });
  EXPECT_FALSE(TfrmOBRSetup::PastHistoryEditor()(*ehr));
  EXPECT_EQ(Bodies().size(), 1u);
  EXPECT_FALSE(ehr->UnsentEditedMessage().empty());

  Refuse = false;
  AnswerNextModal([](QWidget& box) {
    dynamic_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
    AnswerNextModal([](QWidget& dialog) { dynamic_cast<TfrmEHREdit&>(dialog).actOKExecute(); });
  });
  EXPECT_TRUE(TfrmOBRSetup::PastHistoryEditor()(*ehr));
  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_NE(bodies[1].find("|Smith^John^^^Dr|"), std::string::npos);
  EXPECT_TRUE(ehr->UnsentEditedMessage().empty());
}

}  // namespace
}  // namespace halyard
