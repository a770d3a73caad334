/*
 * Opens the report form on an existing result or on a controller's model, and carries the accepted
 * edit back as a rebuilt message or into that model. Each entry asks the sending permission first,
 * then fills the form's own model and body before the form is shown or validated. A modal or
 * automated run finishes in the same call, with the form freed on leaving. A non-modal run returns
 * once the form is up, and AcceptNonModal finishes it later through the controller stored on the
 * form. The small decision functions hold the status, approval and signing rules and touch no
 * form.
 */
#include "dialogs_ui/orders/OBRSetupReceived.h"

#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKISignORU.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "convert/SignatureUtil.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "dialogs_ui/providers/XCNCopyToProviders.h"
#include "editing/EHRObjectIntf.h"
#include "editing/HL7EditingModel.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/metadata/ProductIdentity.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7OBRMessageObjects.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7ORXEditing.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "images/HL7ImageList.h"
#include "print/ebPrinterManager.h"
#include "print_ui/ebProviderPrint.h"
#include "rtf/RTFWriter.h"
#include "security/HL7SecurityIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"

namespace halyard {

namespace obrrecv {

constexpr const char* kLocation = "TfrmOBRSetup";

// Null when there is no framework or nobody is logged in. Callers test for null and treat it as
// having no rights.
TRef<IHL7Security> UserRights() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserRights() : nullptr;
}

bool SameTextAscii(const std::string& a, const char* b) {
  return CompareText(a, b) == 0;
}

std::string Upper(const std::string& text) {
  return UpperCase(text);
}

// The first observation value of the current OBX as text: an ED's decoded data for "ED",
// else the value's plain text.
std::string ValueText(const TRef<IOBX>& obx) {
  // A missing OBX or a value of another kind gives an empty text rather than an error, so callers
  // need no check of their own.
  if (!obx) return {};
  if (obx->GetValue_Type() == "ED") {
    TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
    return ed ? ed->LoadDataString() : std::string();
  }
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// The access names the type of a text that holds one message; within a batch the selected
// message's own MSH-9 tells.
std::string MessageTypeOf(const TRef<IMESSAGE_ORX>& orx) {
  std::string type = orx->GetMessageType();
  if (type.empty())
    if (TRef<IMSH> msh = orx->GetMSH()) type = msh->GetMessage_Type()->GetMessageType();
  return type;
}

// Meant for catch blocks: a failing log must not replace the failure being handled, so the call to
// the log is wrapped and a missing log is skipped.
void LogFailure(const Exception& e, const char* where) {
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, where, false);
  });
}

// Frees the form when the entry leaves without handing it on.
class TFormOwner {
 public:
  explicit TFormOwner(IOBRSetupFormHost& form) : FForm(&form) {}
  TFormOwner(const TFormOwner&) = delete;
  TFormOwner& operator=(const TFormOwner&) = delete;
  // Exceptions from FreeForm are swallowed because this may run while another exception unwinds,
  // where a second one would end the program.
  ~TFormOwner() {
    if (!FForm) return;
    try {
      FForm->FreeForm();
    } catch (...) {
    }
  }
  // Valid until HandOver, which leaves the pointer null.
  IOBRSetupFormHost& Form() { return *FForm; }
  // The form lives on (shown non-modally): it frees itself when closed.
  void HandOver() { FForm = nullptr; }

 private:
  // Null after HandOver, which turns the destructor into a no-op.
  IOBRSetupFormHost* FForm;
};

}  // namespace obrrecv

// ---------------------------------------------------------------------------------------------
// Services

bool OBRSetupSendingPermissionGate() {
  // On the messaging server a missing login counts as a refusal, since rights are then null, and
  // the user sees the same message as one without the right.
  if (!IsConfiguredProduct(qdApp_TOLVANE)) return true;
  const TRef<IHL7Security> rights = obrrecv::UserRights();
  if (rights && rights->CanSend_Medical_Reports()) return true;
  ShowMessageBox(TMsgDlgType::mtInformation, kNoSendingPermissions);
  return false;
}

