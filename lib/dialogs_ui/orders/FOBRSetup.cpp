/*
 * Edits a report's HL7 segments and its body in one dialog, working on an editing model of the
 * form's own. Most entries copy segments from the caller's model into that model, load the
 * controls, run the dialog and, only after OK, save and copy the result back;
 * ShowSimpleMessageForEditing instead attaches the form's model to the caller's message. The
 * presenter takes the decisions and the form supplies the widgets, dialogs and values it works
 * with. The body is shown either by the HTML viewer or by the rich-text editor, and SetViewControl
 * changes between them, handing edited text to the model before the editor goes.
 */
#include "dialogs_ui/orders/FOBRSetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryFile>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <string>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebFormManager.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/images/FImageLoader.h"
#include "dialogs_ui/lookups/AttachData.h"
#include "dialogs_ui/orders/OBRSetupPrinter.h"
#include "dialogs_ui/orders/OBRSetupReceived.h"
#include "dialogs_ui/providers/FraXCNListEdit.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "dialogs_ui/records/FraSmallPIDEditor.h"
#include "dialogs_ui/spelling/dmAddictSpell.h"
#include "dialogs_ui/spelling/ebSpellDialog.h"
#include "editing/EHRObjectIntf.h"
#include "editing/HL7EditingModel.h"
#include "editing/SpellCheckerIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "html/style/UDisplayImages.h"
#include "html_ui/HTMLPanelWidgets.h"
#include "htmlview_ui/HTMLView.h"
#include "platform/Paths.h"
#include "platform/StoreFile.h"
#include "repository_ui/ReportShortcutText.h"
#include "repository_ui/ReportTitleComboBox.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "store/IniFiles.h"
#include "ui/ClientErrHnd.h"
#include "ui/DPIUtil.h"
#include "ui/PlainText.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace fobr_setup {

// The single value this form keeps in its toolbar section: the dock window's saveState bytes as
// base64 text.
constexpr const char* kToolbarStateKey = "State";
// The status event the main program's status clients take as "an editing form is active".
constexpr int kOBRSetupActivatedStatusEvent = 18;

// The buddy link makes the letter after '&' a shortcut that moves the focus to the control:
// "C&opies to" answers to Alt+O. Without a buddy the label would show the ampersand as plain text.
QLabel* Caption(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = NewPlainLabel(QString::fromUtf8(text), parent);
  label->setBuddy(buddy);
  return label;
}

// Every segment the entries copy, in one place.
struct TSegmentCopy {
  // The entries fill this by position, so the order of the fields is part of every such list:
  // {false, true, true, true, false, true} copies PID, PV1, OBR and EHR and leaves MSH and ORC.
  // Moving a field, or adding one before the end, changes what those lists mean without an error
  // from the compiler.
  bool MSH = false, PID = false, PV1 = false, OBR = false, ORC = false, EHR = false;
};

// A flag that is off leaves the target's segment as it was. A flag that is on hands over whatever
// the source's getter returns, with no null check on the way.
void CopySegments(THL7EditingModel& from, THL7EditingModel& to, const TSegmentCopy& copy) {
  if (copy.MSH) to.SetMSH(from.MSH());
  if (copy.PID) to.SetPID(from.PID());
  if (copy.PV1) to.SetPV1(from.PV1());
  if (copy.OBR) to.SetOBR(from.OBR());
  if (copy.ORC) to.SetORC(from.ORC());
  if (copy.EHR) to.SetEHRObject(from.EHRObject());
}

// Writes into the first abnormal-flag slot, and only when the model has a simple OBX. It never
// takes a flag away, so the callers run it only for a ticked box, after the OBX itself has been
// handed over.
void SetAbnormalFlag(THL7EditingModel& model) {
  if (const TRef<IOBX> obx = model.OBX_Simple()) obx->SetAbnormal_Flags(0, "A");
}

// Cuts a coded value at the first '^', the HL7 component separator: "A^B^C" gives "A" and "^B"
// gives an empty string. Without a separator find returns npos, and substr then keeps the whole
// text.
std::string FirstComponent(const std::string& text) {
  return text.substr(0, text.find('^'));
}

// Stops an entry with the caller's own message text before a form is built or the pointer is
// followed.
void RequireModel(THL7EditingModel* model, const char* text) {
  if (!model) throw EAssertionFailed(text);
}

}  // namespace fobr_setup

using namespace fobr_setup;

