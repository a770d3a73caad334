/*
 * Shows archetype-driven entry panels in a dialog or inside another widget and turns what was
 * entered into an HL7 ORU message. The modal entry points share one path: make a form, load the
 * record and archetypes into the editor box, size it, run it, then build the result from the box
 * while the form is still alive. The embedded form is set up the same way but is shown without
 * running, and its result is built later on request. The box's controller holds the record and the
 * changed flag, which drive the OK button and the question asked before changes are dropped.
 * Result fields are applied after the build and before the message is retrieved into the caller's
 * container, because that retrieval is what carries them over.
 */
#include "history_ui/editor/FArchetypedEditor.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/ArchetypeBroadcast.h"
#include "archetype_ui/editor/ArchetypeEditingParams.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/editor/QDArchetypeContainer.h"
#include "archetype_ui/tree/ArchetypeContainerPanels.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "config/ConfigObjects.h"
#include "config/PatientMatchingConfig.h"
#include "core/ApplicationEnd.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "editing/HL7EditingModelBase.h"
#include "editing/SinglePatientIntf.h"
#include "history_ui/editor/DEmbeddedArchetypes.h"
#include "history_ui/editor/FEHREdit.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/orders/OrderNumbers.h"
#include "ocl/IOCLCollectionGen.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/ebStatusClient.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/VmrISOToHL7.h"
#include "vmr/ebGelloHL7Intf.h"

namespace halyard {

namespace {

// A function-local static is constructed on first use, so the lock is ready even when a runner is
// set during static initialisation elsewhere.
std::mutex& ArchetypedRunnerLock() {
  static std::mutex lock;
  return lock;
}

TArchetypedEditorRunner& ArchetypedRunner() {
  static TArchetypedEditorRunner runner;
  return runner;
}

// The runner is copied under the lock but called after it is released. A dialog can stay up for a
// long time, and a runner that set another runner would otherwise block on this non-recursive
// mutex. An empty runner means the ordinary exec().
bool RunArchetypedEditor(TfrmArchetypedEditor& form) {
  TArchetypedEditorRunner runner;
  {
    std::lock_guard<std::mutex> guard(ArchetypedRunnerLock());
    runner = ArchetypedRunner();
  }
  if (runner) return runner(form);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec() == QDialog::Accepted;
}

// False whenever the framework config or its archetype part is absent, so a missing configuration
// gives the same result as the setting turned off.
bool ArchetypedFullPathSetting() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  TRef<IArchetypeConfig> archetypes = config ? config->ArchetypeConfig() : nullptr;
  return archetypes && archetypes->GetUseFullPath();
}

bool HasText(const TRef<IHL7CE>& ce) { return ce && !ce->GetText().empty(); }

// The result fields of the parameters applied to the builder's model after its build, the
// message written into the parameters' container and, unless the result is a correction, every
// OBX of it made final.
void ApplyArchetypedResultFields(const TRef<IArchetypeEditingParams>& params,
                                 const TRef<IPID>& pid, bool clearPlacer, THL7ResultBuilder& builder) {
  THL7EditingModelBase& model = *builder.GetModel();
  // The original OBR goes in before the other fields, because the steps below write through
  // model.OBR() and are meant to land on it. clearPlacer has an effect only when there is such an
  // OBR.
  if (TRef<IOBR> original = params->GetOriginalOBR()) {
    model.SetOBR(original);
    if (clearPlacer) {
      if (TRef<IHL7EI> placer = model.OBR()->GetPlacer_Order_No()) placer->SetEntityIdentifier("");
    }
  }
  if (pid) model.SetPID(pid);
  if (HasText(params->GetReportName())) model.OBR()->SetUniversal_Service_ID(params->GetReportName());
  if (!params->GetBaseLabNumber().empty())
    model.OrderNumberManager()->SetBaseLabNumber(params->GetBaseLabNumber());
  // The lab number is written to the filler number of both OBR and ORC, so that the two segments
  // name the same order.
  if (!params->GetLabNumber().empty()) {
    model.OBR()->GetFiller_Order_No()->SetEntityIdentifier(params->GetLabNumber());
    model.ORC()->getFiller_Order_Number()->SetEntityIdentifier(params->GetLabNumber());
  }
  // The provider likewise goes into both segments; in the OBR it takes repetition 0.
  if (TRef<IHL7XCN> provider = params->GetOrderingProvider()) {
    model.ORC()->setOrdering_Provider(provider);
    model.OBR()->SetOrdering_Provider(0, provider);
  }
  if (TRef<IHL7XCNList> copies = params->GetCopyDoctors())
    AssignXCNList(copies, model.OBR()->GetResult_Copies_To_List());
  if (!params->GetDiagnosticServiceSectionID().empty())
    model.OBR()->SetDiagnostic_Serv_Sect_ID(params->GetDiagnosticServiceSectionID());
  if (TRef<IHL7XCN> interpreter = params->GetPrincipleResultInterpreter())
    model.OBR()->GetPrincipal_Result_Interpreter()->SetName(interpreter);
  // Unlike the optional fields around it, the status is written even when it is empty.
  model.OBR()->SetResult_Status(params->GetResultStatus());
  if (!params->GetEffectiveDateTS().empty())
    model.OBR()->SetObservation_Date(params->GetEffectiveDateTS());
  // Up to here only the builder's model was changed. The container receives the message in the
  // next call, so a model field set after that would not be in it, and the loop below works on the
  // container's own segments.
  THL7ComboBase& combo = *params->GetACombo();
  builder.RetrieveEditedMessage(combo);
  // The status splits the two cases. With "P" the OBR says "P" while its OBX segments become "F";
  // with "C" the OBX segments keep the status the build gave them.
  if (params->GetResultStatus() == "C") return;
  THL7MsgTranslator& message = combo.HL7Decoder();
  for (std::int32_t index = 0; index < message.GetCount(); ++index)
    if (message.GetSegmentName(index) == "OBX")
      if (TRef<IOBX> obx = Supports<IOBX>(message.GetSegment(index))) obx->SetObserv_Results_Status("F");
}

// The name of a caption: " for " and the first patient name, when it has a family name.
std::string CaptionPatientName(const TRef<IPID>& pid) {
  // Each gap (no PID, no name, no family name) gives an empty string, so the caption simply ends
  // without a dangling " for ".
  if (!pid || pid->GetPatient_Name_Count() == 0) return {};
  TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  if (!name || name->GetFamilyName().empty()) return {};
  return " for " + XPNToDisplayText(name);
}

}  // namespace

