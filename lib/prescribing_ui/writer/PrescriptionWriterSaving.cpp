// Print preview, save and print, cancel.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include "config/ConfigTextRoutines.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxLookups.h"
#include "medication/URxPack.h"
#include "prescribing/PrescribingExceptions.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "prescribing_ui/dialogs/Schedule8PassPhrase.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The supplementary flag of a pack whose brand must be printed.
constexpr std::uint8_t kSavingBrandOnlyFlag = 8;

bool SavingIsElectronic(IQDPrescriptionData& data) {
  return data.GetPrescriptionSelection() == TPrescriptionSelectionType::psltElectronic;
}

bool SavingOutdated(const TRef<IQDMedicationItem>& item) {
  return item && item->GetIsOutdatedMedication();
}

// Sets the result when the scope ends, however it ends: a print that fails after the save still
// closes the writer, and the writer stays the print dialog's owner until then.
class TSavingCloseOnExit {
 public:
  explicit TSavingCloseOnExit(TPrescriptionWriterPresenter& presenter) : FPresenter(presenter) {}
  ~TSavingCloseOnExit() {
    try {
      FPresenter.SetModalResult(TWriterModalResult::mrOK);
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor never throws
    }
  }
  TSavingCloseOnExit(const TSavingCloseOnExit&) = delete;
  TSavingCloseOnExit& operator=(const TSavingCloseOnExit&) = delete;

 private:
  TPrescriptionWriterPresenter& FPresenter;
};

// The barcode step of preview and save: a missing token is fetched (paper too); an electronic
// prescription cannot go on without one.
bool SavingBarcodeStep(TPrescriptionWriterPresenter& presenter) {
  IQDPrescriptionData& data = *presenter.FPrescriptionData;
  TRef<IPrescriptionToken> token = data.GetPrescriptionToken();
  if (token->GetToken().empty()) token->SetToken(presenter.RetrieveETPBarcode());
  if (SavingIsElectronic(data) && token->GetToken().empty()) {
    presenter.Desktop.ShowError(kWriterNoBarcode);
    return false;
  }
  return true;
}

// Placer numbers, then the Closing-the-Gap annotation of the item's first sequence number.
void SavingNumbersAndAnnotation(TPrescriptionWriterPresenter& presenter) {
  presenter.Desktop.AssignPlacerNumbers(presenter.FPrescriptionData);
  const TRef<IQDMedicationItem>& item = presenter.FPrescriptionMedication;
  if (item && item->GetClosingTheGap() && item->GetCTGAnnotation().empty())
    item->SetCTGAnnotation(CTGAnnotation(1, presenter.FPrescriptionData->GetDate()));
}

}  // namespace

void TPrescriptionWriterPresenter::UpdateActiveIngredientPrescribingType() {
  if (!FPrescriptionData) return;
  TActiveIngredientPrescribingType type = TActiveIngredientPrescribingType::aiptActiveIngredientOnly;
  const TWriterControl& printBrand = FControls.cbPrintBrandName;
  if (printBrand.Checked() && printBrand.Enabled()) {
    type = FControls.cbBrandSubstitutionNotPermitted.Checked()
               ? TActiveIngredientPrescribingType::aiptActiveIngredientAndBrandNameWithBSNotPermitted
               : TActiveIngredientPrescribingType::aiptActiveIngredientAndBrandName;
  }
  if (printBrand.Checked() && !printBrand.Enabled() && FPack &&
      FPack->RetrievePackSuppFlag(kSavingBrandOnlyFlag))
    type = TActiveIngredientPrescribingType::aiptBrandOnly;
  FPrescriptionData->SetActiveIngredientPrescribingType(type);
}

std::string TPrescriptionWriterPresenter::RetrieveETPBarcode() {
  return Desktop.GenerateBarcode ? Desktop.GenerateBarcode() : std::string();
}

void TPrescriptionWriterPresenter::actPrintPreviewExecute() {
  // The base window holds no prescription: nothing to preview.
  if (!FPrescriptionData) return;
  if (!SavingOutdated(FPrescriptionMedication)) {
    if (!ValidatePrescription()) return;
    UpdateActiveIngredientPrescribingType();
  }
  FPrescriptionData->SetDate(Desktop.Now());
  if (!SavingBarcodeStep(*this)) return;
  SavingNumbersAndAnnotation(*this);
  Desktop.Preview(FPrescriptionData);
}

