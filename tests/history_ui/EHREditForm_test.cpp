// The EHR edit form offscreen: loading a history result or a referral (tabs, pages, the "No Known
// Allergies" AL1, medications by end date), one editor per patient, the allergy box, the Insert
// key by pane, OK's checks, Cancel blocked after a prescription, and the My Health Record answer
// that comes after the form has gone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "EHREditFixtures.h"
#include "EHRMedicationFakes.h"
#include "PKI/RegisterPKI.h"
#include "controls_ui/ebFormManager.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/family/HistoryStatus.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/FraEHRAlerts.h"
#include "history_ui/pages/fraAllergyList.h"
#include "history_ui/pages/fraVitalsHistory.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/handlers/DREFHandler.h"
#include "security/HL7SecurityObj.h"
#include "support/TestHelpers.h"
#include "ui/ebStatusClient.h"

namespace halyard {
namespace {

using ehr_test::FixtureHistoryORU;
using ehr_test::FixtureMedication;
using ehr_test::FixturePID;
using ehr_test::FixtureReferral;

class EHREditForm : public ehr_test::TEHREditTest {
 protected:
  std::unique_ptr<TfrmEHREdit> NewForm(bool modal = true) {
    auto form = std::make_unique<TfrmEHREdit>(nullptr, modal);
    form->Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
    return form;
  }
  void GivePrescribingRight(bool right) {
    auto* login = dynamic_cast<TFakeLogin*>(RunningTestFramework().FSecurity.get());
    ASSERT_NE(login, nullptr);
    login->Rights = ehr_test::JaneCitizenRights(right);
  }
};

TEST_F(EHREditForm, AHistoryResultFillsTheFramesAndAnORUHidesTwoTabs) {
  for (const char* type : {"ORU", "REF"}) {
    SCOPED_TRACE(type);
    auto form = NewForm();
    form->FinalMessageType = type;
    form->InputORUMessage = FixtureHistoryORU(2);
    form->LoadMessage();
    EXPECT_EQ(form->frPMH->Count(), 2);
    EXPECT_EQ(form->frPSH->Count(), 2);
    EXPECT_EQ(form->frVitalsHistory->Vitals()->GetCount(), 2);
    EXPECT_EQ(form->frAlerts->Alerts()->GetCount(), 2);
    EXPECT_EQ(form->PID()->GetPatient_Name(0)->GetFamilyName(), "Citizen");
    EXPECT_EQ(form->pcEHR->currentIndex(), TfrmEHREdit::tsPastHistory);
    EXPECT_TRUE(form->PageChangingActive());
    const bool hidden = std::string(type) == "ORU";
    EXPECT_EQ(!form->pcEHR->isTabVisible(TfrmEHREdit::tsMedications), hidden);
    EXPECT_EQ(!form->pcEHR->isTabVisible(TfrmEHREdit::tsProviders), hidden);
  }
}

TEST_F(EHREditForm, WithNothingToLoadTheFormIsEmptyAndPagesActAtOnce) {
  auto form = NewForm();
  form->LoadMessage();
  EXPECT_TRUE(form->PageChangingActive());
  EXPECT_EQ(form->frPMH->Count(), 0);
  EXPECT_EQ(form->Allergies->Count(), 0);
  EXPECT_EQ(form->PID(), nullptr);
  form->FirstShowSteps();
  EXPECT_EQ(form->pcEHR->currentIndex(), 0);
}

TEST_F(EHREditForm, OneNoKnownAllergiesAL1LoadsAsTheBoxAndTwoAsRows) {
  const std::string none = "AL1|1|DA|160244002^No Known Allergies^SCT";
  const std::string penicillin = "AL1|2|DA|91936005^Penicillin allergy^SCT";
  const struct {
    std::vector<std::string> AL1s;
    bool Checked;
    int Rows;
  } cases[] = {{{none}, true, 0}, {{none, penicillin}, false, 2}, {{penicillin}, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rows);
    auto form = NewForm();
    const TRef<IREFAccess> access = CreateREFAccess(FixtureReferral(c.AL1s));
    form->REFMessageToLoad = access->GetREF();
    form->LoadMessage();
    EXPECT_EQ(form->cbNillKnownAllergies->isChecked(), c.Checked);
    EXPECT_EQ(form->Allergies->Count(), c.Rows);
    EXPECT_EQ(form->edProviders->Count(), 1);
    EXPECT_TRUE(form->ExistingMessageLoaded());
    EXPECT_EQ(form->frPMH->Count(), 1);
    EXPECT_EQ(form->pcEHR->currentIndex(), TfrmEHREdit::tsPastHistory);
  }
}

TEST_F(EHREditForm, AReferralsMedicationsGoByTheirEndDates) {
  ehr_test::TInstalledMedicationFakes fakes;
  const TDateTime now = Now();
  const std::string medications =
      FixtureMedication("NOEND", "") +
      FixtureMedication("YESTERDAY", DateTimeToHL7TS(now - 1, 2, false)) +
      FixtureMedication("TOMORROW", DateTimeToHL7TS(now + 1, 2, false));
  auto form = std::make_unique<TfrmEHREdit>(nullptr, true);
  const TRef<IREFAccess> access = CreateREFAccess(FixtureReferral({}, medications));
  form->REFMessageToLoad = access->GetREF();
  form->LoadMessage();
  EXPECT_EQ(fakes.Current().ReferralRows, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(fakes.Past().ReferralRows, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(fakes.Current().SortType, 0);
  EXPECT_EQ(fakes.Past().SortType, 1);
}

TEST_F(EHREditForm, WithoutMedicationServicesAReferralsMedicationsGoBackUnchanged) {
  auto form = NewForm();
  form->FinalMessageType = "REF";
  const TRef<IREFAccess> access =
      CreateREFAccess(FixtureReferral({}, FixtureMedication("AMOXIL", "")));
  form->REFMessageToLoad = access->GetREF();
  form->LoadMessage();
  form->BuildResultMessageAndSave();
  const std::string& result = form->ResultHL7Message();
  EXPECT_NE(result.find("RXO|AMOXIL^AMOXIL^L|5||MG^mg"), std::string::npos) << result;
  EXPECT_EQ(form->Medications(), nullptr);
}

TEST_F(EHREditForm, ASecondEditorForTheSamePatientIsRefused) {
  const struct {
    const char* PID;
    bool Opens;
  } cases[] = {
      {ehr_test::kFixturePID, false},
      {"PID|1||77^^^^MR||Citizen^Jane||19600101|F", true},  // one identifier fewer
      {"PID|1||77^^^^MR~8003608833357361^^^AUSHIC^NI||Citizen^Jan||19600101|F", true},
  };
  auto* first = new TfrmEHREdit(nullptr, false);
  first->SetPID(FixturePID());
  EXPECT_FALSE(first->Execute());
  ASSERT_EQ(TfrmEHREdit::OpenEditors().size(), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PID);
    Shown.clear();
    QPointer<TfrmEHREdit> second = new TfrmEHREdit(nullptr, false);
    second->SetPID(FixturePID(c.PID));
    EXPECT_FALSE(second->Execute());
    if (c.Opens) {
      EXPECT_TRUE(Shown.empty());
      EXPECT_EQ(TfrmEHREdit::OpenEditors().size(), 2u);
      second->close();
    } else {
      EXPECT_EQ(Shown, std::vector<std::string>{
                           "An EHR Editor is already open for patient Citizen, Jane."});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(TfrmEHREdit::OpenEditors().size(), 1u);
  }
  first->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(TfrmEHREdit::OpenEditors().empty());
}

TEST_F(EHREditForm, TheAllergyBoxShowsOnlyWhileTheListIsEmpty) {
  auto form = NewForm();
  form->UpdateActions();
  EXPECT_FALSE(form->pnlAllergiesTop->isHidden());
  form->cbNillKnownAllergies->setChecked(true);
  form->Allergies->AddItem();
  form->UpdateActions();
  EXPECT_TRUE(form->pnlAllergiesTop->isHidden());
  EXPECT_FALSE(form->cbNillKnownAllergies->isChecked());
}

TEST_F(EHREditForm, InsertAddsToTheListClickedLastAndNothingAfterAPageChange) {
  auto form = NewForm();
  form->LoadMessage();
  const struct {
    int Pane;
    int Illnesses, Procedures, Allergies, Providers;
  } cases[] = {{1, 1, 0, 0, 0}, {2, 1, 1, 0, 0}, {4, 1, 1, 1, 0}, {7, 1, 1, 1, 1},
               {0, 1, 1, 1, 1}, {3, 1, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pane);
    form->SetLastActiveEditingPane(c.Pane);
    form->InsertKeyPressed();
    EXPECT_EQ(form->frPMH->Count(), c.Illnesses);
    EXPECT_EQ(form->frPSH->Count(), c.Procedures);
    EXPECT_EQ(form->Allergies->Count(), c.Allergies);
    EXPECT_EQ(form->edProviders->Count(), c.Providers);
  }
  form->SetLastActiveEditingPane(2);
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsVitals);
  EXPECT_EQ(form->LastActiveEditingPane(), 0);
  form->InsertKeyPressed();
  EXPECT_EQ(form->frPSH->Count(), 1);
}

TEST_F(EHREditForm, AListGridEnteredBecomesTheInsertKeysList) {
  auto form = NewForm();
  form->LoadMessage();
  form->show();
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  RaiseHistoryStatusEvent(33, "", 2);
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return form->LastActiveEditingPane() == 2;
  }));
  form->InsertKeyPressed();
  EXPECT_EQ(form->frPSH->Count(), 1);
  RaiseHistoryStatusEvent(33, "", 0);  // no pane: the last one stays
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  EXPECT_EQ(form->LastActiveEditingPane(), 2);
}