int ArchetypedEditorHeight(int screenHeight, int rootPanelHeight, int chromeHeight,
                           bool atLeast500) {
  // With a root panel of 300 and a chrome of 120 the sum is 420, which atLeast500 raises to 500.
  int wanted = rootPanelHeight + chromeHeight;
  if (atLeast500) wanted = std::max(wanted, 500);
  // The screen limit is applied last and so beats the minimum: on a screen 500 high the result is
  // 450, even with atLeast500.
  return std::min(screenHeight - 50, wanted);
}

void SetArchetypedEditorRunner(TArchetypedEditorRunner runner) {
  // A form already running keeps the copy it took; the new runner counts from the next run.
  std::lock_guard<std::mutex> guard(ArchetypedRunnerLock());
  ArchetypedRunner() = std::move(runner);
}

TRef<IPID> ArchetypedEditorPatientPID(const TRef<ISinglePatient>& model) {
  if (!model) return nullptr;
  // An HL7 model without a PID does not end the search: it falls through to the patient of the
  // record interface below. That path makes a new PID on each call, so writing to it does not
  // change the record.
  if (auto hl7 = Supports<HL7_v2_VMR_V1::IHL7Model>(model))
    if (TRef<IPID> pid = hl7->GetPID()) return pid;
  if (auto record = Supports<HL7_v2_VMR_V1::ISinglePatient>(model))
    if (TRef<HL7_v2_VMR_V1::IPatient> patient = record->Getpatient())
      return TfrmArchetypedEditor::VMRtoPID(patient);
  return nullptr;
}