// The steps build on each other. The presenter takes the model and the form by reference, so the
// model is made first; BuildToolbar ends in UpdateActions, which asks the presenter and reads the
// attachment list, so both must exist by then; RestoreToolbarState needs the toolbar it is to
// place. PastHistoryEditor is read here as well, through SetAllowEHREditing.
TfrmOBRSetup::TfrmOBRSetup(QWidget* owner) : QDialog(owner) {
  setObjectName(kOBRSetupFormName);
  setWindowTitle(kOBRSetupCaption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  HL7Model = std::make_unique<THL7EditingModel>();
  RzErrorHandler = new TRzErrorHandler(this);
  RzErrorHandler->SetCaption(kValidationErrorCaption);
  RzErrorHandler->SetOKCaption("OK");
  RzErrorHandler->SetCancelCaption("Cancel");
  RzErrorHandler->SetProceedCaption("Proceed");
  HL7Model->SetErrorHandler(RzErrorHandler);
  FPresenter = std::make_unique<TOBRSetupPresenter>(*HL7Model, *this);
  BuildWidgets();
  BindControls();
  BuildToolbar();
  RestoreToolbarState();
  SetAllowEHREditing(FPresenter->Services().AllowPastHistoryEditing());
  const bool showID = FPresenter->Services().ShowProviderIDInXCN();
  XCN_Ordering_Provider->SetShowProviderID(showID);
  FraXCNList1->SetShowProviderID(showID);
  DoctorResponsibleEdit->SetShowOtherDesignation(true);
  DoctorResponsibleEdit->SetShowProviderID(true);
  ExaminationDateEdit->SetHL7MaximumMask("YYYYMMDDHHNN");
  RequestDateEdit->SetHL7MaximumMask("YYYYMMDDHHNN");
  // Clearing the patient fields also takes the PID out of the model, so the former patient does
  // not stay behind the empty controls. Index -1 means that no sex is chosen, which differs from
  // choosing the first item.
  fraSmallPIDEditor1->OnFieldsCleared = [this](QObject*) {
    fraSmallPIDEditor1->edSex->setCurrentIndex(-1);
    HL7Model->SetPID(nullptr);
  };
  fraSmallPIDEditor1->OnPatientAssigned = [this](QObject*) { FPresenter->OnPatientAssigned(); };
  if (FPresenter->HomeIsTolvane()) {
    FPresenter->Services().SetForceNotForRelease(false);
    if (!FPresenter->Services().CanSendMedicalReports()) {
      Inform(kNoSendingPermissions);
      // Without the permission the form still opens for reading, but accepting is off by every
      // route: the F6 key and actAcceptFormExecute both look at this same enabled state.
      actAcceptForm->setEnabled(false);
    }
  }
  try {
    if (const TRef<IFramework> framework = Framework())
      if (const TRef<IebSettings> settings = framework->Settings()) {
        TQtFormGeometry geometry(*this, kOBRSetupFormName);
        // The answer is kept for Centre: a restored place is left alone there, while a form
        // without one is centred over its owner.
        FPlaceRestored = settings->RestoreForm(geometry);
      }
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // A store that cannot give the placement leaves the default one.
  }
  FrmClient1 = std::make_unique<TFrmClient>(this);
  FrmClient1->SetDisplayName(kOBRSetupWindowListName);
  FrmClient1->OnCloseRequested = [this](TFrmClient*) {
    // A refused close stays refused; the window list goes on.
    ReportedDialogAction([this] {
      if (!CloseRequested()) throw EAbort("");
    });
  };
  FrmClient1->Loaded();
  // The order-number button follows the patient's name and date of birth as they are typed.
  auto* refresh = new QTimer(this);
  // UpdateActions runs twice a second for as long as the form lives, so it has to stay cheap. A
  // change in the patient fields can take up to half a second to reach the button. The timer is a
  // child of the form and ends with it.
  refresh->setInterval(500);
  connect(refresh, &QTimer::timeout, this, [this] { UpdateActions(); });
  refresh->start();
}

// The order matters. The window-list client goes first because its callback points at this form,
// and the toolbar state is read while the dock still exists. C++ destroys members before the
// QWidget base deletes child widgets, so bound controls left to Qt would outlive HL7Model; that is
// why editor, viewer and pnlDetails are deleted by hand. The images go after the viewer that asks
// for them.
TfrmOBRSetup::~TfrmOBRSetup() {
  FrmClient1.reset();
  HL7Model->SetOnSelectPIDFromMultiplePatients(nullptr);
  SaveToolbarState();
  // An exception that leaves a destructor ends the program, so a settings store that fails here
  // costs the saved placement and nothing more.
  try {
    if (const TRef<IFramework> framework = Framework())
      if (const TRef<IebSettings> settings = framework->Settings()) {
        TQtFormGeometry geometry(*this, kOBRSetupFormName);
        settings->SaveForm(geometry);
      }
  } catch (const std::exception&) {
  }
  // The editor and the viewer go before the model they are bound to.
  delete HL7RichText;
  HL7RichText = nullptr;
  delete HTMLViewer;
  HTMLViewer = nullptr;
  delete pnlDetails;
  pnlDetails = nullptr;
  FreeImages();
  // The handler is a child of the form and is deleted by the base class later than the model, so
  // the two are parted while both still exist.
  HL7Model->SetErrorHandler(nullptr);
}

// Builds three stacked parts: the details, the report body and the button bar. The body has the
// stretch factor and takes the height that is left. The controls that BindControls ties to the
// model are all children of pnlDetails, which lets the destructor remove them with one delete; a
// new bound control belongs there too. Object names are set throughout, and for the toolbar the
// saved state depends on them.
void TfrmOBRSetup::BuildWidgets() {
  auto* root = new QVBoxLayout(this);
  pnlDetails = new QWidget(this);
  pnlDetails->setObjectName("pnlDetails");
  auto* details = new QGridLayout(pnlDetails);
  details->setContentsMargins(0, 0, 0, 0);

  fraSmallPIDEditor1 = new TfraSmallPIDEditor(pnlDetails);
  fraSmallPIDEditor1->setObjectName("fraSmallPIDEditor1");
  fraSmallPIDEditor1->SetCheckPatientAlerts(false);
  details->addWidget(fraSmallPIDEditor1, 0, 0, 1, 4);

  auto* visit = new QHBoxLayout();
  // The member names mislead here: HL7LookupComboBox2 is the Patient Class box, while
  // PatientClassLookup is the Financial Class box. The captions below and the field names in
  // BindControls agree on this.
  HL7LookupComboBox2 = new THL7LookupComboBox(pnlDetails);
  HL7LookupComboBox2->setObjectName("HL7LookupComboBox2");
  PatientClassLookup = new THL7LookupComboBox(pnlDetails);
  PatientClassLookup->setObjectName("PatientClassLookup");
  cbxConfidential = new THL7CheckBox(pnlDetails);
  cbxConfidential->setObjectName("cbxConfidential");
  cbxConfidential->setText("Confidential &Report");
  visit->addWidget(Caption("Patient &Class", HL7LookupComboBox2, pnlDetails));
  visit->addWidget(HL7LookupComboBox2, 1);
  visit->addWidget(Caption("Financ&ial Class", PatientClassLookup, pnlDetails));
  visit->addWidget(PatientClassLookup, 1);
  visit->addWidget(cbxConfidential);
  details->addLayout(visit, 1, 0, 1, 4);

  auto* form = new QFormLayout();
  auto* addressee = new QHBoxLayout();
  XCN_Ordering_Provider = new TEditXCN(pnlDetails);
  XCN_Ordering_Provider->setObjectName("XCN_Ordering_Provider");
  XCN_Ordering_Provider->setToolTip("Use alter button to change");
  XCN_Ordering_Provider->SetXCNEditOptions({TXCNEditType::xLookupSTF, TXCNEditType::xLookupXCN,
                                            TXCNEditType::xAddSTF, TXCNEditType::xAddXCN,
                                            TXCNEditType::xEdit, TXCNEditType::xClear});
  // Room for two lines of text and 8 pixels for the frame: with a line height of 16 the limit is
  // 40 pixels.
  XCN_Ordering_Provider->setMaximumHeight(XCN_Ordering_Provider->fontMetrics().height() * 2 + 8);
  pnlOnline = NewPlainLabel(pnlDetails);
  pnlOnline->setObjectName("pnlOnline");
  // The width is fixed for the one word the label can show, so the row does not shift when
  // SetOnlineState empties it.
  pnlOnline->setFixedWidth(pnlOnline->fontMetrics().horizontalAdvance("Online") + 8);
  addressee->addWidget(XCN_Ordering_Provider, 1);
  addressee->addWidget(pnlOnline);
  form->addRow(Caption("&Addressed to", XCN_Ordering_Provider, pnlDetails), addressee);

  FraXCNList1 = new TFraXCNList(pnlDetails);
  FraXCNList1->setObjectName("FraXCNList1");
  FraXCNList1->SetSortedList(true);
  FraXCNList1->SetAllowSearchForInactiveProviders(false);
  FraXCNList1->setMinimumHeight(FraXCNList1->fontMetrics().height() * 4);
  // A few rows of copies; the report body takes the height that is left.
  FraXCNList1->setMaximumHeight(FraXCNList1->fontMetrics().height() * 7);
  form->addRow(Caption("C&opies to", FraXCNList1, pnlDetails), FraXCNList1);

  pnlPatientConsentUpload = new QWidget(pnlDetails);
  pnlPatientConsentUpload->setObjectName("pnlPatientConsentUpload");
  auto* consent = new QHBoxLayout(pnlPatientConsentUpload);
  consent->setContentsMargins(0, 0, 0, 0);
  lblPatientConsent = NewPlainLabel(pnlPatientConsentUpload);
  lblPatientConsent->setTextFormat(Qt::PlainText);
  lblPatientConsent->setObjectName("lblPatientConsent");
  cbDoNotUploadMyHR = new QCheckBox("Do Not Upload To My Health Record", pnlPatientConsentUpload);
  cbDoNotUploadMyHR->setObjectName("cbDoNotUploadMyHR");
  // A tick means no upload, so the form starts on the side of not uploading. The panel stays
  // hidden until SetUploadBoxVisible shows it; the presenter's set-up for it runs on first show.
  cbDoNotUploadMyHR->setChecked(true);
  consent->addWidget(lblPatientConsent, 1);
  consent->addWidget(cbDoNotUploadMyHR);
  pnlPatientConsentUpload->setVisible(false);
  form->addRow(pnlPatientConsentUpload);

  auto* dates = new QHBoxLayout();
  RequestDateEdit = new THL7DateEdit(pnlDetails);
  RequestDateEdit->setObjectName("RequestDateEdit");
  ExaminationDateEdit = new THL7DateEdit(pnlDetails);
  ExaminationDateEdit->setObjectName("ExaminationDateEdit");
  dates->addWidget(RequestDateEdit, 1);
  dates->addWidget(Caption("&Observation Date", ExaminationDateEdit, pnlDetails));
  dates->addWidget(ExaminationDateEdit, 1);
  form->addRow(Caption("Re&quest Date", RequestDateEdit, pnlDetails), dates);

  auto* numbers = new QHBoxLayout();
  OrderNumberEdit = new THL7Edit(pnlDetails);
  OrderNumberEdit->setObjectName("OrderNumberEdit");
  OrderNumberEdit->setReadOnly(true);
  actOrderNumber = new QAction(QString::fromUtf8("\u2026"), this);
  actOrderNumber->setObjectName("actOrderNumber");
  auto* PngSpeedButton1 = new QToolButton(pnlDetails);
  PngSpeedButton1->setObjectName("PngSpeedButton1");
  PngSpeedButton1->setDefaultAction(actOrderNumber);
  edLabNo = new THL7Edit(pnlDetails);
  edLabNo->setObjectName("edLabNo");
  edLabNo->setReadOnly(true);
  numbers->addWidget(OrderNumberEdit, 1);
  numbers->addWidget(PngSpeedButton1);
  form->addRow(Caption("Request Order &Number", OrderNumberEdit, pnlDetails), numbers);
  // A row of its own, at least as wide as its number: a laboratory's number is read whole.
  form->addRow(Caption("Full Lab No", edLabNo, pnlDetails), edLabNo);
  // The style turns the text width plus 8 pixels into the size of a whole line edit, frame
  // included, and that becomes the minimum width. It is worked out again at each change, so a
  // shorter number lets the field shrink. Putting the cursor at 0 shows the number from its
  // beginning, because setting a text leaves the cursor at the end.
  connect(edLabNo, &QLineEdit::textChanged, edLabNo, [this](const QString& text) {
    QStyleOptionFrame frame;
    frame.initFrom(edLabNo);
    const QSize wanted = edLabNo->style()->sizeFromContents(
        QStyle::CT_LineEdit, &frame,
        QSize(edLabNo->fontMetrics().horizontalAdvance(text) + 8, edLabNo->height()), edLabNo);
    edLabNo->setMinimumWidth(wanted.width());
    edLabNo->setCursorPosition(0);
  });

  DoctorResponsibleEdit = new THL7XCNComboBox(pnlDetails);
  DoctorResponsibleEdit->setObjectName("DoctorResponsibleEdit");
  DoctorResponsibleEdit->SetSorted(true);
  form->addRow(Caption("&From", DoctorResponsibleEdit, pnlDetails), DoctorResponsibleEdit);

  auto* title = new QHBoxLayout();
  cbReportTitle = new TReportTitleComboBox(pnlDetails);
  cbReportTitle->setObjectName("cbReportTitle");
  cbxDiagSection = new THL7LookupComboBox(pnlDetails);
  cbxDiagSection->setObjectName("cbxDiagSection");
  title->addWidget(cbReportTitle, 2);
  title->addWidget(Caption("&Clinical Area", cbxDiagSection, pnlDetails));
  title->addWidget(cbxDiagSection, 1);
  form->addRow(Caption("Report T&itle", cbReportTitle, pnlDetails), title);
  details->addLayout(form, 2, 0, 1, 4);

  auto* boxes = new QHBoxLayout();
  cbxEditable = new QCheckBox("Editable", pnlDetails);
  cbxEditable->setObjectName("cbxEditable");
  cbxForEditing = new QCheckBox("For Approval before delivered", pnlDetails);
  cbxForEditing->setObjectName("cbxForEditing");
  cbxAbnormal = new QCheckBox("Abnormal Result", pnlDetails);
  cbxAbnormal->setObjectName("cbxAbnormal");
  // Hidden unless an entry asks for it; the urgent box below appears only once SetController is
  // given a controller.
  cbxAbnormal->setVisible(false);
  cbxUrgentResult = new QCheckBox("Urgent Result", pnlDetails);
  cbxUrgentResult->setObjectName("cbxUrgentResult");
  cbxUrgentResult->setVisible(false);
  pnlEHREditing = new QWidget(pnlDetails);
  pnlEHREditing->setObjectName("pnlEHREditing");
  auto* ehr = new QHBoxLayout(pnlEHREditing);
  ehr->setContentsMargins(0, 0, 0, 0);
  actEditEHRData = new QAction("EHR", this);
  actEditEHRData->setObjectName("actEditEHRData");
  auto* btnEHR = new QToolButton(pnlEHREditing);
  btnEHR->setObjectName("btnEHR");
  btnEHR->setDefaultAction(actEditEHRData);
  ehr->addWidget(btnEHR);
  boxes->addWidget(cbxEditable);
  boxes->addWidget(cbxForEditing);
  boxes->addWidget(cbxAbnormal);
  boxes->addWidget(cbxUrgentResult);
  boxes->addStretch(1);
  boxes->addWidget(pnlEHREditing);
  details->addLayout(boxes, 3, 0, 1, 4);
  root->addWidget(pnlDetails);

  pnlSimpleEdit = new QWidget(this);
  pnlSimpleEdit->setObjectName("pnlSimpleEdit");
  pnlSimpleEdit->setMinimumHeight(250);
  auto* body = new QVBoxLayout(pnlSimpleEdit);
  body->setContentsMargins(0, 0, 0, 0);
  pnlEditDock = new QMainWindow(pnlSimpleEdit);
  pnlEditDock->setObjectName("pnlEditDock");
  // A QMainWindow is a window of its own by default. The Qt::Widget flag embeds it in the body
  // panel, where it gives the toolbar its docking areas and holds the editor or viewer as central
  // widget.
  pnlEditDock->setWindowFlags(Qt::Widget);
  body->addWidget(pnlEditDock, 1);
  pnlAttachments = new QWidget(pnlSimpleEdit);
  pnlAttachments->setObjectName("pnlAttachments");
  auto* attachments = new QVBoxLayout(pnlAttachments);
  attachments->setContentsMargins(0, 0, 0, 0);
  attachments->addWidget(NewPlainLabel(" Attachments:", pnlAttachments));
  listAttachments = new QListWidget(pnlAttachments);
  listAttachments->setObjectName("listAttachments");
  listAttachments->setViewMode(QListView::ListMode);
  listAttachments->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With this policy Qt builds the right-click menu from the actions added to the list, so adding
  // actRemoveAttachment to it further down is all the menu needs.
  listAttachments->setContextMenuPolicy(Qt::ActionsContextMenu);
  attachments->addWidget(listAttachments);
  pnlAttachments->setVisible(false);
  body->addWidget(pnlAttachments);
  root->addWidget(pnlSimpleEdit, 1);

  actAcceptForm = new QAction("&OK", this);
  actAcceptForm->setObjectName("actAcceptForm");
  actCancelForm = new QAction("&Cancel", this);
  actCancelForm->setObjectName("actCancelForm");
  ebButtons1 = new TebButtons(this);
  ebButtons1->setObjectName("ebButtons1");
  ebButtons1->SetAddButton(false);
  ebButtons1->SetDeleteButton(false);
  ebButtons1->SetOKButton(true);
  ebButtons1->SetCancelButton(true);
  ebButtons1->SetDefaultButton(false);
  ebButtons1->SetOK_Caption("&OK");
  ebButtons1->SetButtonAction(TebButtons::biOK, actAcceptForm);
  ebButtons1->SetButtonAction(TebButtons::biCancel, actCancelForm);
  // The bar has no layout of its own: its height is kept when the form is made small.
  ebButtons1->setMinimumHeight(ebButtons1->sizeHint().height());
  root->addWidget(ebButtons1);

  actRemoveAttachment = new QAction("Remove", this);
  actRemoveAttachment->setObjectName("actRemoveAttachment");
  listAttachments->addAction(actRemoveAttachment);

  // Qt does not support exceptions thrown out of a slot into its event loop. Work that may throw,
  // such as validation, lookups and file access, is therefore run through ReportedDialogAction.
  connect(actAcceptForm, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actAcceptFormExecute(); }); });
  connect(actCancelForm, &QAction::triggered, this, [this] { actCancelFormExecute(); });
  connect(actOrderNumber, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actOrderNumberExecute(); }); });
  connect(actRemoveAttachment, &QAction::triggered, this, [this] { actRemoveAttachmentExecute(); });
  connect(actEditEHRData, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actEditPastHistoryExecute(); }); });
  connect(cbxForEditing, &QCheckBox::clicked, this, [this] { cbxForEditingClick(); });
  // The boxes use clicked and not toggled. Qt sends clicked only for the person's own action, so
  // the setChecked calls in SetViewControl do not come back into cbxEditableClick and change the
  // view again.
  connect(cbxEditable, &QCheckBox::clicked, this, [this] { cbxEditableClick(); });
  connect(cbxAbnormal, &QCheckBox::clicked, this, [this] { cbxEditableClick(); });
  connect(cbxUrgentResult, &QCheckBox::clicked, this, [this] { cbxEditableClick(); });
  connect(cbDoNotUploadMyHR, &QCheckBox::clicked, this, [this] { FPresenter->UploadBoxClicked(); });
  connect(listAttachments, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  cbReportTitle->OnAfterItemSelected = [this] { FPresenter->TitleChosen(); };
  XCN_Ordering_Provider->SetOnXCNChanged([this](QObject*) { FPresenter->AddresseeChanged(); });
  XCN_Ordering_Provider->setAcceptDrops(true);
  // Filters go on the edit and on its viewport, because in a Qt scroll area drag and drop events
  // arrive at the viewport while keys and focus belong to the widget itself.
  FAddresseeFilter.Install(XCN_Ordering_Provider, this);
  FAddresseeViewportFilter.Install(XCN_Ordering_Provider->viewport(), this);
  PatientClassLookup->setFocus();
}

