// The writer's entry: OK stores the written item in the manager, Cancel leaves it, the window is
// freed also when showing it raises, the save callback reaches the manager's save and passes its
// failure back; the save runs on the pool behind a modal wait; the real writer window opened
// and closed for a prescription; the EHR form's prescribing calls over the manager.
#include "PrescriptionWriterTestSupport.h"
#include "XML/RegisterXML.h"
#include "collections/ebPxaPool.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "prescribing_ui/EHRPrescribingSeams.h"
#include "prescribing_ui/UPrescriptionWriterEntry.h"
#include "prescribing_ui/printing/FPrescriptionPrinting.h"
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include <thread>

namespace halyard {
namespace {

// A manager that hands out a prepared prescription and records its saves.
class TEntryTestManager : public TebInterfacedObject, public virtual IPrescriptionManager {
 public:
  std::string GetError() override { return {}; }
  TRef<IQDPrescriptionData> GetPrescriptionData() override { return Prescription; }
  TRef<IQDMedicationItem> GetPrescriptionMedication() override { return Medication; }
  void SetPrescriptionMedication(const TRef<IQDMedicationItem>& value) override {
    Medication = value;
  }
  TRef<IPID> GetPID() override { return nullptr; }
  void SetPID(const TRef<IPID>&) override {}
  TRef<IRxPackList> GetDrugList() override { return Drugs; }
  void SetDrugList(const TRef<IRxPackList>& value) override { Drugs = value; }
  TRef<IQDAllergies> GetAllergyList() override { return nullptr; }
  void SetAllergyList(const TRef<IQDAllergies>&) override {}
  void Clear() override {}
  bool IsValid(const TRef<IQDMedicationItem>&) override { return true; }
  bool IsValid() override { return true; }
  TPrescriptionStatusType GetPrescriptionStatusType() override {
    return TPrescriptionStatusType::pstNew;
  }
  void SetPrescriptionStatusType(const TPrescriptionStatusType&) override {}
  void SavePrescription() override {
    SaveThreads.push_back(std::this_thread::get_id());
    if (SaveFails) throw EPrescriptionManager("the server refused the order");
  }

  TRef<IQDPrescriptionData> Prescription;
  TRef<IQDMedicationItem> Medication;
  TRef<IRxPackList> Drugs;
  bool SaveFails = false;
  std::vector<std::thread::id> SaveThreads;
};

// A stand-in window: what it was given and what it answers.
struct TFakeWindowLog {
  int Made = 0;
  int Freed = 0;
  TRef<IQDPrescriptionData> Prescription;
  TRef<IRxPackList> Drugs;
  TSavePrescriptionProc Save;
};

class TFakeWriterWindow : public IPrescriptionWriterWindow {
 public:
  TFakeWriterWindow(TFakeWindowLog& log, std::function<bool(TFakeWriterWindow&)> show)
      : FLog(log), FShow(std::move(show)) {
    ++FLog.Made;
  }
  ~TFakeWriterWindow() override { ++FLog.Freed; }
  void SetOnSavePrescription(TSavePrescriptionProc value) override { FLog.Save = std::move(value); }
  bool ShowModal() override { return FShow(*this); }
  TRef<IQDMedicationItem> GetPrescriptionMedication() override { return Written; }

  TRef<IQDMedicationItem> Written = MakeRef<TQDMedicationItem>();
  TFakeWindowLog& FLog;

 private:
  std::function<bool(TFakeWriterWindow&)> FShow;
};

class PrescriptionWriterEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { Manager->Prescription = MakeRef<TQDPrescriptionData>(); }
  void TearDown() override {
    SetPrescriptionWriterWindowFactory(nullptr);
    SetPrescriptionSaveRunner(nullptr);
  }
  void UseWindow(std::function<bool(TFakeWriterWindow&)> show) {
    SetPrescriptionWriterWindowFactory(
        [this, show](const TRef<IRxPackList>& drugs, const TRef<IQDAllergies>&,
                     const TRef<IQDPrescriptionData>& prescription) {
          Log.Prescription = prescription;
          Log.Drugs = drugs;
          auto window = std::make_unique<TFakeWriterWindow>(Log, show);
          LastWritten = window->Written;
          return std::unique_ptr<IPrescriptionWriterWindow>(std::move(window));
        });
    // The save runs where it is called.
    SetPrescriptionSaveRunner([](const std::function<void()>& save) { save(); });
  }