// The members are functions rather than stored values, so settings, rights and signing options are
// read at each call and a change of login or configuration counts for the next decision.
TOBRSetupEntryServices DefaultOBRSetupEntryServices() {
  TOBRSetupEntryServices services;
  services.SendingPermission = &OBRSetupSendingPermissionGate;
  services.ForceNotForRelease = [] {
    return FrameworkConfig()->EditingConfig()->GetForceNotForRelease();
  };
  services.MaySendReportType = [](const TRef<IHL7CE>& reportType) {
    const TRef<IHL7Security> rights = obrrecv::UserRights();
    // Without a login the answer is no, which makes a received result edited with status update
    // end as "R".
    return rights && rights->HasPermissionToSendReportType(reportType);
  };
  services.TolvaneServer = [] { return IsConfiguredProduct(qdApp_TOLVANE); };
  services.Signing = [] {
    const TRef<IPKIConfig> config = GetPKIConfig();
    TOBRSetupSigning signing;
    signing.SignMessages = config->GetPKI_SignMessages();
    signing.SignReferrals = config->GetPKI_Sign_Referrals();
    signing.SignatureType = config->GetPKI_SignatureType();
    return signing;
  };
  services.HomeFacility = [] { return HL7RegistrarServices()->MyAssigningFacility(); };
  services.Signer = [] { return GetPKISigner(); };
  services.AuthorOutput = [](const std::string& authorID) {
    TebProviderPrint providerPrint;
    providerPrint.IDFromStr(authorID);
    TAuthorOutput output;
    output.Print = providerPrint.OutputPrint();
    // The printer is looked up only when output is wanted; otherwise the set-up name stays empty.
    if (output.Print) output.PrinterSetup = providerPrint.SelectedPrinter();
    return output;
  };
  services.ApplyPrinterSetup = [](const std::string& name) {
    PrinterManager()->ApplyPrinterSetup(name);
  };
  services.PrintReport = [](THL7EditingModel& model) { model.ORUPrint(0, false); };
  return services;
}

// ---------------------------------------------------------------------------------------------
// Decisions

std::string ReceivedResultStatus(const std::string& status, bool maySendReportType,
                                 bool approvalChecked) {
  // The approval test comes before the old status, so a "F" result edited by a user without the
  // right becomes "R" and not "C". With the right and the box unchecked, "F" gives "C", "P" gives
  // "F" and an empty status gives "F".
  if (!maySendReportType || approvalChecked) return "R";
  if (status.empty()) return "F";
  if (obrrecv::SameTextAscii(status, "F")) return "C";
  if (obrrecv::SameTextAscii(status, "R")) return "R";
  return "F";
}

TReceivedApproval ReceivedResultApproval(const std::string& status, bool forceNotForRelease,
                                         bool maySendReportType) {
  TReceivedApproval approval;
  // The status is tested first, so for "F", "C" or "P" the box is shown but not checked here, even
  // when release is barred; EnableBox then locks it. Example: "F" with forceNotForRelease gives a
  // visible, unchecked, disabled box and the save caption. An empty status with sending allowed
  // and release not barred matches neither branch: the box is merely enabled and the caption
  // stays.
  if (status == "F" || status == "C" || status == "P") {
    approval.ShowBox = true;
    approval.SaveCaption = true;
  } else if (status == "R" || forceNotForRelease || !maySendReportType) {
    approval.SaveCaption = true;
    approval.CheckBox = true;
  }
  approval.EnableBox = !forceNotForRelease && maySendReportType;
  return approval;
}