// Ties each control to one segment and field of the form's own model, after which Load fills the
// controls and Save collects them. A field name is a path as text, such as
// "Placer_Order_No.EntityIdentifier", so the compiler does not notice a wrong one.
void TfrmOBRSetup::BindControls() {
  THL7EditingModel* model = HL7Model.get();
  // A generic lambda, because the controls have no common type here; it needs only that each has
  // these three setters.
  auto bind = [model](auto* control, THL7SegmentType segment, const char* field) {
    control->SetHL7Model(model);
    control->SetHL7Segment(segment);
    control->SetHL7Fieldname(field);
  };
  bind(cbxConfidential, THL7SegmentType::sPV1, "VIP_Indicator");
  cbxConfidential->SetHL7CheckedValue("V1");
  cbxConfidential->SetHL7UncheckedValueCanBeEmpty(true);
  cbxConfidential->SetHL7UncheckedValue("");
  fraSmallPIDEditor1->SetHL7Model(model);
  HL7LookupComboBox2->SetHL7Table(4);
  bind(HL7LookupComboBox2, THL7SegmentType::sPV1, "Patient_Class");
  PatientClassLookup->SetHL7Table(64);
  bind(PatientClassLookup, THL7SegmentType::sPV1, "Financial_Class.Financial_Class[0]");
  bind(XCN_Ordering_Provider, THL7SegmentType::sOBR, "Ordering_Provider");
  bind(FraXCNList1, THL7SegmentType::sOBR, "Result_Copies_To_List");
  bind(RequestDateEdit, THL7SegmentType::sOBR, "Request_Date");
  bind(ExaminationDateEdit, THL7SegmentType::sOBR, "Observation_Date");
  bind(OrderNumberEdit, THL7SegmentType::sOBR, "Placer_Order_No.EntityIdentifier");
  DoctorResponsibleEdit->SetHL7XCNSource(TXCNComboBoxOption::xcncbxPractice);
  bind(DoctorResponsibleEdit, THL7SegmentType::sOBR, "Principle_Result_Interpeter_Name");
  bind(edLabNo, THL7SegmentType::sOBR, "Filler_Order_No.EntityIdentifier");
  cbxDiagSection->SetHL7Table(74);
  bind(cbxDiagSection, THL7SegmentType::sOBR, "Diagnostic_Serv_Sect_ID");

  // The rules themselves are static functions of the presenter; the form only supplies the current
  // value. Passing Addressee() and not the raw text makes a blank edit count as no addressee.
  // Without a handler there is nowhere to report to, and the check is skipped.
  XCN_Ordering_Provider->SetHL7Validate(
      [this](QObject*, TRzErrorHandler* handler, const std::string&) {
        if (handler)
          TOBRSetupPresenter::ValidateAddressee(*handler, Addressee(), FPresenter->HomeIsTolvane());
      });
  FraXCNList1->SetHL7Validate([this](QObject*, TRzErrorHandler* handler) {
    if (handler) TOBRSetupPresenter::ValidateCopies(*handler, FraXCNList1->XCNList());
  });
  ExaminationDateEdit->SetHL7Validate(
      [](QObject*, TRzErrorHandler* handler, const std::string& text) {
        if (handler) TOBRSetupPresenter::ValidateReportDate(*handler, text);
      });
  RequestDateEdit->SetHL7Validate([](QObject*, TRzErrorHandler* handler, const std::string& text) {
    if (handler) TOBRSetupPresenter::ValidateRequestDate(*handler, text);
  });
  DoctorResponsibleEdit->SetHL7Validate(
      [this](QObject*, TRzErrorHandler* handler, const std::string&) {
        if (handler) TOBRSetupPresenter::ValidateAuthor(*handler, Author());
      });
  // A load can bring in another addressee, so the online mark is worked out again after each one.
  HL7Model->SetAfterLoad([this](TObject&) { FPresenter->CheckTargetXCNOnlineStatus(); });
}

// Merges one value into the settings file: read what is there now, change the toolbar value, then
// write the whole. Working from the text just read, and not from what was read when the form
// opened, keeps settings saved by others in the meantime.
void WriteOBRToolbarState(const std::string& iniPath, const std::string& state) {
  // The file is read again at each save, so that the person's other sections are kept; what the
  // reader leaves out of it (comments, lines before the first section) is kept beside it.
  TStoreFile file(iniPath, "TfrmOBRSetup.SaveToolbarState");
  TMemIniFile ini;
  ini.SetText(file.Read());
  if (ini.LinesLeftOut() > 0)
    file.LeftOut(std::to_string(ini.LinesLeftOut()) + " lines that are no setting left out");
  ini.WriteString(kToolbarSection, fobr_setup::kToolbarStateKey, state);
  if (!file.BeforeSave()) return;  // told once; the toolbar keeps its place for the session
  // The object was filled from text and gets its file name only here. The false keeps the values
  // in memory, the new state among them, instead of loading the file again.
  ini.Rename(iniPath, false);
  ini.UpdateFile();
}

// Scales to a percentage and rounds before comparing. With a design value of 96, a screen of 144
// gives exactly 150 and keeps the small pictures; 145 gives 151.04, rounded to 151, and takes the
// large ones.
bool OBRSetupToolbarTakesLargeImages(int pixelsPerInch) {
  return std::lround(pixelsPerInch * 100.0 / TDPIUtil::kDesignDPI) > 150;
}

void TfrmOBRSetup::BuildToolbar() {
  tbEditReport = new QToolBar("Edit Options", pnlEditDock);
  // QMainWindow's saveState and restoreState recognise a toolbar by its object name. A changed
  // name makes states saved earlier lose their effect on this toolbar.
  tbEditReport->setObjectName("tbEditReport");
  pnlEditDock->addToolBar(Qt::RightToolBarArea, tbEditReport);
  // The action pointer comes in by reference: the toolbar creates and owns the action, and the
  // member is set to it. The members must therefore not be deleted elsewhere.
  auto add = [this](QAction*& action, const char* caption, const char* name) {
    action = tbEditReport->addAction(caption);
    action->setObjectName(name);
  };
  add(actBold, "Bold", "actBold");
  add(actOpen, "Open File", "actOpen");
  add(actSpellcheck, "Spell check", "actSpellcheck");
  add(actSaveas, "Save As", "actSaveas");
  actSaveas->setToolTip("Save document as a file");
  add(actRtfPrint, "RTF Print", "actRtfPrint");
  add(actCopy, "Copy", "actCopy");
  add(actPaste, "Paste", "actPaste");
  add(actCut, "Cut", "actCut");
  add(actTheosaurus, "Theosaurus", "actTheosaurus");
  add(actLiveSpelling, "Spell as you go", "actLiveSpelling");
  actLiveSpelling->setCheckable(true);
  // Set before the toggled handler is connected, so nothing runs yet. The tick is a wish that
  // MakeEditor reads when it has an editor to apply it to.
  actLiveSpelling->setChecked(true);
  add(actAddImages, "Add Images", "actAddImages");
  actAddImages->setToolTip("Add or edit Images");
  add(tbItemAddPDF, "Add PDF", "tbItemAddPDF");
  tbItemAddPDF->setVisible(false);
  add(actPrint, "Print", "actPrint");
  tbEditReport->setVisible(false);
  // The large toolbar pictures only above 150 % (144 pixels per inch still takes the small).
  const int extent = OBRSetupToolbarTakesLargeImages(DPIUtil().DPI()) ? 32 : 16;
  tbEditReport->setIconSize(QSize(extent, extent));
  connect(actBold, &QAction::triggered, this, [this] { actBoldExecute(); });
  connect(actOpen, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actOpenExecute(); }); });
  connect(actSaveas, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actSaveasExecute(); }); });
  connect(actRtfPrint, &QAction::triggered, this, [this] { actRtfPrintExecute(); });
  connect(actSpellcheck, &QAction::triggered, this, [this] { actSpellcheckExecute(); });
  connect(actTheosaurus, &QAction::triggered, this, [this] {
    if (HL7RichText) TdmAddictSpell::Singleton().Lookup(HL7RichText);
  });
  // Without an editor only the tick changes, and MakeEditor acts on it later. With one, the live
  // check is switched on or off for that editor at once.
  connect(actLiveSpelling, &QAction::toggled, this, [this](bool on) {
    if (!HL7RichText) return;
    if (on)
      TdmAddictSpell::Singleton().AddLiveControl(HL7RichText);
    else
      TdmAddictSpell::Singleton().RemoveLiveControl(HL7RichText);
  });
  connect(actCopy, &QAction::triggered, this, [this] {
    if (HL7RichText) HL7RichText->copy();
  });
  connect(actCut, &QAction::triggered, this, [this] {
    if (HL7RichText) HL7RichText->cut();
  });
  connect(actPaste, &QAction::triggered, this, [this] {
    if (HL7RichText) HL7RichText->paste();
  });
  connect(actAddImages, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actAddImagesExecute(); }); });
  connect(tbItemAddPDF, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { tbItemAddPDFClick(); }); });
  connect(actPrint, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actPrintExecute(); }); });
  // Comes last because it sets the enabled state of actions made above; an earlier call would meet
  // pointers not yet set.
  UpdateActions();
}

std::string TfrmOBRSetup::ToolbarIniPath() {
  return ConfigHome() + "/halyard/" + kToolbarIniName;
}

// Must run after BuildToolbar, since restoreState can only place toolbars that are already there.
// An empty value means that nothing was saved yet and leaves the toolbar on the right.
void TfrmOBRSetup::RestoreToolbarState() {
  try {
    TMemIniFile ini(ToolbarIniPath());
    const std::string state = ini.ReadString(kToolbarSection, kToolbarStateKey, "");
    if (!state.empty())
      pnlEditDock->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // An unreadable file leaves the toolbar where it is made.
  }
}

// The destructor calls this, so a failure must not get out. The folder is made first because on a
// first run it may not exist, and mkpath does no harm when it does.
void TfrmOBRSetup::SaveToolbarState() {
  RunWithoutRaising("TfrmOBRSetup.SaveToolbarState", [&] {
    QDir().mkpath(QString::fromStdString(ConfigHome() + "/halyard"));
    WriteOBRToolbarState(ToolbarIniPath(), pnlEditDock->saveState().toBase64().toStdString());
  });
}

