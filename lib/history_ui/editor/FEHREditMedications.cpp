/*
 * Drives the medications page through the list frames and the prescribing interface, which do the
 * actual storage, printing and retrieval. A prescription passes the rights and outdated-pack
 * checks, then the manager's own check and writer, and only after these are the current and past
 * lists changed, with a flag raised when they were. The My Health Record path runs in stages that
 * share one panel state: begin, a static retrieval that touches no presenter state, completion,
 * then import into the current list. Unset callbacks mostly fall back to empty values, but an
 * unset right to prescribe refuses.
 */
#include "history_ui/editor/FEHREditMedications.h"

#include <algorithm>

#include "config/ConfigTextRoutines.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "prescribing/UPrescribingCodes.h"

namespace halyard {

namespace {

// PrescriptionSaveFailureText picks rows by index, so the order must stay cancel, cease, re-issue.
// The second and third texts of a row each take exactly one %s, the failure's message; the first
// is the log location and is not formatted.
const TPrescriptionSaveFailureText kEHRSaveFailureTexts[] = {
    {"TfrmEHREdit.WritePrescription - Unable to cancel prescription",
     "Unable to cancel e-Prescription. please cease the prescription by clicking \"Cease "
     "Prescription\".\r\nError: %s",
     "Unable to cancel prescription - Error: %s"},
    {"TfrmEHREdit.WritePrescription - Unable to cease prescription",
     "Unable to cease e-Prescription.\r\nError: %s", "Unable to cease prescription - Error: %s"},
    {"TfrmEHREdit.WritePrescription - Unable to re-issue prescription",
     "Unable to re-issue e-Prescription.\r\nError: %s",
     "Unable to re-issue prescription - Error: %s"},
};

void LogEHRMedicationFailure(const Exception& failure, const char* location) {
  // The log is the last resort; the message box still tells the user.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(failure, location, false);
  });
}

std::string EHRItemText(const TRef<IEHRMedicationItem>& item) {
  return item ? item->Text() : std::string();
}

}  // namespace

// The result also decides whether WritePrescription calls SavePrescription at all: a status given
// a text here is saved there, one that yields null is not. The pointer refers to the static table,
// so callers never free it.
const TPrescriptionSaveFailureText* PrescriptionSaveFailureText(TPrescriptionStatusType status) {
  switch (status) {
    case TPrescriptionStatusType::pstCancel:
      return &kEHRSaveFailureTexts[0];
    case TPrescriptionStatusType::pstCease:
      return &kEHRSaveFailureTexts[1];
    case TPrescriptionStatusType::pstReissue:
      return &kEHRSaveFailureTexts[2];
    default:
      return nullptr;
  }
}

TEHRMedicationsPresenter::TEHRMedicationsPresenter(TRef<IEHRMedicationListFrame> current,
                                                   TRef<IEHRMedicationListFrame> past,
                                                   TRef<IEHRPrescribing> prescribing,
                                                   TEHRMedicationsDialogs dialogs)
    : FCurrent(std::move(current)),
      FPast(std::move(past)),
      FPrescribing(std::move(prescribing)),
      FDialogs(std::move(dialogs)) {}

