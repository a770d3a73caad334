// What the EHR edit form's medications page uses of the drug-database client and the prescribing
// windows: the medication list frames, the prescription history frame, one medication item and
// the prescribing calls. The medication libraries install them (each has a setter); until they
// do, the page says kMedicationsNotAvailable and offers no prescription action.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "prescribing/PrescribingEnumsGen.h"

namespace halyard {

class IMESSAGE_REF;
class IPID;
class IQDAllergies;
class IQDMedications;
class TStringList;

inline constexpr const char* kMedicationsNotAvailable = "Medications are not available";

// One medication of a list, of a prescription or of My Health Record.
class IEHRMedicationItem : public virtual IInterface {
 public:
  // The display text ("Amoxil 500 mg capsule, 1 three times a day").
  virtual std::string Text() = 0;
  virtual TDateTime StartDate() = 0;
  // Not in the drug database's current edition.
  virtual bool IsOutdatedMedication() = 0;
  // Its prescription data is an electronic prescription.
  virtual bool IsElectronic() = 0;
  virtual bool HasPrescriptionData() = 0;
  // The key of its prescription on the server.
  virtual std::string PrescriptionKey() = 0;
  virtual std::string DrugID() = 0;
  virtual std::int32_t DrugSourceID() = 0;
  virtual std::string Name() = 0;
  virtual std::string Instructions() = 0;
  virtual std::string Indication() = 0;
  // Appends `note` to its prescription's notes, after CR LF when they are not empty.
  virtual void AppendPrescriptionNote(const std::string& note) = 0;
};
using TEHRMedicationItems = std::vector<TRef<IEHRMedicationItem>>;

// What a medication list asks of the form that hosts it.
struct TEHRMedicationListCallbacks {
  std::function<void(const TRef<IEHRMedicationItem>& item, TPrescriptionStatusType status)>
      WritePrescription;
  std::function<void()> HideForm;
  // Every AL1 of the allergy frame, in order.
  std::function<TRef<IQDAllergies>()> AllergyList;
  // The current list's excluded drugs, then the allergy frame's non-drug allergies.
  std::function<void(TStringList& list)> ExcludedDrugsAndAllergies;
  std::function<void(const std::string& productCode)> DrugInformation;
  // The current list's row `row` goes to the past list.
  std::function<void(int row)> MoveToPastMedication;
};

// Why a user may not prescribe: on the disabled Prescribe and when a prescription is refused.
inline constexpr const char* kNoPrescribingRight =
    "Prescribing is not among your rights: ask the practice to grant it.";

// The medication list frame (current or past medications). Rows are 0-based.
class IEHRMedicationListFrame : public virtual IInterface {
 public:
  virtual QWidget* Widget() = 0;
  virtual void SetPastMedications(bool value) = 0;
  virtual void SetCallbacks(const TEHRMedicationListCallbacks& callbacks) = 0;
  virtual void SetPID(const TRef<IPID>& pid) = 0;
  virtual void AddItem() = 0;
  // A row for `item` (with the e-prescription barcode it had, when moved).
  virtual void AddPanel(const TRef<IEHRMedicationItem>& item, const std::string& barcode) = 0;
  // A row for the medication the referral is positioned on.
  virtual void AddReferralPanel(const TRef<IMESSAGE_REF>& referral) = 0;
  // A new prescription's row.
  virtual void AddMedicationToPanel(const TRef<IEHRMedicationItem>& item) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void SetSortType(int sortType) = 0;
  virtual void DoSort() = 0;
  virtual int Count() = 0;
  virtual TRef<IEHRMedicationItem> MedicationItem(int row) = 0;
  virtual std::string ERXBarcode(int row) = 0;
  // The row's end date as HL7 date text.
  virtual void SetEndDate(int row, const std::string& hl7Date) = 0;
  virtual void DeletePanel(int row) = 0;
  // -1 without one.
  virtual int ExistingFrameWithSameMedication(const TRef<IEHRMedicationItem>& item) = 0;
  virtual int ExistingFrameWithSimilarMedication(const TRef<IEHRMedicationItem>& item) = 0;
  // The drug list the prescription manager and the allergy check take (opaque here).
  virtual TRef<IInterface> DrugList() = 0;
  virtual TRef<IInterface> ValidDrugs() = 0;
  virtual void GetExcludedDrugs(TStringList& list) = 0;
  virtual void WriteToMedicationList(const TRef<IQDMedications>& medications) = 0;
  // What WriteToMedicationList would write into `written`, without a send's stamps (order
  // numbers, times) and leaving the list as it is; the rows it would drop as not valid, written
  // the same way, into `notWritten`. Either may be null.
  virtual void WriteHeldMedications(const TRef<IQDMedications>& written,
                                    const TRef<IQDMedications>& notWritten) = 0;
  // False with one line per problem.
  virtual bool IsValidated(std::vector<std::string>& errors) = 0;
  // The indications typed and not chosen, which no message carries.
  virtual std::vector<std::string> UnchosenIndications() = 0;
  virtual void PopulateSeverityList() = 0;
  virtual void EnsureFocus() = 0;
  virtual void HideInteractionsPopUp() = 0;
  virtual void EnableInteractionsTimer() = 0;
  // The user logged in or out: the actions that need a right ask it of the user acting now.
  virtual void UserChanged() = 0;
};

// What the prescription history frame asks of the form that hosts it.
struct TEHRScriptHistoryCallbacks {
  // Opens the prescription writer for the item (null: a new prescription) in the mode.
  std::function<void(const TRef<IEHRMedicationItem>& item, TPrescriptionStatusType status)>
      WritePrescription;
  // Previews the item's prescription and prints it when the preview returns OK.
  std::function<void(const TRef<IEHRMedicationItem>& item)> ReprintPrescription;
  // Starts a new history retrieval for the range.
  std::function<void(TDateRangeFilter filter)> PrescriptionDateRange;
  std::function<void()> HideForm;
  // Shows the drug database's information for the product.
  std::function<void(const std::string& productCode)> DrugInformation;
};

// The prescription history frame.
class IEHRScriptHistoryFrame : public virtual IInterface {
 public:
  virtual QWidget* Widget() = 0;
  virtual void SetCallbacks(const TEHRScriptHistoryCallbacks& callbacks) = 0;
  // The prescriptions a retrieval delivered (opaque here), one row per medication item; null
  // empties the list.
  virtual void SetMedications(const TRef<IInterface>& prescriptions) = 0;
};

// What a history retrieval tells the form; each runs on the main thread.
struct TEHRHistoryRetrievalEvents {
  // `parts` of `total` reply segments read.
  std::function<void(int parts, int total)> Progress;
  // The prescriptions retrieved (opaque here).
  std::function<void(const TRef<IInterface>& prescriptions)> Complete;
  // The retrieval ended without its list: the reason.
  std::function<void(const std::string& reason)> Failed;
};

// A script history retrieval running on its own thread. Releasing the last reference asks it to
// stop and waits for it; after that no event reaches the form.
class IEHRHistoryRetrieval : public virtual IInterface {
 public:
  virtual void Terminate() = 0;
};

// One prescription being written, cancelled, ceased or re-issued.
class IEHRPrescriptionManager : public virtual IInterface {
 public:
  virtual bool IsValid(const TRef<IEHRMedicationItem>& item) = 0;
  virtual std::string Error() = 0;
  // The prescription writer; true when the user confirmed.
  virtual bool ExecutePrescriptionWriter() = 0;
  // Raises on failure.
  virtual void SavePrescription() = 0;
  // The medication prescribed, with the manager's prescription data when it had none.
  virtual TRef<IEHRMedicationItem> PrescriptionMedication() = 0;
};

struct TEHRPrescriptionRequest {
  std::string ProviderNumber;
  TRef<IPID> PID;
  TRef<IInterface> DrugList;
  TRef<IQDAllergies> Allergies;
  TPrescriptionStatusType Status = TPrescriptionStatusType::pstNew;
};

struct TEHRDrugDatabaseBranding {
  std::string LogoPNG;  // bytes of a PNG picture, empty for none
  std::string Label;
  std::string Hint;
};

// The prescribing calls of the form.
class IEHRPrescribing : public virtual IInterface {
 public:
  virtual TEHRDrugDatabaseBranding Branding() = 0;
  virtual void ShowSplashScreen() = 0;
  virtual TRef<IEHRPrescriptionManager> CreatePrescriptionManager(
      const TEHRPrescriptionRequest& request) = 0;
  // Starts the retrieval of the patient's prescriptions for the range (dr12Months on first
  // entry) on its own thread; the events run on the main thread, exactly one of Complete and
  // Failed unless the retrieval is stopped first.
  virtual TRef<IEHRHistoryRetrieval> RetrievePrescriptionHistory(
      const TRef<IPID>& pid, TDateRangeFilter filter, const TEHRHistoryRetrievalEvents& events) = 0;
  // The reprint's preview; true for OK.
  virtual bool PreviewPrescription(const TRef<IEHRMedicationItem>& item) = 0;
  // The printer: the session's default, or the printer `name`.
  virtual void SelectScriptPrinter(bool useDefault, const std::string& name) = 0;
  // The print dialog; true with the chosen printer's index.
  virtual bool ChoosePrinter(int& printerIndex) = 0;
  virtual void RememberPrinter(int printerIndex) = 0;
  virtual void PrintPrescription(const TRef<IEHRMedicationItem>& item) = 0;
  // False when the server did not take the note.
  virtual bool AppendPrescriptionNotes(const std::string& prescriptionKey,
                                       const std::string& note) = 0;
  // My Health Record: true with the medication document when the service has one. May raise.
  virtual bool RetrievePatientMedications(const std::string& patientIHI,
                                          const std::string& providerNumber,
                                          std::string& document) = 0;
  virtual TEHRMedicationItems ParseMyHRPatientMedications(const std::string& document) = 0;
  // The catalogue's product for the item's drug identifier in `codingSystem`, attached to it;
  // false when the catalogue has none.
  virtual bool AttachPack(const TRef<IEHRMedicationItem>& item, const std::string& codingSystem) = 0;
};

using TEHRMedicationListFrameFactory =
    std::function<TRef<IEHRMedicationListFrame>(QWidget* parent)>;
using TEHRScriptHistoryFrameFactory = std::function<TRef<IEHRScriptHistoryFrame>(QWidget* parent)>;

// Installed by the medication libraries; null (the default) means not installed.
void SetEHRMedicationListFrameFactory(TEHRMedicationListFrameFactory factory);
TRef<IEHRMedicationListFrame> CreateEHRMedicationListFrame(QWidget* parent);
void SetEHRScriptHistoryFrameFactory(TEHRScriptHistoryFrameFactory factory);
TRef<IEHRScriptHistoryFrame> CreateEHRScriptHistoryFrame(QWidget* parent);
void SetEHRPrescribing(const TRef<IEHRPrescribing>& prescribing);
TRef<IEHRPrescribing> EHRPrescribing();
// All three are installed.
bool EHRMedicationsInstalled();

}  // namespace halyard