TEST_F(EHREditForm, OKRefusesAReferralWithoutAProviderAndKeepsTheFormOpen) {
  auto form = NewForm();
  form->FinalMessageType = "REF";
  form->LoadMessage();
  form->show();
  form->actOK->trigger();
  EXPECT_EQ(Shown, std::vector<std::string>{"You must add at least one Provider"});
  EXPECT_TRUE(form->ResultHL7Message().empty());
  EXPECT_TRUE(form->isVisible());

  Shown.clear();
  form->FinalMessageType = "ORU";
  form->actOK->trigger();
  EXPECT_TRUE(Shown.empty());
  EXPECT_NE(form->ResultHL7Message().find("ORU^R01"), std::string::npos);
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

// The health record opened from a window kept on top (the main window after a PDF was handed
// in) belongs to it: transient for it, so that it opens over it and is raised with it, though
// the application owns it (the opener may go first).
TEST_F(EHREditForm, TheFormBelongsToTheWindowThatOpensIt) {
  QMainWindow opener;
  opener.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  opener.resize(640, 400);
  opener.show();
  opener.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
  std::unique_ptr<TfrmEHREdit> form(TfrmEHREdit::CreateEditor(true));
  EXPECT_EQ(form->parent(), nullptr) << "not freed with its opener";
  ASSERT_NE(form->windowHandle(), nullptr);
  EXPECT_EQ(form->windowHandle()->transientParent(), opener.windowHandle());
}

// A provider number typed into a row and OK pressed before the field was left: the number is
// the provider meant (looked up as leaving would), and one nobody has is named on the Providers
// page, the form kept open; a known one is sent.
TEST_F(EHREditForm, OKTakesAProviderNumberTypedAndNamesAnUnknownOne) {
  auto form = NewForm();
  form->FinalMessageType = "REF";
  form->LoadMessage();
  form->show();
  form->edProviders->AddItem();
  TfrPRDSegment* row = form->edProviders->GetFrame(0);
  row->ProviderByNumber = [](const std::string& number) -> TRef<IHL7XCN> {
    return number == "0498765B" ? TextToXCN("0498765B^Carter^Ben^^^Dr") : nullptr;
  };
  row->edXCN->setPlainText(QStringLiteral("0400000X"));
  form->pcEHR->setCurrentIndex(0);
  form->actOK->trigger();
  EXPECT_EQ(Shown, std::vector<std::string>{"No provider with number 0400000X"});
  EXPECT_EQ(form->pcEHR->currentIndex(), 7) << "the Providers page";
  EXPECT_TRUE(form->ResultHL7Message().empty());
  EXPECT_TRUE(form->isVisible());

  Shown.clear();
  row->edXCN->setPlainText(QStringLiteral("0498765B"));
  form->actOK->trigger();
  EXPECT_TRUE(Shown.empty()) << (Shown.empty() ? std::string() : Shown[0]);
  EXPECT_NE(form->ResultHL7Message().find("|Carter^Ben^^^Dr|"), std::string::npos)
      << form->ResultHL7Message();
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(EHREditForm, AnIHESummaryWithItsHTMLDisplayCallsBackTwice) {
  RegisterPKI();  // the referral page signs its links
  auto form = NewForm(false);
  form->FinalMessageType = "IHE";
  form->AddHTMLDisplay = true;
  form->InputORUMessage = FixtureHistoryORU();
  form->LoadMessage();
  TRef<IPRD> provider;
  THL7ComboBase::SegmentFromString("PRD", "PRD|RT|Smith^John^^^Dr|||||0499999B", provider);
  form->edProviders->AddPanel(provider);
  std::vector<std::string> saved;
  std::vector<std::string> added;
  form->CallBackOnSave = [&](const std::string& text) { saved.push_back(text); };
  form->EMRAddCallback = [&](const std::string& text) { added.push_back(text); };
  form->BuildResultMessageAndSave();
  ASSERT_EQ(saved.size(), 2u);
  ASSERT_EQ(added.size(), 1u);
  // First the history referral for the record, then the summary with its display.
  EXPECT_EQ(saved[0], added[0]);
  EXPECT_NE(saved[0].find("4908009^Patient History^SCT"), std::string::npos);
  EXPECT_NE(saved[1].find("Referral Summary^ISO"), std::string::npos);
  EXPECT_NE(saved[1].find("|ED|HTML^Display format in HTML^AUSPDI|"), std::string::npos);
  EXPECT_EQ(form->ResultHL7Message(), saved[1]);
}

// A prescription sent from the record leaves its lists changed: Cancel stays usable, and leaving
// then asks first (answered elsewhere); OK still sends the record.
TEST_F(EHREditForm, AfterAPrescriptionCancelStaysUsableAndOKSends) {
  ehr_test::TInstalledMedicationFakes fakes;
  GivePrescribingRight(true);
  auto form = NewForm();
  form->FinalMessageType = "ORU";
  form->LoadMessage();
  form->show();
  ASSERT_NE(form->Medications(), nullptr);
  fakes.Prescribing->Manager->Prescribed = ehr_test::FakeItem("Amoxil 500 mg");
  fakes.Current().Callbacks.WritePrescription(nullptr, TPrescriptionStatusType::pstNew);
  form->UpdateActions();
  EXPECT_TRUE(form->HasChanges());
  EXPECT_TRUE(form->actCancel->isEnabled());
  form->actOK->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->ResultHL7Message().empty()) << "OK sends the record";
}

// A prescription is written for the patient as the main window last gave it (an address entered
// after the history was sent), where that is the form's patient; a name spelt otherwise is
// another patient, and the form's own stays.
TEST_F(EHREditForm, APrescriptionReadsThePatientAsLastGivenWhenItIsTheSamePatient) {
  const char* withAddress =
      "PID|1||77^^^^MR~8003608833357361^^^AUSHIC^NI||Citizen^Jane||19600101|F|||"
      "9 Hill Street^^BAYVIEW^NSW^2000";
  const struct {
    const char* Name;
    const char* Latest;  // null: none given
    bool Taken;
  } cases[] = {
      {"the same patient with an address", withAddress, true},
      {"the surname in capitals, as the main window keeps it",
       "PID|1||77^^^^MR~8003608833357361^^^AUSHIC^NI||CITIZEN^Jane||19600101|F|||"
       "9 Hill Street^^BAYVIEW^NSW^2000",
       true},
      {"another spelling of the given name",
       "PID|1||77^^^^MR||Citizen^Janet||19600101|F|||9 Hill Street^^BAYVIEW^NSW^2000", false},
      {"another birth date", "PID|1||77^^^^MR||Citizen^Jane||19600102|F|||9 Hill Street", false},
      {"none given", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = NewForm();
    form->SetPID(FixturePID());
    if (c.Latest) form->LatestPatientPID = FixturePID(c.Latest);
    EXPECT_EQ(form->PrescriptionPID()->GetPatient_Address(0)->GetStreetAddress(),
              c.Taken ? "9 Hill Street" : "");
  }
}

// The Medications page checks its current list again each time it is entered with that list
// shown: an allergy added on the Allergies page meets the current medication at once.
TEST_F(EHREditForm, EnteringTheMedicationsPageChecksTheCurrentListAgain) {
  ehr_test::TInstalledMedicationFakes fakes;
  GivePrescribingRight(true);
  auto form = NewForm();
  form->LoadMessage();
  form->show();
  ASSERT_NE(form->Medications(), nullptr);
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
  for (int entry = 1; entry <= 2; ++entry) {
    SCOPED_TRACE(entry);
    form->pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
    const int enables = fakes.Current().TimerEnables;
    form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
    EXPECT_EQ(fakes.Current().TimerEnables, enables + 1);
  }
  // With the past list shown, the current one is not the page's to check.
  form->pcMedications->setCurrentIndex(1);
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
  const int enables = fakes.Current().TimerEnables;
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
  EXPECT_EQ(fakes.Current().TimerEnables, enables);
}

// Information is the lists' and the history's only while the form has drug information to
// show, and it never closes the form: a modal form hidden ends as if cancelled, with its edits.
TEST_F(EHREditForm, DrugInformationOnlyWithACallbackAndTheFormStaysOpen) {
  ehr_test::TInstalledMedicationFakes fakes;
  GivePrescribingRight(true);
  auto form = NewForm();
  form->LoadMessage();
  form->show();
  ASSERT_NE(form->Medications(), nullptr);
  const auto offered = [&] {
    return std::vector<bool>{static_cast<bool>(fakes.Current().Callbacks.DrugInformation),
                             static_cast<bool>(fakes.Past().Callbacks.DrugInformation),
                             static_cast<bool>(fakes.History->Callbacks.DrugInformation)};
  };
  EXPECT_EQ(offered(), std::vector<bool>(3, false)) << "no drug information to show";
  std::vector<std::string> asked;
  form->SetMIMSDrugInfoCallback([&](const std::string& code) { asked.push_back(code); });
  EXPECT_EQ(offered(), std::vector<bool>(3, true));
  for (const auto* hide : {&fakes.Current().Callbacks.HideForm, &fakes.Past().Callbacks.HideForm,
                           &fakes.History->Callbacks.HideForm}) {
    ASSERT_TRUE(static_cast<bool>(*hide));
    (*hide)();
    EXPECT_TRUE(form->isVisible()) << "the look-up leaves the form open";
  }
  fakes.Current().Callbacks.DrugInformation("P100");
  fakes.History->Callbacks.DrugInformation("P200");
  EXPECT_EQ(asked, (std::vector<std::string>{"P100", "P200"}));
  form->SetMIMSDrugInfoCallback(nullptr);
  EXPECT_EQ(offered(), std::vector<bool>(3, false));
}

// A log-out (or another user's log-in) while the form is open: the form hears the log-in
// service's status event, its medication pages read the rights again, the provider record it
// kept goes, and a prescription asked for afterwards is the new user's to make or be refused.
TEST_F(EHREditForm, ALogInOrLogOutWhileTheFormIsOpenReachesItsPages) {
  ehr_test::TInstalledMedicationFakes fakes;
  Registrar->FProviders["0499999A"] =
      THL7ComboBase::SegmentFromString("STF", "STF||0499999A^^^AUSHICPR^UPIN|CITIZEN^Jane");
  GivePrescribingRight(true);
  auto form = NewForm();
  form->LoadMessage();
  form->show();
  ASSERT_NE(form->STF(), nullptr);
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return form->isVisible();
  }));
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  const std::size_t queries = Registrar->FProviderQueries.size();
  GivePrescribingRight(false);
  Framework()->StatusManager()->TriggerStatusEvent(3, "Not logged in", 0, nullptr);
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return fakes.Current().UserChanges == 1 && fakes.Past().UserChanges == 1;
  }));
  ASSERT_NE(form->STF(), nullptr);
  EXPECT_EQ(Registrar->FProviderQueries.size(), queries + 1) << "the record is looked up again";
  Shown.clear();
  const std::size_t requests = fakes.Prescribing->Requests.size();
  fakes.Current().Callbacks.WritePrescription(nullptr, TPrescriptionStatusType::pstNew);
  EXPECT_EQ(fakes.Prescribing->Requests.size(), requests) << "no writer for the new user";
  EXPECT_EQ(Shown, std::vector<std::string>{kNoPrescribingRight});
}