  TPrescribingUIParts Parts;
  TRef<TEntryTestManager> Manager = MakeRef<TEntryTestManager>();
  TFakeWindowLog Log;
  TRef<IQDMedicationItem> LastWritten;
};

TEST_F(PrescriptionWriterEntryTest, OKStoresTheWrittenItemAndCancelLeavesTheManager) {
  Manager->Drugs = MakeRef<TRxPackList>();
  UseWindow([](TFakeWriterWindow&) { return true; });
  EXPECT_TRUE(ExecutePrescriptionWriter(Manager));
  EXPECT_EQ(Log.Prescription.get(), Manager->Prescription.get());
  EXPECT_EQ(Log.Drugs.get(), Manager->Drugs.get());
  EXPECT_EQ(Manager->Medication.get(), LastWritten.get());
  EXPECT_EQ(Log.Made, 1);
  EXPECT_EQ(Log.Freed, 1);

  const TRef<IQDMedicationItem> before = Manager->Medication;
  UseWindow([](TFakeWriterWindow&) { return false; });
  EXPECT_FALSE(ExecutePrescriptionWriter(Manager));
  EXPECT_EQ(Manager->Medication.get(), before.get());
  EXPECT_EQ(Log.Freed, 2);
}

TEST_F(PrescriptionWriterEntryTest, TheWindowIsFreedWhenShowingRaises) {
  UseWindow([](TFakeWriterWindow&) -> bool { throw EQDException("the window failed"); });
  ExpectRaises<EQDException>([&] { ExecutePrescriptionWriter(Manager); }, "the window failed");
  EXPECT_EQ(Log.Made, 1);
  EXPECT_EQ(Log.Freed, 1);
  EXPECT_FALSE(Manager->Medication);
}

TEST_F(PrescriptionWriterEntryTest, TheSaveCallbackSavesThroughTheManagerAndPassesItsFailure) {
  UseWindow([](TFakeWriterWindow& window) {
    window.FLog.Save();
    return true;
  });
  EXPECT_TRUE(ExecutePrescriptionWriter(Manager));
  EXPECT_EQ(Manager->SaveThreads.size(), 1u);

  Manager->SaveFails = true;
  UseWindow([](TFakeWriterWindow& window) {
    window.FLog.Save();
    return true;
  });
  ExpectRaises<EPrescriptionManager>([&] { ExecutePrescriptionWriter(Manager); },
                                     "the server refused the order");
  EXPECT_EQ(Log.Freed, 2);
  // The callback keeps the manager alive after the window is gone.
  TSavePrescriptionProc kept = Log.Save;
  TEntryTestManager* raw = Manager.get();
  Manager = nullptr;
  raw->SaveFails = false;
  kept();
  EXPECT_EQ(raw->SaveThreads.size(), 3u);
}

class PrescriptionSaveWaitTest : public PrescriptionWriterEntryTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterGlobalThreadPool();
    StartTestFramework();
    PrescriptionWriterEntryTest::SetUp();
  }
  void TearDown() override {
    ShutdownGlobalThreadPool();
    PrescriptionWriterEntryTest::TearDown();
    StopTestFramework();
  }
};

TEST_F(PrescriptionSaveWaitTest, TheSaveRunsOnThePoolBehindAModalWait) {
  std::atomic<bool> waitShown{false};
  std::atomic<bool> release{false};
  // The save waits until the wait dialog has been seen.
  auto save = [&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Manager->SavePrescription();
  };
  AnswerNextModal([&](QWidget& dialog) {
    auto* progress = qobject_cast<QProgressDialog*>(&dialog);
    waitShown = progress && progress->labelText() == QString::fromUtf8("Saving prescription\xE2\x80\xA6");
    release = true;
  });
  RunSaveWithWait(save);
  EXPECT_TRUE(waitShown.load());
  ASSERT_EQ(Manager->SaveThreads.size(), 1u);
  EXPECT_NE(Manager->SaveThreads[0], std::this_thread::get_id());

  Manager->SaveFails = true;
  ExpectRaises<EPrescriptionManager>(
      [&] { RunSaveWithWait([&] { Manager->SavePrescription(); }); },
      "the server refused the order");
  // Once the pool is shut down the save runs where it is asked.
  ShutdownGlobalThreadPool();
  Manager->SaveFails = false;
  RunSaveWithWait([&] { Manager->SavePrescription(); });
  EXPECT_EQ(Manager->SaveThreads.back(), std::this_thread::get_id());
}