// Derives every state afresh, so it can be called at any moment; the timer, a changed attachment
// selection and each view change do so. The Open action is missing from the editor group on
// purpose of its function: actOpenExecute brings up the editor itself. Live spelling needs both an
// editor and an available checker.
void TfrmOBRSetup::UpdateActions() {
  const bool editor = HL7RichText != nullptr;
  for (QAction* action :
       {actBold, actSpellcheck, actSaveas, actRtfPrint, actCopy, actPaste, actCut, actTheosaurus})
    action->setEnabled(editor);
  actLiveSpelling->setEnabled(editor && SpellChecker()->IsAvailable());
  actAddImages->setEnabled(FAllowImages);
  actRemoveAttachment->setEnabled(!listAttachments->selectedItems().isEmpty());
  actOrderNumber->setEnabled(FPresenter->OrderNumberEnabled());
}

// ---- Views of the body --------------------------------------------------------------------------

void TfrmOBRSetup::DestroyEditor(bool save) {
  // The editor exists only in the RTF view, so a second call does nothing. Saving comes before
  // deleting, and the spell checker is told to let go of the control while it still exists.
  // Passing false drops whatever has not yet been handed to the model.
  if (!HL7RichText) return;
  if (save) HL7RichText->SaveIfChanged();
  TdmAddictSpell::Singleton().RemoveLiveControl(HL7RichText);
  delete HL7RichText;
  HL7RichText = nullptr;
}

void TfrmOBRSetup::DestroyViewer() {
  delete HTMLViewer;
  HTMLViewer = nullptr;
}

// The image provider and panel factory are set before ReloadHTML, because the page asks for
// pictures and panels while it is being laid out. An older viewer must already be gone;
// SetViewControl sees to that.
void TfrmOBRSetup::MakeViewer() {
  HTMLViewer = new THTMLView(pnlEditDock);
  HTMLViewer->setObjectName("HTMLViewer");
  HTMLViewer->SetImageProvider(
      [this](const std::string& name) { return ResolveImageRequest(FImageStringList, name); });
  HTMLViewer->SetPanelFactory([this](const THTMLPanelBox& panel, QWidget* parent) {
    THTMLPanelSources sources;
    sources.RTFText = HL7Model->RTF();
    return CreateHTMLPanelWidget(panel, sources, parent);
  });
  pnlEditDock->setCentralWidget(HTMLViewer);
  ReloadHTML();
}

// Makes an editor on the model's OBX free-text field. The watch filters cover both widget and
// viewport, for the same reason as with the addressee. The dock takes ownership through
// setCentralWidget, yet DestroyEditor may still delete the editor, since Qt then removes it from
// its parent.
void TfrmOBRSetup::MakeEditor() {
  HL7RichText = new THL7RichText(pnlEditDock);
  HL7RichText->setObjectName("HL7RichText");
  HL7RichText->SetMasterRTF(true);
  HL7RichText->SetHL7Model(HL7Model.get());
  HL7RichText->SetHL7Segment(THL7SegmentType::sOBX);
  HL7RichText->SetHL7Fieldname("Freetext_value");
  HL7RichText->setAcceptDrops(true);
  FEditorFilter.Install(HL7RichText, this);
  FEditorViewportFilter.Install(HL7RichText->viewport(), this);
  // Loaded by hand, because an editor made after the model's last Load would otherwise open empty.
  HL7RichText->DoHL7Load();
  pnlEditDock->setCentralWidget(HL7RichText);
  const bool spelling = SpellChecker()->IsAvailable();
  actLiveSpelling->setEnabled(spelling);
  // When no checker is available the tick is taken away, so the toolbar does not show a live check
  // that is not running.
  if (!spelling) actLiveSpelling->setChecked(false);
  if (spelling && actLiveSpelling->isChecked())
    TdmAddictSpell::Singleton().AddLiveControl(HL7RichText);
}

// The list holds plain pointers to the streams of the last page, so they are freed before asHTML
// fills it again. The argument is evaluated before SetHTML begins, which means the new pictures
// are in place when the viewer asks for them.
void TfrmOBRSetup::ReloadHTML() {
  if (!HTMLViewer) return;
  FreeImages();
  HTMLViewer->SetHTML(HL7Model->asHTML(&FImageStringList, true));
}

// Brings the body into the wanted view. Asking for the current view returns at once, so a caller
// that wants the view rebuilt has to pass through vcNone. The new value is stored before the
// switch, which lets the vcWord case call this method again.
void TfrmOBRSetup::SetViewControl(TORUViewControl value) {
  if (value == FViewControl) return;
  FViewControl = value;
  switch (value) {
    case vcHTML:
      // The typed text goes into the model first, because MakeViewer renders the page from the
      // model straight away; in the other order the page would show the report without the last
      // changes.
      DestroyEditor(true);
      DestroyViewer();
      MakeViewer();
      cbxEditable->setChecked(false);
      tbEditReport->setVisible(false);
      tbItemAddPDF->setVisible(false);
      break;
    case vcRTF:
      DestroyViewer();
      if (!HL7RichText) MakeEditor();
      tbEditReport->setVisible(true);
      tbItemAddPDF->setVisible(FPresenter->Services().AttachPDFEnabled());
      cbxEditable->setChecked(true);
      break;
    // A passing state: the viewer is made, then the nested call finds FViewControl at vcWord,
    // removes that viewer and makes an editor. The view therefore ends as vcRTF, with the toolbar
    // shown and the Editable box ticked.
    case vcWord:
      DestroyEditor(true);
      DestroyViewer();
      MakeViewer();
      cbxEditable->setChecked(false);
      SetViewControl(vcRTF);
      break;
    case vcNone:
      DestroyViewer();
      DestroyEditor(true);
      break;
  }
  UpdateActions();
}

void TfrmOBRSetup::cbxEditableClick() {
  // The reload below refreshes the editor from the model: what was typed since the editor last
  // handed its text over goes into the model first, whether or not the click moved the focus.
  BeforeExitRTF();
  // The abnormal and urgent boxes share this slot. When the view already matches the Editable box,
  // the call returns at once, and such a click only stores the text and reloads the controls.
  SetViewControl(cbxEditable->isChecked() ? vcRTF : vcHTML);
  HL7Model->Load();
}

bool TfrmOBRSetup::EditPaneVisible() const {
  return FEditPaneVisible;
}