std::string NewComplexMessageStatus(bool approvalChecked, bool forceNotForRelease,
                                    const std::string& statusWhenOpened, bool& forApproval) {
  // Approval wins over the earlier status. Otherwise any status present at opening makes this a
  // correction: "F" and "P" both give "C", and an empty one gives "F".
  if (approvalChecked || forceNotForRelease) {
    forApproval = true;
    return "R";
  }
  return statusWhenOpened.empty() ? "F" : "C";
}

bool NonModalGoesForApproval(bool approvalChecked, bool forceNotForRelease,
                             bool maySendReportType) {
  // One reason is enough, so a user who may not send the type cannot release the result by leaving
  // the box unchecked.
  return approvalChecked || forceNotForRelease || !maySendReportType;
}

bool ReceivedResultIsSigned(const TOBRSetupSigning& signing, const std::string& reportTitle,
                            const TRef<IHL7HD>& fillerFacility, const TRef<IHL7HD>& home) {
  const bool referral = LowerCase(reportTitle).find("referral") != std::string::npos;
  // The title matters only when general signing is off: with SignReferrals alone, "Referral
  // letter" passes and "Discharge summary" does not.
  if (!signing.SignMessages && !(signing.SignReferrals && referral)) return false;
  // A result whose filler order number comes from another facility is left unsigned, whatever the
  // settings say.
  return SameHD(fillerFacility, home);
}

std::int32_t ReceivedOBXCopyEnd(const TRef<IMESSAGE_ORX>& orx, std::int32_t rtfIndex,
                                std::int32_t signatureStart) {
  // The end starts at the OBX count and can only shrink, so the order of RTF body and signature
  // does not matter. Example: with 6 OBX, the RTF at 5, the signature at 4 and its header at 3,
  // the end goes 6, 5, 4, 3 and OBX 0 to 2 are copied. An index of -1 or one past the end changes
  // nothing.
  std::int32_t end = orx->GetOBXCount();
  if (rtfIndex >= 0 && rtfIndex < end) end = rtfIndex;
  if (signatureStart >= 0 && signatureStart < end) {
    end = signatureStart;
    // The signature's header stands just before it and goes with it; a real observation there
    // is kept.
    if (end > 0) {
      // This moves the message's current OBX, so a caller must set the index again before it reads
      // one.
      orx->SetOBXIndex(end - 1);
      TRef<IOBX> before = orx->GetOBX();
      TRef<IHL7CE> identifier = before ? before->GetObservation_Identifier() : nullptr;
      if (identifier && IsSignatureIdentifier(identifier->GetIdentifier())) --end;
    }
  }
  return end;
}

// ---------------------------------------------------------------------------------------------
// The entries

TOBRSetupEntries::TOBRSetupEntries(TOBRSetupEntryServices services)
    : FServices(std::move(services)) {}

// The result is never null: a missing factory and a factory that returns nothing raise the same
// error. The caller owns the form and should put it into a TFormOwner at once, or an early return
// leaks it.
IOBRSetupFormHost& TOBRSetupEntries::MakeForm() {
  const TOBRSetupFormFactory& factory = OBRSetupFormFactory();
  if (!factory) throw EQDException(kOBRSetupFormMissing);
  IOBRSetupFormHost* form = factory(nullptr);
  if (!form) throw EQDException(kOBRSetupFormMissing);
  return *form;
}

// Reads OBR-4 from the model, so the model's OBR must be set before this is asked.
bool TOBRSetupEntries::MaySend(THL7EditingModel& model) {
  return FServices.MaySendReportType(model.OBR()->GetUniversal_Service_ID());
}

bool TOBRSetupEntries::ShowComplexMessageForEditing(THL7ComboBase& combo, bool updateOBRStatus,
                                                    TORUSetupMode showMode, std::string& newMessage,
                                                    std::string& resultStatus, bool automateForm) {
  // Cleared here as well as in the overload this ends in, so that a failure while the text is
  // parsed also leaves both results empty.
  newMessage.clear();
  resultStatus.clear();
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  // When the decoder works message by message, its current message in the batch is the one edited;
  // otherwise, or with a negative index, it is the first.
  const std::int32_t index = decoder.IndividualMessages() ? decoder.MessageIndex() : 0;
  const TRef<IORXAccess> access = CreateORXAccess(combo.AsString());
  return ShowComplexMessageForEditing(access->ORX(index < 0 ? 0 : index, 0, 0), updateOBRStatus,
                                      showMode, newMessage, resultStatus, automateForm);
}