// Builds the form from top to bottom: dock, editor box, dock, buttons, status line. The widgets,
// actions and timer belong to the form as their Qt parent, while the status client and geometry
// are held by unique_ptr and so go before the child widgets do.
TfrmArchetypedEditor::TfrmArchetypedEditor(QWidget* parent) : QDialog(parent) {
  setObjectName(kArchetypedEditorFormName);
  setWindowTitle(QString::fromLatin1(kArchetypedEditorCaption));
  setWindowFlags(windowFlags() | Qt::Tool);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  TBDock1 = new QToolBar(this);
  TBDock1->setObjectName("TBDock1");
  // The docks stay hidden while empty (an empty bar is a blank strip); what docks a tool in one
  // shows it.
  TBDock1->hide();
  layout->addWidget(TBDock1);
  QDArchetypeEditorBox = new TQDArchetypeEditorBox(this);
  QDArchetypeEditorBox->setObjectName("QDArchetypeEditorBox");
  // Only the editor box has a stretch factor, so it takes the height the bars leave.
  // FitModalHeight relies on this when it adds up the form's height.
  layout->addWidget(QDArchetypeEditorBox, 1);
  TBDock2 = new QToolBar(this);
  TBDock2->setObjectName("TBDock2");
  TBDock2->hide();
  layout->addWidget(TBDock2);

  actOK = new QAction(QStringLiteral("&OK"), this);
  actCancel = new QAction(QStringLiteral("&Cancel"), this);
  // Buttons and keys both go through these two actions, so a disabled action blocks either way in.
  connect(actOK, &QAction::triggered, this, [this] { OKExecute(); });
  connect(actCancel, &QAction::triggered, this, [this] { CancelExecute(); });
  ebButtons1 = new QWidget(this);
  ebButtons1->setObjectName("ebButtons1");
  auto* buttons = new QHBoxLayout(ebButtons1);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->addStretch(1);
  // The bar's "&Add" and "&Delete" stay hidden on this form.
  for (QAction* action : {actOK, actCancel}) {
    auto* button = new QPushButton(action->text(), ebButtons1);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The button copies its action's enabled state, so UpdateActions needs to touch only the
    // action. Nothing but that state is followed: a later change of the action's text would not
    // reach the button.
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    buttons->addWidget(button);
  }
  layout->addWidget(ebButtons1);
  RzStatusBar1 = new QStatusBar(this);
  RzStatusBar1->setObjectName("RzStatusBar1");
  // The hint of the value with the focus goes in the status line, before the panels' messages:
  // a box of its own above the buttons would take its height from the values while it shows.
  memHelp = NewPlainLabel(RzStatusBar1);
  // Plain format shows characters such as "<" as they are instead of reading them as rich text.
  memHelp->setTextFormat(Qt::PlainText);
  memHelp->setObjectName("memHelp");
  // An explicit minimum width overrides the label's size hint; without it a long hint would force
  // the whole form wider.
  memHelp->setMinimumWidth(1);
  RzStatusBar1->addWidget(memHelp, 2);
  RzStatusPane1 = NewPlainLabel(RzStatusBar1);
  RzStatusPane1->setTextFormat(Qt::PlainText);
  RzStatusPane1->setObjectName("RzStatusPane1");
  RzStatusBar1->addWidget(RzStatusPane1, 1);
  layout->addWidget(RzStatusBar1);

  RzErrorHandler1 = new TRzErrorHandler(this);
  RzErrorHandler1->SetCaption(QString::fromLatin1(kValidationCaption));
  RzErrorHandler1->SetOKCaption(QStringLiteral("OK"));
  RzErrorHandler1->SetCancelCaption(QStringLiteral("Cancel"));
  RzErrorHandler1->SetProceedCaption(QStringLiteral("Proceed"));

  StatusClient1 = std::make_unique<TStatusClient>();
  // The panels tell their hints and messages as status texts of the form's own panes.
  StatusClient1->SetOnNewStatusText([this](TObject*, const std::string& text, int pane) {
    // Both event panes share one label, so the latest text wins. Texts for panes other than the
    // three named here are ignored.
    if (pane == kArchetypedStatusPaneEvent || pane == kArchetypedStatusPaneEvent2) {
      RzStatusPane1->setText(QString::fromStdString(text));
    } else if (pane == kArchetypedHelpEvent) {
      // A hint longer than the line is read whole in its tool tip.
      memHelp->setText(QString::fromStdString(text));
      // Qt guesses whether a tool tip is rich text, hence the conversion.
      memHelp->setToolTip(AsPlainText(memHelp->text()));
    }
  });
  // Without a status manager the panes stay empty.
  TRef<IFramework> framework = Framework();
  if (framework && framework->StatusManager()) StatusClient1->SetActive(true);
  // OK follows the entries' changed flag, which panels set without telling the form.
  auto* idle = new QTimer(this);
  connect(idle, &QTimer::timeout, this, [this] { UpdateActions(); });
  // Polling means the OK button can lag a change by up to a quarter of a second. Code that must
  // know the state at once, such as the Enter key, calls UpdateActions itself.
  idle->start(250);
  FGeometry = std::make_unique<TQtFormGeometry>(*this, kArchetypedEditorFormName);
  // The size used when no stored placement is restored.
  resize(700, 600);
  UpdateActions();
}

TfrmArchetypedEditor::~TfrmArchetypedEditor() {
  // The placement is saved first, while the window and its geometry object still exist.
  SavePlacement();
  try {
    // The status callback captures this form, so it is switched off before the labels it writes to
    // are destroyed. Exceptions are swallowed because one leaving a destructor would end the
    // program.
    if (StatusClient1 && StatusClient1->Active()) StatusClient1->SetActive(false);
  } catch (const std::exception&) {
  }
}

void TfrmArchetypedEditor::RestorePlacement() {
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->RestoreForm(*FGeometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // No settings: the default placement.
  }
}

