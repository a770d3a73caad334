// The EHR edit form's prescribing calls and its script history frame over this library.
#include "prescribing_ui/EHRPrescribingSeams.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "logging/ebStatusManager.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing_ui/UPrescriptionWriterEntry.h"

namespace halyard {

namespace {

inline constexpr const char* kHistoryEventFailedLocation = "TEHRHistoryRetrieval event";

[[noreturn]] void EHRPrescribingNotAvailable(const char* operation) {
  throw EQDException(Format(kEHRPrescribingNotAvailable, {std::string(operation)}));
}

void LogEHRPrescribingFailure(const Exception& failure, const char* location) {
  try {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(failure, location, false);
  } catch (...) {
    // Nothing is left to tell.
  }
}

// Every valid user of the login service: the candidate prescribers of a new prescription. Null
// without a login service.
TRef<IHL7XCNList> AllValidUsers() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->AllValidusers() : nullptr;
}

// A prescribed item as the form keeps it: it holds the prescription it was written on, which the
// writer let go of when it closed.
class TEHRPrescribedItem : public TEHRMedicationItem {
 public:
  TEHRPrescribedItem(TRef<IQDMedicationItem> item, TRef<IQDPrescriptionData> prescription)
      : TEHRMedicationItem(std::move(item)), FPrescription(std::move(prescription)) {}

 private:
  TRef<IQDPrescriptionData> FPrescription;
};

// One prescription operation of the form over the prescription manager.
class TEHRPrescriptionManager : public TebInterfacedObject, public virtual IEHRPrescriptionManager {
 public:
  explicit TEHRPrescriptionManager(TRef<IPrescriptionManager> manager)
      : FManager(std::move(manager)) {}

  bool IsValid(const TRef<IEHRMedicationItem>& item) override {
    return FManager->IsValid(TEHRMedicationItem::Unwrap(item));
  }
  std::string Error() override { return FManager->GetError(); }
  bool ExecutePrescriptionWriter() override { return halyard::ExecutePrescriptionWriter(FManager); }
  void SavePrescription() override { MakeSavePrescriptionProc(FManager)(); }
  TRef<IEHRMedicationItem> PrescriptionMedication() override {
    const TRef<IQDMedicationItem> item = FManager->GetPrescriptionMedication();
    if (!item) return nullptr;
    const TRef<IQDPrescriptionData> prescription = FManager->GetPrescriptionData();
    // Only an item of the prescription's own list is linked back: the list unlinks its items
    // when the prescription goes.
    if (!item->GetPrescriptionData() && prescription && HoldsItem(*prescription, item))
      item->SetPrescriptionData(prescription.get());
    return MakeRef<TEHRPrescribedItem>(item, prescription);
  }

  const TRef<IPrescriptionManager>& Manager() const { return FManager; }

 private:
  static bool HoldsItem(IQDPrescriptionData& prescription, const TRef<IQDMedicationItem>& item) {
    const TRef<IQDMedicationItemList> list = prescription.GetMedicationList();
    for (int index = 0; list && index < list->GetCount(); ++index)
      if (list->GetMedication(index).get() == item.get()) return true;
    return false;
  }

  TRef<IPrescriptionManager> FManager;
};

}  // namespace

TRef<IPrescriptionManager> EHRPrescriptionManagerOf(const TRef<IEHRPrescriptionManager>& manager) {
  const auto* adapter = dynamic_cast<const TEHRPrescriptionManager*>(manager.get());
  return adapter ? adapter->Manager() : nullptr;
}

// ---- The history retrieval

struct TEHRHistoryRetrievalState {
  TEHRHistoryRetrievalEvents Events;
  TRef<IQDPrescriptionDataList> Prescriptions;
  bool Held = true;
  int InEvent = 0;

  // Runs one of the form's handlers while the form still holds the retrieval. The handler's own
  // failure stops at this boundary (it would otherwise unwind through the event loop).
  template <typename TCall>
  void Deliver(TCall&& call) {
    if (!Held) return;
    ++InEvent;
    try {
      call();
    } catch (const Exception& failure) {
      LogEHRPrescribingFailure(failure, kHistoryEventFailedLocation);
    }
    --InEvent;
  }
};