bool TOBRSetupEntries::ShowComplexMessageForEditing(const std::string& hl7Message,
                                                    bool updateOBRStatus, TORUSetupMode showMode,
                                                    std::string& newMessage,
                                                    std::string& resultStatus, bool automateForm) {
  newMessage.clear();
  resultStatus.clear();
  // A text carries no selection, so its first message is edited.
  const TRef<IORXAccess> access = CreateORXAccess(hl7Message);
  return ShowComplexMessageForEditing(access->ORX(0, 0, 0), updateOBRStatus, showMode, newMessage,
                                      resultStatus, automateForm);
}

// Chooses between two layouts. In the simple scheme the body goes into the editor and can be
// changed; otherwise the observations go into the model and are shown as HTML, not offered for
// editing.
void TOBRSetupEntries::PrepareReceivedBody(IOBRSetupFormHost& form, const TRef<IMESSAGE_ORX>& orx) {
  THL7EditingModel& model = form.Model();
  TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
  // ReadORX has to run first: the RTF, image and signature answers used below all come from this
  // analysis.
  const bool simpleScheme = analysis->ReadORX(orx);
  const std::int32_t rtfIndex = analysis->GetRTFIndex();

  if (simpleScheme) {
    form.SetViewControl(vcRTF);
    form.SetEditableBoxVisible(true);
    if (analysis->ContainsRTF()) {
      orx->SetOBXIndex(rtfIndex);
      TRef<IHL7ED> ed = Supports<IHL7ED>(orx->GetOBX()->GetObservation_Value(0));
      // The ED data is Base64 text and is decoded here before it goes to the model as RTF. A value
      // that is not an ED gives an empty body.
      const std::string rtf = ed ? Base64DecodeToString(ed->GetData()) : std::string();
      model.RTF2ORU(rtf, false, false, true);
      form.EditorReloadFromModel();
    } else {
      // Without RTF the body is taken from the first OBX, so a message with none is refused before
      // index 0 is used.
      HALYARD_ASSERT(orx->GetOBXCount() > 0, kErrorNoOBX);
      orx->SetOBXIndex(0);
      TRef<IOBX> first = orx->GetOBX();
      // The first value fills the editor only when its type is "FT"; for other types the editor is
      // left as it is.
      if (first->GetValue_Type() == "FT") form.EditorSetFreeText(obrrecv::ValueText(first));
    }
    if (analysis->ContainsImages()) model.HL7ImageList()->ReadFromORX(orx);
    form.SetIsForUserEdit(true);
    return;
  }

  // The RTF body and the signature are kept out of the copied run: the body is set on its own
  // below, and the old signature does not cover the edited text.
  const std::int32_t end = ReceivedOBXCopyEnd(orx, rtfIndex, analysis->GetSignatureHeaderIndex());
  for (std::int32_t index = 0; index < end; ++index) {
    orx->SetOBXIndex(index);
    model.SetOBX(index, orx->GetOBX());
  }
  if (analysis->ContainsRTF()) {
    orx->SetOBXIndex(rtfIndex);
    model.SetRTF(obrrecv::ValueText(orx->GetOBX()));
  }
  form.SetViewControl(vcHTML);
  form.SetEditableBoxVisible(false);
}

