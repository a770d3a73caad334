// The EHR edit form's prescribing calls and its script history frame over this library.
#include "prescribing_ui/EHRPrescribingSeams.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <cstring>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "logging/ebStatusManager.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "medication_ui/UFrmMIMSSplashScreen.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebMedicationItemStates.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing_ui/UPrescriptionWriterEntry.h"
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"
#include "prescribing_ui/scripthistory/fraScriptHistory.h"
#include "prescribing_ui/writer/PrescriptionWriterDesktop.h"
#include "ui/ebDialogs.h"

namespace halyard {

namespace {

inline constexpr const char* kHistoryEventFailedLocation = "TEHRHistoryRetrieval event";
inline constexpr const char* kBrandingFailedLocation = "TEHRPrescribing.Branding";

void LogEHRPrescribingFailure(const Exception& failure, const char* location) {
  // Nothing is left to tell.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(failure, location, false);
  });
}

// The logo's bitmap as PNG bytes; empty for an empty bitmap.
std::string EHRBrandingLogoPNG(const TMimsLogoBitmap& bitmap) {
  if (bitmap.Width <= 0 || bitmap.Height <= 0 ||
      bitmap.Pixels.size() != static_cast<std::size_t>(bitmap.Width) * bitmap.Height)
    return {};
  QImage image(bitmap.Width, bitmap.Height, QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.Height; ++y)
    std::memcpy(image.scanLine(y),
                bitmap.Pixels.data() + static_cast<std::size_t>(y) * bitmap.Width,
                static_cast<std::size_t>(bitmap.Width) * sizeof(std::uint32_t));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes.toStdString();
}

// Every valid user of the login service: the candidate prescribers of a new prescription. Null
// without a login service.
TRef<IHL7XCNList> AllValidUsers() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->AllValidusers() : nullptr;
}

// The catalogue's pack for a reprint's quantity flags; null where the catalogue cannot say, so
// that a reprint never fails for want of a line the order does not carry.
TRef<TRxPack> OfficialPack(const std::string& drugID) {
  try {
    return LookupPack(drugID);
  } catch (const Exception& error) {
    if (const TRef<IebLog> log = FrameworkLog())
      log->SendString(3, "Reprint: no official quantity for " + drugID + ": " + error.what(), "");
    return nullptr;
  }
}

// The prescription a reprint prints: the one the form's item belongs to, its quantity flags
// taken again from the catalogue's packs (its order says only that a quantity was unusual).
TRef<IQDPrescriptionData> ReprintedPrescription(const TRef<IEHRMedicationItem>& item) {
  const TRef<IQDMedicationItem> medication = TEHRMedicationItem::Unwrap(item);
  IQDPrescriptionData* prescription = medication ? medication->GetPrescriptionData() : nullptr;
  if (!prescription) throw EQDException(kNoPrescriptionToReprint);
  if (const TRef<IQDMedicationItemList> items = prescription->GetMedicationList())
    RestoreOfficialQuantityFlags(*items, OfficialPack);
  return TRef<IQDPrescriptionData>(prescription);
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

TRef<IEHRPrescriptionManager> MakeEHRPrescriptionManager(
    const TRef<IPrescriptionManager>& manager) {
  return MakeRef<TEHRPrescriptionManager>(manager);
}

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
  // The form asks while it is built: a failure leaves its panel empty instead of stopping it.
  try {
    const TRef<IMIMSIntegration> integration =
        FBrandingIntegration ? FBrandingIntegration() : MIMSIntegration();
    TEHRDrugDatabaseBranding branding;
    // The version is asked once: without a database it is looked for again on every call.
    branding.Label = integration->GetVersion();
    branding.Hint = Format(kMimsHintFormat, {branding.Label});
    branding.LogoPNG = EHRBrandingLogoPNG(integration->GetImageBitmap());
    return branding;
  } catch (const std::exception& failure) {
    PassOnOutOfMemory(failure);
    if (!FBrandingFailureLogged) {
      FBrandingFailureLogged = true;
      const auto* known = dynamic_cast<const Exception*>(&failure);
      LogEHRPrescribingFailure(known ? *known : Exception(failure.what()), kBrandingFailedLocation);
    }
    return {};
  }
}

void TEHRPrescribing::ShowSplashScreen() { TFrmMIMSSplashScreen::ShowSplashScreen(); }

TRef<IEHRPrescriptionManager> TEHRPrescribing::CreatePrescriptionManager(
    const TEHRPrescriptionRequest& request) {
  const TRef<IPrescriptionManager> manager =
      NewPrescriptionManager(request.ProviderNumber, AllValidUsers());
  manager->SetPID(request.PID);
  manager->SetDrugList(Supports<IRxPackList>(request.DrugList));
  manager->SetAllergyList(request.Allergies);
  manager->SetPrescriptionStatusType(request.Status);
  return MakeEHRPrescriptionManager(manager);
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

bool TEHRPrescribing::PreviewPrescription(const TRef<IEHRMedicationItem>& item) {
  return TPrescriptionPrintManager::Preview(ReprintedPrescription(item)) == mrOk;
}

void TEHRPrescribing::SelectScriptPrinter(bool useDefault, const std::string& name) {
  const TPrescriptionWriterDesktop desktop = PrescriptionWriterDesktopServices();
  if (useDefault)
    desktop.ResetCurrentPrinterToSessionDefault();
  else
    desktop.ApplyPrinterSetup(name);
}

bool TEHRPrescribing::ChoosePrinter(int& printerIndex) {
  return PrescriptionWriterDesktopServices().ExecutePrintDialog(printerIndex);
}

void TEHRPrescribing::RememberPrinter(int printerIndex) {
  PrescriptionWriterDesktopServices().SetLastSelectedPrinter(printerIndex);
}

void TEHRPrescribing::PrintPrescription(const TRef<IEHRMedicationItem>& item) {
  PrescriptionWriterDesktopServices().Print(ReprintedPrescription(item));
}

bool TEHRPrescribing::AppendPrescriptionNotes(const std::string& prescriptionKey,
                                              const std::string& note) {
  return halyard::AppendPrescriptionNotes(prescriptionKey, note);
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

bool TEHRPrescribing::AttachPack(const TRef<IEHRMedicationItem>& item,
                                 const std::string& codingSystem) {
  const TRef<IQDMedicationItem> medication = TEHRMedicationItem::Unwrap(item);
  if (!medication || Trim(medication->GetDrugID()).empty()) return false;
  TRef<TRxPack> pack;
  if (!TryLookupPack(medication->GetDrugID(), codingSystem, pack)) return false;
  medication->SetPack(pack);
  return true;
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
