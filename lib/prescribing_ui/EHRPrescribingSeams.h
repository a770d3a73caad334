// The EHR edit form's prescribing calls (history_ui's IEHRPrescribing) over the prescription
// model and its windows, and the script history frame behind the form's frame seam;
// RegisterPrescribingUI installs both.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "history_ui/EHRMedicationsIntf.h"
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"

namespace halyard {

class IMainThreadDispatcher;
class IQDPrescriptionDataList;
struct TEHRHistoryRetrievalState;

// What an operation of the form's prescribing calls that is not built yet raises (EQDException,
// with the operation's name).
inline constexpr const char* kEHRPrescribingNotAvailable = "%s is not available yet";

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
// through its SPQ^Z20 call and CDA reader. The branding and the splash screen show nothing yet;
// the other operations raise kEHRPrescribingNotAvailable.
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

 private:
  THL7ExecuteEvent FHistoryServerCall;
  std::function<std::unique_ptr<IMainThreadDispatcher>()> FHistoryDispatcherFactory;
};

// The prescription manager behind a manager CreatePrescriptionManager made; null for another.
class IPrescriptionManager;
TRef<IPrescriptionManager> EHRPrescriptionManagerOf(const TRef<IEHRPrescriptionManager>& manager);

// Puts TEHRPrescribing behind SetEHRPrescribing and the script history frame behind
// SetEHRScriptHistoryFrameFactory.
void InstallEHRPrescribingSeams();

}  // namespace halyard
