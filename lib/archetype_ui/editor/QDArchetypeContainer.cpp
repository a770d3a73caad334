// The archetype editor box: containers for archetypes and received messages under one root panel.
#include "archetype_ui/editor/QDArchetypeContainer.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

#include "archetype/ADLQDManager.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeNullItem.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/segments/ArchetypeSegmentPanels.h"
#include "archetype_ui/tree/ArchetypeContainerPanels.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PatientMatchingConfig.h"
#include "core/FrameworkLog.h"
#include "core/UserMessages.h"
#include "core/ebLogIntf.h"
#include "hl7/IMSHGen.h"
#include "util/UtilExceptions.h"
#include "vmr/ebGelloHL7Intf.h"

namespace halyard {

namespace {

// Without a framework log the trace is dropped silently.
void EditorBoxTrace(const std::string& label, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llDebug, label, value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading brackets

// What every load of the box holds and gives back on every way out: the busy cursor, the
// painting lock and automatic scrolling; afterwards (unless the load adds to one already shown)
// the loaded values do not count as changes.
class TQDArchetypeEditorBox::TLoadGuard {
 public:
  // The box's scroll setting is copied in the initialiser list, before the body turns scrolling
  // off, so the destructor gives back what the caller had and not simply "on".
  explicit TLoadGuard(TQDArchetypeEditorBox& box, bool clearsChanged = true)
      : FBox(box), FClearsChanged(clearsChanged), FAutoScroll(box.AutoScroll()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FBox.Controller()->BeginUpdate();
    FBox.SetAutoScroll(false);
  }
  ~TLoadGuard() {
    // Scrolling returns while painting is still locked, so the reappearing bars are painted
    // together with the loaded panels.
    FBox.SetAutoScroll(FAutoScroll);
    FBox.Controller()->EndUpdate();
    // Done at the end, because filling the panels may itself raise the flag. AddMetadata passes
    // false for a box already in use, so an edit the user made earlier stays marked as a change.
    if (FClearsChanged) FBox.Controller()->SetDataChanged(false);
    QApplication::restoreOverrideCursor();
  }
  TLoadGuard(const TLoadGuard&) = delete;
  TLoadGuard& operator=(const TLoadGuard&) = delete;

 private:
  TQDArchetypeEditorBox& FBox;
  bool FClearsChanged;
  bool FAutoScroll;
};

// ---------------------------------------------------------------------------------------------
// TQDArchetypeEditorBox

TQDArchetypeEditorBox::TQDArchetypeEditorBox(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  QFont boxFont(QStringLiteral("Tahoma"));
  boxFont.setPointSize(8);
  setFont(boxFont);
  // The panels size themselves: the root takes the viewport's width and its own height, and the
  // scroll bars follow that height.
  setWidgetResizable(false);
}

TQDArchetypeEditorBox::~TQDArchetypeEditorBox() {
  // The panels point at the controller and at the preserved items: they go first.
  delete takeWidget();
  FRootPanel = nullptr;
}

void TQDArchetypeEditorBox::SetupForNewReport(TResultingMessage reportType) {
  // Clearing comes before the type check, so the box is empty even when the call raises.
  ClearFrames();
  if (reportType != TResultingMessage::rmORU && reportType != TResultingMessage::rmORM &&
      reportType != TResultingMessage::rmREF)
    throw EHL7UnknownMessage(kRequestedMessageTypeNotAvailable);
}

void TQDArchetypeEditorBox::ClearFrames() {
  if (!FRootPanel) return;
  // takeWidget hands ownership of the root back to the caller, hence the delete. The panels must
  // go before the lists below are emptied, because they point at the collections, readers and
  // items kept there.
  delete takeWidget();
  FRootPanel = nullptr;
  FPreservedArchetypes.clear();
  FPreservedReaders.clear();
  FOwnedObjects.clear();
  // These three point into the tree just deleted. Left set, the next load would add its panels to
  // freed containers.
  FPRDHost = nullptr;
  FCurrentContainer = nullptr;
  FORUContainer = nullptr;
}

TRootArchetypePanel* TQDArchetypeEditorBox::RootFrame() {
  if (!FRootPanel) {
    TArchetypeUIController* controller = Controller();
    FRootPanel = new TRootArchetypePanel(TArchetypePanelArgs{this, nullptr, this, controller});
    // The scroll area owns the root from here on. As the widget is not resized automatically, its
    // width is set by hand here and again in resizeEvent.
    setWidget(FRootPanel);
    FRootPanel->resize(viewport()->width(), FRootPanel->height());
  }
  return FRootPanel;
}

TArchetypeUIController* TQDArchetypeEditorBox::Controller() {
  if (!FController) FController = new TArchetypeUIController(this);
  // Repeated on every call because SetController stores a controller without telling it about the
  // box; BeginUpdate would then have nothing to lock.
  FController->SetArchetypeContainer(this);
  return FController;
}

void TQDArchetypeEditorBox::SetController(TArchetypeUIController* controller) {
  // Passing null makes the next Controller() call create a fresh one.
  FController = controller;
}

void TQDArchetypeEditorBox::SetAutoScroll(bool value) {
  FAutoScroll = value;
  const Qt::ScrollBarPolicy policy = value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
}

void TQDArchetypeEditorBox::SetArchetypeStore(TRef<IQDADLManager> store) { FStore = std::move(store); }

TRef<IQDADLManager> TQDArchetypeEditorBox::Store() {
  // The shared store is looked up at each call while no store has been set, so SetArchetypeStore
  // takes effect at once.
  return FStore ? FStore : GetArchetypeStore();
}

void TQDArchetypeEditorBox::Preserve(const TRef<IArchetypeCollection>& collection) {
  // The reference held here keeps the collection alive for the panels that show its archetypes,
  // until ClearFrames or the end of the box.
  FPreservedArchetypes.push_back(collection);
}

TRef<IArchetypeCollection> TQDArchetypeEditorBox::Collection() const {
  // The latest collection wins: after a message that matched two archetypes, this is the
  // collection of the second.
  return FPreservedArchetypes.empty() ? TRef<IArchetypeCollection>() : FPreservedArchetypes.back();
}

void TQDArchetypeEditorBox::ReadMetadata(const TRef<IArchetypeCollection>& collection,
                                         int archetypeIndex) {
  TLoadGuard guard(*this);
  Preserve(collection);
  auto* container = dynamic_cast<TArchetypeContainerPanel*>(
      RootFrame()->AddPanel("TArchetypeContainerPanel"));
  container->ReadArchetype(collection->GetArchetype(archetypeIndex), nullptr);
  const int levelOfDetail = FrameworkConfig()->ArchetypeConfig()->GetLevelOfDetail();
  // The configured level of detail goes to the whole tree once the panels exist, since a broadcast
  // reaches no panel added later.
  RootFrame()->ProcessBroadcast(TBroadcastType::btAfterChange, "", TBroadcastData{levelOfDetail},
                                "");
  // Set last, so a load that raises leaves the earlier container as the target of AddMetadata.
  FCurrentContainer = container;
}

void TQDArchetypeEditorBox::AddMetadata(const TRef<IArchetypeCollection>& collection,
                                        int archetypeIndex) {
  // The first archetype has no container to join and takes the full load, which also clears the
  // changed flag.
  if (!FCurrentContainer) {
    ReadMetadata(collection, archetypeIndex);
    return;
  }
  TLoadGuard guard(*this, false);
  Preserve(collection);
  FCurrentContainer->ReadArchetype(collection->GetArchetype(archetypeIndex), nullptr);
}

void TQDArchetypeEditorBox::ReadHL7Data(const TRef<IArchetypedMessageReader>& reader) {
  TLoadGuard guard(*this);
  // Forgets the container of an earlier message, so that this one's OBR and PV1 are not read into
  // it.
  FORUContainer = nullptr;
  FPreservedReaders.push_back(reader);
  // Emptied first so that a message without an MSH does not inherit the previous type; it is then
  // handled as something other than an ORU.
  FMessageType.clear();
  FTriggerEvent.clear();
  if (TRef<IMSH> msh = reader->GetMSH()) {
    FMessageType = msh->GetMessage_Type()->GetMessageType();
    FTriggerEvent = msh->GetMessage_Type()->GetTriggerEvent();
  }
  TRootArchetypePanel* root = RootFrame();
  for (std::int32_t index = 0; index < reader->Count(); ++index)
    PlaceNode(*reader->GetNode(index), *root);
  root->ProcessBroadcast(TBroadcastType::btAfterChange, "", TBroadcastData{0}, "");
}

// Places one node and, where needed, its children. The order of the tests matters: an OBX that is
// an archetype root goes to its archetype if the store has it, and otherwise falls through to the
// plain OBX case.
void TQDArchetypeEditorBox::PlaceNode(TArchetypeNode& node, TArchetypePanel& parent) {
  const std::string& segmentName = node.GetSegmentName();
  // A query's results (ORF, the answer to a history query) are read as a result's.
  const bool inORU = FMessageType == "ORU" || FMessageType == "ORF";
  if (segmentName == "OBR") {
    // In an ORU the OBR joins the container its PID opened, so PID, PV1 and OBR share one panel.
    // In an ORM, or before any PID, each OBR gets a container of its own. Its children are placed
    // inside that container, which is what the archetype case below relies on.
    TArchetypeContainerPanel* container =
        FORUContainer && inORU
            ? FORUContainer
            : dynamic_cast<TArchetypeContainerPanel*>(parent.AddPanel("TArchetypeContainerPanel"));
    container->ReadHL7Segment(segmentName, node.GetSegment());
    for (std::int32_t child = 0; child < node.Count(); ++child)
      PlaceNode(*node.GetChild(child), *container);
    return;
  }
  if (node.isArchetypeRoot()) {
    const std::string archetypeID = node.GetArchetypeID();
    TRef<IQDADLManager> store = Store();
    if (store->HaveArchetype(archetypeID)) {
      auto* container = dynamic_cast<TArchetypeContainerPanel*>(&parent);
      HALYARD_ASSERT(container != nullptr, "An archetype root outside a container");
      const int storeIndex = store->Indexof(archetypeID);
      HALYARD_ASSERT(storeIndex != -1, kNoArchetypeWhenPromised);
      TRef<IArchetypeCollection> collection = store->ArchetypeCollectionByArchetypeIDIndex(storeIndex);
      Preserve(collection);
      // The archetype builds the panels first and the data then fills them. The container receives
      // the whole node, so the children are not placed one by one here.
      container->ReadArchetype(collection->ArchetypeByName(archetypeID), nullptr);
      container->ReadHL7data(&node);
      return;
    }
  }
  if (segmentName == "OBX") {
    PlaceUnmatchedOBX(node);
    return;
  }
  if (segmentName == "PV1") {
    if (inORU && FORUContainer) {
      FORUContainer->ReadHL7Segment(segmentName, node.GetSegment());
    } else {
      parent.AddPanel("TPV1Panel")->ReadHL7Segment(segmentName, node.GetSegment());
    }
    return;
  }
  if (segmentName == "PID") {
    if (inORU) {
      auto* container =
          dynamic_cast<TArchetypeContainerPanel*>(parent.AddPanel("TArchetypeContainerPanel"));
      // Each PID of an ORU becomes the current container, so with two patients in a message the
      // segments after the second PID go to the second container.
      FORUContainer = container;
      // An ORF is also announced as "ORU", in line with inORU above.
      container->SetMessageType("ORU");
      container->ReadHL7Segment(segmentName, node.GetSegment());
    } else {
      parent.AddPanel("TPIDPanel")->ReadHL7Segment(segmentName, node.GetSegment());
    }
    return;
  }
  if (segmentName == "PRD") {
    // One host gathers all PRD panels: the first PRD creates it, and later ones are added to it
    // until ClearFrames.
    if (!FPRDHost) FPRDHost = dynamic_cast<TPRDHost*>(parent.AddPanel("TPRDHost"));
    FPRDHost->AddPanel("TPRDPanel")->ReadHL7Segment(segmentName, node.GetSegment());
    return;
  }
  // The ORU container keeps the order segment; anything else (a referral's RF1, say) has no
  // panel in any message and is skipped with a word to the user.
  if (segmentName == "ORC" && inORU && FORUContainer) {
    FORUContainer->ReadHL7Segment("ORC", node.GetSegment());
    return;
  }
  ShowMessageBox(TMsgDlgType::mtInformation, segmentName + kPanelRequired);
}

void TQDArchetypeEditorBox::PlaceUnmatchedOBX(TArchetypeNode& node) {
  EditorBoxTrace(kUnmatchedTrace, node.UnderLyingSegment());
  // The panel below gets a bare pointer, so the box keeps the item that stands in for the missing
  // archetype.
  FOwnedObjects.push_back(TNullArchetypedItem::CreateForOBX(node.asOBX()));
  TDataElement* element = FOwnedObjects.back().get();
  TRootArchetypePanel* root = RootFrame();
  // The panel goes under the root, wherever the node stood in the message; its class is chosen
  // from the kind of element.
  TArchetypePanel* panel =
      root->AddPanel(TArchetypePanel::PanelClassForElement(element, root->PanelClassName()));
  // The element comes before the data, as with archetypes: it defines what the panel shows, and
  // the node supplies the value.
  panel->ReadDataElement(element);
  panel->ReadHL7data(&node);
  for (std::int32_t child = 0; child < node.Count(); ++child)
    PlaceNode(*node.GetChild(child), *panel);
}

bool TQDArchetypeEditorBox::ReadGelloArchetypeValues(
    const TRef<HL7_v2_VMR_V1::IObservation>& archetypeRoot, bool asDefaults) {
  // The values loaded are no change of the user's, also when the observation cannot be read.
  struct TClearsChanged {
    TArchetypeUIController* Controller;
    ~TClearsChanged() { Controller->SetDataChanged(false); }
  } clearsChanged{Controller()};
  TRef<HL7_v2_VMR_V1::IHL7Observation> hl7View =
      Supports<HL7_v2_VMR_V1::IHL7Observation>(archetypeRoot);
  if (!hl7View) throw EInvalidCast("Interface not supported");
  const std::string archetypeID = hl7View->GetarchetypeID();
  for (TArchetypePanel* child : RootFrame()->PanelList()) {
    auto* container = dynamic_cast<TArchetypeContainerPanel*>(child);
    // Panels that are not containers, such as a PID panel, are passed over. The first container
    // holding the archetype takes the values and the search ends; false means that none had it.
    if (!container || !container->FindArchetypeRootPanel(archetypeID)) continue;
    container->ReadDataFromObservation(archetypeRoot, asDefaults);
    return true;
  }
  return false;
}

void TQDArchetypeEditorBox::BuildResult(const TRef<IQDBuildResult>& engine,
                                        const std::string& level) {
  // Added before the panels build, so the box's own line precedes theirs in the notes. The trace
  // afterwards then shows the complete list.
  engine->GetNotes()->Add(level + ": " + kEditorBoxClassName);
  RootFrame()->BuildResult(engine, level);
  EditorBoxTrace(kBuildingNotesTrace, engine->GetNotes()->Text());
}

void TQDArchetypeEditorBox::Validate(TebErrorHandler*) {}

void TQDArchetypeEditorBox::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The width follows the viewport, while the height stays as the panels made it.
  if (FRootPanel) FRootPanel->resize(viewport()->width(), FRootPanel->height());
}

void TQDArchetypeEditorBox::wheelEvent(QWheelEvent* event) {
  const int notch = event->angleDelta().y();
  // A purely horizontal movement has no vertical part and is left to the base class.
  if (notch == 0) {
    QScrollArea::wheelEvent(event);
    return;
  }
  // One single step per event, whatever its size: -120 and -360 both move down one step.
  verticalScrollBar()->triggerAction(notch < 0 ? QAbstractSlider::SliderSingleStepAdd
                                               : QAbstractSlider::SliderSingleStepSub);
  event->accept();
}

}  // namespace halyard