TEHRHistoryRetrieval::TEHRHistoryRetrieval(TEHRHistoryRetrievalEvents events,
                                           std::unique_ptr<IMainThreadDispatcher> dispatcher,
                                           THL7ExecuteEvent serverCall)
    : FState(std::make_shared<TEHRHistoryRetrievalState>()),
      FThread(std::make_unique<TPrescriptionHistoryMessageRetrieverThread>(std::move(dispatcher))) {
  FState->Events = std::move(events);
  FState->Prescriptions = MakeRef<TQDPrescriptionDataList>();
  if (serverCall) FThread->Retriever().SetOnHL7Execute(std::move(serverCall));
  const std::shared_ptr<TEHRHistoryRetrievalState> state = FState;
  FThread->SetOnProgress([state](std::int32_t parts, std::int32_t total) {
    state->Deliver([&] {
      if (state->Events.Progress) state->Events.Progress(parts, total);
    });
  });
  FThread->SetOnComplete([state] {
    state->Deliver([&] {
      const TRef<IQDMedicationItemList> medications = state->Prescriptions->GetMedications();
      if (state->Events.Complete) state->Events.Complete(medications);
    });
  });
  FThread->SetOnFailed([state](const std::string& reason) {
    state->Deliver([&] {
      if (state->Events.Failed) state->Events.Failed(reason);
    });
  });
}

TEHRHistoryRetrieval::~TEHRHistoryRetrieval() {
  FState->Held = false;
  if (!FThread) return;
  FThread->Terminate();
  if (FState->InEvent > 0 && QCoreApplication::instance()) {
    // Released from inside one of its own handlers, whose worker waits for it to return: the
    // thread is waited for once the handler is done.
    TPrescriptionHistoryMessageRetrieverThread* thread = FThread.release();
    QTimer::singleShot(0, QCoreApplication::instance(), [thread] { delete thread; });
  }
}

void TEHRHistoryRetrieval::Start(const TRef<IPID>& pid, TDateRangeFilter filter) {
  FThread->Run(pid, FState->Prescriptions, filter);
}

void TEHRHistoryRetrieval::Terminate() {
  if (FThread) FThread->Terminate();
}

// ---- The prescribing calls

TEHRDrugDatabaseBranding TEHRPrescribing::Branding() {
  // The form asks while it is built; no branding yet.
  return {};
}

void TEHRPrescribing::ShowSplashScreen() {}

TRef<IEHRPrescriptionManager> TEHRPrescribing::CreatePrescriptionManager(
    const TEHRPrescriptionRequest& request) {
  const TRef<IPrescriptionManager> manager =
      NewPrescriptionManager(request.ProviderNumber, AllValidUsers());
  manager->SetPID(request.PID);
  manager->SetDrugList(Supports<IRxPackList>(request.DrugList));
  manager->SetAllergyList(request.Allergies);
  manager->SetPrescriptionStatusType(request.Status);
  return MakeRef<TEHRPrescriptionManager>(manager);
}

TRef<IEHRHistoryRetrieval> TEHRPrescribing::RetrievePrescriptionHistory(
    const TRef<IPID>& pid, TDateRangeFilter filter, const TEHRHistoryRetrievalEvents& events) {
  std::unique_ptr<IMainThreadDispatcher> dispatcher =
      FHistoryDispatcherFactory ? FHistoryDispatcherFactory() : nullptr;
  TRef<TEHRHistoryRetrieval> retrieval =
      MakeRef<TEHRHistoryRetrieval>(events, std::move(dispatcher), FHistoryServerCall);
  retrieval->Start(pid, filter);
  return retrieval;
}

bool TEHRPrescribing::PreviewPrescription(const TRef<IEHRMedicationItem>&) {
  EHRPrescribingNotAvailable("The prescription preview");
}

void TEHRPrescribing::SelectScriptPrinter(bool, const std::string&) {
  EHRPrescribingNotAvailable("Choosing the script printer");
}

bool TEHRPrescribing::ChoosePrinter(int&) { EHRPrescribingNotAvailable("The print dialog"); }

void TEHRPrescribing::RememberPrinter(int) {
  EHRPrescribingNotAvailable("Remembering the printer");
}

void TEHRPrescribing::PrintPrescription(const TRef<IEHRMedicationItem>&) {
  EHRPrescribingNotAvailable("Printing prescriptions");
}

bool TEHRPrescribing::AppendPrescriptionNotes(const std::string&, const std::string&) {
  EHRPrescribingNotAvailable("Prescription notes");
}

bool TEHRPrescribing::RetrievePatientMedications(const std::string& patientIHI,
                                                 const std::string& providerNumber,
                                                 std::string& document) {
  return RetrieveMyHRMedicationData(patientIHI, providerNumber, document);
}

TEHRMedicationItems TEHRPrescribing::ParseMyHRPatientMedications(const std::string& document) {
  TEHRMedicationItems items;
  const TRef<IQDMedicationItemList> medications = MedicationsFromCDA(document, "");
  for (int index = 0; index < medications->GetCount(); ++index)
    items.push_back(TEHRMedicationItem::Wrap(medications->GetMedication(index)));
  return items;
}

bool TEHRPrescribing::AttachPack(const TRef<IEHRMedicationItem>&, const std::string&) {
  EHRPrescribingNotAvailable("Attaching a pack");
}

// ---- Installation

void InstallEHRPrescribingSeams() { SetEHRPrescribing(MakeRef<TEHRPrescribing>()); }

}  // namespace halyard