TEST_F(EHREditForm, MyHealthRecordAnswersReachTheFormOnlyWhileItLives) {
  ehr_test::TInstalledMedicationFakes fakes;
  fakes.Prescribing->MyHRDocument = "Amoxil 500 mg;Panadol";
  {
    auto form = NewForm();
    form->MyHRExists = true;
    form->SetPID(FixturePID());
    form->LoadMessage();
    form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
    EXPECT_EQ(fakes.Prescribing->Splashes, 1);
    EXPECT_EQ(fakes.Prescribing->Filters, std::vector<int>{4});
    EXPECT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents();
      return form->lvMyHRMedications->topLevelItemCount() == 2;
    }));
    std::lock_guard<std::mutex> guard(fakes.Prescribing->Lock);
    EXPECT_EQ(fakes.Prescribing->Asked.front(), "8003608833357361/0499999A");
  }
  {
    std::lock_guard<std::mutex> guard(fakes.Prescribing->Lock);
    fakes.Prescribing->Released = false;
  }
  {
    auto form = NewForm();
    form->MyHRExists = true;
    form->SetPID(FixturePID());
    form->LoadMessage();
    form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
    ASSERT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> guard(fakes.Prescribing->Lock);
      return fakes.Prescribing->Asked.size() == 2;
    }));
  }
  fakes.Prescribing->Release();
  ASSERT_TRUE(WaitUntil([&] { return fakes.Prescribing->Answered == 2; }));
  // The answer is posted to a form that is gone: dropped, nothing touched.
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
}

