/*
 * Opens the past-history editor on a patient's EHR object and sends what the user saved.
 * `EditAndSendPastHistory` runs the editor modally, then tries to save the edited message until
 * that succeeds or the user cancels. A cancelled message is kept on the EHR object as unsent, and
 * `FormRoute` offers it again at the next opening. `FormRoute` fills the form from that message,
 * from the retrieved history or from the PID alone, and a modal result is also added to the
 * object's HL7 model.
 */
#include "history_ui/HL7EHREditVisual.h"

#include <QMessageBox>

#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "editing/EHRObjectIntf.h"
#include "history/HL7EHREdit.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "util/UtilExceptions.h"
#include "vmr/ebGelloHL7Intf.h"

namespace halyard {

namespace {

// The hook is a local static, built at first use, so it can be set during start-up whatever the
// order in which other statics are initialised.
THL7EHREdit::TFormCreated& EHRFormCreatedHook() {
  static THL7EHREdit::TFormCreated hook;
  return hook;
}

// The reference returned outlives the local `TRef`, so the caller must keep holding `ehr` while
// using it.
IEHRObjectInternal& EHRInternal(const TRef<IEHRObject>& ehr) {
  const TRef<IEHRObjectInternal> internal = Supports<IEHRObjectInternal>(ehr);
  if (!internal) throw EInvalidCast("Interface not supported");
  return *internal;
}

bool EHRUseFormRoute() {
  return FrameworkConfig()->EditingConfig()->GetUseEMREditorWithMedication();
}

}  // namespace

TRef<IEHRObjectVisual> THL7EHREdit::CreateForEHRData(const TRef<IEHRObject>& ehrData) {
  return MakeRef<THL7EHREdit>(ehrData);
}

void THL7EHREdit::SetFormCreatedHook(TFormCreated hook) {
  EHRFormCreatedHook() = std::move(hook);
}

bool THL7EHREdit::EditPastHistory(bool modal, std::string& editedMessage,
                                  const TEHREditorCallBackOnDestroy& callBackOnDestroy) {
  // Cleared first, so the caller finds an empty text after a cancel, an exception or a modeless
  // opening.
  editedMessage.clear();
  if (EHRUseFormRoute()) return FormRoute(modal, editedMessage, callBackOnDestroy);
  // The archetyped data-entry form on "HL7V2-VMR.v1" is not part of the program yet: the route
  // says so before anything is fetched or shown.
  throw EHL7FailedMethod(kVMRArchetypeNotAvailable);
}

bool THL7EHREdit::FormRoute(bool modal, std::string& editedMessage,
                            const TEHREditorCallBackOnDestroy& callBackOnDestroy) {
  IEHRObjectInternal& internal = EHRInternal(FEHRData);
  // Both calls run before the form exists and outside the `try`: a failed retrieval reaches the
  // caller unchanged, with no form to delete and the object not marked as edited.
  internal.RetrievePatientHistory();
  internal.MarkEdited();

  TfrmEHREdit* form = TfrmEHREdit::CreateEditor(modal);
  // The callback below captures this reference, so the visual object lives as long as the form's
  // callback does. A modeless form can still call `EMRAdd` after this method has returned.
  const TRef<IEHRObjectVisual> keepAlive(this);
  form->CallBackOnSave = callBackOnDestroy;
  form->EMRAddCallback = [keepAlive, this](const std::string& message) { EMRAdd(message); };
  form->FinalMessageType = "REF";
  form->EHRData = FEHRData;
  form->OCLModel = FEHRData->GetEMR();
  bool ok = false;
  try {
    const std::string unsent = internal.UnsentEditedMessage();
    if (!unsent.empty()) {
      const bool reopen =
          QMessageBox::question(form, QString::fromUtf8(kEHREditorCaption),
                                QString::fromUtf8(kEHROpenUnsentChanges),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
      // Declined, the refused edits are given up and the server's history opens instead;
      // taken, they go once the form has loaded them (a text that cannot load is asked again).
      if (reopen)
        form->REFMessageToLoad = CreateREFAccess(unsent)->GetREF();
      else
        internal.SetUnsentEditedMessage({});
    }
    const std::string history = internal.GetPatientHistoryORU();
    // A reopened unsent message takes the place of the history. Without one, an empty history
    // still opens the form, with just the patient's PID.
    if (!form->REFMessageToLoad) {
      if (!history.empty())
        form->InputORUMessage = history;
      else
        form->SetPID(internal.GetEMRHL7()->GetPID());
    }
    // The hook runs once the inputs are set but before anything is loaded or executed, so it can
    // still change them.
    if (EHRFormCreatedHook()) EHRFormCreatedHook()(*form);
    if (form->REFMessageToLoad) {
      // Loaded here so that a refused text keeps the edits; Execute does not load again.
      form->LoadMessage();
      internal.SetUnsentEditedMessage({});
    }
    ok = form->Execute();
  } catch (const Exception& failure) {
    // Execute lists the form only once it has loaded: a form that failed is not shown anywhere.
    delete form;
    throw EHL7FailedMethod(Format(kEHRHistoryNotOpened, {failure.Message()}));
  }
  // A modeless form hands its message over through the callbacks instead; only an accepted modal
  // one fills `editedMessage`.
  if (!modal || !ok) return ok;
  editedMessage = form->ResultHL7Message();
  EMRAdd(editedMessage);
  if (callBackOnDestroy) callBackOnDestroy(editedMessage);
  return true;
}

void THL7EHREdit::EMRAdd(const std::string& message) {
  if (!FEHRData->GetEMR()) return;
  const TRef<HL7_v2_VMR_V1::IHL7Model> model = EHRInternal(FEHRData).GetEMRHL7();
  if (!model) return;
  model->AddHL7Data(message);
  model->LoadHL7Data(message);
}

bool EditAndSendPastHistory(IEHRObject& ehr) {
  const TRef<IEHRObject> held(&ehr);
  std::string edited;
  try {
    if (!THL7EHREdit::CreateForEHRData(held)->EditPastHistory(true, edited, nullptr)) return false;
  } catch (const Exception& failure) {
    ShowMessageBox(TMsgDlgType::mtError, failure.Message());
    return false;
  }
  // Retry sends the same text again without reopening the editor. The loop ends only by a
  // successful save or by giving up.
  while (true) {
    try {
      ehr.SaveEditedMessage(edited);
      // Cleared only after the save succeeded, so a message already sent is not offered for
      // reopening.
      if (const TRef<IEHRObjectInternal> internal = Supports<IEHRObjectInternal>(held))
        internal->SetUnsentEditedMessage({});
      return true;
    } catch (const Exception& failure) {
      const int answer = QMessageBox::warning(
          nullptr, QString::fromUtf8(kEHREditorCaption),
          QString::fromStdString(Format(kEHRHistoryNotSent, {failure.Message()})),
          QMessageBox::Retry | QMessageBox::Cancel);
      if (answer == QMessageBox::Retry) continue;
      if (const TRef<IEHRObjectInternal> internal = Supports<IEHRObjectInternal>(held))
        internal->SetUnsentEditedMessage(edited);
      return false;
    }
  }
}

}  // namespace halyard