std::string TOBRSetupEntries::RebuildMessage(THL7EditingModel& model) {
  THL7ComboBase combo;
  // The message has to be built before the signing decision is acted on, since the signer works on
  // this combo. When signing does not apply, its plain text is the result.
  model.ORUCreateMessage(combo, true, true, true);
  const TRef<IOBR> obr = model.OBR();
  const TRef<IHL7HD> filler = CloneHD(obr->GetFiller_Order_No());
  const TOBRSetupSigning signing = FServices.Signing();
  if (!ReceivedResultIsSigned(signing, obr->GetUniversal_Service_ID()->GetText(), filler,
                              FServices.HomeFacility()))
    return combo.AsString();
  bool wasSigned = false;
  return FServices.Signer()->SignORUMessage(combo, wasSigned, signing.SignatureType, nullptr);
}

bool TOBRSetupEntries::ShowComplexMessageForEditing(const TRef<IMESSAGE_ORX>& orx,
                                                    bool updateOBRStatus, TORUSetupMode showMode,
                                                    std::string& newMessage,
                                                    std::string& resultStatus, bool automateForm) {
  newMessage.clear();
  resultStatus.clear();
  // The null check precedes the type check, which dereferences the message. The type check in turn
  // precedes the permission gate, so another message type raises an error even for a user who
  // could not send.
  HALYARD_ASSERT(orx, "Assertion failure");
  if (obrrecv::MessageTypeOf(orx) != "ORU") throw EHL7ValidationError(kCannotEditORF);
  if (!FServices.SendingPermission()) return false;

  // From here on every way out, whether cancelled, accepted or by exception, frees the form
  // through the owner.
  obrrecv::TFormOwner owner(MakeForm());
  IOBRSetupFormHost& form = owner.Form();
  THL7EditingModel& model = form.Model();
  form.SetEditPaneVisible(true);
  form.SetAllowImages(true);

  const TRef<IOBR> receivedOBR = orx->GetOBR();
  // The received message's "LN" value becomes the base lab number of the form's order number
  // manager.
  model.OrderNumberManager()->SetBaseLabNumber(
      receivedOBR->GetHL7QLDData()->GetValues().Values("LN"));

  PrepareReceivedBody(form, orx);

  model.SetMSH(orx->GetMSH());
  model.SetPID(orx->GetPID());
  // PV1 and ORC may be absent from a received message; the model then keeps the ones it has.
  if (TRef<IPV1> pv1 = orx->GetPV1()) model.SetPV1(pv1);
  if (TRef<IORC> orc = orx->GetORC()) model.SetORC(orc);
  model.SetOBR(receivedOBR);
  RemoveDuplicateCopyToProviders(model.OBR());

  // A copy of the status as received. The approval set-up and the new status after the edit both
  // start from it, whatever the form does to the OBR in between.
  const std::string status = model.OBR()->GetResult_Status();
  const bool force = FServices.ForceNotForRelease();
  const bool maySend = MaySend(model);
  const TReceivedApproval approval = ReceivedResultApproval(status, force, maySend);
  if (approval.ShowBox) form.SetApprovalBoxVisible(true);
  if (approval.CheckBox) form.SetApprovalChecked(true);
  if (approval.SaveCaption) form.SetOkCaption(kSaveCaption);
  form.SetApprovalEnabled(approval.EnableBox);

  // A result waiting for approval may carry the placeholder name Unknown Patient. When both name
  // parts match, in any letter case, the name and the birth date are blanked so the placeholder is
  // not taken over as real data. This must precede Load, which brings the model into the form.
  if (status == "R") {
    const TRef<IPID> pid = model.PID();
    const TRef<IHL7XPN> name = pid->GetPatient_Name(0);
    if (obrrecv::Upper(name->GetFamilyName()) == "PATIENT" &&
        obrrecv::Upper(name->GetGivenName()) == "UNKNOWN") {
      name->SetFamilyName("");
      name->SetGivenName("");
      pid->SetDate_Of_Birth("");
    }
  }

  form.SetSetupMode(showMode);
  model.Load();

  bool accepted;
  // No window opens in an automated run, so the first-show initialisation is called by hand before
  // the silent validation.
  if (automateForm) {
    form.InitialiseOnFirstShow();
    accepted = form.ValidateForm(true);
  } else {
    accepted = form.ExecModal();
  }
  if (!accepted) return false;

  // The right is asked again instead of reusing maySend, because the edit may have changed the
  // report type. The status must be set before the rebuild so that the message, and any signature
  // on it, carries it.
  if (updateOBRStatus)
    model.OBR()->SetResult_Status(
        ReceivedResultStatus(status, MaySend(model), form.ApprovalChecked()));
  const std::string finalStatus = model.OBR()->GetResult_Status();
  newMessage = RebuildMessage(model);
  // The results are filled last: if rebuilding or signing raises, both are still empty.
  resultStatus = finalStatus;
  return true;
}