TEST_F(EHREditForm, TheScriptHistoryShowsWhenItsRetrievalEndsAndAFailureSaysWhy) {
  ehr_test::TInstalledMedicationFakes fakes;
  auto form = NewForm();
  form->SetPID(FixturePID());
  form->LoadMessage();
  form->show();
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
  ASSERT_EQ(fakes.Prescribing->Filters, std::vector<int>{4});
  QWidget* frame = fakes.History->Widget();
  EXPECT_TRUE(frame->isHidden());
  EXPECT_FALSE(form->pnlScriptHistoryLoading->isHidden());

  TRef<ehr_test::TFakeHistoryRetrieval> first = fakes.Prescribing->Retrieval;
  const TRef<IInterface> rows = MakeRef<TebInterfacedObject>();
  first->Events.Progress(3, 9);
  EXPECT_EQ(form->pbScriptHistory->value(), 3);
  EXPECT_EQ(form->pbScriptHistory->maximum(), 9);
  first->Events.Complete(rows);
  EXPECT_EQ(fakes.History->Medications, rows);
  EXPECT_FALSE(frame->isHidden());
  EXPECT_TRUE(form->pnlScriptHistoryLoading->isHidden());
  EXPECT_EQ(first->Terminates, 1);

  // Another range: the frame goes until its history arrives; this one fails.
  fakes.History->Callbacks.PrescriptionDateRange(TDateRangeFilter::dr2years);
  EXPECT_EQ(fakes.Prescribing->Filters, (std::vector<int>{4, 5}));
  EXPECT_TRUE(frame->isHidden());
  fakes.Prescribing->Retrieval->Events.Failed("Connection refused");
  EXPECT_TRUE(form->pnlScriptHistoryLoading->isHidden());
  EXPECT_FALSE(form->lblScriptHistoryStatus->isHidden());
  EXPECT_EQ(form->lblScriptHistoryStatus->text().toStdString(),
            "Script history could not be retrieved: Connection refused");
  // The frame is back so that the user can ask again, and asking clears the message.
  EXPECT_FALSE(frame->isHidden());
  fakes.History->Callbacks.PrescriptionDateRange(TDateRangeFilter::drAll);
  EXPECT_TRUE(form->lblScriptHistoryStatus->isHidden());
  EXPECT_EQ(fakes.Prescribing->Filters, (std::vector<int>{4, 5, 7}));
  // A retrieval that cannot even start says so the same way.
  fakes.Prescribing->StartFailure = "No main-thread dispatcher is installed";
  fakes.History->Callbacks.PrescriptionDateRange(TDateRangeFilter::dr1Month);
  EXPECT_EQ(form->lblScriptHistoryStatus->text().toStdString(),
            "Script history could not be retrieved: No main-thread dispatcher is installed");
  EXPECT_TRUE(form->pnlScriptHistoryLoading->isHidden());
}