// Shows or hides the body and fits the form to what remains. It also sets the visibility of the
// Editable box, so an entry that wants that box hidden has to hide it after this call.
void TfrmOBRSetup::SetEditPaneVisible(bool value) {
  FEditPaneVisible = value;
  pnlSimpleEdit->setVisible(value);
  cbxEditable->setVisible(value);
  // Makes the layout take in the changed visibility now; the size hints read below would otherwise
  // still be those of the former state.
  layout()->activate();
  const QRect workArea =
      (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
  if (!value) {
    // The details only: as tall as they need.
    ResizeWithinScreen(*this, QSize(std::max(width(), sizeHint().width()), sizeHint().height()));
  } else {
    ResizeWithinScreen(*this, QSize(std::max(width(), minimumSizeHint().width()),
                                    std::max(height(), minimumSizeHint().height())));
    // A body of at least 250 pixels; the form grows to the work area less 100 when it is short.
    const int details = pnlDetails->sizeHint().height() + ebButtons1->sizeHint().height();
    // Example: details and buttons need 450, so the body asks for a form of more than 700. With a
    // height of 690 and a work area ending at 1079, both tests hold and the form grows to 979. At
    // a height of 720 it is left as it is.
    if (details + 250 >= height() && height() < workArea.bottom() - 100)
      ResizeWithinScreen(*this, QSize(width(), workArea.bottom() - 100));
  }
  Centre();
}

void TfrmOBRSetup::Centre() {
  const QRect workArea =
      (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
  if (isVisible()) {
    // Shown, the form keeps its column and is centred in the work area's height.
    const int frameTop = std::max(workArea.top(), (workArea.bottom() - frameGeometry().height()) / 2);
    // The shift is measured between frame tops but applied to geometry(), which leaves out the
    // title bar; moving by the difference keeps the two consistent. Example: work area bottom 1039
    // and frame height 640 give a top of 199, so a frame now at 300 moves up by 101.
    PlaceWithinScreen(*this, geometry().translated(0, frameTop - frameGeometry().top()));
    return;
  }
  // Before it shows, a form given its place by the settings keeps it, within the work area: the
  // place a person left it is where it opens again.
  if (FPlaceRestored) {
    ResizeWithinScreen(*this, size());
    return;
  }
  // Otherwise it goes over the window it belongs to (the middle of the work area when there is
  // none), all of it inside the work area.
  const QWidget* owner = parentWidget() ? parentWidget()->window() : DialogOwnerWindow();
  const QRect over = owner && owner != this && owner->isVisible() ? owner->frameGeometry() : workArea;
  CentreWithinScreen(*this, over.center());
}

// One callback for the whole program, returned by reference so that another part can set it. The
// constructor looks at it to decide on the EHR button, so it has to be set before a form is made.
TOBRSetupPastHistoryEditor& TfrmOBRSetup::PastHistoryEditor() {
  static TOBRSetupPastHistoryEditor editor;
  return editor;
}

void TfrmOBRSetup::SetAllowEHREditing(bool value) {
  FAllowEHREditing = value;
  // Without a past-history editor in the program there is nothing the button could open.
  const bool shown = value && static_cast<bool>(PastHistoryEditor());
  pnlEHREditing->setVisible(shown);
  actEditEHRData->setVisible(shown);
}

void TfrmOBRSetup::actEditPastHistoryExecute() {
  // Both conditions are tested again here, so the action does nothing even if it is triggered
  // while the button is hidden.
  if (!FAllowEHREditing || !PastHistoryEditor()) return;
  if (!HL7Model->isPIDValid()) {
    Inform(kEnterPatientFirst);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TRef<IEHRObject> ehr = HL7Model->EHRObject();
  QApplication::restoreOverrideCursor();
  if (!ehr) return;
  // The local reference keeps the object alive while the editor works on it.
  PastHistoryEditor()(*ehr);
}

void TfrmOBRSetup::SetController(ISimpleHL7Message* controller) {
  // The form keeps the plain pointer and does not own it, so the controller must outlive its use
  // here. InitialiseOnFirstShow passes it to the presenter, which means it has to be set before
  // the form is shown.
  FController = controller;
  cbxUrgentResult->setVisible(controller != nullptr);
}

// Hands typed text to the model and does nothing outside the RTF view, so callers need not ask
// which view is up.
void TfrmOBRSetup::BeforeExitRTF() {
  if (FViewControl == vcRTF && HL7RichText) HL7RichText->SaveIfChanged();
}

// ---- Boxes --------------------------------------------------------------------------------------

void TfrmOBRSetup::SetEditableBoxVisible(bool value) {
  cbxEditable->setVisible(value);
}
void TfrmOBRSetup::SetApprovalBoxVisible(bool value) {
  cbxForEditing->setVisible(value);
}
void TfrmOBRSetup::SetApprovalChecked(bool value) {
  cbxForEditing->setChecked(value);
}
bool TfrmOBRSetup::ApprovalChecked() const {
  return cbxForEditing->isChecked();
}
void TfrmOBRSetup::SetApprovalEnabled(bool value) {
  cbxForEditing->setEnabled(value);
}
void TfrmOBRSetup::SetAbnormalBoxVisible(bool value) {
  cbxAbnormal->setVisible(value);
}
bool TfrmOBRSetup::AbnormalBoxVisible() const {
  // isVisible would be false for as long as the form itself is not shown. isHidden tells whether
  // the box was hidden explicitly, which is the question here, and it answers correctly before the
  // first show.
  return !cbxAbnormal->isHidden();
}
bool TfrmOBRSetup::AbnormalChecked() const {
  return cbxAbnormal->isChecked();
}
bool TfrmOBRSetup::UrgentResultChecked() const {
  return cbxUrgentResult->isChecked();
}

void TfrmOBRSetup::SetOkCaption(const std::string& caption) {
  actAcceptForm->setText(QString::fromStdString(caption));
  ebButtons1->SetOK_Caption(QString::fromStdString(caption));
}

void TfrmOBRSetup::ApplyApprovalDefault(bool tolvaneRule) {
  // This can only hide the box. An entry that wants it back has to call SetApprovalBoxVisible.
  if (!FPresenter->ApprovalDefault(tolvaneRule)) cbxForEditing->setVisible(false);
}

void TfrmOBRSetup::cbxForEditingClick() {
  FPresenter->ApprovalClicked();
}

// ---- Editor -------------------------------------------------------------------------------------

void TfrmOBRSetup::EditorSetFreeText(const std::string& formattedText) {
  // The text is dropped when there is no editor, so the RTF view has to be set first. Saving at
  // once keeps model and editor in step, and a later change of view shows this text.
  if (!HL7RichText) return;
  HL7RichText->SetHL7FreeText(formattedText);
  HL7RichText->DoHL7Save();
}

// Replaces the whole content and, like the free-text setter, needs the editor to exist already.
// The cursor is put at the end so that typing continues after the report.
void TfrmOBRSetup::EditorSetRTF(const std::string& rtf) {
  if (!HL7RichText) return;
  HL7RichText->Clear();
  RTFToTextDocument(rtf, *HL7RichText->document());
  HL7RichText->moveCursor(QTextCursor::End);
  HL7RichText->DoHL7Save();
}

void TfrmOBRSetup::EditorReloadFromModel() {
  if (HL7RichText) HL7RichText->DoHL7Load();
}

// Read from the document and not from the model, so text not yet saved is included. Without an
// editor the result is empty.
std::string TfrmOBRSetup::EditorRTF() {
  return HL7RichText ? TextDocumentToRTF(*HL7RichText->document()) : std::string();
}

void TfrmOBRSetup::actBoldExecute() {
  if (!HL7RichText) return;
  QTextCharFormat format;
  // The weight at the cursor decides for the whole selection: if it is bold or heavier the
  // selection becomes normal, otherwise bold. Merging a format that carries only a weight leaves
  // font, size and colour as they are.
  const bool bold = HL7RichText->fontWeight() >= QFont::Bold;
  format.setFontWeight(bold ? QFont::Normal : QFont::Bold);
  HL7RichText->mergeCurrentCharFormat(format);
}

// ---- First show, activation, keys, closing ------------------------------------------------------

void TfrmOBRSetup::InitialiseOnFirstShow() {
  // The show event comes again each time the form is shown after being hidden. The mark is set
  // before the work starts, so a show during that work does not begin it a second time.
  if (fInitialized) return;
  fInitialized = true;
  const std::string reportCode = FPresenter->Services().ReportCode();
  const TRef<IOBR> obr = HL7Model->OBR();
  try {
    cbReportTitle->Load(obr ? obr->GetUniversal_Service_ID() : nullptr, FirstComponent(reportCode),
                        FPresenter->Services().ReportCodeName());
  } catch (const Exception&) {
    // Without the repository the box keeps what it shows; the title is checked on accept.
  }
  const TORUViewControl view = FViewControl;
  // SetViewControl ignores a request for the view it already has. Going through vcNone stores any
  // editor text, removes the old widget and has the view built again from the model. If the view
  // was vcNone already, both calls do nothing.
  SetViewControl(vcNone);
  SetViewControl(view);
  // Loaded after the view is rebuilt, so that the body is filled together with the other controls.
  HL7Model->Load();
  if (FViewControl == vcRTF && HL7RichText) {
    HL7RichText->setFocus();
    if (FIsForUserEdit) HL7RichText->moveCursor(QTextCursor::End);
  }
  if (TitleHasText() && SelectedTitle()) SetWindowListName(SelectedTitle()->GetText());
  FraXCNList1->SetEditorButtons(TEditorButtons::ebSimple);
  if (obr) {
    const TRef<IHL7XCN> first = obr->GetOrdering_Provider(0);
    const int family = HL7Model->Fieldvalues().IndexOfName("DOC_FAMILY");
    // An addressee without an ID number is looked up by the name found in the document. Full stops
    // and commas are removed from the family name: with DOC_FAMILY "Doe," and DOC_GIVEN "Jo" the
    // search text is "Doe Jo". Without a DOC_FAMILY value the addressee is left as it stands.
    if (first && first->GetIDNumber().empty() && family >= 0) {
      std::string text = HL7Model->Fieldvalues().ValueFromIndex(family);
      text.erase(
          std::remove_if(text.begin(), text.end(), [](char c) { return c == '.' || c == ','; }),
          text.end());
      XCN_Ordering_Provider->LookupSTFViaSearchString(text + " " +
                                                      HL7Model->Fieldvalues().Values("DOC_GIVEN"));
    }
  }
  // The presenter's checks come last because they look at the loaded segments and at an addressee
  // that the search above may just have filled in.
  FPresenter->CheckSender();
  FPresenter->CheckTargetXCNOnlineStatus();
  FPresenter->SetupMyHealthRecordCheckbox(FController);
  UpdateActions();
}

void TfrmOBRSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  InitialiseOnFirstShow();
  FPresenter->UpdateOkCaption();
}

void TfrmOBRSetup::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends this event when the window loses activation as well as when it gains it; only the
  // gain counts here. The caption is left alone until the first show, whose own handler updates
  // it.
  if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  if (!IsFrameworkStopped())
    if (const TRef<IStatusManager> manager = Framework()->StatusManager())
      manager->TriggerStatusEvent(kOBRSetupActivatedStatusEvent, std::string(), 1, nullptr);
  if (fInitialized) FPresenter->UpdateOkCaption();
}

// F6 stands for the accept action and is used up even when that action is disabled. Escape goes to
// the form's own cancel step, which tells modal from non-modal, where QDialog would treat both
// alike.
void TfrmOBRSetup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F6) {
    if (actAcceptForm->isEnabled()) actAcceptForm->trigger();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    actCancelFormExecute();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmOBRSetup::closeEvent(QCloseEvent* event) {
  // A non-modal form has no owner waiting for it, so closing frees it. deleteLater delays this
  // until control is back in the event loop, because the form is still handling this event. Modal
  // forms are held by their entries in a unique_ptr and must not free themselves.
  if (FIsNonModal) deleteLater();
  QDialog::closeEvent(event);
}

// Asks what to do with the report when the window list wants the form closed. Cancel is the
// default, and closing the question counts as Cancel too. Only that answer returns false, which
// the callback in the constructor turns into an EAbort.
bool TfrmOBRSetup::CloseRequested() {
  BringForward(*this);
  const auto answer = ShowPlainMessageBox(
      QMessageBox::Question, this, windowTitle(), kSaveThisReport,
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    actAcceptForm->trigger();
    return true;
  }
  if (answer == QMessageBox::No) {
    actCancelFormExecute();
    return true;
  }
  return false;
}

// ---- Accept and cancel --------------------------------------------------------------------------

bool TfrmOBRSetup::ValidateForm(bool silent) {
  return FPresenter->ValidateForm(silent, *RzErrorHandler);
}

void TfrmOBRSetup::ActivateOkButton() {
  if (QWidget* ok = ebButtons1->btnOKButton()) {
    ok->setFocus();
    // Leaving the editor already saves through the event filter. This call covers the case where
    // the focus change brings no such event.
    BeforeExitRTF();
  }
}

// Validates, then ends in one of two ways. A modal form closes with Accepted and leaves copying
// the result to the entry that waits in exec. A non-modal form is handed to the registered accept
// function, which has to do the storing and closing, since nothing here closes it.
void TfrmOBRSetup::actAcceptFormExecute() {
  if (!actAcceptForm->isEnabled()) return;
  try {
    ValidateForm(false);
  } catch (const EAbort&) {
    return;  // the form stays open with every value
  }
  if (FIsNonModal) {
    if (const TOBRSetupNonModalAccept& accept = OBRSetupNonModalAccept()) accept(*this);
    return;
  }
  accept();
}

void TfrmOBRSetup::actCancelFormExecute() {
  // Closing a non-modal form leads to closeEvent and so to its deletion; rejecting a modal one
  // ends exec and leaves the object to its entry.
  if (FIsNonModal)
    close();
  else
    reject();
}

bool TfrmOBRSetup::ExecModal() {
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  return exec() == QDialog::Accepted;
}

void TfrmOBRSetup::ShowNonModal() {
  // Set before the form is shown, because accept, cancel and closing all depend on it. From here
  // on the form deletes itself when it closes, so it must have been made with new and must not be
  // held by a smart pointer.
  FIsNonModal = true;
  setModal(false);
  show();
}

void TfrmOBRSetup::ShowAgain() {
  BringForward(*this);
}

// ---- Actions ------------------------------------------------------------------------------------

void TfrmOBRSetup::tbItemAddPDFClick() {
  FPresenter->AddPDF(FPDFAdded);
}

void TfrmOBRSetup::actRemoveAttachmentExecute() {
  FPresenter->RemoveSelectedAttachments();
}

void TfrmOBRSetup::actPrintExecute() {
  // The printout is made from the model, so the values in the controls have to be collected first.
  HL7Model->Save();
  HL7Model->ORUPrint(static_cast<std::uintptr_t>(winId()), true);
}

void TfrmOBRSetup::actOrderNumberExecute() {
  // The lookup works on the model: Save brings in the patient as typed, and Load afterwards shows
  // the order number that was found in its read-only field.
  HL7Model->Save();
  HL7Model->LookupPossibleOrderNumbers();
  HL7Model->Load();
}

void TfrmOBRSetup::actAddImagesExecute() {
  if (FAllowImages) TfrmImageLoader::AcquireImage(*HL7Model, false);
}

void TfrmOBRSetup::EditorDropFile(const std::string& fileName, bool& handled) {
  // Cleared first, so a file that is no image, or an insert that throws, reports false. The event
  // filter uses the answer to decide whether the file may still be loaded as text.
  handled = false;
  if (!TOBRSetupPresenter::IsImageFile(fileName)) return;
  TfrmImageLoader::InsertImage(*HL7Model, fileName);
  handled = true;
}

// ---- View: messages and files -------------------------------------------------------------------

void TfrmOBRSetup::Inform(const std::string& text) {
  ShowPlainMessageBox(QMessageBox::Information, this, windowTitle(), QString::fromStdString(text));
}

void TfrmOBRSetup::ShowError(const std::string& text) {
  ShowPlainMessageBox(QMessageBox::Critical, this, windowTitle(), QString::fromStdString(text));
}

// No is the default, and closing the box counts as No, so nothing is confirmed without a
// deliberate Yes.
bool TfrmOBRSetup::AskYesNo(const std::string& text) {
  return ShowPlainMessageBox(QMessageBox::Warning, this, windowTitle(),
                             QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) == QMessageBox::Yes;
}

std::string TfrmOBRSetup::ChoosePDFFile() {
  // A cancelled dialog gives an empty string, as it does in the two choosers for rich text;
  // callers take empty as no choice.
  return QFileDialog::getOpenFileName(this, QString(), QString(), "PDF Files (*.pdf)")
      .toStdString();
}

std::vector<std::string> TfrmOBRSetup::AttachmentCaptions() const {
  std::vector<std::string> captions;
  for (int row = 0; row < listAttachments->count(); ++row)
    captions.push_back(listAttachments->item(row)->text().toStdString());
  return captions;
}

std::vector<int> TfrmOBRSetup::SelectedAttachments() const {
  std::vector<int> rows;
  // Qt does not promise these in row order. Code that deletes by row has to start from the highest
  // one, because taking out row 1 turns row 3 into row 2.
  for (QListWidgetItem* item : listAttachments->selectedItems())
    rows.push_back(listAttachments->row(item));
  return rows;
}

void TfrmOBRSetup::AddAttachmentItem(const std::string& path, std::int64_t size) {
  TAttachData data(path);
  data.SetSize(static_cast<std::int32_t>(size));
  auto* item =
      new QListWidgetItem(QFileIconProvider().icon(QFileInfo(QString::fromStdString(path))),
                          QString::fromStdString(data.DisplayName()), listAttachments);
  // The line shows a display name, so the full path is kept in the item's data and repeated as
  // tooltip.
  item->setData(Qt::UserRole, QString::fromStdString(path));
  item->setToolTip(AsPlainText(QString::fromStdString(path)));
  pnlAttachments->setVisible(true);
  // The panel may have appeared just now; activating the layout makes the minimum height below
  // count it. The form only grows here and is never made smaller.
  layout()->activate();
  if (height() < minimumSizeHint().height())
    ResizeWithinScreen(*this, QSize(width(), minimumSizeHint().height()));
  // Shows up to three lines and scrolls beyond that. With a line height of 18 and a frame of 1,
  // one file gives 18 + 4 + 2 = 24 pixels, and five files give 54 + 4 + 2 = 60.
  listAttachments->setFixedHeight(listAttachments->sizeHintForRow(0) *
                                      std::min(listAttachments->count(), 3) +
                                  4 + 2 * listAttachments->frameWidth());
}

void TfrmOBRSetup::DeleteAttachmentItem(int index) {
  // takeItem removes the line from the list without freeing it, so it is deleted here. For a row
  // that does not exist it returns null, and deleting null does nothing.
  delete listAttachments->takeItem(index);
}

// ---- View: providers ----------------------------------------------------------------------------

TRef<IHL7XCN> TfrmOBRSetup::Addressee() {
  const TRef<IHL7XCN>& xcn = XCN_Ordering_Provider->XCN();
  // The control can still hold a provider after its text was wiped out. Blank text counts as no
  // addressee, so validation sees what the person sees.
  if (!xcn || XCN_Ordering_Provider->toPlainText().trimmed().isEmpty()) return nullptr;
  return xcn;
}

void TfrmOBRSetup::SetAddressee(const TRef<IHL7XCN>& xcn) {
  XCN_Ordering_Provider->SetXCN(xcn);
}

TRef<IHL7XCNList> TfrmOBRSetup::Copies() {
  return FraXCNList1->XCNList();
}

void TfrmOBRSetup::AppendCopy(const TRef<IHL7XCN>& xcn) {
  // Adds only when the list offers the editing interface, and does not touch the display;
  // RefreshCopies has to follow once the changes are done.
  if (const TRef<IXCNEdit> list = Supports<IXCNEdit>(FraXCNList1->XCNList())) list->Add(xcn);
}

bool TfrmOBRSetup::RemoveCopy(const TRef<IHL7XCN>& xcn) {
  return FraXCNList1->RemoveXCNAlreadyExist(xcn);
}

void TfrmOBRSetup::RefreshCopies() {
  FraXCNList1->RefreshContent();
  FraXCNList1->Changed();
}

TRef<IHL7XCN> TfrmOBRSetup::Author() {
  // A typed name that matches no entry has no index and therefore counts as no author, whatever
  // the box shows.
  if (DoctorResponsibleEdit->currentIndex() < 0) return nullptr;
  return DoctorResponsibleEdit->XCN();
}

bool TfrmOBRSetup::SelectAuthorByID(const std::string& idNumber) {
  return DoctorResponsibleEdit->SetPreferredIDNumberIfAvailable(idNumber);
}

void TfrmOBRSetup::SetOnlineState(int state) {
  FOnlineState = state;
  // Every state other than kOnlineYes leaves the label blank; the exact state stays in
  // FOnlineState.
  pnlOnline->setText(state == kOnlineYes ? "Online" : "");
  pnlOnline->setToolTip(AsPlainText(state == kOnlineYes ? "Online" : ""));
}

// ---- View: My Health Record, title --------------------------------------------------------------

bool TfrmOBRSetup::UploadBoxVisible() const {
  // Asks for the explicit hiding, as AbnormalBoxVisible does, so the answer is right before the
  // form is shown.
  return !pnlPatientConsentUpload->isHidden();
}
void TfrmOBRSetup::SetUploadBoxVisible(bool value) {
  pnlPatientConsentUpload->setVisible(value);
}
bool TfrmOBRSetup::UploadBoxChecked() const {
  return cbDoNotUploadMyHR->isChecked();
}
void TfrmOBRSetup::SetUploadBoxChecked(bool value) {
  // Setting the tick from code sends no clicked signal, so UploadBoxClicked hears only of the
  // person's own clicks.
  cbDoNotUploadMyHR->setChecked(value);
}

void TfrmOBRSetup::ShowConsent(const std::string& text, bool consents) {
  lblPatientConsent->setText(QString::fromStdString(text));
  // The tooltip repeats the text in case the label is too narrow for it. Qt treats a tooltip that
  // looks like markup as rich text, hence the conversion to plain text.
  pnlPatientConsentUpload->setToolTip(AsPlainText(QString::fromStdString(text)));
  lblPatientConsent->setStyleSheet(consents ? "color: green" : "color: red");
}

bool TfrmOBRSetup::TitleHasText() const {
  return !cbReportTitle->text().trimmed().isEmpty();
}

TRef<IHL7CE> TfrmOBRSetup::SelectedTitle() const {
  const TRef<IHL7CE> ce = cbReportTitle->SelectedCE();
  // A choice needs an identifier or a text. The comparison below then guards against later typing:
  // with "CT Chest" selected and the box changed to "CT Chest and neck", the result is null.
  if (!ce || (ce->GetIdentifier().empty() && ce->GetText().empty())) return nullptr;
  // A typed text that is not the selected title's is no selection.
  if (cbReportTitle->text().trimmed().toStdString() != ce->GetText()) return nullptr;
  return ce;
}

std::string TfrmOBRSetup::SelectedTitleType() const {
  return SelectedTitle() ? cbReportTitle->SelectedType() : std::string();
}

void TfrmOBRSetup::SetWindowListName(const std::string& name) {
  FWindowListName = name;
  // The client does not exist during the earlier part of construction, and the destructor removes
  // it first; the name itself is kept either way.
  if (FrmClient1) FrmClient1->SetDisplayName(name);
}

void TfrmOBRSetup::SetClinicalArea(const std::string& code) {
  cbxDiagSection->SetHL7Code(code);
}

// ---- Images of the HTML view, editor commands, drops and keys --------------------------------

std::optional<QByteArray> TfrmOBRSetup::ResolveImageRequest(const TStringList& images,
                                                            const std::string& name) {
  // The page's own pictures come first, then those shared by the program. A name known to neither,
  // or a failing lookup, gives no picture, so one missing image does not stop the page.
  const int index = images.IndexOf(name);
  if (index >= 0) {
    auto* stream = static_cast<TMemoryStream*>(images.Objects(index));
    // A name the page lists without a picture shows nothing; the page itself still shows.
    if (!stream) return std::nullopt;
    // This constructor copies the bytes, so the picture stays valid after FreeImages has deleted
    // the stream.
    return QByteArray(stream->Memory(), static_cast<qsizetype>(stream->Size()));
  }
  try {
    if (TMemoryStream* shared = DisplayImages()->HTMLImage(name))
      return QByteArray(shared->Memory(), static_cast<qsizetype>(shared->Size()));
  } catch (const Exception&) {
  }
  return std::nullopt;
}

// The string list does not own the streams attached to it, so each is deleted here; entries
// without one are null and harmless. Clearing the list afterwards prevents a second delete through
// old pointers.
void TfrmOBRSetup::FreeImages() {
  for (int index = 0; index < FImageStringList.Count(); ++index)
    delete static_cast<TMemoryStream*>(FImageStringList.Objects(index));
  FImageStringList.Clear();
}

std::string TfrmOBRSetup::ChooseRTFFileToOpen() {
  return QFileDialog::getOpenFileName(this, "Open File", QString(),
                                      "Rich Text (*.rtf);;Text (*.txt)")
      .toStdString();
}

std::string TfrmOBRSetup::ChooseRTFFileToSave() {
  return QFileDialog::getSaveFileName(this, "Save As", QString(), "Rich Text (*.rtf)")
      .toStdString();
}

void TfrmOBRSetup::LoadFileIntoEditor(const std::string& fileName) {
  // Read as data only: a file is never opened by its type's program.
  const std::string bytes = ReadFileToString(fileName);
  if (!HL7RichText) return;
  // The ending decides how the bytes are read, in any letter case: "REPORT.RTF" is parsed as rich
  // text. Everything else is taken as UTF-8 plain text.
  if (LowerCase(QFileInfo(QString::fromStdString(fileName)).suffix().toStdString()) == "rtf") {
    HL7RichText->Clear();
    RTFToTextDocument(bytes, *HL7RichText->document());
  } else {
    HL7RichText->setPlainText(
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  // Loaded content counts as an edit, so it is marked as changed and handed to the model at once,
  // without waiting for the focus to leave.
  HL7RichText->document()->setModified(true);
  HL7RichText->DoHL7Save();
}

void TfrmOBRSetup::actOpenExecute() {
  // The editor is brought up before the file is chosen, so cancelling the file dialog leaves the
  // form in the RTF view.
  SetViewControl(vcRTF);
  if (!HL7RichText) return;
  HL7RichText->setFocus();
  const std::string fileName = ChooseRTFFileToOpen();
  if (!fileName.empty()) LoadFileIntoEditor(fileName);
}

void TfrmOBRSetup::actSaveasExecute() {
  if (!HL7RichText) return;
  const std::string fileName = ChooseRTFFileToSave();
  if (!fileName.empty()) WriteStringToFile(fileName, EditorRTF());
}

void TfrmOBRSetup::actRtfPrintExecute() {
  if (!HL7RichText) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) HL7RichText->document()->print(&printer);
}

void TfrmOBRSetup::actSpellcheckExecute() {
  if (!HL7RichText) return;
  if (!SpellChecker()->IsAvailable()) {
    Inform(kSpellCheckingNotAvailable);
    return;
  }
  // Starts from the top, so the check is not limited to the text after the cursor.
  HL7RichText->moveCursor(QTextCursor::Start);
  TdmAddictSpell::Singleton().Check(HL7RichText, TSpellCheckType::ctSmart);
}

// Replaces the word before the cursor when it is a known shortcut. The event filter calls this on
// the key press, before the character is inserted: at "see abc" the cursor still stands right
// behind "abc", which is selected back to its start, and the blank is typed after the replacement.
// With a selection nothing is done, as the key is about to replace it.
bool TfrmOBRSetup::ExpandReportShortcut() {
  if (!HL7RichText) return false;
  QTextCursor cursor = HL7RichText->textCursor();
  if (cursor.hasSelection()) return false;
  cursor.movePosition(QTextCursor::StartOfWord, QTextCursor::KeepAnchor);
  const std::string word = cursor.selectedText().trimmed().toStdString();
  if (word.empty()) return false;
  std::string replacement;
  bool inheritFont = false;
  if (!FPresenter->Services().ReportShortcut(word, replacement, inheritFont)) return false;
  cursor.removeSelectedText();
  // Either the replacement takes on the format of the place it goes to, or it is parsed as rich
  // text in a document of its own and inserted with its own format.
  if (inheritFont) {
    ReplaceSelectedStringAndKeepTargetFormat(replacement, cursor);
  } else {
    TEmbeddedOnlyTextDocument fragment;
    RTFToTextDocument(replacement, fragment);
    cursor.insertFragment(QTextDocumentFragment(&fragment));
  }
  // textCursor returned a copy, so the editor's own cursor has to be set to the new position.
  HL7RichText->setTextCursor(cursor);
  return true;
}

// Handles three things for the watched widgets: providers dragged onto the addressee, files
// dropped on the editor, and the editor's focus and keys. Returning true ends the event here;
// returning false or passing it on lets the widget handle it as usual.
bool TfrmOBRSetup::eventFilter(QObject* watched, QEvent* event) {
  const bool addressee =
      FAddresseeFilter.Watches(watched) || FAddresseeViewportFilter.Watches(watched);
  if (addressee && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    // Only a provider of the copies list is taken.
    if (drag->source() == FraXCNList1->ListBox())
      drag->acceptProposedAction();
    else
      drag->ignore();
    // Used up in either case; otherwise the edit would decide for itself and might take dragged
    // text.
    return true;
  }
  if (addressee && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    // A drop from elsewhere is swallowed without being taken, in line with the refusal during the
    // drag.
    if (drop->source() != FraXCNList1->ListBox()) return true;
    FPresenter->DropCopyOnAddressee(FraXCNList1->ItemIndex());
    drop->acceptProposedAction();
    return true;
  }
  const bool editor = FEditorFilter.Watches(watched) || FEditorViewportFilter.Watches(watched);
  if (editor && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    bool handled = false;
    for (const QUrl& url : drop->mimeData()->urls()) {
      if (!url.isLocalFile()) continue;
      const std::string fileName = url.toLocalFile().toStdString();
      bool image = false;
      ReportedDialogAction([&] { EditorDropFile(fileName, image); });
      const std::string suffix = LowerCase(QFileInfo(url.toLocalFile()).suffix().toStdString());
      if (!image && (suffix == "txt" || suffix == "rtf"))
        ReportedDialogAction([&] { LoadFileIntoEditor(fileName); });
      // A text file counts as handled even if loading it failed, because the person has been dealt
      // with by then and the editor must not insert the file's address as text.
      handled = handled || image || suffix == "txt" || suffix == "rtf";
    }
    if (handled) {
      drop->acceptProposedAction();
      return true;
    }
    // Nothing usable was dropped as a file, so the editor applies its own handling, for instance
    // to text moved within the report.
    return false;
  }
  // Keeps the model up to date whenever the person moves on, so that a later reload does not bring
  // back older text. The test against the editor itself leaves out its viewport, which is watched
  // as well.
  if (editor && watched == HL7RichText && event->type() == QEvent::FocusOut) BeforeExitRTF();
  if (editor && watched == HL7RichText && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+B toggles bold and is not typed.
    if (key->key() == Qt::Key_B && (key->modifiers() & Qt::ControlModifier)) {
      actBoldExecute();
      return true;
    }
    // The key is passed on afterwards in any case, so the blank or punctuation mark is typed
    // whether or not a shortcut was replaced.
    const QString text = key->text();
    // A word ends with a blank, a line end or a punctuation mark: it may be a shortcut.
    if (!text.isEmpty() && (text[0].isSpace() || text[0].isPunct()))
      ReportedDialogAction([this] { ExpandReportShortcut(); });
  }
  return QDialog::eventFilter(watched, event);
}

// ---- The entries --------------------------------------------------------------------------------

void TfrmOBRSetup::AcceptModel(THL7EditingModel& model) {
  HL7Model->AcceptModel(&model);
}

// The common start of the modal entries. A missing model raises an error; a missing permission is
// told to the person and gives null, which the entries return as a cancelled dialog. Both are
// checked before any widget is made.
std::unique_ptr<TfrmOBRSetup> TfrmOBRSetup::MakeForEntry(QWidget* owner, THL7EditingModel* model,
                                                         const char* nilModelText) {
  RequireModel(model, nilModelText);
  if (!TOBRSetupPresenter::CheckSendingPermission(OBRSetupServices(), nullptr)) {
    ShowMessageBox(TMsgDlgType::mtInformation, kNoSendingPermissions);
    return nullptr;
  }
  return std::unique_ptr<TfrmOBRSetup>(new TfrmOBRSetup(owner));
}

bool TfrmOBRSetup::RunModal(TfrmOBRSetup& form, TORUSetupMode showMode) {
  form.SetSetupMode(showMode);
  // Set after the mode, so that for sending this caption is the one that stays.
  if (showMode == smSend) form.SetOkCaption(kReportSendCaption);
  return form.ExecModal();
}

bool TfrmOBRSetup::ShowORUSetup(QWidget* owner, THL7EditingModel* model, TORUSetupMode showMode,
                                bool& forApproval, bool showAbnormal, bool& isAbnormal) {
  // Cleared ahead of every early return, so a refused or cancelled dialog never leaves an old true
  // with the caller.
  forApproval = false;
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassed);
  if (!form) return false;
  // Remembered before anything is copied: an earlier status makes the result a correction.
  const std::string originalStatus = model->OBR()->GetResult_Status();
  THL7EditingModel& own = *form->HL7Model;
  CopySegments(*model, own, {true, true, true, true, true, true});
  own.SetHL7ImageList(model->HL7ImageList());
  // This entry shows the details only. The copied segments still have to be loaded into the
  // controls, which is the next step but one.
  form->SetEditPaneVisible(false);
  form->SetAllowImages(true);
  own.Load();
  if (showAbnormal) {
    form->cbxAbnormal->setVisible(true);
    form->cbxAbnormal->setChecked(isAbnormal);
  }
  form->SetApprovalChecked(form->FPresenter->SetupApprovalChecked(originalStatus));
  form->SetApprovalEnabled(form->FPresenter->SetupApprovalEnabled());
  if (!RunModal(*form, showMode)) return false;
  own.Save();
  // The message header stays the caller's own; the other five segments come back from the form.
  CopySegments(own, *model, {false, true, true, true, true, true});
  const TSetupOutcome outcome =
      form->FPresenter->SetupOutcome(form->ApprovalChecked(), !originalStatus.empty(), showMode);
  // Written after the copy, since the OBR brought back from the form would otherwise replace the
  // status just worked out.
  model->OBR()->SetResult_Status(outcome.ResultStatus);
  forApproval = outcome.ForApproval;
  // The parameter works both ways: it gave the box its first state and now takes the answer. When
  // the box was not offered it is left untouched.
  if (showAbnormal) isAbnormal = form->AbnormalChecked();
  model->SetOrderNumberManager(own.OrderNumberManager());
  return true;
}

bool TfrmOBRSetup::ShowORUSetupForWord(QWidget* owner, THL7EditingModel* model,
                                       TORUSetupMode showMode, const std::string& wordData,
                                       bool isRTF, std::string& rtfImportFileName) {
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassed);
  if (!form) return false;
  THL7EditingModel& own = *form->HL7Model;
  CopySegments(*model, own, {true, true, true, true, true, true});
  own.SetPDFAttachmentFilename(model->PDFAttachmentFilename());
  form->SetEditPaneVisible(false);
  // Rich text is imported as the report, and a document that cannot be used ends the entry before
  // the form appears. Other data is searched only for the patient's details.
  if (isRTF) {
    own.RTF2ORU(wordData, false, true, true);
    if (!own.HaveValidDocument()) {
      ShowMessageBox(TMsgDlgType::mtWarning, kNoValidDocument);
      return false;
    }
  } else {
    own.ORUWordParseDemographics(wordData);
  }
  own.Load();
  // The steps so far must have produced a result status. The check comes before the dialog, so
  // nobody fills in a form that could not be completed.
  if (own.OBR()->GetResult_Status().empty()) throw EAssertionFailed(kBlankResultStatus);
  form->ApplyApprovalDefault(true);
  form->SetEditPaneVisible(true);
  form->SetViewControl(vcHTML);
  form->cbxEditable->setVisible(false);
  // A word-processor document comes from another program: the main window comes to the front
  // first, so that the dialog opens over the program rather than behind the word processor.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == form.get() || !top->isVisible() || !qobject_cast<QMainWindow*>(top)) continue;
    BringForward(*top);
    break;
  }
  if (!RunModal(*form, showMode)) return false;
  own.Save();
  // Set on the form's OBR before the copy below carries it to the caller.
  if (form->ResultIsForEditing()) own.OBR()->SetResult_Status("R");
  model->SetPID(nullptr);
  model->SetOBR(nullptr);
  model->SetPV1(nullptr);
  model->SetORC(nullptr);
  CopySegments(own, *model, {false, true, true, true, true, true});
  model->SetPDFAttachmentFilename(own.PDFAttachmentFilename());
  model->SetPDFAttached(own.PDFAttached());
  model->SetOrderNumberManager(own.OrderNumberManager());
  const TRef<IEHRObject> ehr = own.EHRObject();
  if (!ehr)
    throw EAssertionFailed("TfrmOBRSetup.ShowORUSetupForWord, frm.HL7Model.EHRObject is nil");
  // The report's rich text for the word processor to import, in a private temporary file.
  QTemporaryFile file(QDir::tempPath() + "/halyard-report-XXXXXX.rtf");
  // The file has to remain after this function returns, because the caller imports it by name.
  // Removing it is then no longer the work of this object, whose destructor only closes it.
  file.setAutoRemove(false);
  // The name is handed out only when the file could be opened; otherwise the caller's string keeps
  // its value.
  if (file.open()) {
    const std::string rtf = own.RTF();
    file.write(rtf.data(), static_cast<qint64>(rtf.size()));
    rtfImportFileName = file.fileName().toStdString();
  }
  return true;
}