void TEHRMedicationsPresenter::WritePrescription(const TRef<IEHRMedicationItem>& item,
                                                 TPrescriptionStatusType status) {
  if (!FPrescribing || !FCurrent || !FPast) return;
  // The right is the acting user's at this moment, not the one shown when the page was built.
  if (!MayPrescribe || !MayPrescribe()) {
    FDialogs.Show(TMsgDlgType::mtWarning, kNoPrescribingRight);
    return;
  }
  // For an outdated pack, a new or edited prescription is refused outright, while the other
  // statuses go on if the user confirms.
  const bool writes =
      status == TPrescriptionStatusType::pstNew || status == TPrescriptionStatusType::pstEdit;
  if (item && item->IsOutdatedMedication()) {
    if (writes) {
      FDialogs.Show(TMsgDlgType::mtWarning, kOutdatedMedicationPrescribe);
      return;
    }
    if (!FDialogs.Ask(TMsgDlgType::mtWarning, kOutdatedMedicationProceed, TEHRQuestion::OkCancel))
      return;
  }
  TEHRPrescriptionRequest request;
  request.ProviderNumber = ProviderNumber ? ProviderNumber() : std::string();
  request.PID = PID ? PID() : nullptr;
  request.DrugList = FCurrent->DrugList();
  request.Allergies = AllergyList ? AllergyList() : nullptr;
  request.Status = status;
  const TRef<IEHRPrescriptionManager> manager = FPrescribing->CreatePrescriptionManager(request);
  if (!manager) return;
  if (!manager->IsValid(item)) {
    FDialogs.Show(TMsgDlgType::mtError, manager->Error());
    return;
  }
  // Neither the lists nor the flag has been touched yet, so stopping here leaves the page as it
  // was.
  if (!manager->ExecutePrescriptionWriter()) return;
  if (const TPrescriptionSaveFailureText* texts = PrescriptionSaveFailureText(status)) {
    // A failed save returns before the history reload and the list changes, so a prescription that
    // could not be cancelled keeps its row in the current list.
    try {
      manager->SavePrescription();
    } catch (const Exception& failure) {
      LogEHRMedicationFailure(failure, texts->LogLocation);
      const bool electronic = item && item->IsElectronic();
      FDialogs.Show(TMsgDlgType::mtError,
                    Format(electronic ? texts->Electronic : texts->Paper, {failure.Message()}));
      return;
    }
  }
  // Runs before the check for a returned medication, so the history is refreshed even when there
  // is nothing to put in the lists.
  if (ReloadPrescriptionHistory) ReloadPrescriptionHistory();
  const TRef<IEHRMedicationItem> prescribed = manager->PrescriptionMedication();
  if (!prescribed) return;
  // Stays -1 when nothing matches and for cease and re-issue, which therefore only reach the
  // sorting at the end.
  int row = -1;
  // A new prescription is matched loosely, by similar medication, while an edit or cancel must
  // find the same one. An edit or cancel without a match changes no row.
  if (status == TPrescriptionStatusType::pstNew)
    row = FCurrent->ExistingFrameWithSimilarMedication(prescribed);
  else if (status == TPrescriptionStatusType::pstEdit || status == TPrescriptionStatusType::pstCancel)
    row = FCurrent->ExistingFrameWithSameMedication(prescribed);
  if (row >= 0) {
    const std::string text = EHRItemText(prescribed);
    switch (status) {
      case TPrescriptionStatusType::pstNew:
        // With a similar medication in row 2, Yes ends row 2 and moves it to the past list before
        // the new one is added; No leaves row 2 in place and the new one is added beside it.
        if (FDialogs.Ask(TMsgDlgType::mtInformation, Format(kReplaceCurrentMedication, {text}),
                         TEHRQuestion::YesNo))
          EndAndMoveToPast(row, prescribed);
        FCurrent->AddMedicationToPanel(prescribed);
        FChangesMustBeSaved = true;
        break;
      case TPrescriptionStatusType::pstEdit:
        if (FDialogs.Ask(TMsgDlgType::mtInformation, Format(kReplaceEditedMedication, {text}),
                         TEHRQuestion::YesOnly)) {
          EndAndMoveToPast(row, prescribed);
          FCurrent->AddMedicationToPanel(prescribed);
          FChangesMustBeSaved = true;
        }
        break;
      case TPrescriptionStatusType::pstCancel:
        if (FDialogs.Ask(TMsgDlgType::mtInformation, Format(kDeleteCancelledMedication, {text}),
                         TEHRQuestion::YesOnly)) {
          FCurrent->DeletePanel(row);
          FChangesMustBeSaved = true;
        }
        break;
      default:
        break;
    }
  } else if (status == TPrescriptionStatusType::pstNew) {
    FCurrent->AddMedicationToPanel(prescribed);
    FChangesMustBeSaved = true;
  }
  // Sorting waits until here because row is a position in the current list and must stay valid
  // through the changes above.
  FCurrent->DoSort();
  FPast->DoSort();
}

void TEHRMedicationsPresenter::EndAndMoveToPast(int row,
                                                const TRef<IEHRMedicationItem>& prescribed) {
  // The replaced medication ends on the day its replacement starts. The date is set before the
  // move, while row still points at the old entry.
  FCurrent->SetEndDate(row, DateTimeToHL7Date(prescribed->StartDate()));
  MoveToPastMedication(row);
}

void TEHRMedicationsPresenter::MoveToPastMedication(int row) {
  // An out-of-range row is ignored, so a stale row number moves nothing.
  if (!FCurrent || !FPast || row < 0 || row >= FCurrent->Count()) return;
  // The item and barcode are read from the row, so the copy to the past list has to come before
  // the deletion.
  FPast->AddPanel(FCurrent->MedicationItem(row), FCurrent->ERXBarcode(row));
  FCurrent->DeletePanel(row);
}

void TEHRMedicationsPresenter::Reprint(const TRef<IEHRMedicationItem>& item) {
  if (!FPrescribing) return;
  if (!FPrescribing->PreviewPrescription(item)) return;
  const std::string printer = ScriptPrinter ? ScriptPrinter() : std::string(kDefaultScriptPrinter);
  const bool useDefault = IsDefaultPrinterName(printer);
  FPrescribing->SelectScriptPrinter(useDefault, printer);
  int printerIndex = -1;
  if (!FPrescribing->ChoosePrinter(printerIndex)) return;
  // The chosen printer is remembered only when the setting names the default printer; a
  // specifically named printer setting is not replaced by the choice.
  if (useDefault) FPrescribing->RememberPrinter(printerIndex);
  FPrescribing->PrintPrescription(item);
  const auto names = UserNames ? UserNames() : std::pair<std::string, std::string>();
  const TDateTime now = Clock ? Clock() : Now();
  const std::string note = Format(kReprintedNote, {DateTimeToStr(now), names.first, names.second});
  const std::string key = item ? item->PrescriptionKey() : std::string();
  // The script has already been printed at this point, so the exception reports a missing note,
  // not a failed print. The item's own note is added only after the stored one succeeded, which
  // keeps the two in step.
  if (!FPrescribing->AppendPrescriptionNotes(key, note)) throw EQDException(kUnableToAppendNotes);
  if (item) item->AppendPrescriptionNote(note);
}