TEST_F(EHREditForm, ThePrescriptionTestActionIsListedWithoutAHandler) {
  auto form = NewForm();
  ASSERT_NE(form->actTestPrescription, nullptr);
  EXPECT_EQ(form->actTestPrescription->text().toStdString(),
            "Prescription Printing Test (Get RXOs and PID)");
  form->actTestPrescription->trigger();  // nothing happens
  EXPECT_TRUE(Shown.empty());
}

TEST_F(EHREditForm, ShowingAPatientNamesTheCaptionAndTheOpenFormsEntry) {
  auto form = NewForm(false);
  EXPECT_EQ(form->FrmClient1->DisplayName(), "EHR Editor");
  form->InputORUMessage = FixtureHistoryORU(2);
  form->LoadMessage();
  form->show();
  EXPECT_EQ(form->windowTitle().toStdString(), "EHR Editor - Citizen, Jane");
  EXPECT_EQ(form->FrmClient1->DisplayName(), "EHR Editor - Citizen J.");
  // A caption changed meanwhile is the caller's: left alone.
  auto renamed = NewForm(false);
  renamed->setWindowTitle("Referral");
  renamed->SetPID(FixturePID());
  renamed->show();
  EXPECT_EQ(renamed->windowTitle().toStdString(), "Referral");
  EXPECT_EQ(renamed->FrmClient1->DisplayName(), "EHR Editor");
}