void TOBRSetupEntries::PrepareNewComplexMessage(IOBRSetupFormHost& form, THL7EditingModel& source,
                                                bool modal) {
  // The model needs its segments and observations in place before Load at the end.
  THL7EditingModel& model = form.Model();
  model.SetMSH(source.MSH());
  model.SetPID(source.PID());
  model.SetPV1(source.PV1());
  model.SetOBR(source.OBR());
  model.SetEHRObject(source.EHRObject());
  form.SetAllowImages(false);
  for (std::int32_t index = 0; index < source.OBX_Count(); ++index)
    model.SetOBX(index, source.OBX(index));
  form.SetEditPaneVisible(true);
  form.SetViewControl(vcHTML);
  form.SetEditableBoxVisible(false);
  // The modal form offers approval; the non-modal one decides it on accept.
  form.SetApprovalBoxVisible(modal);
  form.SetSetupMode(smSend);
  form.SetOkCaption(kReportSendCaption);
  model.Load();
}

bool TOBRSetupEntries::ShowORUNewComplexMessageModal(ISimpleHL7Message* controller,
                                                     bool& forApproval) {
  HALYARD_ASSERT(controller, kNilModelPassed);
  if (!FServices.SendingPermission()) return false;

  obrrecv::TFormOwner owner(MakeForm());
  IOBRSetupFormHost& form = owner.Form();
  THL7EditingModel& model = form.Model();
  THL7EditingModel& source = controller->ControllerModel();
  // Taken before the form runs, because the accepted OBR replaces the source's below and its old
  // status would be lost.
  const std::string statusWhenOpened = source.OBR()->GetResult_Status();
  model.SetPDFAttached(source.PDFAttached());
  model.SetPDFAttachmentFilename(source.PDFAttachmentFilename());
  PrepareNewComplexMessage(form, source, true);
  form.SetController(controller);
  // A cancelled form returns before anything is handed back, and forApproval keeps the caller's
  // value.
  if (!form.ExecModal()) return false;

  // Save moves the form's edits into the model; without it the segments handed back below could be
  // stale.
  model.Save();
  source.SetPID(model.PID());
  source.SetOBR(model.OBR());
  source.SetPV1(model.PV1());
  source.SetORC(model.ORC());
  source.SetEHRObject(model.EHRObject());
  // Has to follow SetOBR, which would otherwise overwrite the new status.
  source.OBR()->SetResult_Status(NewComplexMessageStatus(
      form.ApprovalChecked(), FServices.ForceNotForRelease(), statusWhenOpened, forApproval));
  source.SetOrderNumberManager(model.OrderNumberManager());
  return true;
}

