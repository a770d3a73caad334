// The editing model's checks through its linked controls, the forms it opens through the
// installed dialogs, its HTML, its printing and the order-number look-up.
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebSubNotify.h"
#include "editing/EditingHook.h"
#include "editing/ModelComposedDocument.h"
#include "editing/HL7EditingModel.h"
#include "editing/ModelPrinterIntf.h"
#include "editing/RegisterEditing.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "html/pages/UPersonHTMLPages.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/generators/ebhtmlORX.h"
#include "config/PmsApplications.h"
#include "core/ebSecurityIntf.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

namespace {

// The static lives inside the function, so the hook is constructed on first use and can be set
// from other start-up code in whatever order that runs.
TEditingHook<TRef<IEditingModelDialogs>>& DialogsHook() {
  static TEditingHook<TRef<IEditingModelDialogs>> hook;
  return hook;
}

TEditingHook<TRef<IModelPrinter>>& PrinterHook() {
  static TEditingHook<TRef<IModelPrinter>> hook;
  return hook;
}

// What follows the printed date in each page's footer.
constexpr const char* kPrintAttribution = "Printed with Halyard";

std::string LoggedInUserName() {
  TRef<IebLogin> security = Framework()->Security();
  // Without security or a user the name is empty, and the printed header simply ends after its
  // label.
  if (!security) return {};
  TRef<IHL7XCN> user = security->UserXCN();
  return user ? XCNToDisplayText(user, false, false, false, false, false) : std::string();
}

// A staff record opened in a model of its own: shown by the viewer, or edited and handed back.
class TModelSTFRecordEditor : public TebInterfacedObject, public virtual IEditSTFRecord {
 public:
  // The caller's reference is replaced only after an accepted edit. Viewing and cancelling both
  // return false and leave it pointing to the same record.
  bool Edit(TRef<ISTF>& stf, bool readOnly) override {
    THL7EditingModel model;
    model.SetSTF(stf);
    if (readOnly) {
      model.ViewSTF();
      return false;
    }
    if (!model.EditSTF()) return false;
    // The local model ends with this call, so the edited values are copied into a new segment that
    // the caller can keep.
    TRef<ISTF> edited = Supports<ISTF>(THL7ComboBase::NewSegment("STF"));
    AssignSTF(model.STF(), edited, false, THL7EditingModelBase::kSegmentCopyVersion);
    stf = edited;
    return true;
  }
};

}  // namespace

// Installs the staff record editor and the composed document factory. The dialogs and the printer
// are not set here; they come through their own setters below.
void RegisterEditing() {
  SetEditSTFRecord(MakeRef<TModelSTFRecordEditor>());
  SetComposedDocumentFactory(&CreateModelComposedDocument);
}

void SetEditingModelDialogs(TRef<IEditingModelDialogs> dialogs) {
  DialogsHook().Set(std::move(dialogs));
}

// Null until dialogs are installed. The form methods test for that and return false, so the model
// also works without a user interface.
TRef<IEditingModelDialogs> EditingModelDialogs() {
  return DialogsHook().Get();
}

void SetModelPrinter(TRef<IModelPrinter> printer) {
  PrinterHook().Set(std::move(printer));
}

TRef<IModelPrinter> ModelPrinter() {
  return PrinterHook().Get();
}

// ---------------------------------------------------------------------------------------------
// Validation

void THL7EditingModel::RunValidation(TRzErrorHandler& handler) {
  // Cleared first, so that errors from an earlier run are not counted again. The linked controls
  // answer the signal by reporting to the handler, and the callers read it straight afterwards, so
  // they must report within the call.
  handler.Clear();
  Getsignalserver()->TriggerEvent(kValidateSignal, Subscriber());
}

// Without an error handler nothing is checked and nothing is thrown. Otherwise the controls show
// their errors, and the exception is raised only if the caller asked for it and the handler
// refuses to go on.
void THL7EditingModel::Validate(bool checkForErrors) {
  TRzErrorHandler* handler = ErrorHandler();
  if (!handler) return;
  RunValidation(*handler);
  // EAbort has no text because it just ends the caller's action; the errors themselves are already
  // in the handler.
  if (checkForErrors && !handler->CanProceed()) throw EAbort("");
}

bool THL7EditingModel::ValidateNonVisual(bool checkForErrors, bool logErrors) {
  TRzErrorHandler* handler = ErrorHandler();
  if (!handler) return true;
  RunValidation(*handler);
  // Warnings alone do not fail the check. With checkForErrors false the result is true whatever
  // was found, and nothing goes to the log.
  if (!checkForErrors || handler->ErrorCount() == 0 ||
      handler->GetTypeOfErrors() == veWarningsOnly)
    return true;
  if (logErrors) handler->LogErrorList();
  return false;
}

// ---------------------------------------------------------------------------------------------
// Forms

namespace {

// The result forms reload the model's controls when they return true.
bool Reloaded(THL7EditingModel& model, bool result) {
  if (result) model.Load();
  return result;
}

}  // namespace

bool THL7EditingModel::ORUSetup() {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  if (!dialogs) return false;
  // The form has to have somewhere to put an import file name, but this caller has no use for it.
  // WordShowSetup hands it back.
  std::string importFileName;
  return Reloaded(*this, dialogs->ShowORUSetupForWord(*this, smSetup, {}, false, 0,
                                                      importFileName));
}

bool THL7EditingModel::ORUEditSimpleMessage(TORUSetupMode showMode) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  // The short circuit matters here and in the methods below: without dialogs there is no form, no
  // reload and a false result.
  return dialogs && Reloaded(*this, dialogs->EditSimpleORUMessageModal(*this, showMode, true));
}