namespace fobr_setup {

// The copy-back of the entries that rebuild the caller's result from the form's.
void CopyResultBack(TfrmOBRSetup& form, THL7EditingModel& own, THL7EditingModel& model,
                    bool everyOBX, bool images) {
  // Empties the caller's model first, so nothing of the former message can remain beside the new
  // one. Everything the result needs must therefore be copied below; the header and ORC are not
  // among it.
  model.ClearAll();
  CopySegments(own, model, {false, true, true, true, false, true});
  model.SetOBX_Simple(own.OBX_Simple());
  // Comes after the simple OBX is handed over, because the flag is written into the OBX that the
  // caller's model then holds.
  if (form.AbnormalChecked()) SetAbnormalFlag(model);
  if (everyOBX)
    for (std::int32_t index = 0; index < own.OBX_Count(); ++index)
      model.SetOBX(index, own.OBX(index));
  model.SetRTF(own.RTF());
  model.SetOrderNumberManager(own.OrderNumberManager());
  if (images) model.CopyImagedata(own.HL7ImageList());
  model.SetPDFAttachmentFilename(own.PDFAttachmentFilename());
  model.SetPDFAttached(own.PDFAttached());
}

}  // namespace fobr_setup

bool TfrmOBRSetup::ShowORUFromClipboard(QWidget* owner, THL7EditingModel* model,
                                        TORUSetupMode showMode) {
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassed);
  if (!form) return false;
  THL7EditingModel& own = *form->HL7Model;
  CopySegments(*model, own, {true, true, true, true, false, true});
  own.SetOBX_Simple(model->OBX_Simple());
  own.SetRTF(model->RTF());
  own.Load();
  // The paste needs an editor, and this call creates it. The pasted text is then read from the
  // editor's document, not from the model, and parsed as a report; the HTML view set further down
  // shows the outcome.
  form->SetViewControl(vcRTF);
  form->SetAllowImages(true);
  if (form->HL7RichText) {
    form->HL7RichText->paste();
    own.RTF2ORU(form->EditorRTF(), true, true, true);
  }
  form->ApplyDefaultStartDate();
  form->SetViewControl(vcHTML);
  form->ApplyApprovalDefault(true);
  form->cbxAbnormal->setVisible(true);
  if (!RunModal(*form, showMode)) return false;
  own.Save();
  // Has to precede CopyResultBack, which takes the OBR across with its status.
  if (form->ResultIsForEditing()) own.OBR()->SetResult_Status("R");
  CopyResultBack(*form, own, *model, true, true);
  return true;
}