void TfrmArchetypedEditor::SavePlacement() {
  // Only modal forms store a placement, since an embedded form's geometry is dictated by its host.
  // The flag is set before the attempt, so a failed save is not tried again.
  if (FPlacementSaved || !FModal) return;
  FPlacementSaved = true;
  // The placement is a convenience; nothing else is lost.
  RunWithoutRaising("TfrmArchetypedEditor.SavePlacement", [&] {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->SaveForm(*FGeometry);
  });
}

TRef<ISinglePatient> TfrmArchetypedEditor::Model() const {
  // The form keeps no record of its own; this and SetModel go straight to the box's controller.
  return QDArchetypeEditorBox->Controller()->Model();
}

void TfrmArchetypedEditor::SetModel(const TRef<ISinglePatient>& value) {
  QDArchetypeEditorBox->Controller()->SetModel(value);
}

void TfrmArchetypedEditor::UpdateActions() {
  actOK->setEnabled(QDArchetypeEditorBox->Controller()->DataChanged());
}

void TfrmArchetypedEditor::AddArchetypeCollection(const TRef<IArchetypeCollection>& collection) {
  // Order matters: the modal document functions build their result from the collection at index 0.
  // A null collection is stored too and still takes up an index.
  FArchetypeCollection.push_back(collection);
}

TRef<IArchetypeCollection> TfrmArchetypedEditor::GetArchetypeCollection(int index) const {
  // Null therefore means either an index out of range or a null collection at that place.
  if (index < 0 || index >= CollectionCount()) return nullptr;
  return FArchetypeCollection[static_cast<std::size_t>(index)];
}

void TfrmArchetypedEditor::Broadcast(int code, const std::string& text) {
  TBroadcastData data;
  // Only a validation carries the error handler, which OKExecute then asks whether it may go on.
  if (code == static_cast<int>(TBroadcastType::btValidate)) data.Errors = RzErrorHandler1;
  QDArchetypeEditorBox->RootFrame()->ProcessBroadcast(static_cast<TBroadcastType>(code), text,
                                                      data, std::string());
}

void TfrmArchetypedEditor::ReadExistingData(const TRef<IArchetypeEditingParams>& params) {
  TRef<IOCLCollection> existing = params->GetExistingData();
  if (!existing) return;
  // Sent once ahead of all the values, not once for each. Items that are not observations are
  // skipped in the loop.
  Broadcast(static_cast<int>(TBroadcastType::btBeforeChange), std::string());
  for (std::int32_t index = 0; index < existing->GetCount(); ++index)
    if (auto root = Supports<HL7_v2_VMR_V1::IObservation>(existing->GetItems(index)))
      QDArchetypeEditorBox->ReadGelloArchetypeValues(root, false);
  // Marks the data as changed even though nobody typed, so OK is available at once for a prefilled
  // form. showEvent records that state, which keeps these values from counting as the user's
  // changes.
  QDArchetypeEditorBox->Controller()->SetDataChanged(true);
}

void TfrmArchetypedEditor::SetUpForDocument(const TRef<IArchetypeEditingParams>& params,
                                            bool glifCaption, bool embeddingCaption,
                                            bool glifBroadcast, bool readExisting) {
  // The flags pick the variant. A plain modal document passes neither caption and no existing
  // data, GLIF takes its caption with the lab number, and embedding takes the caption without it;
  // the last two also collapse and read existing data.
  SetModel(params->GetModel());
  if ((glifCaption || embeddingCaption) && HasText(params->GetReportName())) {
    // For a report "Glucose", base lab number 123 and a named patient, the GLIF form reads:
    // Creating Glucose Lab No: "123" for, then the name. Without a report name the default caption
    // stays.
    std::string caption = "Creating " + params->GetReportName()->GetText();
    if (glifCaption) caption += " Lab No: \"" + params->GetBaseLabNumber() + "\"";
    caption += CaptionPatientName(ArchetypedEditorPatientPID(params->GetModel()));
    setWindowTitle(QString::fromStdString(caption));
  }
  TRef<IArchetypeCollection> collection = params->GetArchetypes();
  AddArchetypeCollection(collection);
  if (embeddingCaption) FFirstCollection = collection;
  QDArchetypeEditorBox->SetupForNewReport(TResultingMessage::rmORU);
  if (collection) {
    if (TStringList* included = params->GetIncludedArchetypes()) {
      for (int index = 0; index < included->Count(); ++index) {
        const int at = collection->ArchetypeIndex((*included)[index]);
        // A name the collection does not hold has index -1 and is passed over without a message.
        // Without a list of included archetypes none is added here.
        if (at != -1) QDArchetypeEditorBox->AddMetadata(collection, at);
      }
    }
  }
  // The broadcasts start at the root frame, so they come after the archetypes have been added.
  Broadcast(static_cast<int>(TBroadcastType::btRzController), std::string());
  if (glifBroadcast) Broadcast(static_cast<int>(TBroadcastType::btCollapse), kCollapseGLIF);
  Broadcast(static_cast<int>(TBroadcastType::btUpdate), kClearTools);
  // The count is checked here because ReadExistingData marks the data as changed even when there
  // is nothing to read; an empty collection would otherwise enable OK on an untouched form.
  if (readExisting && params->GetExistingData() &&
      params->GetExistingData()->GetCount() > 0) {
    ReadExistingData(params);
    Broadcast(static_cast<int>(TBroadcastType::btCalculate), kForceCalculate);
  }
  UpdateActions();
}

