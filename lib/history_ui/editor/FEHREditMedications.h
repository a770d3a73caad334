// The medications page of the EHR edit form as a presenter: prescriptions written, cancelled,
// ceased, re-issued and reprinted through the prescribing calls, the current and past lists kept
// in step, and the patient's My Health Record medications fetched off the main thread and
// imported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/UserMessages.h"
#include "history_ui/editor/EHRMedicationsIntf.h"

namespace halyard {

class IPID;

inline constexpr const char* kOutdatedMedicationPrescribe =
    "This medication(pack) it not available in current MIMS Version, please prescribe other "
    "medication.";
inline constexpr const char* kOutdatedMedicationProceed =
    "This medication(pack) is not available in current MIMS Version, are you sure want to "
    "proceed?";
inline constexpr const char* kReplaceCurrentMedication =
    "%s is already a current medication. Replace with the new prescription?";
inline constexpr const char* kReplaceEditedMedication =
    "%s was found in a current medication. Need to replace with the edited prescription.";
inline constexpr const char* kDeleteCancelledMedication =
    "%s was found in a current medication. Need to delete the prescription.";
inline constexpr const char* kReprintedNote = "Reprinted %s by %s %s.";
inline constexpr const char* kUnableToAppendNotes = "Unable to append prescription notes.";
inline constexpr const char* kMyHRLoading = "Loading. Please note this may take a few moments...";
inline constexpr const char* kMyHRRetrievalError =
    "An error occurred while attempting to retrieve MHR medication data.";
inline constexpr const char* kMyHRNoData = "No MHR medication data for this patient found.";
inline constexpr const char* kMyHRAlreadyCurrent =
    "%s appears to already be in the current medication list. Add anyway?";
inline constexpr const char* kDefaultScriptPrinter = "Default Windows Printer";

// The log location and the message shown when saving a cancel, cease or re-issue fails.
struct TPrescriptionSaveFailureText {
  const char* LogLocation;
  const char* Electronic;
  const char* Paper;
};
// Null for pstNew and pstEdit, which are not saved here.
const TPrescriptionSaveFailureText* PrescriptionSaveFailureText(TPrescriptionStatusType status);

// The buttons of a question.
enum class TEHRQuestion { OkCancel, YesNo, YesOnly };

// What the presenter asks of its window.
struct TEHRMedicationsDialogs {
  std::function<void(TMsgDlgType kind, const std::string& text)> Show;
  // True for OK or Yes.
  std::function<bool(TMsgDlgType kind, const std::string& text, TEHRQuestion buttons)> Ask;
};

// My Health Record's panel as the presenter leaves it.
struct TMyHRPanelState {
  bool Visible = false;
  // Shown as the panel's caption with the data hidden; empty shows the data.
  std::string StatusText;
  TEHRMedicationItems Medications;
};

class TEHRMedicationsPresenter {
 public:
  TEHRMedicationsPresenter(TRef<IEHRMedicationListFrame> current,
                           TRef<IEHRMedicationListFrame> past, TRef<IEHRPrescribing> prescribing,
                           TEHRMedicationsDialogs dialogs);

  // The form's patient, the user's provider number, the allergy frame's AL1s.
  std::function<TRef<IPID>()> PID;
  std::function<std::string()> ProviderNumber;
  std::function<TRef<IQDAllergies>()> AllergyList;
  // Whether the user acting now may prescribe, asked at each prescription: the writer makes its
  // order in that user's name. Unset refuses.
  std::function<bool()> MayPrescribe;
  // The user's given and family names for the reprint note.
  std::function<std::pair<std::string, std::string>()> UserNames;
  // Reloads the prescription history with the filter of the last request.
  std::function<void()> ReloadPrescriptionHistory;
  // The script printer setting ("VIRTUALPRINTER", "ScriptPrinter").
  std::function<std::string()> ScriptPrinter;
  std::function<TDateTime()> Clock;

  void WritePrescription(const TRef<IEHRMedicationItem>& item, TPrescriptionStatusType status);
  // The current list's row moves to the past list with its barcode.
  void MoveToPastMedication(int row);
  void Reprint(const TRef<IEHRMedicationItem>& item);

  // A prescription changed the lists: only OK leaves the form.
  bool ChangesMustBeSaved() const { return FChangesMustBeSaved; }
  void SetChangesMustBeSaved(bool value) { FChangesMustBeSaved = value; }

  // ---- My Health Record
  // The ID number of the PID's national individual identifier; "" without one.
  static std::string MyHRPatientIHI(const TRef<IPID>& pid);
  // Step 1 and 2 of the retrieval: false (panel hidden) without an IHI; else the loading text.
  bool BeginMyHRRetrieval(std::string& patientIHI);
  // Runs on a worker thread: data, or the error text.
  static void RunMyHRRetrieval(IEHRPrescribing& prescribing, const std::string& patientIHI,
                               const std::string& providerNumber, std::string& data,
                               std::string& error);
  void MyHRRetrievalFailed();
  void MyHRCompleted(const std::string& data, const std::string& error);
  void HideMyHR();
  // Enabled with the panel shown, at least one medication and one row selected.
  bool CanImport(int selectedRows) const;
  // Rows by their number (the row caption); returns the numbers imported (whose rows go).
  std::vector<int> Import(std::vector<int> selectedNumbers);
  const TMyHRPanelState& MyHR() const { return FMyHR; }

 private:
  void EndAndMoveToPast(int row, const TRef<IEHRMedicationItem>& prescribed);

  TRef<IEHRMedicationListFrame> FCurrent;
  TRef<IEHRMedicationListFrame> FPast;
  TRef<IEHRPrescribing> FPrescribing;
  TEHRMedicationsDialogs FDialogs;
  bool FChangesMustBeSaved = false;
  TMyHRPanelState FMyHR;
};

}  // namespace halyard