bool TfrmOBRSetup::ShowORUFromRTF(QWidget* owner, THL7EditingModel* model, TORUSetupMode showMode,
                                  const std::string& rtf) {
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassed);
  if (!form) return false;
  THL7EditingModel& own = *form->HL7Model;
  CopySegments(*model, own, {true, true, true, true, false, true});
  form->SetAllowImages(true);
  // The text is already at hand, so it is parsed straight into the form's model without an editor.
  // The view is set afterwards and so shows the imported report.
  own.RTF2ORU(rtf, false, true, true);
  form->ApplyDefaultStartDate();
  form->SetViewControl(vcHTML);
  own.Load();
  form->cbxAbnormal->setVisible(true);
  form->ApplyApprovalDefault(false);
  if (!RunModal(*form, showMode)) return false;
  own.Save();
  CopyResultBack(*form, own, *model, true, true);
  return true;
}

bool TfrmOBRSetup::ShowORUFromRTFNoFT(QWidget* owner, THL7EditingModel* model,
                                      TORUSetupMode showMode, const std::string& rtf) {
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassed);
  if (!form) return false;
  THL7EditingModel& own = *form->HL7Model;
  CopySegments(*model, own, {true, true, true, true, false, true});
  own.SetHL7ImageList(model->HL7ImageList());
  form->SetAllowImages(true);
  own.RTF2ORU(rtf, false, true, true);
  own.SetSimpleOBXString("");
  form->ApplyDefaultStartDate();
  form->SetViewControl(vcRTF);
  // With the box hidden the person stays in the rich-text view. Here the image list is handed over
  // as it is in both directions, whereas the clipboard entry copies the image data.
  form->cbxEditable->setVisible(false);
  own.Load();
  if (!RunModal(*form, showMode)) return false;
  own.Save();
  model->ClearAll();
  CopySegments(own, *model, {false, true, true, true, false, true});
  model->SetSimpleOBXString("");
  model->SetRTF(own.RTF());
  model->SetHL7ImageList(own.HL7ImageList());
  model->SetOrderNumberManager(own.OrderNumberManager());
  model->SetPDFAttached(own.PDFAttached());
  model->SetPDFAttachmentFilename(own.PDFAttachmentFilename());
  return true;
}