void TfrmArchetypedEditor::FitModalHeight(bool atLeast500) {
  // Comes first because the width and the screen used below should be those of the restored
  // position.
  RestorePlacement();
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  // The available height leaves out task bars and the like; 1024 stands in when there is no screen
  // at all.
  const int screenHeight = shown ? shown->availableGeometry().height() : 1024;
  // What the form needs around its editor box, as its layout places them now: the panels then
  // fill the box, which fills the form between its bars.
  layout()->activate();
  // Activating the layout first matters because the form has not been shown yet and the box's
  // geometry would be out of date. A form 600 high with a box of 520 gives a chrome of 80.
  const int chrome = height() - QDArchetypeEditorBox->geometry().height();
  ResizeWithinScreen(*this, QSize(width(), ArchetypedEditorHeight(
                                               screenHeight, QDArchetypeEditorBox->RootFrame()->height(),
                                               chrome, atLeast500)));
  QDArchetypeEditorBox->verticalScrollBar()->setValue(0);
}

bool TfrmArchetypedEditor::CreateNewDocumentModal(const TRef<IArchetypeEditingParams>& params,
                                                   THL7Translator* received) {
  auto form = std::make_unique<TfrmArchetypedEditor>(QApplication::activeWindow());
  // Must be set before the form is shown: it decides whether OK closes the form, whether Cancel
  // asks, and whether the placement is restored and saved.
  form->FModal = true;
  form->SetUpForDocument(params, false, false, !params->GetShowPIDEditor(), false);
  if (received) {
    // Setting the box up a second time drops the empty entry made above, so that the received one
    // replaces it. The broadcasts sent during the first setup are then repeated for the new
    // content.
    form->QDArchetypeEditorBox->SetupForNewReport(TResultingMessage::rmORU);
    form->LoadHL7Message(*received);
    if (!params->GetShowPIDEditor())
      form->Broadcast(static_cast<int>(TBroadcastType::btCollapse), kCollapseGLIF);
    form->Broadcast(static_cast<int>(TBroadcastType::btCalculate), kForceCalculate);
    form->Broadcast(static_cast<int>(TBroadcastType::btUpdate), kClearTools);
    form->UpdateActions();
  }
  form->FitModalHeight(false);
  // On Cancel nothing has been built, so the caller's container is untouched.
  if (!RunArchetypedEditor(*form)) return false;
  TRef<THL7ResultBuilder> builder = THL7ResultBuilder::CreateForEngine(
      form->GetArchetypeCollection(0), TMetadataType::mdQDXML, TResultingMessage::rmORU);
  builder->SetUseFullPath(ArchetypedFullPathSetting());
  form->QDArchetypeEditorBox->BuildResult(TRef<IQDBuildResult>(builder.get()), std::string());
  // The PID and report name are set after the build, so it cannot overwrite them, and before the
  // message is retrieved.
  if (TRef<IPID> pid = ArchetypedEditorPatientPID(form->Model())) builder->GetModel()->SetPID(pid);
  if (HasText(params->GetReportName()))
    builder->GetModel()->OBR()->SetUniversal_Service_ID(params->GetReportName());
  builder->RetrieveEditedMessage(*params->GetACombo());
  return true;
}

