// The EHR edit form's prescribing calls (history_ui's IEHRPrescribing) over the prescription
// model and its windows, and the script history frame behind the form's frame seam;
// RegisterPrescribingUI installs both.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "history_ui/editor/EHRMedicationsIntf.h"
#include "medication/UMIMSIntegration.h"
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"
#include "prescribing_ui/scripthistory/fraScriptHistory.h"

namespace halyard {

class IMainThreadDispatcher;
class IQDPrescriptionDataList;
struct TEHRHistoryRetrievalState;

// A reprint of a medication that carries no prescription.
inline constexpr const char* kNoPrescriptionToReprint =
    "This medication has no prescription to print.";

// One script history retrieval on its thread, as the form holds it. Its events reach the form
// only while the form holds it; releasing it stops the worker and waits for it.
class TEHRHistoryRetrieval : public TebInterfacedObject, public virtual IEHRHistoryRetrieval {
 public:
  // `dispatcher` null: the installed main-thread dispatcher. `serverCall` null: the query goes to
  // "DEFAULT".
  TEHRHistoryRetrieval(TEHRHistoryRetrievalEvents events,
                       std::unique_ptr<IMainThreadDispatcher> dispatcher,
                       THL7ExecuteEvent serverCall);
  ~TEHRHistoryRetrieval() override;

  // Starts the worker; raises what the thread's Run raises (no dispatcher).
  void Start(const TRef<IPID>& pid, TDateRangeFilter filter);
  void Terminate() override;

 private:
  // The form's events, the list the worker fills, whether the form still holds this retrieval
  // and whether one of its handlers runs now; shared with the thread's handlers, which may
  // outlive this object by one call.
  std::shared_ptr<TEHRHistoryRetrievalState> FState;
  // Declared after the state: it goes (and is waited for) first.
  std::unique_ptr<TPrescriptionHistoryMessageRetrieverThread> FThread;
};

// The form's prescribing calls. The script history runs through the history retriever; a
// prescription operation through the prescription manager and the writer entry; My Health Record
// through its SPQ^Z20 call and CDA reader, its items' packs through the catalogue; notes through
// the SPQ^Z13 call; a reprint's preview, printer and print as the writer's; the branding and the
// splash screen through the drug-database integration.
class TEHRPrescribing : public TebInterfacedObject, public virtual IEHRPrescribing {
 public:
  TEHRDrugDatabaseBranding Branding() override;
  void ShowSplashScreen() override;
  TRef<IEHRPrescriptionManager> CreatePrescriptionManager(
      const TEHRPrescriptionRequest& request) override;
  TRef<IEHRHistoryRetrieval> RetrievePrescriptionHistory(
      const TRef<IPID>& pid, TDateRangeFilter filter,
      const TEHRHistoryRetrievalEvents& events) override;
  bool PreviewPrescription(const TRef<IEHRMedicationItem>& item) override;
  void SelectScriptPrinter(bool useDefault, const std::string& name) override;
  bool ChoosePrinter(int& printerIndex) override;
  void RememberPrinter(int printerIndex) override;
  void PrintPrescription(const TRef<IEHRMedicationItem>& item) override;
  bool AppendPrescriptionNotes(const std::string& prescriptionKey,
                               const std::string& note) override;
  bool RetrievePatientMedications(const std::string& patientIHI,
                                  const std::string& providerNumber,
                                  std::string& document) override;
  TEHRMedicationItems ParseMyHRPatientMedications(const std::string& document) override;
  bool AttachPack(const TRef<IEHRMedicationItem>& item, const std::string& codingSystem) override;

  // Tests: the history's server call and the dispatcher each retrieval gets (null: the real
  // ones).
  void SetHistoryServerCall(THL7ExecuteEvent value) { FHistoryServerCall = std::move(value); }
  void SetHistoryDispatcherFactory(std::function<std::unique_ptr<IMainThreadDispatcher>()> value) {
    FHistoryDispatcherFactory = std::move(value);
  }
  // Tests: the drug-database integration the branding comes from (null: MIMSIntegration()).
  void SetBrandingIntegration(std::function<TRef<IMIMSIntegration>()> value) {
    FBrandingIntegration = std::move(value);
  }

 private:
  THL7ExecuteEvent FHistoryServerCall;
  std::function<std::unique_ptr<IMainThreadDispatcher>()> FHistoryDispatcherFactory;
  std::function<TRef<IMIMSIntegration>()> FBrandingIntegration;
  // A branding that failed is logged the first time only: every EHR form asks again.
  bool FBrandingFailureLogged = false;
};

// The form's view of a prescription manager, and the manager behind such a view (null for
// another).
class IPrescriptionManager;
TRef<IEHRPrescriptionManager> MakeEHRPrescriptionManager(const TRef<IPrescriptionManager>& manager);
TRef<IPrescriptionManager> EHRPrescriptionManagerOf(const TRef<IEHRPrescriptionManager>& manager);
// The script history frame seen through the form's frame seam; the frame itself belongs to its
// Qt parent. It keeps the prescriptions of the rows it shows, which its items point back to.
class TEHRScriptHistoryFrame : public TebInterfacedObject, public virtual IEHRScriptHistoryFrame {
 public:
  explicit TEHRScriptHistoryFrame(TfrScriptHistory* frame);
  TfrScriptHistory* Frame() const { return FFrame.data(); }

  QWidget* Widget() override;
  void SetCallbacks(const TEHRScriptHistoryCallbacks& callbacks) override;
  // A prescription list (its items become the rows) or an item list; anything else empties the
  // rows.
  void SetMedications(const TRef<IInterface>& prescriptions) override;

 private:
  QPointer<TfrScriptHistory> FFrame;
  TRef<IInterface> FPrescriptions;
};

// Puts TEHRPrescribing behind SetEHRPrescribing and the script history frame behind
// SetEHRScriptHistoryFrameFactory.
void InstallEHRPrescribingSeams();

}  // namespace halyard