bool THL7EditingModel::ORUEditRTFOnlyMessage(TORUSetupMode showMode) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs &&
         Reloaded(*this, dialogs->EditRTFORUMessageModalNoFreeText(*this, showMode, true));
}

bool THL7EditingModel::ORUFromClipboard(TORUSetupMode showMode) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && Reloaded(*this, dialogs->ShowORUFromClipboard(*this, showMode));
}

bool THL7EditingModel::ORUFromRFT(const std::string& rtf, TORUSetupMode showMode) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && Reloaded(*this, dialogs->ShowORUFromRTF(*this, rtf, showMode));
}

bool THL7EditingModel::ORUFromRFTNoFreeText(const std::string& rtf, TORUSetupMode showMode) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && Reloaded(*this, dialogs->ShowORUFromRTFNoFT(*this, rtf, showMode));
}

bool THL7EditingModel::ORUSetupHalyard(bool& forApproval) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  if (!dialogs) return false;
  // The form's abnormal answer is dropped here and the choice is not shown, as the last argument
  // says. ORUSetupVantry passes both on to its caller.
  bool isAbnormal = false;
  return Reloaded(*this, dialogs->ShowORUSetup(*this, smSetup, forApproval, isAbnormal, false));
}

bool THL7EditingModel::ORUSetupVantry(bool isSend, bool& forApproval, bool& isAbnormal,
                                      bool showAbnormal) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && Reloaded(*this, dialogs->ShowORUSetup(*this, isSend ? smSend : smSetup,
                                                          forApproval, isAbnormal,
                                                          showAbnormal));
}

bool THL7EditingModel::WordShowSetup(TORUSetupMode showMode, const std::string& wordData,
                                     bool isRTF, std::uintptr_t parentWindow,
                                     std::string& rtfImportFileName) {
  // Emptied before the dialogs are looked up, so the caller never reads an old name after a false
  // result. Unlike the other result forms, this one does not reload the controls.
  rtfImportFileName.clear();
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->ShowORUSetupForWord(*this, showMode, wordData, isRTF, parentWindow,
                                                 rtfImportFileName);
}

bool THL7EditingModel::EditSTF() {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->EditSTF(*this, false, THL7MessageType::mtORU_W);
}

bool THL7EditingModel::AddSTF() {
  // The null goes in before the dialogs are looked up, so the former staff record is given up even
  // when the form is cancelled or cannot open.
  SetSTF(nullptr);
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->EditSTF(*this, true, THL7MessageType::mtORU_W);
}

// Adds as AddSTF does, but without resetting the record first: the form opens on whatever STF the
// model holds. The message type tells the dialog that this is the PKI staff record.
bool THL7EditingModel::AddUsersSTFRecord() {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->EditSTF(*this, true, THL7MessageType::mtPKISTF);
}

bool THL7EditingModel::EditUsersSTFRecord() {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->EditSTF(*this, false, THL7MessageType::mtPKISTF);
}

bool THL7EditingModel::ViewSTF() {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->ViewSTF(*this);
}

bool THL7EditingModel::EditPID(bool callReactivateOnDestroy) {
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->EditPID(*this, false, callReactivateOnDestroy);
}

bool THL7EditingModel::AddPID() {
  // As in AddSTF, the former patient is given up before the form opens, and cancelling does not
  // bring it back.
  SetPID(nullptr);
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->EditPID(*this, true, true);
}

// ---------------------------------------------------------------------------------------------
// HTML, printing, order numbers

std::string THL7EditingModel::asHTML(TStringList* imageStringList, bool onlyOBX) {
  TRef<IHTMLforORX> generator = CreateORXHTMLGenerator(TpmsApplication::pmsUnknown);
  generator->SetORX(asORX());
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetForPrinter(true);
  params->SetImages(imageStringList);
  params->SetShowheader(!onlyOBX);
  return generator->RenderHTML(params);
}

void THL7EditingModel::ORUPrint(std::uintptr_t parent, bool preview) {
  TModelPrintJob job;
  job.HTML = asHTML(nullptr, false);
  // With nothing rendered, no job is sent, not even for a preview.
  if (job.HTML.empty()) return;
  job.PatientHeader = {"Patient: " + XPNToDisplayText(PID()->GetPatient_Name(0)), 50, 40, false};
  job.PrintedByHeader = {" Printed by: " + LoggedInUserName(), 10, 40, true};
  // The format "ddddd" gives the short date of the locale, followed by five spaces and the
  // attribution.
  job.PrintedFooter = {"Printed: " + FormatDateTime("ddddd", Date()) + "     " +
                           kPrintAttribution,
                       50, 20, false};
  job.PageFooter = {"Page ", 50, 20, true};
  job.Preview = preview;
  // Without an installed printer the job is dropped silently.
  if (TRef<IModelPrinter> printer = ModelPrinter()) printer->Print(job, parent);
}

void THL7EditingModel::LookupPossibleOrderNumbers() {
  TRef<IOrderNumberList> orders = OrderNumberManager();
  if (!orders) return;
  // The orders are fetched for the patient once; a list already read is used again. If the fetch
  // fails, the selection form is not opened.
  if (!orders->GetOrdersRead() && !orders->RetrievePossibleOrders(PID())) return;
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  if (!dialogs || !dialogs->SelectOrderNumbers(*this)) return;
  std::int32_t selected = -1;
  TRef<IHL7EI> placer = OBR()->GetPlacer_Order_No();
  // Reached only after the form was accepted. A chosen order puts its number into the OBR;
  // accepting with none chosen empties the number, while cancelling returned earlier and left it
  // alone.
  if (orders->AnySelected(selected) && selected >= 0)
    placer->SetEntityIdentifier(orders->GetOrder(selected)->GetEI()->GetEntityIdentifier());
  else
    placer->SetEntityIdentifier({});
  Load();
}

}  // namespace halyard