bool TfrmArchetypedEditor::NewDocumentForGLIF(const TRef<IArchetypeEditingParams>& params,
                                              bool automateForm) {
  auto form = std::make_unique<TfrmArchetypedEditor>(QApplication::activeWindow());
  form->FModal = true;
  form->SetUpForDocument(params, true, false, true, true);
  form->FitModalHeight(true);
  // An automated form goes through the same setup but never runs, so its result comes from the
  // existing data read in and what was calculated from it.
  if (!automateForm && !RunArchetypedEditor(*form)) return false;
  TRef<THL7ResultBuilder> builder = THL7ResultBuilder::CreateForEngine(
      form->GetArchetypeCollection(0), TMetadataType::mdQDXML, TResultingMessage::rmORU);
  builder->SetUseFullPath(false);
  form->QDArchetypeEditorBox->BuildResult(TRef<IQDBuildResult>(builder.get()), std::string());
  bool clearPlacer = false;
  if (TRef<IOBR> original = params->GetOriginalOBR()) {
    TRef<IHL7EI> placer = original->GetPlacer_Order_No();
    TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices();
    // The placer number is cleared only if its assigning authority is in this server's own group.
    // Without a placer number or a registrar it is kept.
    clearPlacer = placer && registrar && registrar->IsInMyServerHDGroup(Supports<IHL7HD>(placer));
  }
  THL7EditingModelBase& model = *builder->GetModel();
  // The PV1 goes in before the container receives the message.
  if (TRef<IPV1> pv1 = params->GetOriginalPV1()) model.SetPV1(pv1);
  ApplyArchetypedResultFields(params, ArchetypedEditorPatientPID(form->Model()), clearPlacer,
                              *builder);
  return true;
}

TfrmArchetypedEditor* TfrmArchetypedEditor::NewDocumentForEmbedding(
    const TRef<IArchetypeEditingParams>& params, QWidget* embedControl) {
  // The host deletes the form as its Qt child; with a null host the caller has to. FModal stays
  // false, so no placement is stored and OK and Cancel do not close the form.
  auto* form = new TfrmArchetypedEditor(embedControl);
  form->FParams = params;
  form->SetUpForDocument(params, false, true, true, true);
  form->ebButtons1->hide();
  form->TBDock1->hide();
  form->TBDock2->hide();
  form->RzStatusBar1->hide();
  if (embedControl) {
    form->setFont(embedControl->font());
    form->setPalette(embedControl->palette());
    // The constructor made the form a window; plain widget flags turn it into a child that the
    // layout can place. Changing the flags also hides a widget, which is one reason for the show()
    // at the end.
    form->setWindowFlags(Qt::Widget);
    QLayout* host = embedControl->layout();
    // An existing layout of the host is reused, since Qt lets a widget have only one.
    if (!host) {
      host = new QVBoxLayout(embedControl);
      host->setContentsMargins(0, 0, 0, 0);
    }
    host->addWidget(form);
  }
  form->show();
  return form;
}

bool TfrmArchetypedEditor::EditArchetypedHL7(const TRef<IArchetypeCollection>& collection,
                                             THL7ComboBase& combo, THL7Translator& existingData,
                                             const TRef<IPID>& pid) {
  auto form = std::make_unique<TfrmArchetypedEditor>(QApplication::activeWindow());
  form->FModal = true;
  // A new empty record: the patient model of no message.
  form->SetModel(CreateSinglePatientFromHL7Data(std::string()));
  // The editor box and the builder both work on this clone, leaving the caller's collection alone.
  // A null collection stays null.
  TRef<IArchetypeCollection> copy = collection ? collection->Clone(nullptr) : nullptr;
  form->AddArchetypeCollection(copy);
  form->QDArchetypeEditorBox->SetupForNewReport(TResultingMessage::rmORU);
  form->LoadHL7Message(existingData);
  form->Broadcast(static_cast<int>(TBroadcastType::btRzController), std::string());
  form->Broadcast(static_cast<int>(TBroadcastType::btCollapse), kCollapseGLIF);
  form->Broadcast(static_cast<int>(TBroadcastType::btCalculate), kForceCalculate);
  form->Broadcast(static_cast<int>(TBroadcastType::btUpdate), kClearTools);
  form->UpdateActions();
  form->FitModalHeight(true);
  if (!RunArchetypedEditor(*form)) return false;
  TRef<THL7ResultBuilder> builder =
      THL7ResultBuilder::CreateForEngine(copy, TMetadataType::mdQDXML, TResultingMessage::rmORU);
  builder->SetUseFullPath(ArchetypedFullPathSetting());
  form->QDArchetypeEditorBox->BuildResult(TRef<IQDBuildResult>(builder.get()), std::string());
  // A null pid leaves whatever PID the build produced.
  if (pid) builder->GetModel()->SetPID(pid);
  builder->RetrieveEditedMessage(combo);
  return true;
}

void TfrmArchetypedEditor::LoadHL7Message(THL7Translator& translator) {
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  // The message is parsed completely before the box takes the values from the reader. Callers set
  // the box up for a new report first.
  reader->ReadHL7Message(translator);
  QDArchetypeEditorBox->SetArchetypeStore(EHRArchetypeStore());
  QDArchetypeEditorBox->ReadHL7Data(reader);
  Broadcast(static_cast<int>(TBroadcastType::btRzController), std::string());
}

