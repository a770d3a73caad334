// The prescription writer's entry: the window for a manager, its save callback and the wait that
// keeps the window painted while the order is sent.
#include "prescribing_ui/UPrescriptionWriterEntry.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <mutex>

#include "collections/ebPxaPool.h"
#include "core/ebPxaThread.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

class TPrescriptionWriterWindow : public IPrescriptionWriterWindow {
 public:
  TPrescriptionWriterWindow(const TRef<IRxPackList>& currentMedications,
                            const TRef<IQDAllergies>& allergies,
                            const TRef<IQDPrescriptionData>& prescription)
      : FForm(std::make_unique<TfrmPrescriptionWriter>(nullptr, currentMedications, allergies,
                                                       prescription)) {
    // Over the health record that opens it, which may go first.
    BelongToWindow(*FForm, DialogOwnerWindow());
  }
  void SetOnSavePrescription(TSavePrescriptionProc value) override {
    FForm->SetOnSavePrescription(std::move(value));
  }
  bool ShowModal() override { return FForm->exec() == QDialog::Accepted; }
  TRef<IQDMedicationItem> GetPrescriptionMedication() override {
    return FForm->GetPrescriptionMedication();
  }

 private:
  std::unique_ptr<TfrmPrescriptionWriter> FForm;
};

std::mutex& EntryHooksLock() {
  static std::mutex lock;
  return lock;
}
TPrescriptionWriterWindowFactory& WindowFactory() {
  static TPrescriptionWriterWindowFactory factory;
  return factory;
}
TPrescriptionSaveRunner& SaveRunner() {
  static TPrescriptionSaveRunner runner;
  return runner;
}

// One save on a pool thread; the outcome is read once Done is set.
class TPrescriptionSaveJob : public TPxaThreadHandler {
 public:
  explicit TPrescriptionSaveJob(std::function<void()> save) : FSave(std::move(save)) {}
  void ExecuteInThread(TPxaThread&) override {
    try {
      FSave();
    } catch (...) {
      Failure = std::current_exception();
    }
    Done.store(true);
  }
  std::atomic<bool> Done{false};
  std::exception_ptr Failure;

 private:
  std::function<void()> FSave;
};

constexpr int kSaveWaitPollMilliseconds = 20;

}  // namespace

void SetPrescriptionWriterWindowFactory(TPrescriptionWriterWindowFactory factory) {
  std::lock_guard<std::mutex> guard(EntryHooksLock());
  WindowFactory() = std::move(factory);
}

void SetPrescriptionSaveRunner(TPrescriptionSaveRunner runner) {
  std::lock_guard<std::mutex> guard(EntryHooksLock());
  SaveRunner() = std::move(runner);
}

void RunSaveWithWait(const std::function<void()>& save) {
  if (!QApplication::instance()) {
    save();
    return;
  }
  const TRef<TPrescriptionSaveJob> job = MakeRef<TPrescriptionSaveJob>(save);
  if (!DispatchToGlobalThreadPool(job)) {
    save();
    return;
  }
  // The save has no asker of its own: the wait opens over the window in front (the writer),
  // which has the focus back when it closes; also while the program is not the active one.
  QWidget* owner = DialogOwnerWindow();
  QProgressDialog wait(AsPlainText(QString::fromUtf8(kSavingPrescription)), QString(), 0, 0, owner);
  BelongToWindow(wait, owner);
  wait.setWindowModality(Qt::ApplicationModal);
  wait.setMinimumDuration(0);
  wait.setCancelButton(nullptr);
  wait.show();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (job->Done.load()) loop.quit();
  });
  poll.start(kSaveWaitPollMilliseconds);
  if (!job->Done.load()) loop.exec();
  wait.hide();
  if (job->Failure) std::rethrow_exception(job->Failure);
}

TSavePrescriptionProc MakeSavePrescriptionProc(const TRef<IPrescriptionManager>& manager) {
  return [manager] {
    TPrescriptionSaveRunner runner;
    {
      std::lock_guard<std::mutex> guard(EntryHooksLock());
      runner = SaveRunner();
    }
    const std::function<void()> save = [manager] { manager->SavePrescription(); };
    if (runner)
      runner(save);
    else
      RunSaveWithWait(save);
  };
}

bool ExecutePrescriptionWriter(const TRef<IPrescriptionManager>& APrescriptionManager) {
  TSavePrescriptionProc save = MakeSavePrescriptionProc(APrescriptionManager);
  TPrescriptionWriterWindowFactory factory;
  {
    std::lock_guard<std::mutex> guard(EntryHooksLock());
    factory = WindowFactory();
  }
  const TRef<IRxPackList> drugs = APrescriptionManager->GetDrugList();
  const TRef<IQDAllergies> allergies = APrescriptionManager->GetAllergyList();
  const TRef<IQDPrescriptionData> prescription = APrescriptionManager->GetPrescriptionData();
  std::unique_ptr<IPrescriptionWriterWindow> window =
      factory ? factory(drugs, allergies, prescription)
              : std::make_unique<TPrescriptionWriterWindow>(drugs, allergies, prescription);
  window->SetOnSavePrescription(std::move(save));
  const bool confirmed = window->ShowModal();
  if (confirmed) APrescriptionManager->SetPrescriptionMedication(window->GetPrescriptionMedication());
  return confirmed;
}

}  // namespace halyard