// A windowed control that is also an object of the class library, as a status event carries it.
class TEHRFocusTarget : public QLineEdit, public TObject {
 public:
  using QLineEdit::QLineEdit;
};

TEST_F(EHREditForm, AControlNamedByStatusEvent34GetsTheFocusAfterTheEvent) {
  auto form = NewForm();
  form->LoadMessage();
  auto* target = new TEHRFocusTarget(form->pcEHR->widget(TfrmEHREdit::tsPastHistory));
  form->show();
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  Framework()->StatusManager()->TriggerStatusEvent(34, "TebPastHistoryPanel", 0, target);
  EXPECT_NE(form->focusWidget(), target);  // queued, not inside the sender's call
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return form->focusWidget() == target;
  }));
  // An object that is no control, and no object at all: the focus stays.
  TObject plain;
  Framework()->StatusManager()->TriggerStatusEvent(34, "", 0, &plain);
  Framework()->StatusManager()->TriggerStatusEvent(34, "", 0, nullptr);
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  EXPECT_EQ(form->focusWidget(), target);
}

TEST_F(EHREditForm, ActivationAndDeactivationRaiseStatusEvent18) {
  std::vector<int> seen;
  TStatusClient listener;
  listener.SetOnStatusChange([&](TObject*, int eventType, const std::string&, int value, TObject*) {
    if (eventType == 18) seen.push_back(value);
  });
  listener.SetActive(true);
  auto form = NewForm();
  form->show();
  form->activateWindow();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return !seen.empty() && seen.back() == 1;
  }));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return seen.back() == 0;
  }));
  listener.SetActive(false);
}

TEST_F(EHREditForm, TheUsersStaffRecordIsLookedUpByUPINOnceAndKept) {
  auto form = NewForm();
  EXPECT_EQ(form->STF(), nullptr);  // no record yet: asked again next time
  Registrar->FProviders["0499999A"] =
      THL7ComboBase::SegmentFromString("STF", "STF||0499999A^^^AUSHICPR^UPIN|CITIZEN^Jane");
  const TRef<ISTF> stf = form->STF();
  ASSERT_NE(stf, nullptr);
  EXPECT_EQ(form->STF(), stf);
  EXPECT_EQ(Registrar->FProviderQueries,
            (std::vector<std::string>{"0499999A/UPIN", "0499999A/UPIN"}));
  // Without a user record there is nothing to look up.
  RunningTestFramework().FSecurity = MakeRef<TFakeLogin>();
  EXPECT_EQ(NewForm()->STF(), nullptr);
  EXPECT_EQ(Registrar->FProviderQueries.size(), 2u);
}

}  // namespace
}  // namespace halyard