void TPrescriptionWriterPresenter::actSaveAndPrintExecute() {
  if (!FPrescriptionData) return;
  IQDPrescriptionData& data = *FPrescriptionData;
  const TRef<IQDMedicationItem>& item = FPrescriptionMedication;
  const bool outdated = SavingOutdated(item);
  if (!outdated) UpdateActiveIngredientPrescribingType();
  data.SetDate(Desktop.Now());
  const TPrescriptionStatusType status = data.GetPrescriptionStatusType();
  const bool writing =
      status == TPrescriptionStatusType::pstNew || status == TPrescriptionStatusType::pstEdit;
  if (writing && !outdated && !ValidatePrescription()) return;
  if (!SavingBarcodeStep(*this)) return;
  FPrintPrescription = true;
  if (SavingIsElectronic(data) && (writing || status == TPrescriptionStatusType::pstReissue) &&
      !ConfirmTokenDelivery())
    return;
  SavingNumbersAndAnnotation(*this);
  // Cancel, cease and reissue are saved by the writer's opener.
  if (!writing) {
    SetModalResult(TWriterModalResult::mrOK);
    return;
  }

  if (item && item->GetAuthorityType() == TAuthorityType::authRestricted &&
      item->GetPrescriptionType() != TPrescriptionType::ptPrivate && FPack) {
    const TRef<IRxIndication> restriction = FPack->GetRestrictedBenefitsIndication();
    if (restriction && !restriction->GetIndication().empty()) {
      switch (Desktop.ShowRestrictedNotice(
          RestrictedNoticeHTML(restriction->GetIndication(), restriction->GetNote()))) {
        case TRestrictedNoticeAnswer::Restricted:
          break;
        case TRestrictedNoticeAnswer::Private:
          item->SetPrescriptionType(TPrescriptionType::ptPrivate);
          return;
        case TRestrictedNoticeAnswer::Closed:
          return;
      }
    }
  }

  if (FIsSchedule8Medicine && status == TPrescriptionStatusType::pstNew &&
      !ConfirmSchedule8PassPhrase(Desktop.AskPassPhrase, Desktop.CheckPassPhrase)) {
    FView.ShowWarning(kSchedule8PassPhraseFailed);
    return;
  }

  if (FOnSavePrescription) {
    try {
      FOnSavePrescription();
    } catch (const Exception& error) {
      if (Desktop.LogException) Desktop.LogException(error, kWriterSaveFailedLog);
      // Only a save known not to have left may start again under a new token. Any other failure
      // (a time-out, a dropped reply, an error of unknown origin) may have stored the script, so
      // token and placer numbers stay and a second save sends the same script.
      const bool notSent = dynamic_cast<const EPrescriptionNotSent*>(&error) != nullptr;
      // The server's own error reply: it answered, and did not store the script.
      const bool answered = dynamic_cast<const EHL7ResponseException*>(&error) != nullptr;
      std::string message;
      if (!notSent && !answered) {
        message = Format(kWriterSaveOutcomeUnknown, {error.Message()});
      } else if (SavingIsElectronic(data)) {
        message = Format(status == TPrescriptionStatusType::pstNew
                             ? kWriterSaveFailedNewElectronic
                             : kWriterSaveFailedEditElectronic,
                         {error.Message()});
        if (notSent && status == TPrescriptionStatusType::pstNew)
          data.GetPrescriptionToken()->SetToken("");
      } else {
        message = Format(kWriterSaveFailedPaper, {error.Message()});
      }
      Desktop.ShowError(message);
      return;
    }
  }

  if (!FPrintPrescription) {
    SetModalResult(TWriterModalResult::mrOK);
    return;
  }
  const std::string printerName = Desktop.ScriptPrinter();
  const bool defaultPrinter = IsDefaultPrinterName(printerName);
  if (defaultPrinter)
    Desktop.ResetCurrentPrinterToSessionDefault();
  else
    Desktop.ApplyPrinterSetup(printerName);
  TSavingCloseOnExit close(*this);
  // The order has gone: a print cancelled or failed now leaves it sent, and says so.
  int printerIndex = -1;
  if (!Desktop.ExecutePrintDialog(printerIndex)) {
    Desktop.ShowError(kWriterSentNotPrinted);
    return;
  }
  try {
    Desktop.Print(FPrescriptionData);
  } catch (const Exception& error) {
    if (Desktop.LogException) Desktop.LogException(error, kWriterPrintFailedLog);
    Desktop.ShowError(Format(kWriterSentNotPrintedBecause, {error.Message()}));
    return;
  }
  if (defaultPrinter) Desktop.SetLastSelectedPrinter(printerIndex);
}

void TPrescriptionWriterPresenter::actCancelExecute() {
  SetModalResult(TWriterModalResult::mrCancel);
}

// One prescription carries the one item being written.
void TPrescriptionWriterPresenter::actAddItemExecute() {}

void TPrescriptionWriterPresenter::actAddItemUpdate() { FControls.actAddItem.SetEnabled(false); }

}  // namespace halyard