void TOBRSetupEntries::OpenNonModal(ISimpleHL7Message* controller,
                                    const std::function<void(IOBRSetupFormHost&)>& prepare) {
  // A null controller is a programming error and is checked outside the try, so it reaches the
  // caller instead of ending in the log.
  HALYARD_ASSERT(controller, kNilControllerPassed);
  if (!FServices.SendingPermission()) return;
  try {
    obrrecv::TFormOwner owner(MakeForm());
    IOBRSetupFormHost& form = owner.Form();
    // The form is filled before it becomes visible, and it has its controller before the user can
    // accept, since AcceptNonModal depends on both the controller and the non-modal mark.
    prepare(form);
    form.SetIsNonModal(true);
    form.SetController(controller);
    form.ShowNonModal();
    // Reached only once the form is showing. If an earlier step raises, the owner frees the form
    // during unwinding, before the handler below logs the failure.
    owner.HandOver();
  } catch (const Exception& e) {
    obrrecv::LogFailure(e, obrrecv::kLocation);
  }
}

void TOBRSetupEntries::ShowORUNewComplexMessageNonModal(ISimpleHL7Message* controller) {
  // Capturing by reference is sound here because OpenNonModal runs the lambda before it returns
  // and does not keep it.
  OpenNonModal(controller, [&](IOBRSetupFormHost& form) {
    PrepareNewComplexMessage(form, controller->ControllerModel(), false);
  });
}

void TOBRSetupEntries::EditSimpleORUMessageNonModal(ISimpleHL7Message* controller) {
  OpenNonModal(controller, [&](IOBRSetupFormHost& form) {
    THL7EditingModel& model = form.Model();
    THL7EditingModel& source = controller->ControllerModel();
    model.SetMSH(source.MSH());
    model.SetPID(source.PID());
    model.SetPV1(source.PV1());
    model.SetOBR(source.OBR());
    model.Load();
    form.SetEditPaneVisible(true);
    form.SetAllowImages(true);
    const std::string freeText = source.SimpleOBXString();
    form.SetViewControl(vcRTF);
    // The controller's free text is converted to RTF for the editor. It is set after Load, and an
    // empty text leaves the editor as Load left it.
    if (!freeText.empty()) form.EditorSetRTF(ConvertFTToRTF(freeText));
    form.SetSetupMode(smSend);
    form.SetOkCaption(kReportSendCaption);
    form.SetIsForUserEdit(true);
    form.SetAbnormalBoxVisible(true);
    // A blank status ends the entry here, before the approval default is applied and before the
    // form is shown.
    HALYARD_ASSERT(!model.OBR()->GetResult_Status().empty(), kBlankResultStatus);
    form.ApplyApprovalDefault(false);
    // Comes after ApplyApprovalDefault so that it overrides it: on the messaging server the box is
    // unchecked and hidden.
    if (FServices.TolvaneServer()) {
      form.SetApprovalChecked(false);
      form.SetApprovalBoxVisible(false);
    }
    if (!source.PDFAttachmentFilename().empty())
      model.SetPDFAttachmentFilename(source.PDFAttachmentFilename());
  });
}

void TOBRSetupEntries::ShowORUFromClipboardNonModal(ISimpleHL7Message* controller) {
  OpenNonModal(controller, [&](IOBRSetupFormHost& form) {
    THL7EditingModel& model = form.Model();
    // The new message is set up first and the clipboard content then goes into it; in the reverse
    // order the set-up could discard what was pasted.
    model.ORUSetupNewMessage();
    model.ClipboardtoORU(true, true, true);
    form.SetAllowImages(true);
    form.SetEditPaneVisible(true);
    form.ApplyDefaultStartDate();
    form.SetViewControl(vcHTML);
    model.Load();
    form.SetSetupMode(smSend);
    form.SetOkCaption(kReportSendCaption);
    form.ApplyApprovalDefault(true);
    form.SetAbnormalBoxVisible(true);
  });
}

