#include "history_ui/editor/HL7EHREditVisual.h"

#include <QMessageBox>

#include <optional>

#include "archetype/ADLQDManager.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype_ui/editor/ArchetypeEditingParams.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "editing/EHRObjectIntf.h"
#include "editing/SinglePatientIntf.h"
#include "history/HL7EHREdit.h"
#include "history_ui/editor/DEmbeddedArchetypes.h"
#include "history_ui/editor/FArchetypedEditor.h"
#include "hl7/IMSHGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "ocl/IOCLCollectionGen.h"
#include "ui/PlainText.h"
#include "util/UtilExceptions.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/ebGelloHL7Intf.h"

namespace halyard {

namespace {

THL7EHREdit::TFormCreated& EHRFormCreatedHook() {
  static THL7EHREdit::TFormCreated hook;
  return hook;
}

IEHRObjectInternal& EHRInternal(const TRef<IEHRObject>& ehr) {
  const TRef<IEHRObjectInternal> internal = Supports<IEHRObjectInternal>(ehr);
  if (!internal) throw EInvalidCast("Interface not supported");
  return *internal;
}

// The patient's record as the archetyped form sees it: the EHR object's model for the rules, and
// its HL7 side (the PID a result carries, the archetype roots) from the same EHR object.
class TEHRArchetypedModel : public TebInterfacedObject,
                            public virtual ISinglePatient,
                            public virtual HL7_v2_VMR_V1::IHL7Model {
 public:
  TEHRArchetypedModel(TRef<ISinglePatient> emr, TRef<HL7_v2_VMR_V1::IHL7Model> hl7)
      : FEMR(std::move(emr)), FHL7(std::move(hl7)) {}
  std::optional<std::string> ArchetypeValue(const std::string& archetypeID,
                                            const std::string& path) override {
    return FEMR ? FEMR->ArchetypeValue(archetypeID, path) : std::nullopt;
  }
  void LoadHL7Data(const std::string& text) override { FHL7->LoadHL7Data(text); }
  void AddHL7Data(const std::string& text) override { FHL7->AddHL7Data(text); }
  void ReservedModelOperation3() override { FHL7->ReservedModelOperation3(); }
  TRef<HL7_v2_VMR_V1::IObservation> FindObservation(const std::string& archetypeID,
                                                    const std::string& path) override {
    return FHL7->FindObservation(archetypeID, path);
  }
  TRef<HL7_v2_VMR_V1::IObservation> GetArchetypeObservation(const std::string& archetypeID) override {
    return FHL7->GetArchetypeObservation(archetypeID);
  }
  TRef<IPID> GetPID() override { return FHL7->GetPID(); }
  void ReservedModelOperation7() override { FHL7->ReservedModelOperation7(); }

 private:
  TRef<ISinglePatient> FEMR;
  TRef<HL7_v2_VMR_V1::IHL7Model> FHL7;
};

bool EHRUseFormRoute() {
  return FrameworkConfig()->EditingConfig()->GetUseEMREditorWithMedication();
}

// The history's record (HistoryAnswerRecord) is a referral: its first message is a REF. A
// history kept as the referral it was sent as holds the allergies, medications and providers
// that only a referral's loading reads back.
bool IsHistoryReferral(const std::string& record) {
  if (record.empty()) return false;
  THL7ComboBase received;
  received.LoadFromString(record);
  THL7MsgTranslator& from = received.HL7Decoder();
  for (std::int32_t index = 0; index < from.GetCount(); ++index) {
    if (from.GetSegmentName(index) != "MSH") continue;
    const TRef<IMSH> msh = Supports<IMSH>(from.GetSegment(index));
    return msh && msh->GetMessage_Type()->GetMessageType() == "REF";
  }
  return false;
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
  editedMessage.clear();
  if (EHRUseFormRoute()) return FormRoute(modal, editedMessage, callBackOnDestroy);
  return ArchetypedRoute(editedMessage);
}

bool THL7EHREdit::ArchetypedRoute(std::string& editedMessage) {
  IEHRObjectInternal& internal = EHRInternal(FEHRData);
  // The server's history first: the record is built again with it.
  internal.RetrievePatientHistory();
  // The panels read the record itself: one that cannot be read is not edited.
  if (const std::shared_ptr<const Exception> failure = internal.RecordFailure())
    throw EHL7FailedMethod(std::string(kEHRHistoryUnreadable) + " " + failure->Message());
  TRef<TArchetypedEditingParams> params = MakeRef<TArchetypedEditingParams>();
  const TRef<HL7_v2_VMR_V1::IHL7Model> record = internal.GetEMRHL7();
  // The result carries the record's PID: the form finds it through the model's HL7 side.
  if (record)
    params->SetModel(TRef<ISinglePatient>(MakeRef<TEHRArchetypedModel>(FEHRData->GetEMR(), record).get()));
  else
    params->SetModel(FEHRData->GetEMR());
  params->SetShowPIDEditor(false);
  TRef<IHL7CE> reportName = TextToCE(std::string(kEHRPastHistoryReportCode) + "^" +
                                     kEHRPastHistoryReportText + "^SCT");
  params->SetReportName(reportName);

  TRef<IQDADLManager> store = EHRArchetypeStore();
  TRef<IArchetypeCollection> collection;
  if (!store->ArchetypebyID(kEHRHistoryArchetypeID, collection) || !collection) {
    // Raises kVMRArchetypeNotAvailable when the program does not carry it either.
    EnsureArchetypeInStore(*store, kEHRHistoryArchetypeID, true);
    if (!store->ArchetypebyID(kEHRHistoryArchetypeID, collection) || !collection)
      throw EHL7FailedMethod(kVMRArchetypeNotAvailable);
  }
  params->GetIncludedArchetypes()->Add(kEHRHistoryArchetypeID);
  params->SetArchetypes(collection);

  TRef<HL7_v2_VMR_V1::IObservation> root =
      record ? record->GetArchetypeObservation(kEHRHistoryArchetypeID) : nullptr;
  bool ok = false;
  // A root is read into the panels through its OBX tree; one without it opens a new document.
  if (root && !root->unDefined() && Supports<HL7_v2_VMR_V1::IHL7Observation>(root)) {
    params->GetExistingData()->Add(TRef<IOCLAny>(root.get()));
    ok = TfrmArchetypedEditor::NewDocumentForGLIF(TRef<IArchetypeEditingParams>(params.get()), false);
  } else if (const std::string history = HistoryAnswerRecord(internal.GetPatientHistoryORU());
             root && !root->unDefined() && !history.empty()) {
    // The record reads the server's history into observations without their OBX tree: the form
    // reads the history's entry from the message itself.
    THL7ComboBase received;
    received.LoadFromString(history);
    ok = TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get()),
                                                      &received.HL7Decoder());
  } else {
    ok = TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get()));
  }
  if (!ok) return false;
  editedMessage = params->GetACombo()->AsString();
  if (record) {
    record->ReservedModelOperation3();
    record->LoadHL7Data(editedMessage);
  }
  internal.MarkEdited();
  return true;
}