// The save has no asker of its own: its wait opens over the window in front, the writer shown
// modally, also while the program is not the active one (no active window), where it stood
// without an owner under a main window kept on top.
TEST_F(PrescriptionSaveWaitTest, TheWaitBelongsToTheWindowInFrontWhileTheProgramIsInactive) {
  QDialog writer;
  writer.setWindowModality(Qt::ApplicationModal);
  writer.show();
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  std::atomic<bool> release{false};
  QWidget* owner = nullptr;
  AnswerNextModal([&](QWidget& dialog) {
    if (qobject_cast<QProgressDialog*>(&dialog) && dialog.parentWidget())
      owner = dialog.parentWidget()->window();
    release = true;
  });
  RunSaveWithWait([&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Manager->SavePrescription();
  });
  EXPECT_EQ(owner, &writer);
  writer.hide();
}

// The real window for a prescription, closed by the test.
class PrescriptionWriterWindowEntryTest : public TPrescriptionWriterTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    TPrescriptionWriterTest::SetUp();
    Manager->Prescription = Rx;
  }
  TRef<TEntryTestManager> Manager = MakeRef<TEntryTestManager>();
};

// Closes the writer when it is the modal window with `accept`; message boxes the writer shows on
// the way (the synthetic pack is not in the fake catalogue) are confirmed.
void CloseWriterWhenShown(bool accept) {
  AnswerNextModal([accept](QWidget& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      box->accept();
      CloseWriterWhenShown(accept);
      return;
    }
    auto* writer = qobject_cast<TfrmPrescriptionWriter*>(&dialog);
    ASSERT_NE(writer, nullptr) << dialog.metaObject()->className();
    if (accept)
      writer->accept();
    else
      writer->reject();
  });
}

TEST_F(PrescriptionWriterWindowEntryTest, TheRealWindowOpensAndClosesForThePrescription) {
  CloseWriterWhenShown(true);
  EXPECT_TRUE(ExecutePrescriptionWriter(Manager));
  EXPECT_EQ(Manager->Medication.get(), Item.get());

  Manager->Medication = nullptr;
  CloseWriterWhenShown(false);
  EXPECT_FALSE(ExecutePrescriptionWriter(Manager));
  EXPECT_FALSE(Manager->Medication);
  int writers = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<TfrmPrescriptionWriter*>(widget)) ++writers;
  EXPECT_EQ(writers, 0);
}

// The EHR form's prescribing calls over the prescription manager.
class EHRPrescribingManagerTest : public TPrescriptionWriterTest {};

TEST_F(EHRPrescribingManagerTest, TheRequestReachesTheManagerAndThePrescribedItemKeepsItsPrescription) {
  const TRef<TEHRPrescribing> prescribing = MakeRef<TEHRPrescribing>();
  TEHRPrescriptionRequest request;
  request.ProviderNumber = "1234567";
  request.PID = WriterTestPID("PID|||MRN1||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053");
  request.DrugList = MakeRef<TRxPackList>();
  request.Status = TPrescriptionStatusType::pstCease;
  const TRef<IEHRPrescriptionManager> ehr = prescribing->CreatePrescriptionManager(request);
  const TRef<IPrescriptionManager> manager = EHRPrescriptionManagerOf(ehr);
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->GetPrescriptionStatusType(), TPrescriptionStatusType::pstCease);
  EXPECT_EQ(manager->GetPID().get(), request.PID.get());
  EXPECT_EQ(static_cast<IInterface*>(manager->GetDrugList().get()),
            static_cast<IInterface*>(Supports<IRxPackList>(request.DrugList).get()));
  // A cease needs the item it is about.
  EXPECT_THROW(ehr->IsValid(nullptr), EAssertionFailed);

  EXPECT_FALSE(ehr->PrescriptionMedication());
}

TEST_F(EHRPrescribingManagerTest, ThePrescribedItemTakesBackAndKeepsItsPrescription) {
  const TRef<TEntryTestManager> manager = MakeRef<TEntryTestManager>();
  manager->Prescription = Rx;
  // The writer let go of its item when it closed.
  Item->SetPrescriptionData(nullptr);
  manager->Medication = Item;
  const TRef<IEHRPrescriptionManager> ehr = MakeEHRPrescriptionManager(manager);
  EXPECT_EQ(EHRPrescriptionManagerOf(ehr).get(), static_cast<IPrescriptionManager*>(manager.get()));
  TRef<IEHRMedicationItem> prescribed = ehr->PrescriptionMedication();
  ASSERT_TRUE(prescribed);
  EXPECT_EQ(TEHRMedicationItem::Unwrap(prescribed).get(), Item.get());
  EXPECT_TRUE(prescribed->HasPrescriptionData());
  // The form's item outlives the manager and the test's references to the prescription.
  IQDPrescriptionData* prescription = Rx.get();
  manager->Prescription = nullptr;
  Rx = nullptr;
  EXPECT_EQ(Item->GetPrescriptionData(), prescription);
  prescribed = nullptr;
  EXPECT_EQ(Item->GetPrescriptionData(), nullptr);

  // An item that is not the prescription's own is not linked to it.
  manager->Prescription = UITestPrescription();
  manager->Medication = MakeRef<TQDMedicationItem>();
  EXPECT_FALSE(ehr->PrescriptionMedication()->HasPrescriptionData());
}