void TOBRSetupEntries::AcceptNonModal(IOBRSetupFormHost& form) {
  HALYARD_ASSERT(form.IsNonModal(), kOnlyNonModal);
  ISimpleHL7Message* controller = form.Controller();
  HALYARD_ASSERT(controller, kControllerIsNil);
  THL7EditingModel& model = form.Model();
  THL7EditingModel& target = controller->ControllerModel();

  // Saving comes before the target is cleared, so a failing Save leaves the controller's model
  // untouched.
  model.Save();
  // The target starts empty, so a part that is not set again below is missing from what is sent. A
  // new field in the model needs its own line here.
  target.ClearAll();
  target.SetMSH(model.MSH());
  target.SetPID(model.PID());
  target.SetOBR(model.OBR());
  target.SetOrderNumberManager(model.OrderNumberManager());
  // MaySend reads the target's OBR, so this stands after SetOBR. When no reason for approval
  // applies, the status stays as the form's model had it.
  if (NonModalGoesForApproval(form.ApprovalChecked(), FServices.ForceNotForRelease(),
                              MaySend(target)))
    target.OBR()->SetResult_Status("R");
  // The prefix goes in front of the report title: "Chest X-ray" becomes "URGENT: Chest X-ray".
  if (form.UrgentResultChecked())
    target.OBR()->GetUniversal_Service_ID()->SetText(
        kUrgentPrefix + model.OBR()->GetUniversal_Service_ID()->GetText());
  target.SetPV1(model.PV1());
  target.SetOBX_Simple(model.OBX_Simple());
  // The flag is set on the target's simple OBX and so must follow SetOBX_Simple. A checked box
  // counts only while it is visible.
  if (form.AbnormalBoxVisible() && form.AbnormalChecked())
    target.OBX_Simple()->SetAbnormal_Flags(0, "A");
  target.CopyImagedata(model.HL7ImageList());
  for (std::int32_t index = 0; index < model.OBX_Count(); ++index)
    target.SetOBX(index, model.OBX(index));
  target.SetRTF(model.RTF());
  target.SetPDFAttachmentFilename(model.PDFAttachmentFilename());
  target.SetPDFAttached(model.PDFAttached());

  // The form is hidden, not freed, while sending, so the edit survives a failure and can be shown
  // again.
  form.HideForm();
  bool sent;
  try {
    sent = controller->SendEditedMessage(form);
  } catch (...) {
    // The user corrects and tries again.
    form.ShowAgain();
    throw;
  }
  // A send that returns false without raising is treated as not sent: the form comes back, nothing
  // is printed and it is not released.
  if (!sent) {
    form.ShowAgain();
    return;
  }
  // The report has gone: a printer that fails now is reported, and the form still closes so
  // that it is not sent a second time.
  try {
    PrintForAuthor(form);
  } catch (const Exception& e) {
    obrrecv::LogFailure(e, obrrecv::kLocation);
    ShowMessageBox(TMsgDlgType::mtError, e.Message());
  }
  form.ReleaseForm();
}

void TOBRSetupEntries::PrintForAuthor(IOBRSetupFormHost& form) {
  THL7EditingModel& model = form.Model();
  // The author is the principal result interpreter of the OBR, and the ID number of that name
  // selects the output preferences.
  const TRef<IHL7XCN> author = model.OBR()->GetPrincipal_Result_Interpreter()->GetName();
  const TAuthorOutput output = FServices.AuthorOutput(author->GetIDNumber());
  if (!output.Print) return;
  if (!output.PrinterSetup.empty()) FServices.ApplyPrinterSetup(output.PrinterSetup);
  // Saved again because this method can be called apart from AcceptNonModal, and PrintReport works
  // from the model.
  model.Save();
  FServices.PrintReport(model);
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterOBRSetupEntries() {
  // Each accept builds its own entries object with the default services, so services given to the
  // object that opened the form are not used here. The form carries all other state.
  OBRSetupNonModalAccept() = [](IOBRSetupFormHost& form) {
    TOBRSetupEntries().AcceptNonModal(form);
  };
}

void UnregisterOBRSetupEntries() {
  // Leaves the seam empty, so the form no longer calls into this code once it is unregistered.
  OBRSetupNonModalAccept() = nullptr;
}

}  // namespace halyard