void TfrmArchetypedEditor::CreateHL7FromEnteredData(const TRef<IArchetypeEditingParams>& params,
                                                    THL7Translator& translator, bool justReport) {
  // Builds from the parameters' collection and record, not from the form's list, and fills the
  // parameters' container on the way: the translator gets a copy of what is there afterwards.
  TRef<THL7ResultBuilder> builder = THL7ResultBuilder::CreateForEngine(
      params->GetArchetypes(), TMetadataType::mdQDXML, TResultingMessage::rmORU);
  builder->SetUseFullPath(false);
  QDArchetypeEditorBox->BuildResult(TRef<IQDBuildResult>(builder.get()), std::string());
  ApplyArchetypedResultFields(params, ArchetypedEditorPatientPID(params->GetModel()), true,
                              *builder);
  THL7MsgTranslator& message = params->GetACombo()->HL7Decoder();
  for (std::int32_t index = 0; index < message.GetCount(); ++index) {
    const std::string name = message.GetSegmentName(index);
    // From PID, ORC, OBR, OBX, OBX the report alone copies OBR, OBX, OBX, in that order.
    if (justReport && name != "OBR" && name != "OBX") continue;
    translator.WriteSegment(name, message.GetSegment(index), false, THL7Version::hl7v2_3_1);
  }
}

QWidget* TfrmArchetypedEditor::GetFocusedControl() const {
  for (QWidget* child : findChildren<QWidget*>())
    if (child->hasFocus()) return child;
  return nullptr;
}

void TfrmArchetypedEditor::OKExecute() {
  // Errors of an earlier attempt would otherwise still count against this one.
  RzErrorHandler1->Clear();
  Broadcast(static_cast<int>(TBroadcastType::btValidate), std::string());
  if (!RzErrorHandler1->CanProceed()) return;
  // An embedded form is only validated; closing it is up to its host.
  if (FModal) accept();
}

bool TfrmArchetypedEditor::UserChangedValues() const {
  // A value typed shows in its field at once, before the form's delayed change marks the data
  // as changed; values the form read in were set, not typed.
  for (const QLineEdit* field : findChildren<QLineEdit*>())
    if (field->isModified()) return true;
  for (const QTextEdit* field : findChildren<QTextEdit*>())
    if (!field->isReadOnly() && field->document()->isModified()) return true;
  // The controller's flag counts only if it was clear when the form appeared. With prefilled
  // values both flags are true, the result is false, and an untouched form closes without a
  // question.
  return QDArchetypeEditorBox->Controller()->DataChanged() && !FDataChangedWhenShown;
}

bool TfrmArchetypedEditor::MayDropChanges() {
  // A program that is ending was answered Yes over every changed form on its way out.
  return ApplicationEnding() || !UserChangedValues() ||
         ShowPlainMessageBox(QMessageBox::Question, this, windowTitle(),
                             QString::fromUtf8(kEHRCancelChanges),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TfrmArchetypedEditor::CancelExecute() {
  // Calls the base class directly: the form's own reject() would ask the same question again.
  if (FModal && MayDropChanges()) QDialog::reject();
}

void TfrmArchetypedEditor::reject() {
  // QDialog sends the title bar's close through this method. If the user keeps the changes the
  // base is not called and the form stays open.
  if (!FModal || MayDropChanges()) QDialog::reject();
}

void TfrmArchetypedEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FModal) RestorePlacement();
  // The baseline for UserChangedValues, taken after the values were read in and before the user
  // can act.
  FDataChangedWhenShown = QDArchetypeEditorBox->Controller()->DataChanged();
  QDArchetypeEditorBox->verticalScrollBar()->setValue(0);
  UpdateActions();
  // The keys a person types first go into the first value, not into the box or a button.
  if (FModal && !ValueHolds(focusWidget()))
    if (QWidget* first = FirstValueField()) first->setFocus(Qt::OtherFocusReason);
}

bool TfrmArchetypedEditor::ConfirmLosingOpenChanges(QWidget* parent) {
  // The question runs an event loop in which forms can be closed and deleted, so the forms are
  // collected first and held by QPointer, which turns null when its form goes. Embedded forms are
  // not top-level windows and are not among them.
  std::vector<QPointer<TfrmArchetypedEditor>> forms;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* form = dynamic_cast<TfrmArchetypedEditor*>(window)) forms.emplace_back(form);
  for (const QPointer<TfrmArchetypedEditor>& form : forms) {
    if (!form || !form->ShutdownWouldLoseChanges()) continue;
    // The first refusal ends the round; the remaining forms are not asked.
    if (!AskShutdownLosesChanges(form->windowTitle(), form->windowTitle(), parent)) return false;
    // The Yes is kept nowhere: it holds once the program really ends (ApplicationEnding).
  }
  return true;
}