bool THL7EHREdit::FormRoute(bool modal, std::string& editedMessage,
                            const TEHREditorCallBackOnDestroy& callBackOnDestroy) {
  IEHRObjectInternal& internal = EHRInternal(FEHRData);
  internal.RetrievePatientHistory();
  // The history archetype from the program itself when the store has none; its absence is no
  // error on this route.
  if (TRef<IQDADLManager> store = EHRArchetypeStore())
    EnsureArchetypeInStore(*store, kEHRHistoryArchetypeID, false);
  internal.MarkEdited();

  TfrmEHREdit* form = TfrmEHREdit::CreateEditor(modal);
  const TRef<IEHRObjectVisual> keepAlive(this);
  form->CallBackOnSave = callBackOnDestroy;
  form->EMRAddCallback = [keepAlive, this](const std::string& message) { EMRAdd(message); };
  form->FinalMessageType = "REF";
  form->EHRData = FEHRData;
  form->OCLModel = FEHRData->GetEMR();
  form->LatestPatientPID = internal.PatientPID();
  bool ok = false;
  try {
    // The rules of the form's archetype tabs read the record itself.
    if (const std::shared_ptr<const Exception> failure = internal.RecordFailure())
      form->ShowHistoryUnreadable(failure->Message());
    const std::string unsent = internal.UnsentEditedMessage();
    if (!unsent.empty()) {
      const bool reopen =
          ShowPlainMessageBox(QMessageBox::Question, form, QString::fromUtf8(kEHREditorCaption),
                              QString::fromUtf8(kEHROpenUnsentChanges),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
      // Declined, the refused edits are given up and the server's history opens instead;
      // taken, they go once the form has loaded them (a text that cannot load is asked again).
      if (reopen)
        form->REFMessageToLoad = CreateREFAccess(unsent)->GetREF();
      else
        internal.SetUnsentEditedMessage({});
    }
    // The text the record of the rules (OCLModel) is read from.
    const std::string history = HistoryAnswerRecord(internal.GetPatientHistoryORU());
    if (!form->REFMessageToLoad) {
      // A history the server keeps as a referral opens as one, as the edits it was sent from
      // did: read as a result, its allergies, medications and providers would be left out.
      if (IsHistoryReferral(history))
        form->REFMessageToLoad = CreateREFAccess(history)->GetREF();
      else if (!history.empty())
        form->InputORUMessage = history;
      else
        form->SetPID(internal.GetEMRHL7()->GetPID());
    }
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
  while (true) {
    try {
      ehr.SaveEditedMessage(edited);
      if (const TRef<IEHRObjectInternal> internal = Supports<IEHRObjectInternal>(held))
        internal->SetUnsentEditedMessage({});
      return true;
    } catch (const Exception& failure) {
      const int answer = ShowPlainMessageBox(
          QMessageBox::Warning, nullptr, QString::fromUtf8(kEHREditorCaption),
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
