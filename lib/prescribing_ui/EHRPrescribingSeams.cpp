// The EHR edit form's prescribing calls and its script history frame over this library.
#include "prescribing_ui/EHRPrescribingSeams.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "logging/ebStatusManager.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing_ui/fraScriptHistory.h"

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

}  // namespace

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
      if (state->Events.Complete) state->Events.Complete(state->Prescriptions);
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
    const TEHRPrescriptionRequest&) {
  EHRPrescribingNotAvailable("Writing prescriptions");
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
  EHRPrescribingNotAvailable("Appending prescription notes");
}

bool TEHRPrescribing::RetrievePatientMedications(const std::string&, const std::string&,
                                                 std::string&) {
  EHRPrescribingNotAvailable("Retrieving My Health Record medications");
}

TEHRMedicationItems TEHRPrescribing::ParseMyHRPatientMedications(const std::string&) {
  EHRPrescribingNotAvailable("Reading My Health Record medications");
}

bool TEHRPrescribing::AttachPack(const TRef<IEHRMedicationItem>&, const std::string&) {
  EHRPrescribingNotAvailable("Attaching a pack");
}

// ---- The script history frame

TEHRScriptHistoryFrame::TEHRScriptHistoryFrame(TfrScriptHistory* frame) : FFrame(frame) {}

QWidget* TEHRScriptHistoryFrame::Widget() { return FFrame.data(); }

void TEHRScriptHistoryFrame::SetCallbacks(const TEHRScriptHistoryCallbacks& callbacks) {
  if (!FFrame) return;
  if (callbacks.WritePrescription)
    FFrame->SetWritePrescriptionCallBack(
        [write = callbacks.WritePrescription](const TRef<IQDMedicationItem>& item,
                                              TPrescriptionStatusType status) {
          write(TEHRMedicationItem::Wrap(item), status);
        });
  if (callbacks.ReprintPrescription)
    FFrame->SetReprintPrescriptionCallBack(
        [reprint = callbacks.ReprintPrescription](const TRef<IQDMedicationItem>& item) {
          reprint(TEHRMedicationItem::Wrap(item));
        });
  FFrame->SetPrescriptionDateRangeCallBack(callbacks.PrescriptionDateRange);
  FFrame->SetfrmEHREditHideCallBack(callbacks.HideForm);
  FFrame->SetMIMSDrugInfoCallback(callbacks.DrugInformation);
}

void TEHRScriptHistoryFrame::SetMedications(const TRef<IInterface>& prescriptions) {
  if (!FFrame) return;
  TRef<IQDMedicationItemList> items;
  if (const TRef<IQDPrescriptionDataList> list = Supports<IQDPrescriptionDataList>(prescriptions))
    items = list->GetMedications();
  else
    items = Supports<IQDMedicationItemList>(prescriptions);
  FFrame->SetMedications(items);
  // Kept after the frame took the new rows, so the old ones never outlive their prescriptions.
  FPrescriptions = prescriptions;
}

// ---- Installation

void InstallEHRPrescribingSeams() {
  SetEHRPrescribing(MakeRef<TEHRPrescribing>());
  SetEHRScriptHistoryFrameFactory([](QWidget* parent) -> TRef<IEHRScriptHistoryFrame> {
    return MakeRef<TEHRScriptHistoryFrame>(new TfrScriptHistory(parent));
  });
}

}  // namespace halyard