// Edits a free-text message and leaves the rest of the caller's message in place: there is no
// ClearAll, and only the parts named after the dialog are written back.
bool TfrmOBRSetup::EditSimpleORUMessageModal(QWidget* owner, THL7EditingModel* model,
                                             TORUSetupMode showMode, bool newMessage) {
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassed);
  if (!form) return false;
  THL7EditingModel& own = *form->HL7Model;
  CopySegments(*model, own, {true, true, true, true, false, false});
  form->SetEditPaneVisible(true);
  form->SetAllowImages(true);
  const std::string text = model->SimpleOBXString();
  const std::string rtf = text.empty() ? std::string() : TWPHL7RichEdit::ConvertFTToRTF(text);
  // Must come before EditorSetRTF, which does nothing without an editor. The text was converted to
  // RTF above, and an empty message skips the step.
  form->SetViewControl(vcRTF);
  if (!rtf.empty()) form->EditorSetRTF(rtf);
  form->cbxAbnormal->setVisible(true);
  if (!RunModal(*form, showMode)) return false;
  own.Save();
  CopySegments(own, *model, {false, true, false, true, false, false});
  // Follows the copy of the OBR, which would overwrite the status if it came later. An existing
  // message keeps its status even with the box ticked.
  if (newMessage && form->ApprovalChecked()) model->OBR()->SetResult_Status("R");
  model->SetPV1(own.PV1());
  model->SetOBX_Simple(own.OBX_Simple());
  model->SetRTF(own.RTF());
  if (form->AbnormalChecked()) SetAbnormalFlag(*model);
  model->CopyImagedata(own.HL7ImageList());
  return true;
}

bool TfrmOBRSetup::EditRTFORUMessageModalNoFreeText(QWidget* owner, THL7EditingModel* model,
                                                    TORUSetupMode showMode, bool newMessage) {
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassed);
  if (!form) return false;
  THL7EditingModel& own = *form->HL7Model;
  CopySegments(*model, own, {true, true, true, true, false, false});
  own.SetRTF(model->RTF());
  form->SetEditPaneVisible(true);
  form->SetAllowImages(true);
  form->cbxAbnormal->setVisible(true);
  form->SetViewControl(vcRTF);
  form->cbxEditable->setVisible(false);
  if (!model->RTF().empty()) form->EditorSetRTF(model->RTF());
  if (!RunModal(*form, showMode)) return false;
  own.Save();
  CopySegments(own, *model, {false, true, false, true, false, false});
  // Either reason is enough: a new message marked for approval, or a service setting that holds
  // back every report, new or not.
  if ((newMessage && form->ApprovalChecked()) || form->FPresenter->Services().ForceNotForRelease())
    model->OBR()->SetResult_Status("R");
  model->SetPV1(own.PV1());
  model->SetOBX_Simple(own.OBX_Simple());
  if (form->AbnormalChecked()) SetAbnormalFlag(*model);
  model->SetRTF(own.RTF());
  return true;
}

int TfrmOBRSetup::ShowSimpleMessageForEditing(QWidget* owner, THL7EditingModel* model,
                                              TORUSetupMode showMode,
                                              std::string& simpleHL7FreeText) {
  std::unique_ptr<TfrmOBRSetup> form = MakeForEntry(owner, model, kNilModelPassedToOBRSetup);
  // This entry returns a dialog code and not a bool, so a refused start looks like a cancelled
  // dialog.
  if (!form) return QDialog::Rejected;
  // No segments are copied here: the form's model takes over the caller's message and edits it
  // directly, which is why the result can be read from the caller's model after OK.
  form->AcceptModel(*model);
  form->SetEditPaneVisible(true);
  form->SetSetupMode(showMode);
  form->SetViewControl(vcRTF);
  if (form->HL7RichText) {
    // MakeEditor switches this on. Here the free text is the content that counts, so it is
    // switched off before that text is put in.
    form->HL7RichText->SetMasterRTF(false);
    form->EditorSetFreeText(simpleHL7FreeText);
  }
  form->SetAllowImages(true);
  BelongToWindow(*form, ShownOwnerWindow(owner));
  const int result = form->exec();
  if (result == QDialog::Accepted) {
    // The last typed text may still be only in the editor, so it is handed over before the result
    // is read.
    form->BeforeExitRTF();
    simpleHL7FreeText = model->SimpleOBXString();
  }
  // The form's model edits the caller's message; it lets go before it is freed.
  form->DestroyEditor(false);
  form->HL7Model->AcceptModel(nullptr);
  return result;
}

bool TfrmOBRSetup::ShowComplexMessageForEditing(THL7ComboBase& combo, bool updateOBRStatus,
                                                TORUSetupMode showMode, std::string& newMessage,
                                                std::string& resultStatus, bool automateForm) {
  // The three overloads differ only in where the message comes from: a combo box, a message object
  // or its text. The work is done by the entries object.
  return TOBRSetupEntries().ShowComplexMessageForEditing(combo, updateOBRStatus, showMode,
                                                         newMessage, resultStatus, automateForm);
}

bool TfrmOBRSetup::ShowComplexMessageForEditing(const TRef<IMESSAGE_ORX>& orx,
                                                bool updateOBRStatus, TORUSetupMode showMode,
                                                std::string& newMessage,
                                                std::string& resultStatus, bool automateForm) {
  return TOBRSetupEntries().ShowComplexMessageForEditing(orx, updateOBRStatus, showMode,
                                                         newMessage, resultStatus, automateForm);
}

bool TfrmOBRSetup::ShowComplexMessageForEditing(const std::string& hl7Message,
                                                bool updateOBRStatus, TORUSetupMode showMode,
                                                std::string& newMessage,
                                                std::string& resultStatus, bool automateForm) {
  return TOBRSetupEntries().ShowComplexMessageForEditing(hl7Message, updateOBRStatus, showMode,
                                                         newMessage, resultStatus, automateForm);
}

bool TfrmOBRSetup::ShowORUNewComplexMessageModal(ISimpleHL7Message* controller,
                                                 bool& forApproval) {
  return TOBRSetupEntries().ShowORUNewComplexMessageModal(controller, forApproval);
}

void TfrmOBRSetup::ShowORUNewComplexMessageNonModal(ISimpleHL7Message* controller) {
  // The entries object is a temporary that is gone at the end of this statement, while the form
  // stays open; a non-modal form must not depend on it. This holds for the two entries below as
  // well.
  TOBRSetupEntries().ShowORUNewComplexMessageNonModal(controller);
}

void TfrmOBRSetup::EditSimpleORUMessageNonModal(ISimpleHL7Message* controller) {
  TOBRSetupEntries().EditSimpleORUMessageNonModal(controller);
}

void TfrmOBRSetup::ShowORUFromClipboardNonModal(ISimpleHL7Message* controller) {
  TOBRSetupEntries().ShowORUFromClipboardNonModal(controller);
}

// Puts this form behind the hooks through which the editing side opens its dialogs, so it has to
// run before the first of them is used. The lambdas capture nothing and look up the active window
// at each call, so the owner is the window in front at that moment.
void TfrmOBRSetup::RegisterEntries() {
  TEditingModelDialogEntries& entries = EditingModelDialogEntries();
  // Mind the order of the last two arguments: the hook has isAbnormal before showAbnormal, while
  // ShowORUSetup takes them the other way round. Both are bool, so the compiler may not object to
  // a swap.
  entries.showORUSetup = [](THL7EditingModel& model, TORUSetupMode mode, bool& forApproval,
                            bool& isAbnormal, bool showAbnormal) {
    return ShowORUSetup(QApplication::activeWindow(), &model, mode, forApproval, showAbnormal,
                        isAbnormal);
  };
  // The unnamed argument is a window handle's worth of data that this form ignores; it uses the
  // active window as owner instead.
  entries.showORUSetupForWord = [](THL7EditingModel& model, TORUSetupMode mode,
                                   const std::string& wordData, bool isRTF, std::uintptr_t,
                                   std::string& importFileName) {
    return ShowORUSetupForWord(QApplication::activeWindow(), &model, mode, wordData, isRTF,
                               importFileName);
  };
  entries.editSimpleORU = [](THL7EditingModel& model, TORUSetupMode mode, bool newMessage) {
    return EditSimpleORUMessageModal(QApplication::activeWindow(), &model, mode, newMessage);
  };
  entries.editRTFORUNoFreeText = [](THL7EditingModel& model, TORUSetupMode mode, bool newMessage) {
    return EditRTFORUMessageModalNoFreeText(QApplication::activeWindow(), &model, mode, newMessage);
  };
  entries.showORUFromClipboard = [](THL7EditingModel& model, TORUSetupMode mode) {
    return ShowORUFromClipboard(QApplication::activeWindow(), &model, mode);
  };
  // The hook takes the text before the mode and the entry the mode before the text; the next hook
  // has the same change of order.
  entries.showORUFromRTF = [](THL7EditingModel& model, const std::string& rtf, TORUSetupMode mode) {
    return ShowORUFromRTF(QApplication::activeWindow(), &model, mode, rtf);
  };
  entries.showORUFromRTFNoFT = [](THL7EditingModel& model, const std::string& rtf,
                                  TORUSetupMode mode) {
    return ShowORUFromRTFNoFT(QApplication::activeWindow(), &model, mode, rtf);
  };
  SetModelPrinter(MakeRef<TOBRSetupModelPrinter>());
  // Returns a plain pointer, because a form shown non-modally deletes itself on closing and could
  // not also belong to a smart pointer.
  OBRSetupFormFactory() = [](QWidget* owner) -> IOBRSetupFormHost* {
    return new TfrmOBRSetup(owner);
  };
}

}  // namespace halyard