bool TfrmArchetypedEditor::ShutdownWouldLoseChanges() const {
  // What Cancel would ask about: a value typed counts before the form's delayed change has
  // marked the data, and values read in when the form opened are nothing to lose.
  return isVisible() && QDArchetypeEditorBox && UserChangedValues();
}

bool TfrmArchetypedEditor::AnyOpenChanges() {
  // Plain pointers are enough here, since nothing in the loop lets events run.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* form = dynamic_cast<TfrmArchetypedEditor*>(window))
      if (form->ShutdownWouldLoseChanges()) return true;
  return false;
}

bool TfrmArchetypedEditor::ValueHolds(const QWidget* widget) {
  // The walk starts at the widget itself, so a value panel counts as lying in one; a null widget
  // gives false.
  for (const QWidget* at = widget; at; at = at->parentWidget())
    if (dynamic_cast<const TDataElementPanel*>(at)) return true;
  return false;
}

QWidget* TfrmArchetypedEditor::FirstValueField() const {
  TArchetypePanel* root = QDArchetypeEditorBox ? QDArchetypeEditorBox->RootFrame() : nullptr;
  if (!root) return nullptr;
  // The value panels in display order, each's first field that takes the focus from Tab.
  std::vector<TArchetypePanel*> panels{root};
  // Inserting a panel's children right behind it makes the list a depth-first walk. A root with A
  // and B, where A holds A1 and A2, grows to root, A, B and then to root, A, A1, A2, B. The loop
  // goes by index because the insertion can move the vector's storage.
  for (std::size_t at = 0; at < panels.size(); ++at) {
    TArchetypePanel* panel = panels[at];
    // isVisibleTo asks whether the panel would show along with the form, so this also works before
    // the form is on screen. A hidden panel is passed over, but its children are still walked.
    if (dynamic_cast<TDataElementPanel*>(panel) && panel->isVisibleTo(this)) {
      for (QWidget* field : panel->findChildren<QWidget*>())
        if ((field->focusPolicy() & Qt::TabFocus) && field->isEnabled() && field->isVisibleTo(this))
          return field;
    }
    const auto& children = panel->PanelList();
    panels.insert(panels.begin() + static_cast<std::ptrdiff_t>(at) + 1, children.begin(),
                  children.end());
  }
  return nullptr;
}

void TfrmArchetypedEditor::keyPressEvent(QKeyEvent* event) {
  // The button bar takes the form's keys: Enter is OK, Escape Cancel.
  if (event->key() == Qt::Key_Escape) {
    if (actCancel->isEnabled()) actCancel->trigger();
    // Returns in every case. In an embedded form Cancel does nothing, whereas QDialog's own
    // handling of Escape would reject and hide the form.
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ebButtons1->isVisible()) {
    // The idle timer may not have run since the last change, and a stale disabled OK would swallow
    // the Enter.
    UpdateActions();
    if (actOK->isEnabled()) actOK->trigger();
    // Returns even with OK disabled, because QDialog would otherwise press a default button of its
    // own choosing. With the button bar hidden, Enter is left to QDialog.
    return;
  }
  QDialog::keyPressEvent(event);
}

TRef<IPID> TfrmArchetypedEditor::VMRtoPID(const TRef<HL7_v2_VMR_V1::IPatient>& patient) {
  TRef<IPID> pid;
  // Creates the segment and hands it back through pid. Each part of the patient is optional, and
  // one that is absent leaves its field as the new segment has it.
  THL7ComboBase::NewSegment("PID", pid);
  if (!patient || !pid) return pid;
  if (auto dob = patient->Getdob()) pid->SetDate_Of_Birth(ISO_TS_To_HL7_TS(dob));
  if (auto name = patient->GetpatientName())
    ISO_EN_To_HL7_XPN(name, pid->GetPatient_Name(0));
  if (auto gender = patient->Getgender()) pid->SetSex(ISO_CD_To_HL7_ID(gender));
  if (auto address = patient->Getaddress())
    if (TRef<IHL7XAD> xad = ISO_AD_To_HL7_XAD(address))
      pid->SetPatient_Address(0, xad);
  if (auto medicare = patient->Getmedicare()) {
    TRef<IOCLString> value = medicare->Getvalue();
    // An absent or undefined value becomes an empty text, and the test below then leaves the ID
    // list alone instead of writing an empty Medicare number.
    const std::string text = value && !value->unDefined() ? value->GetasString() : std::string();
    if (!text.empty())
      pid->GetInternal_ID_List()->GetSpecificItem(TCXType::cxMedicare)->SetIDNumber(text);
  }
  return pid;
}

}  // namespace halyard