TEST_F(EHRPrescribingManagerTest, MyHealthRecordItemsAreWrapped) {
  RegisterXML();
  const TRef<TEHRPrescribing> prescribing = MakeRef<TEHRPrescribing>();
  const TEHRMedicationItems items = prescribing->ParseMyHRPatientMedications(
      "<c><section><entry><substanceAdministration><text>One daily</text>"
      "<consumable><manufacturedProduct><manufacturedMaterial><code code=\"7001\" "
      "codeSystemName=\"PBS\"><originalText>Widgetol</originalText></code>"
      "</manufacturedMaterial></manufacturedProduct></consumable>"
      "</substanceAdministration></entry></section></c>");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Name(), "Widgetol");
  EXPECT_EQ(items[0]->Instructions(), "One daily");
  EXPECT_EQ(items[0]->DrugID(), "7001");
  EXPECT_EQ(items[0]->DrugSourceID(), 4);
  EXPECT_THROW(prescribing->ParseMyHRPatientMedications("no xml <"), Exception);
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TEST_F(EHRPrescribingManagerTest, AnImportedItemGetsItsCataloguePack) {
  const TRef<TEHRPrescribing> prescribing = MakeRef<TEHRPrescribing>();
  const TRef<IQDMedicationItem> medication = MakeRef<TQDMedicationItem>();
  medication->SetDrugID("PK-17");
  const TRef<IEHRMedicationItem> item = TEHRMedicationItem::Wrap(medication);
  ReplyPack("PK-17&DrugSource=MIMS", R"({"Description":"Widgetol 5 mg tablet","TermType":"MPP"})");
  EXPECT_TRUE(prescribing->AttachPack(item, "MIMS"));
  ASSERT_TRUE(medication->GetPack());
  EXPECT_EQ(medication->GetPack()->GetDescription(), "Widgetol 5 mg tablet");

  ReplyPack("PK-17&DrugSource=PBS", "{}", "404");
  medication->SetPack(nullptr);
  EXPECT_FALSE(prescribing->AttachPack(item, "PBS"));
  EXPECT_FALSE(medication->GetPack());
  // No drug identifier: nothing to look up.
  medication->SetDrugID(" ");
  EXPECT_FALSE(prescribing->AttachPack(item, "MIMS"));
  EXPECT_FALSE(prescribing->AttachPack(nullptr, "MIMS"));
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// A reprint from the EHR form: the preview's answer and the print of the item's prescription.
class EHRReprintTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  void TearDown() override {
    SetPrescriptionPreviewRunner(nullptr);
    SetPrescriptionPrinter(nullptr);
  }
  TPrescribingUIParts Parts;
};

TEST_F(EHRReprintTest, PreviewAndPrintTheItemsPrescription) {
  const TRef<TEHRPrescribing> prescribing = MakeRef<TEHRPrescribing>();
  const TRef<TQDPrescription> prescription = UITestPrescription();
  const TRef<IQDMedicationItem> medication = prescription->GetMedicationList()->GetMedication(0);
  medication->SetPrescriptionData(prescription.get());
  const TRef<IEHRMedicationItem> item = TEHRMedicationItem::Wrap(medication);
  int answer = mrOk;
  std::string previewed;
  SetPrescriptionPreviewRunner([&](TfrmPrescriptionPrinting& form) {
    previewed = form.ShownHTML();
    return answer;
  });
  EXPECT_TRUE(prescribing->PreviewPrescription(item));
  EXPECT_NE(previewed.find("<title>Prescription Printing</title>"), std::string::npos);
  answer = mrCancel;
  EXPECT_FALSE(prescribing->PreviewPrescription(item));

  TPDFTestPrinter pdf;
  SetPrescriptionPrinter(&pdf.Printer());
  prescribing->PrintPrescription(item);
  EXPECT_EQ(pdf.PageCount(), 1);

  const TRef<IEHRMedicationItem> loose = TEHRMedicationItem::Wrap(MakeRef<TQDMedicationItem>());
  ExpectRaises<EQDException>([&] { prescribing->PreviewPrescription(loose); },
                             "This medication has no prescription to print.");
  ExpectRaises<EQDException>([&] { prescribing->PrintPrescription(loose); },
                             "This medication has no prescription to print.");
}

}  // namespace
}  // namespace halyard