// ---- My Health Record ---------------------------------------------------------------------------

std::string TEHRMedicationsPresenter::MyHRPatientIHI(const TRef<IPID>& pid) {
  if (!pid) return {};
  TRef<IHL7CX> ihi;
  if (!pid->GetInternal_ID_List()->FindCompatibleItem(
          TCXType::cxAUNationalUniqueIndividualIdentifier, ihi) ||
      !ihi)
    return {};
  return ihi->GetIDNumber();
}

bool TEHRMedicationsPresenter::BeginMyHRRetrieval(std::string& patientIHI) {
  patientIHI = MyHRPatientIHI(PID ? PID() : nullptr);
  if (patientIHI.empty()) {
    HideMyHR();
    return false;
  }
  FMyHR.Visible = true;
  FMyHR.StatusText = kMyHRLoading;
  return true;
}

// Static, and handing its results back through data and error, so the worker thread shares no
// panel state. Error is not cleared on success: the caller must pass it in empty, because
// MyHRCompleted takes any text in it as a failure.
void TEHRMedicationsPresenter::RunMyHRRetrieval(IEHRPrescribing& prescribing,
                                                const std::string& patientIHI,
                                                const std::string& providerNumber,
                                                std::string& data, std::string& error) {
  try {
    // A successful call that brings back no data is reported the same way as an unsuccessful one.
    if (!prescribing.RetrievePatientMedications(patientIHI, providerNumber, data) || data.empty())
      error = kMyHRNoData;
  } catch (const Exception& failure) {
    error = failure.ClassName() + ": " + failure.Message();
  } catch (const std::exception& failure) {
    PassOnOutOfMemory(failure);
    error = std::string("Exception: ") + failure.what();
  }
}

void TEHRMedicationsPresenter::MyHRRetrievalFailed() {
  FMyHR.Visible = true;
  FMyHR.StatusText = kMyHRRetrievalError;
}

void TEHRMedicationsPresenter::MyHRCompleted(const std::string& data, const std::string& error) {
  if (!error.empty()) {
    FMyHR.StatusText = error;
    return;
  }
  FMyHR.StatusText.clear();
  // Without the prescribing interface the list becomes empty, which also keeps CanImport false.
  FMyHR.Medications =
      FPrescribing ? FPrescribing->ParseMyHRPatientMedications(data) : TEHRMedicationItems();
}

void TEHRMedicationsPresenter::HideMyHR() {
  FMyHR.Visible = false;
}

bool TEHRMedicationsPresenter::CanImport(int selectedRows) const {
  return FMyHR.Visible && !FMyHR.Medications.empty() && selectedRows > 0;
}

std::vector<int> TEHRMedicationsPresenter::Import(std::vector<int> selectedNumbers) {
  std::vector<int> imported;
  if (!FCurrent || !FPrescribing) return imported;
  // From the last row to the first, as the rows are deleted on the way.
  std::sort(selectedNumbers.rbegin(), selectedNumbers.rend());
  // Selected numbers 1, 4, 2 are handled and returned as 4, 2, 1. They index FMyHR.Medications,
  // which is not changed here, so a number keeps its meaning throughout the loop.
  for (int number : selectedNumbers) {
    if (number < 0 || number >= static_cast<int>(FMyHR.Medications.size())) continue;
    const TRef<IEHRMedicationItem>& medication = FMyHR.Medications[number];
    std::string codingSystem;
    // Source 5 gets its coding system directly; for the rest a failed lookup leaves it empty, and
    // the import still goes on.
    if (medication->DrugSourceID() == 5)
      codingSystem = "AMT";
    else if (!DrugSourceName(medication->DrugSourceID(), codingSystem))
      codingSystem.clear();
    // Done before the similarity search and the question, so it has also run for a medication the
    // user then declines.
    FPrescribing->AttachPack(medication, codingSystem);
    if (FCurrent->ExistingFrameWithSimilarMedication(medication) >= 0 &&
        !FDialogs.Ask(TMsgDlgType::mtInformation,
                      Format(kMyHRAlreadyCurrent, {medication->Text()}), TEHRQuestion::YesNo))
      continue;
    FCurrent->AddMedicationToPanel(medication);
    imported.push_back(number);
  }
  return imported;
}

}  // namespace halyard
