/*
 * Implements the base widget of the archetype editor's panel tree and the name-keyed registry that
 * creates its panels. Loading, broadcasts and result building walk down the child list, while
 * heights and the focused child are passed up through the parent pointer. An edit goes to the
 * parent, which runs its visibility and calculation rules and then hands the change down to the
 * other children, with the nearest observation root as context. FDataChanging is the shared guard:
 * while it is set, a value written by a rule or by loading starts no new round. A new panel has it
 * set, so it stays silent until a broadcast clears it.
 */
#include "archetype_ui/tree/ArchetypePanel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QResizeEvent>

#include <map>
#include <memory>
#include <new>
#include <optional>

#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/CollapsedPanel.h"
#include "archetype_ui/tree/ToolsPanel.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PatientMatchingConfig.h"
#include "connection/HL7MonitorIntf.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebErrorKinds.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "ocl/ebOCLAny.h"
#include "ui/ClientErrHnd.h"
#include "ui/DPIUtil.h"
#include "ui/PlainText.h"
#include "vmr/GelloDebug.h"

namespace halyard {

using HL7_v2_VMR_V1::IArchetypeData;
using HL7_v2_VMR_V1::TArchetypeObservation;
using HL7_v2_VMR_V1::TGelloEventType;

namespace {

// ---------------------------------------------------------------------------------------------
// Unit state

int gUniqueControlCounter = 1;
// Both lists are null before startup and after shutdown. The accessors build them on demand, so a
// lookup may come before the startup procedure has run.
std::unique_ptr<TStringList> gSectionHeaderNames;
std::unique_ptr<TStringList> gTransparentGroupNames;

// Case sensitivity and sorting are set before the first Add, so the names go in under the same
// order that the later Find searches by.
std::unique_ptr<TStringList> SortedNameList(std::initializer_list<const char*> names) {
  auto list = std::make_unique<TStringList>();
  list->SetCaseSensitive(true);
  list->SetSorted(true);
  for (const char* name : names) list->Add(name);
  return list;
}

// Assignment frees the old lists, so a reference taken earlier from one of the accessors does not
// survive a second call.
void BuildPanelNameLists() {
  gSectionHeaderNames = SortedNameList({"ENTRY", "OBSERVATION", "EVALUATION", "state", "protocol",
                                        "CLUSTER", "COMPOSITION", "SECTION", "CONTENT", "ACTION",
                                        "INSTRUCTION"});
  // Case decides between the two lists: "content" is a transparent wrapper here, while "CONTENT"
  // above is a section header.
  gTransparentGroupNames =
      SortedNameList({"items", "data", "EVENT_SERIES", "parts", "ITEM_LIST", "name", "FRAGMENT",
                      "members", "content", "DV_CODED_TEXT", "defining_code"});
}

// The position that Find reports is dropped; membership is all the callers need.
bool HoldsName(const TStringList& list, const std::string& name) {
  int index = 0;
  return list.Find(name, index);
}

// The registry compares names without regard to case.
struct TPanelClassNameLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

// A function-local static is built on the first call, so a registration made from another unit's
// static initialiser finds a ready map.
std::map<std::string, TArchetypePanelFactory, TPanelClassNameLess>& PanelClassRegistry() {
  static std::map<std::string, TArchetypePanelFactory, TPanelClassNameLess> registry;
  return registry;
}

// A panel whose item has one of these names gives its own observation to the rules below it.
// "CLUSTER" is absent, so the rules inside a cluster normally run against the observation that
// encloses it.
constexpr const char* kObservationRootNames[] = {"OBSERVATION", "FRAGMENT",    "ENTRY",      "EVALUATION",
                                                 "SECTION",     "INSTRUCTION", "COMPOSITION"};
// In ADL this is the code of an archetype's root concept. It makes a panel an observation root
// whatever the item's name is.
constexpr const char* kObservationRootCode = "at0000";
// An "ITEM_TREE" group with this term is not treated as a transparent wrapper, even if it has a
// local code.
constexpr const char* kInternalTerm = "@ internal @";

int PanelScaled(int value) { return DPIUtil().ScaleInt(value); }

// Without a log the level counts as 0, which also keeps PanelTracing false.
int FrameworkLogLevel() {
  TRef<IebLog> log = FrameworkLog();
  return log ? log->LogLevel() : 0;
}

// Trace lines of the editor go out only above log level 2.
bool PanelTracing() { return FrameworkLogLevel() > 2; }

// Callers test PanelTracing first, because the strings passed in are built before this function
// could find out that nobody wants them.
void PanelTrace(const std::string& text, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(3, text, value);
}

// SendException takes the framework's own exception type, so a standard exception is wrapped and
// keeps its message text but not its class.
void PanelLogException(const std::exception& e, const std::string& location) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  if (const auto* own = dynamic_cast<const Exception*>(&e)) {
    log->SendException(*own, location, true);
  } else {
    log->SendException(Exception(e.what()), location, true);
  }
}

// Standard exceptions share one name: a std::runtime_error with the text "x" is written to the
// debug entry as "Exception:x".
std::string ExceptionClassOf(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->ClassName();
  return "Exception";
}

TRef<IOCLAny> ModelAsOCL(const TRef<ISinglePatient>& model) { return Supports<IOCLAny>(model); }

TRef<IOCLAny> ObservationAsOCL(const TRef<IObservation>& observation) {
  return TRef<IOCLAny>(observation.get());
}

// The rules an item owns only count when they have a program.
TConstraint* PresentRule(TConstraint& rule) { return rule.Valid() ? &rule : nullptr; }

// A value the rule calculates is the rule's: its editors show it and take no typing (a number
// typed over it would be sent in its place), and Tab passes them by. Editors of nested panels
// are theirs, and an editor marked kTypedOverCalculation (a reference range) stays open.
void ShowAsCalculated(QWidget& controls) {
  const auto readOnly = [](QWidget* editor) {
    // The mark is tested before the type, so a marked editor keeps its focus policy as well as its
    // input.
    if (editor->property(kTypedOverCalculation).toBool()) return;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->setReadOnly(true);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
      spin->setReadOnly(true);
    } else if (auto* text = qobject_cast<QTextEdit*>(editor)) {
      text->setReadOnly(true);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
      plain->setReadOnly(true);
    } else if (qobject_cast<QComboBox*>(editor) ||
               (qobject_cast<QAbstractButton*>(editor) &&
                qobject_cast<QAbstractButton*>(editor)->isCheckable())) {
      // A choice has no read-only state: it shows the rule's choice and takes no other.
      editor->setEnabled(false);
    } else {
      // Labels, plain push buttons and containers leave here, before the focus policy is touched.
      return;
    }
    // Focus by click stays possible, so the text of a read-only editor can still be selected and
    // copied.
    editor->setFocusPolicy(Qt::ClickFocus);
  };
  // findChildren descends through all levels, so it also returns the editors of nested panels.
  // That is why ownership is checked for each one.
  for (QWidget* editor : controls.findChildren<QWidget*>()) {
    bool own = true;
    // Climbs from the editor towards controls. Meeting another panel or a tools strip on the way
    // means the editor belongs to that one. An editor placed directly on controls has nothing to
    // climb and counts as own.
    for (QWidget* up = editor->parentWidget(); up && up != &controls && own; up = up->parentWidget())
      own = !dynamic_cast<TArchetypePanel*>(up) && !dynamic_cast<TToolsPanel*>(up);
    if (own) readOnly(editor);
  }
}

// Enter and exit as the focus moves between panels: the innermost panel that holds the widget
// with the focus is entered, the one that held it before is left.
TArchetypePanel* PanelHolding(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* panel = dynamic_cast<TArchetypePanel*>(w)) return panel;
  }
  // Also the answer for a null widget, which Qt passes when the focus comes from or goes to no
  // widget of the application. The handler then makes only one of its two calls.
  return nullptr;
}

void InstallPanelFocusTracking() {
  static bool installed = false;
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Without an application object the flag stays false, so the next panel constructed tries again.
  // Once installed, later panels add no second connection, which would call enter and exit twice.
  if (installed || !application) return;
  installed = true;
  QObject::connect(application, &QApplication::focusChanged, application, [](QWidget* old, QWidget* now) {
    TArchetypePanel* left = PanelHolding(old);
    TArchetypePanel* entered = PanelHolding(now);
    // Moving between two editors of the same panel is neither an exit nor an entry.
    if (left == entered) return;
    // The exit must come first: it blanks the status line, and in the other order it would wipe
    // the help text that the entered panel has just written.
    if (left) left->PanelExit();
    if (entered) entered->PanelEnter();
  });
}

}  // namespace

// Counts up from "X_1". Names are unique until RegisterArchetypePanelUnit sets the counter back.
std::string UniqueControlName() { return "X_" + std::to_string(gUniqueControlCounter++); }

QLabel* NewTextLabel(QWidget* parent, const QString& text) {
  auto* label = NewPlainLabel(text, parent);
  // Without this Qt guesses the format, and a text that looks like markup, such as "<b>dose</b>",
  // would be rendered instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The reference is valid until the lists are rebuilt or the unit is stopped, so callers should not
// store it.
const TStringList& SectionHeaderNames() {
  if (!gSectionHeaderNames) BuildPanelNameLists();
  return *gSectionHeaderNames;
}

const TStringList& TransparentGroupNames() {
  if (!gTransparentGroupNames) BuildPanelNameLists();
  return *gTransparentGroupNames;
}

void StartArchetypePanelUnit() { BuildPanelNameLists(); }

void StopArchetypePanelUnit() {
  // Shutdown is not final for the accessors: the next call to one of them builds the lists again.
  gSectionHeaderNames.reset();
  gTransparentGroupNames.reset();
}

void RegisterArchetypePanelUnit() {
  // Restarts the numbering, so names given out before this call can come up a second time.
  gUniqueControlCounter = 1;
  FrameworkReg().RegisterStartupShutDownProcedure(kArchetypePanelStartupPriority,
                                                  kArchetypePanelUnitName, StartArchetypePanelUnit,
                                                  StopArchetypePanelUnit);
}

// ---------------------------------------------------------------------------------------------
// Registry

void RegisterArchetypePanelClass(const std::string& className, TArchetypePanelFactory factory) {
  // The map ignores case, so registering "tredundantpanel" after "TRedundantPanel" replaces the
  // factory but keeps the first spelling as key. That spelling is what CreateArchetypePanel later
  // stamps on the panel.
  PanelClassRegistry()[className] = std::move(factory);
}

bool IsArchetypePanelClassRegistered(const std::string& className) {
  auto found = PanelClassRegistry().find(className);
  // A name registered with an empty factory counts as not registered, which matches the test that
  // makes CreateArchetypePanel throw.
  return found != PanelClassRegistry().end() && found->second;
}

TArchetypePanelFactory ArchetypePanelClassFactory(const std::string& className) {
  auto found = PanelClassRegistry().find(className);
  // An unknown name gives an empty factory instead of an exception, so the caller has to test the
  // result before calling it.
  return found == PanelClassRegistry().end() ? TArchetypePanelFactory() : found->second;
}

TArchetypePanel* CreateArchetypePanel(const std::string& className, const TArchetypePanelArgs& args) {
  auto& registry = PanelClassRegistry();
  auto found = registry.find(className);
  if (found == registry.end() || !found->second) throw EQDException(kPanelClassNotFound, {className});
  TArchetypePanel* panel = found->second(args);
  // The name is set after construction, so inside a panel's constructor PanelClassName still falls
  // back to ClassName(). Later code compares this name to recognise section headers and the
  // archetype container.
  panel->SetPanelClassName(found->first);
  return panel;
}

// ---------------------------------------------------------------------------------------------
// Child list

TArchetypePanel* TArchetypePanelList::GetArchetypePanel(int index) const {
  // The valid range is 0 to Count() - 1. Anything else throws, unlike GetChild, which answers
  // null.
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return FPanels[static_cast<std::size_t>(index)];
}

int TArchetypePanelList::PanelIndex(const TArchetypePanel* panel) const {
  for (std::size_t i = 0; i < FPanels.size(); ++i) {
    if (FPanels[i] == panel) return static_cast<int>(i);
  }
  return -1;
}

// Takes the panel out of the list without deleting the widget, and does nothing if it is not
// listed. The destructor relies on both: it runs for listed and unlisted panels alike.
void TArchetypePanelList::RemovePanel(const TArchetypePanel* panel) {
  const int index = PanelIndex(panel);
  if (index >= 0) FPanels.erase(FPanels.begin() + index);
}

int TArchetypePanelList::TotalHeight() const {
  // Starts at 1, so an empty list is 1 high and two children of 20 and 30 give 51.
  // UpdateSizeFromChild and AddPanel count on that extra pixel.
  int total = 1;
  for (TArchetypePanel* panel : FPanels) total += panel->height();
  return total;
}

// ---------------------------------------------------------------------------------------------
// Construction

TArchetypePanel::TArchetypePanel(const TArchetypePanelArgs& args)
    : QWidget(args.Parent), FParentPanel(args.ParentPanel), FController(args.Controller), FBox(args.Box) {
  // A new panel neither reacts to nor reports changes until the first AfterChange broadcast.
  FDataChanging = true;
  // An empty identifier stands in until SetDataItem fills a new one.
  FDataIdentifier = TRef<IHL7CE>(MakeRef<TDefaultCE>().get());
  setAutoFillBackground(false);

  FCollapsedPanel = new TCollapsedPanel(this);
  FCollapsedPanel->setGeometry(0, 1, width(), 1);
  FCollapsedPanel->show();

  FHostPanel = new QWidget(this);
  FHostPanel->installEventFilter(this);
  FHostPanel->show();

  FControlPanel = new QWidget(FHostPanel);
  FControlPanel->setGeometry(0, 1, width(), 1);
  // Lets eventFilter move the children when the control panel changes its height.
  FControlPanel->installEventFilter(this);
  FControlPanel->show();

  FToolsPanel = new TToolsPanel(FControlPanel);
  FToolsPanel->show();

  FVisible = true;
  // A height set by the strip goes through SetPanelHeight, so the panel's layout and its ancestors
  // follow it.
  FCollapsedPanel->SetParentHeightSetter([this](int value) { SetPanelHeight(value); });
  resize(args.Parent ? args.Parent->width() : width(), PanelScaled(1) + 2);
  FCollapsedPanel->SetStripHeight(1);
  // Laid out by hand because the resize event of a widget that is not yet shown is held back.
  LayoutChildren();
  InstallPanelFocusTracking();
}

TArchetypePanel::~TArchetypePanel() {
  // The handler may look at the panel; children and strips still exist here.
  if (FOnPanelChanged) {
    // An exception must not leave a destructor, as that would end the program, so whatever the
    // handler throws is dropped.
    try {
      DoPanelChanged(kPanelDestroyMessage, 0);
    } catch (...) {
    }
  }
  if (FParentPanel) {
    // Without this the parent would keep a dangling pointer in its list and, below, possibly
    // another one as its focused child.
    FParentPanel->FPanelList.RemovePanel(this);
    if (FParentPanel->FChildFocusedPanel == this) FParentPanel->FChildFocusedPanel = nullptr;
  }
  // Qt frees the child panels after this list is gone: every panel that names this one as its
  // parent (made inside it, listed or not) forgets it.
  for (QWidget* widget : findChildren<QWidget*>()) {
    auto* child = dynamic_cast<TArchetypePanel*>(widget);
    if (child && child->FParentPanel == this) child->FParentPanel = nullptr;
  }
}

std::int32_t TArchetypePanel::_AddRef() { return ++FInterfaceCount; }

// Reaching zero deletes nothing: the count is a mere tally, and the Qt parent owns the widget. A
// TRef to a panel therefore does not keep it alive.
std::int32_t TArchetypePanel::_Release() { return --FInterfaceCount; }

// ---------------------------------------------------------------------------------------------
// Base virtual operations

void TArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>&, const std::string&) {}

void TArchetypePanel::Recalculate(bool) {}

void TArchetypePanel::InitialiseValue() {}

void TArchetypePanel::VisibilityChanged() {}

// Asks for a new observation on every call. It is flagged undefined when the panel has no data and
// shows no assumed value either; the base HaveData answers true, so a plain group counts as
// defined.
TRef<IObservation> TArchetypePanel::GetObservation() {
  const bool undefined = !HaveData() && !ShowsAssumedValue();
  return TRef<IObservation>(
      TArchetypeObservation::CreateForPanel(TRef<IArchetypeData>(this), undefined).get());
}

TRef<IOCLAny> TArchetypePanel::GetOCLValue() {
  // A typed null instead of a null pointer, so CachedOCLValue has something to keep and rules
  // receive a value they can test.
  return TRef<IOCLAny>(TOCLAny::CreateNull(kNullArchetypeObservation).get());
}

void TArchetypePanel::ValueChanged(QObject*) {
  // Set even when FDataChanging holds back the notification below, so the panel still remembers
  // that its value was touched.
  FHL7DataChanged = true;
  NotifyChange();
}

bool TArchetypePanel::ShowsAssumedValue() { return false; }

void TArchetypePanel::DoPanelChanged(const std::string& messageID, int value) {
  if (FOnPanelChanged) FOnPanelChanged(this, messageID, value);
}

void TArchetypePanel::ReadArchetypeNode(TArchetypeNode* node) {
  if (!node) return;
  // The former state is put back instead of false. A panel that is new, or between the
  // before-change and after-change broadcasts, must still be silent after loading.
  const bool wasChanging = FDataChanging;
  FDataChanging = true;
  try {
    // A structural node only groups others, so it does not count as existing data and gives no
    // observation time.
    FHaveExistingData = !node->isStructural();
    if (!node->isStructural()) {
      if (node->GetSegmentName() == "OBX") {
        if (TRef<IOBX> obx = node->asOBX()) SetObservationDateTime(obx->GetDate_Of_Observation());
      } else if (node->GetSegmentName() == "OBR") {
        if (TRef<IOBR> obr = node->asOBR()) SetObservationDateTime(obr->GetObservation_Date());
      }
    }
  } catch (...) {
    FDataChanging = wasChanging;
    throw;
  }
  FDataChanging = wasChanging;
}

void TArchetypePanel::SetCalculatedObservation(const TRef<IObservation>&) {}

void TArchetypePanel::SetChildFocusedPanel(TArchetypePanel* value) {
  FChildFocusedPanel = value;
  // Passes this panel, not the value received. Each ancestor thus records its own direct child,
  // and following the pointers down from the root leads to the focused panel.
  if (FParentPanel) FParentPanel->SetChildFocusedPanel(this);
}

void TArchetypePanel::SetHighlighted(bool value) { FHighlighted = value; }

void TArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>&) {}

void TArchetypePanel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  // A hidden panel leaves out its whole subtree, because the walk to the children comes after this
  // test.
  if (!FVisible) return;
  // The panel writes before its children, so a group's header segment stands ahead of the segments
  // of its members.
  BuildOwnResult(engine, level);
  if (engine) {
    if (TStringList* notes = engine->GetNotes()) notes->Add(level + ": " + PanelClassName());
  }
  for (int i = 0; i < FPanelList.Count(); ++i) {
    // Levels come from the position in the list, hidden children included. If the second child of
    // "1" is hidden, the third still writes as "1.3".
    FPanelList.GetArchetypePanel(i)->BuildResult(engine, ChildLevel(level, i));
  }
}

bool TArchetypePanel::HaveData() { return true; }

void TArchetypePanel::Clear() {}

void TArchetypePanel::ProcessBroadcast(TBroadcastType id, const std::string& stringData,
                                       const TBroadcastData& data, const std::string& level) {
  // One root observation for the whole calculation below an observation root, as a propagation
  // passes one down: a new one per panel would build the rules' template again for each rule.
  struct TBroadcastRootReset {
    TRef<IObservation>& Root;
    bool Owned;
    ~TBroadcastRootReset() {
      // Runs on each way out, exceptions included. Owned keeps a call that found a root already in
      // place from dropping it under the call that set it.
      if (Owned) Root = nullptr;
    }
  } rootReset{FBroadcastRoot, false};
  if (id == TBroadcastType::btCalculate && !FBroadcastRoot && IsObservationRoot()) {
    FBroadcastRoot = GetObservation();
    rootReset.Owned = true;
  }
  // A calculation over the form is one change: its rules share one budget.
  std::optional<TArchetypeRuleBudget> budget;
  // Stays alive to the end of the method, so the calculations of the child panels fall under it
  // too.
  if (id == TBroadcastType::btCalculate) budget.emplace();
  switch (id) {
    case TBroadcastType::btValidate:
      Validate(data.Errors);
      break;
    case TBroadcastType::btCalculate:
      CalculateBroadcast();
      break;
    case TBroadcastType::btUpdate:
      // This broadcast carries its command in the string. A command not known here changes nothing
      // in this panel but still reaches the children.
      if (stringData == kResetEdit) {
        FHaveExistingData = false;
      } else if (stringData == kClearTools) {
        FToolsPanel->Clear();
      } else if (stringData == kWriteHL7IfEmpty) {
        FWriteHL7EvenIfEmpty = true;
      }
      break;
    case TBroadcastType::btAfterChange:
      // A level of 0 means the item has no limit. An item with level 3 is hidden when the
      // broadcast carries 2 and shown when it carries 3.
      if (FDataItem && FDataItem->LevelOfDetail() > 0) SetVisible(data.Value >= FDataItem->LevelOfDetail());
      // Cleared before InitialiseValue, so a value set there can already be reported as a change.
      FDataChanging = false;
      InitialiseValue();
      break;
    case TBroadcastType::btBeforeChange:
      FDataChanging = true;
      break;
    default:
      break;
  }
  // A child may remove itself while it handles the broadcast: walk a copy.
  const std::vector<TArchetypePanel*> children(FPanelList.begin(), FPanelList.end());
  for (std::size_t i = 0; i < children.size(); ++i) {
    // The check compares the pointer with the live list without following it, because a panel
    // removed by an earlier sibling may already be deleted.
    if (!FPanelList.IsChildPanel(children[i])) continue;
    children[i]->ProcessBroadcast(id, stringData, data, level + "." + std::to_string(i + 1));
  }
}

void TArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  HALYARD_ASSERT(elementMetadata, "ReadDataElement needs an element");
  // The item comes first, since SetVisible may call VisibilityChanged, and an override of that can
  // then rely on the item.
  SetDataItem(elementMetadata);
  SetVisible(elementMetadata->VisibleAtStart());
}

void TArchetypePanel::ReadDataGroup(TDataGroup* groupMetadata) {
  HALYARD_ASSERT(groupMetadata, "ReadDataGroup needs a group");
  SetDataItem(groupMetadata);
  SetVisible(groupMetadata->VisibleAtStart());
}

void TArchetypePanel::ReadHL7data(TArchetypeNode* node) {
  // A null node leaves this panel and its subtree as they are; nothing is cleared.
  if (!node) return;
  ReadArchetypeNode(node);
  // Cleared after the node has been read, so values that were just loaded do not count as edited.
  FHL7DataChanged = false;
  // Nodes and panels are paired by position. With three nodes and two panels the third node is
  // ignored; with fewer nodes the remaining panels are not read.
  for (int i = 0; i < node->Count(); ++i) {
    if (i >= FPanelList.Count()) break;
    FPanelList.GetArchetypePanel(i)->ReadHL7data(node->GetChild(i));
  }
}

void TArchetypePanel::ReadHL7Segment(const std::string&, const TRef<IInterface>&) {}

void TArchetypePanel::UpdateEditState(TValidationState) {}

void TArchetypePanel::Validate(TebErrorHandler* errors) {
  // Hidden panels are not validated, so a rule on an item the user cannot see adds no error.
  if (!errors || !FDataItem || !FVisible) return;
  TConstraint* rule = PresentRule(FDataItem->isValid());
  if (!rule) return;
  std::string message;
  const std::intptr_t logID = OpenDebugEntry(HL7_v2_VMR_V1::GelloEventSuffix(TGelloEventType::gtValid),
                                             rule->SourceText());
  TRTTIExtendedBoolean answer = rtti_unknown;
  try {
    answer = rule->ExecuteBool(ObservationAsOCL(GetRootObservation()), ObservationAsOCL(GetObservation()),
                               ModelAsOCL(Model()), message, logID);
    MarkRuleStopped(*rule, logID);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    AddToDebugEntry(logID, ExceptionClassOf(e) + ":" + e.what());
    // A rule that throws counts as failed, with the exception's text as the message shown to the
    // user.
    message = e.what();
    answer = rtti_false;
  }
  // Only a definite false is an error. A rule that answers unknown, for example because a value is
  // not yet entered, passes.
  if (answer != rtti_false) return;
  errors->Add(message.empty() ? kValidationFailed : message, etValidation);
  UpdateEditState(TValidationState::vsValidation);
}

// ---------------------------------------------------------------------------------------------
// Change propagation

void TArchetypePanel::NotifyChange() {
  // A panel without a parent has nobody to tell, and while FDataChanging is set the change comes
  // from loading or from a rule, not from the user.
  if (FParentPanel && !FDataChanging) {
    // With no observation root above, there is no context for the rules, so neither the
    // propagation nor the changed mark on the controller happens.
    if (TRef<IObservation> root = GetRootObservation()) {
      std::string identifier = FDataIdentifier ? FDataIdentifier->GetText() : std::string();
      if (identifier.empty() && FDataIdentifier) identifier = FDataIdentifier->GetIdentifier();
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(0, Format("Triggering change from: \"%s\" -> %s", {MyPath(), identifier}), "");
      // Every rule this change sets off shares one budget: a keystroke never holds the window
      // longer than one rule may.
      const TArchetypeRuleBudget budget;
      // The parent starts the round with this panel as sender, so the walk back down skips it.
      FParentPanel->ArchetypeChanged(this, root);
      Controller()->SetDataChanged(true);
    }
  }
  // Dropped even if nothing was sent, so the next CachedOCLValue reads the panel again.
  FCachedOCLValue = nullptr;
}

void TArchetypePanel::ArchetypeChanged(TArchetypePanel* sender, const TRef<IObservation>& root) {
  // Stops the walk at the panel that sent the change and at one that is already handling a change.
  // Without the second test, two rules that write each other's values would call back and forth
  // without end.
  if (!FDataItem || sender == this || FDataChanging) return;
  FDataChanging = true;
  struct TChangingReset {
    bool& Flag;
    // Plain false is the right value to go back to, because the method returns early above unless
    // the flag was false on entry.
    ~TChangingReset() { Flag = false; }
  } reset{FDataChanging};

  const bool tracing = PanelTracing();
  if (tracing) {
    PanelTrace(Format("ArchetypeChanged for %s", {PanelClassName()}), MyPath());
    PanelTrace(Format("%s  Passed in Root: %s", {PanelClassName(), root ? std::string("assigned") : std::string("nil")}), "");
  }
  const int detail = FDataItem->LevelOfDetail();
  // An item more detailed than the configured level is hidden and the walk ends here: neither its
  // rules nor its children run.
  if (detail > 0 && ConfiguredLevelOfDetail() < detail) {
    SetVisible(false);
    return;
  }
  const bool target = IsTargetOfEvent(sender);
  if (tracing) PanelTrace("is target of event", target ? "True" : "False");
  if (target) {
    // Visibility is decided first, and FVisible is read again before each further step, so a panel
    // that its rule has just hidden is not calculated.
    RunVisibleRule(root);
    if (FVisible) RunCalculatedRule(root);
    if (FVisible) Recalculate(true);
  } else if (tracing) {
    PanelTrace("**********Skipping update as not target************", FDataItem->LocalCode());
  }

  // Below an observation root the children work on that inner observation, not on the one passed
  // in.
  const TRef<IObservation> childRoot = IsObservationRoot() ? GetObservation() : root;
  // The walk uses a copy because rules may add or remove panels. It also goes on when this panel
  // was no target or is hidden, since each child tests its own subscriptions.
  const std::vector<TArchetypePanel*> children(FPanelList.begin(), FPanelList.end());
  for (TArchetypePanel* child : children) {
    if (FPanelList.IsChildPanel(child)) child->ArchetypeChanged(sender, childRoot);
  }

  // Passed up only when the change came from a direct child. This panel becomes the new sender, so
  // subscriptions further up are matched against its path, and the parent's walk down does not
  // enter it again.
  if (FBubbleEventUp && sender && FPanelList.IsChildPanel(sender) && FParentPanel) {
    if (TRef<IObservation> upRoot = GetRootObservation()) {
      if (tracing) PanelTrace(Format("Root Observation for %s %s", {PanelClassName(), MyPath()}), "");
      FParentPanel->ArchetypeChanged(this, upRoot);
      Controller()->SetDataChanged(true);
    }
  }
}

void TArchetypePanel::RunVisibleRule(const TRef<IObservation>& root) {
  TConstraint* rule = PresentRule(FDataItem->isVisible());
  if (!rule) return;
  const bool tracing = PanelTracing();
  std::string identifier = FDataIdentifier ? FDataIdentifier->GetIdentifier() : std::string();
  if (tracing)
    PanelTrace(Format("Executing isVisible GELLO for %s (\"%s\" : %s)", {PanelClassName(), MyPath(), identifier}), "");
  const std::intptr_t logID =
      OpenDebugEntry(HL7_v2_VMR_V1::GelloEventSuffix(TGelloEventType::gtVisible), rule->SourceText());
  std::string message;
  try {
    const TRTTIExtendedBoolean answer = rule->ExecuteBool(ObservationAsOCL(root), ObservationAsOCL(GetObservation()),
                                                          ModelAsOCL(Model()), message, logID);
    MarkRuleStopped(*rule, logID);
    if (tracing) PanelTrace("isVisible result", ExtendedBooleanToString(answer));
    // An unknown answer leaves the panel as it is. The calculate broadcast differs here and goes
    // back to the item's starting visibility.
    if (answer == rtti_false) {
      SetVisible(false);
    } else if (answer == rtti_true) {
      SetVisible(true);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed on to the caller, but the panel is shown first so that it is
    // not left hidden.
    SetVisible(true);
    throw;
  } catch (const std::exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(0, Format(kIsVisibleErrorLog, {PanelClassName()}), e.what());
      log->SendString(0, kGelloSourceLabel, rule->SourceText());
    }
    AddToDebugEntry(logID, ExceptionClassOf(e) + ":" + e.what());
    QDLogger().SendString("isvisible", Format("%s:%s", {ExceptionClassOf(e), std::string(e.what())}));
    if (tracing)
      PanelTrace(Format("Error Executing isVisible GELLO for %s (\"%s\" :%s) -> %s",
                        {PanelClassName(), MyPath(), identifier, std::string(e.what())}),
                 "");
    // A failing rule shows the panel. A hidden one would also be left out by BuildResult and
    // Validate.
    SetVisible(true);
  }
}

void TArchetypePanel::RunCalculatedRule(const TRef<IObservation>& root) {
  TConstraint* rule = PresentRule(FDataItem->isCalculated());
  if (!rule) return;
  // Locked before the rule runs, so the editors are closed to typing even if it fails.
  ShowAsCalculated(*FControlPanel);
  if (PanelTracing())
    PanelTrace(Format("Executing calculated GELLO for %s (%s)", {PanelClassName(), MyPath()}), "");
  const std::intptr_t logID =
      OpenDebugEntry(HL7_v2_VMR_V1::GelloEventSuffix(TGelloEventType::gtCalculated), rule->SourceText());
  try {
    // The argument order differs from ExecuteBool: Execute takes the model second and the panel's
    // own observation third.
    TRef<IOCLAny> value = rule->Execute(ObservationAsOCL(root), ModelAsOCL(Model()),
                                        ObservationAsOCL(GetObservation()), logID);
    MarkRuleStopped(*rule, logID);
    if (!value || value->unDefined()) {
      // A missing or undefined result is still handed over, as a typed null, so the panel learns
      // that the rule now has no value.
      SetCalculatedValue(TRef<IOCLAny>(TOCLAny::CreateNull(kNullArchetypeObservation).get()));
    } else if (TRef<IObservation> observation = Supports<IObservation>(value)) {
      SetCalculatedObservation(observation);
    } else {
      SetCalculatedValue(value);
    }
  } catch (const std::bad_alloc&) {
    Clear();
    throw;
  } catch (const std::exception& e) {
    // Removes the value of an earlier run, which would otherwise look like the rule's current
    // answer.
    Clear();
    AddToDebugEntry(logID, ExceptionClassOf(e) + ":" + e.what());
    QDLogger().SendString(kCalculatedGelloError, rule->SourceText());
    PanelLogException(e, kArchetypeChangedLocation);
  }
}

void TArchetypePanel::CalculateBroadcast() {
  if (!FDataItem) return;
  // Keeps the values written by the rules below from going out through NotifyChange.
  FDataChanging = true;
  struct TChangingReset {
    bool& Flag;
    ~TChangingReset() { Flag = false; }
  } reset{FDataChanging};
  // During a calculate broadcast this normally returns the observation stored on the root panel,
  // so the rules of many panels share one.
  const TRef<IObservation> root = GetRootObservation();
  if (root) {
    // Calculation comes before visibility here, and a hidden panel is calculated too;
    // ArchetypeChanged does it the other way round.
    if (TConstraint* rule = PresentRule(FDataItem->isCalculated())) {
      ShowAsCalculated(*FControlPanel);
      const std::intptr_t logID =
          OpenDebugEntry(HL7_v2_VMR_V1::GelloEventSuffix(TGelloEventType::gtCalculated), rule->SourceText());
      try {
        // The panel's own observation is not passed here. A null result is skipped below, so the
        // panel keeps the value it had.
        TRef<IOCLAny> value = rule->Execute(ObservationAsOCL(root), ModelAsOCL(Model()), nullptr, logID);
        MarkRuleStopped(*rule, logID);
        if (TRef<IObservation> observation = Supports<IObservation>(value)) {
          SetCalculatedObservation(observation);
        } else if (value) {
          SetCalculatedValue(value);
        }
      } catch (const std::bad_alloc&) {
        Clear();
        throw;
      } catch (const std::exception& e) {
        Clear();
        AddToDebugEntry(logID, ExceptionClassOf(e) + ":" + e.what());
      }
    }
    if (TConstraint* rule = PresentRule(FDataItem->isVisible())) {
      const std::intptr_t logID =
          OpenDebugEntry(HL7_v2_VMR_V1::GelloEventSuffix(TGelloEventType::gtVisible), rule->SourceText());
      std::string message;
      try {
        const TRTTIExtendedBoolean answer = rule->ExecuteBool(
            ObservationAsOCL(root), ObservationAsOCL(GetObservation()), ModelAsOCL(Model()), message, logID);
        MarkRuleStopped(*rule, logID);
        if (answer == rtti_true) {
          SetVisible(true);
        } else if (answer == rtti_false) {
          SetVisible(false);
        } else {
          // An unknown answer or an error returns the item to its starting visibility, so what
          // earlier edits had set does not linger.
          SetVisible(FDataItem->VisibleAtStart());
        }
      } catch (const std::bad_alloc&) {
        SetVisible(FDataItem->VisibleAtStart());
        throw;
      } catch (const std::exception& e) {
        SetVisible(FDataItem->VisibleAtStart());
        AddToDebugEntry(logID, ExceptionClassOf(e) + ":" + e.what());
      }
    }
  }
  // The guard object would clear the flag only on leaving, but InitialiseValue has to run with
  // changes already reported.
  FDataChanging = false;
  InitialiseValue();
}

std::intptr_t TArchetypePanel::OpenDebugEntry(const char* hookName, const std::string& gelloSource) {
  // Zero means that no entry was opened. AddToDebugEntry ignores it, so callers pass the result on
  // without a test.
  if (!FDataItem) return 0;
  const std::string archetypeID = FDataItem->ArchetypeID();
  TRef<HL7_v2_VMR_V1::IGelloArchetypeDebug> debug = HL7_v2_VMR_V1::GelloArchetypeDebug();
  // The debugger chooses by archetype, code and hook together, in the form archetype ID, ":",
  // local code, hook name.
  if (!debug || !debug->LogThis(archetypeID + ":" + FDataItem->LocalCode() + hookName)) return 0;
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  if (!monitor) return 0;
  std::string suffix = hookName;
  // The leading "@" belongs to the lookup key above; in the text for the monitor it becomes a dot
  // after the item's name.
  if (!suffix.empty() && suffix[0] == '@') suffix[0] = '.';
  return static_cast<std::intptr_t>(
      monitor->SendingMessage(FDataItem->DisplayString() + suffix + "\r\n\r\n" + gelloSource));
}

void TArchetypePanel::MarkRuleStopped(const TConstraint& rule, std::intptr_t logID) {
  // An empty limit message means there is nothing to mark. Otherwise the panel shows the
  // validation state, although the rule threw nothing and no error is added to a handler here.
  if (rule.LimitMessage().empty()) return;
  AddToDebugEntry(logID, rule.LimitMessage());
  UpdateEditState(TValidationState::vsValidation);
}

void TArchetypePanel::AddToDebugEntry(std::intptr_t logID, const std::string& text) {
  if (logID == 0) return;
  if (TRef<IHL7Monitor> monitor = GetHL7Monitor())
    monitor->AddingResponse(static_cast<THL7MonitorToken>(logID), text, nullptr);
}

bool TArchetypePanel::IsTargetOfEvent(TArchetypePanel* sender) {
  // A change without a sender concerns everyone. So does any change for a group, or for an element
  // that lists no subscriptions.
  if (!sender) return true;
  auto* element = dynamic_cast<TDataElement*>(FDataItem);
  if (!element) return true;
  const TStringList& subscriptions = element->SubscribeTo();
  if (subscriptions.Count() == 0) return true;
  const std::string& senderPath = sender->MyPath();
  for (int i = 0; i < subscriptions.Count(); ++i) {
    const std::string& entry = subscriptions[i];
    // Compares the start of the path, so a subscription to "[at0001]" also hears a sender at
    // "[at0001][at0004]". A path shorter than the entry does not match.
    if (senderPath.compare(0, entry.size(), entry) == 0) return true;
  }
  return false;
}

// The search begins with the panel itself, so a root is its own context. Null means no root up to
// the top, and callers then leave out the propagation or the rules.
TRef<IObservation> TArchetypePanel::GetRootObservation() {
  for (TArchetypePanel* panel = this; panel; panel = panel->FParentPanel) {
    if (panel->IsObservationRoot())
      return panel->FBroadcastRoot ? panel->FBroadcastRoot : panel->GetObservation();
  }
  return nullptr;
}

bool TArchetypePanel::IsObservationRoot() const {
  if (!FDataItem) return false;
  if (FDataItem->LocalCode() == kObservationRootCode) return true;
  const std::string& name = FDataItem->OpenEHRName();
  for (const char* rootName : kObservationRootNames) {
    if (name == rootName) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Focus and tools

void TArchetypePanel::PanelEnter() {
  if (FParentPanel) FParentPanel->SetChildFocusedPanel(this);
  // Begins at the parent and stops at the nearest section header, so outer sections are not
  // highlighted.
  for (TArchetypePanel* ancestor = FParentPanel; ancestor; ancestor = ancestor->FParentPanel) {
    if (CompareText(ancestor->PanelClassName(), kSectionHeaderPanelClass) == 0) {
      Controller()->BeginUpdate();
      try {
        ancestor->SetHighlighted(true);
      } catch (...) {
        // BeginUpdate must be matched on the failing path as well, or the controller would stay in
        // its updating state.
        Controller()->EndUpdate();
        throw;
      }
      Controller()->EndUpdate();
      break;
    }
  }
  // Opens this panel and all its ancestors, since one collapsed ancestor would be enough to hide
  // the editor that has the focus.
  for (TArchetypePanel* panel = this; panel; panel = panel->FParentPanel) panel->SetCollapsed(false);
  const std::string help = FDataItem ? FDataItem->HelpText() : std::string();
  try {
    if (TRef<IStatusManager> status = Framework()->StatusManager())
      status->SetStatusText(help, kHelpTextStatusCode);
  } catch (const Exception&) {
    // The help line is a courtesy: a framework without a status manager shows none.
  }
}

// Takes back the tools and the help text. The section highlight and the panels opened by
// PanelEnter stay as they are.
void TArchetypePanel::PanelExit() {
  FToolsPanel->Clear();
  try {
    if (TRef<IStatusManager> status = Framework()->StatusManager())
      status->SetStatusText(std::string(), kHelpTextStatusCode);
  } catch (const Exception&) {
    // The help line is a courtesy: a framework without a status manager shows none.
  }
}

bool TArchetypePanel::EnableAdd(const std::function<void()>& event) { return RouteTool(true, event); }

bool TArchetypePanel::EnableDel(const std::function<void()>& event) { return RouteTool(false, event); }

bool TArchetypePanel::RouteTool(bool add, const std::function<void()>& event) {
  // A control panel starts 1 high, so more than 1 means that it has content. A wrapper without
  // controls passes the request on to its visible children, depth first, and the first one that
  // has controls takes it.
  if (FControlPanel->height() > 1) {
    if (add) {
      FToolsPanel->EnableAdd(event);
    } else {
      FToolsPanel->EnableDel(event);
    }
    return true;
  }
  for (TArchetypePanel* child : FPanelList) {
    if (child->FVisible && child->RouteTool(add, event)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Tree

TArchetypePanel* TArchetypePanel::AddPanel(const std::string& panelClass) {
  // The child has two parents: this panel in the tree, and the host panel as the Qt widget that
  // owns and clips it.
  TArchetypePanelArgs args{FBox, this, FHostPanel, FController};
  TArchetypePanel* panel = CreateArchetypePanel(panelClass, args);
  int top = FControlPanel->y() + FControlPanel->height();
  if (TArchetypePanel* last = FPanelList.Lastpanel()) top = last->y() + last->height();
  panel->move(0, top);
  panel->resize(FHostPanel->width(), panel->height());
  // Set after construction, so a panel's constructor cannot rely on its level.
  panel->FLevel = FLevel + 1;
  panel->show();
  // Listed after it has been sized, so resizes up to this point do not yet count the new panel in
  // the parent's height.
  FPanelList.AddPanel(panel);
  // Counted as UpdateSizeFromChild counts it: the strips above the control panel too, or the
  // last child loses its bottom.
  SetPanelHeight(FPanelList.TotalHeight() + FControlPanel->height() + 2);
  return panel;
}

std::string TArchetypePanel::PanelClassForElement(TDataElement* element, const std::string& callingClassName) {
  HALYARD_ASSERT(element, "PanelClassForElement needs an element");
  // An element that may occur more than once gets the repeating panel. When that panel asks for
  // the editor of one occurrence it names itself as caller, which ends what would be endless
  // nesting.
  if (element->OccurrencesHigh() > 1 && CompareText(callingClassName, kRepeatingElementPanel) != 0)
    return kRepeatingElementPanel;
  TDomainDataType* domain = element->DomainDataType();
  const std::string name = domain ? domain->EditorClassName() : std::string();
  // An element with no domain type, or with one that names no editor, is edited as a string.
  return name.empty() ? std::string(kStringArchetypePanel) : name;
}

std::string TArchetypePanel::PanelClassForGroup(TDataGroup* dataGroup, bool callerIsRepeatNode) {
  HALYARD_ASSERT(dataGroup, "PanelClassForGroup needs a group");
  const std::string& name = dataGroup->OpenEHRName();
  // The tests run in order and the first match wins. A wrapper becomes a repeater when its
  // cardinality allows several members and it defines exactly one; otherwise it is invisible.
  if (HoldsName(TransparentGroupNames(), name))
    return dataGroup->CardinalityHigh() > 1 && dataGroup->Count() == 1 ? "TGenericGroupRepeater"
                                                                        : "TRedundantPanel";
  if (name == "ITEM_TREE" && !dataGroup->LocalCode().empty() && dataGroup->Term() != kInternalTerm)
    return "TRedundantPanel";
  // Reached only after the transparent names, so a group called "data" with this code is still a
  // wrapper.
  if (dataGroup->LocalCode() == kObservationRootCode) return kSectionHeaderPanelClass;
  if (HoldsName(SectionHeaderNames(), name)) return kSectionHeaderPanelClass;
  if (name == "events" || dataGroup->ChoiceNode()) return "TEventsArchetypePanel";
  if (name == "EVENT") return "TEVENTArchetypePanel";
  if (name == "REPEAT") return "TGenericGroupRepeater";
  if (name == "CODED_TEXT") return "TCodedTextArchetypePanel";
  // A repeating panel asks for the panel of one occurrence. Without this line a group with a
  // maximum of 3 would get another repeating panel inside the first, and so on.
  if (callerIsRepeatNode) return kSectionHeaderPanelClass;
  return dataGroup->OccurrencesHigh() > 1 ? "TRepeatingClusterPanel" : kSectionHeaderPanelClass;
}

std::string TArchetypePanel::ChildLevel(const std::string& level, int index) {
  // The index counts from 0 and the level from 1: "2.1" with index 0 gives "2.1.1", and an empty
  // level with index 2 gives "3".
  if (level.empty()) return std::to_string(index + 1);
  return level + "." + std::to_string(index + 1);
}

std::string TArchetypePanel::MyPathPart() const {
  HALYARD_ASSERT(FDataItem, "An archetype path needs a data item on every panel");
  // The code is preferred because it identifies the node; the name serves items without one. The
  // result looks like "[at0004]" or "/items".
  if (!FDataItem->LocalCode().empty()) return "[" + FDataItem->LocalCode() + "]";
  return "/" + FDataItem->OpenEHRName();
}

const std::string& TArchetypePanel::MyPath() {
  // The path is computed once and SetDataItem does not reset it. Ask for it only when the panel
  // and its ancestors have their items and places.
  if (FMyPathKnown) return FMyPath;
  std::vector<std::string> parts;
  for (TArchetypePanel* ancestor = FParentPanel; ancestor; ancestor = ancestor->FParentPanel) {
    // The container holds several archetype instances and is not part of a path, so paths start at
    // the panel just below it.
    if (CompareText(ancestor->PanelClassName(), kArchetypeContainerPanelClass) == 0) break;
    parts.push_back(ancestor->MyPathPart());
  }
  std::string path;
  // The parts were collected from the bottom up and are joined in reverse: "/data" then
  // "[at0000]", for a panel with code at0004, gives "[at0000]/data[at0004]".
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) path += *part;
  path += MyPathPart();
  FMyPath = path;
  FMyPathKnown = true;
  return FMyPath;
}

TArchetypePanel* TArchetypePanel::RootPanel() {
  TArchetypePanel* panel = this;
  while (panel->FParentPanel) panel = panel->FParentPanel;
  return panel;
}

void TArchetypePanel::UpdateSizeFromChild() {
  // A hidden panel keeps its height of 1 whatever its children do; SetVisible calls this again
  // when it is shown.
  if (!FVisible) return;
  StackChildren();
  // With controls 25 high and children of 20 and 30 this is 51 + 25 + 2 = 78. The three extra
  // pixels match the starting offsets: the host begins at 2 and the control panel at 1 inside it.
  const int newHeight = FPanelList.TotalHeight() + FControlPanel->height() + 2;
  // Recorded before the test for a collapsed strip, so a panel whose children change while it is
  // closed opens at the right height.
  FCollapsedPanel->SetRestoreHeight(newHeight);
  // The strip is 1 high when the panel is open; 2 or more means collapsed, and the height must
  // then stay small.
  if (FCollapsedPanel->StripHeight() >= 2) return;
  SetPanelHeight(newHeight);
}

// ---------------------------------------------------------------------------------------------
// Properties

std::string TArchetypePanel::PanelClassName() const {
  return FPanelClassName.empty() ? ClassName() : FPanelClassName;
}

TRef<IOCLAny> TArchetypePanel::CachedOCLValue() {
  if (!FCachedOCLValue) FCachedOCLValue = GetOCLValue();
  return FCachedOCLValue;
}

void TArchetypePanel::SetCollapsable(bool value) {
  // Compares the flag with the actual widget as well, so a flag that is set without a collapser
  // still leads to one being made.
  if (value == FCollapsable && (FCollapser != nullptr) == value) return;
  FCollapsable = value;
  if (value) {
    FCollapser = new TOpenedImage(FToolsPanel);
    FCollapser->SetNetscape(true);
    FCollapser->move(0, 1);
    FCollapser->SetCollapsedPanel(FCollapsedPanel);
    FCollapser->SetUserMessage(FCollapsedMessage);
    FCollapser->show();
    FCollapser->update();
  } else {
    delete FCollapser;
    FCollapser = nullptr;
  }
}

bool TArchetypePanel::Collapsed() const { return FCollapser && FCollapser->Collapsed(); }

void TArchetypePanel::SetCollapsed(bool value) {
  if (value) {
    if (FCollapsedPanel->StripHeight() >= 2) return;
    // Collapsing makes the panel collapsible first, so FCollapser is not null in the next lines.
    SetCollapsable(true);
    FCollapser->SetCollapsed(true);
    // Leaves room for the picture, and at least 15 scaled pixels, so that the user can still click
    // it to open the panel.
    SetPanelHeight(std::max(FCollapser->PictureHeight(), PanelScaled(15)));
  } else if (FCollapser) {
    // The collapser stays after opening; a panel that has none is open already and needs nothing.
    FCollapser->SetCollapsed(false);
  }
}

void TArchetypePanel::SetCollapsedMessage(const std::string& value) {
  // Kept as well as passed on, because a collapser made later takes its message from this field.
  FCollapsedMessage = value;
  if (FCollapser) FCollapser->SetUserMessage(value);
}

TArchetypeUIController* TArchetypePanel::Controller() const {
  HALYARD_ASSERT(FController, kPanelControllerIsNil);
  return FController;
}

void TArchetypePanel::SetDataItem(TDataItem* value) {
  // The pointer is borrowed: the panel does not delete the item, which has to outlive it.
  FDataItem = value;
  // A new identifier for each item, so that no code or text of the former item is left when the
  // new one has no binding.
  FDataIdentifier = TRef<IHL7CE>(MakeRef<TDefaultCE>().get());
  if (FDataItem) FDataItem->ExpandTermBinding(FDataIdentifier, kPreferredBindingTerminology);
}

TRef<ISinglePatient> TArchetypePanel::Model() const { return Controller()->Model(); }

void TArchetypePanel::SetObservationDateTime(const std::string& value) {
  if (value != FObservationDateTime) FObservationDateTime = value;
}

std::string TArchetypePanel::SubID() const {
  // The top panel and its direct children have no sub-ID. Numbering begins one level lower: the
  // first child of such a panel is "1", and the second child of that is "1.2".
  if (!FParentPanel || !FParentPanel->FParentPanel) return std::string();
  return ChildLevel(FParentPanel->SubID(), FParentPanel->FPanelList.PanelIndex(this));
}

void TArchetypePanel::SetVisible(bool value) {
  // Done even when the visibility does not change. Hiding works by disabling the panel and making
  // it 1 high, not by QWidget::hide, so it keeps its place in the stack.
  setEnabled(value);
  if (value == FVisible) return;
  // Must be set before UpdateSizeFromChild, which returns at once for a hidden panel.
  FVisible = value;
  if (FVisible) {
    UpdateSizeFromChild();
  } else {
    SetPanelHeight(1);
  }
  VisibilityChanged();
}

// ---------------------------------------------------------------------------------------------
// IArchetypeData

namespace {

// A throw-away builder over someone else's editing model, for the OBX an observation shows.
class TPanelPreviewBuilder : public THL7ResultBuilder {
 public:
  TPanelPreviewBuilder(THL7EditingModelBase& model)
      : THL7ResultBuilder(nullptr, TMetadataType::mdQDXML, TResultingMessage::rmORU), FTarget(model) {}
  // Sends the segments into the caller's model. The builder holds a mere reference, so the model
  // has to outlive it.
  THL7EditingModelBase* GetModel() override { return &FTarget; }

 private:
  THL7EditingModelBase& FTarget;
};

}  // namespace

void TArchetypePanel::AddToResult(THL7EditingModelBase& builder, std::int32_t level) {
  TRef<IQDBuildResult> engine(MakeRef<TPanelPreviewBuilder>(builder).get());
  // Writes this panel's own segments without those of its children, and does not test visibility.
  // Level 0 stands for an empty level string.
  BuildOwnResult(engine, level == 0 ? std::string() : std::to_string(level));
}

TRef<IOCLAny> TArchetypePanel::GetValue() { return CachedOCLValue(); }

std::int32_t TArchetypePanel::GetChildCount() { return FPanelList.Count(); }

TRef<IArchetypeData> TArchetypePanel::GetChild(std::int32_t index) {
  if (index < 0 || index >= FPanelList.Count()) return nullptr;
  return TRef<IArchetypeData>(FPanelList.GetArchetypePanel(index));
}

const TADLBase* TArchetypePanel::GetDataItem() { return FDataItem; }

TRef<IArchetypeData> TArchetypePanel::GetParentData() {
  return FParentPanel ? TRef<IArchetypeData>(FParentPanel) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layout

int TArchetypePanel::ConfiguredLevelOfDetail() const {
  try {
    if (TRef<IArchetypeConfig> config = FrameworkConfig()->ArchetypeConfig()) return config->GetLevelOfDetail();
  } catch (const Exception&) {
  }
  // Used when there is no archetype configuration or reading it throws, so a missing setting does
  // not stop a change from spreading.
  return 2;
}

void TArchetypePanel::LayoutChildren() {
  const int w = width();
  FCollapsedPanel->setGeometry(0, FCollapsedPanel->y(), w, FCollapsedPanel->height());
  const int hostTop = FCollapsedPanel->y() + 1;
  // The lower bound matters for a hidden panel: 1 high with the host starting at 2 would give -1.
  FHostPanel->setGeometry(0, hostTop, w, std::max(0, height() - hostTop));
  FControlPanel->setGeometry(0, FControlPanel->y(), w, FControlPanel->height());
  for (TArchetypePanel* child : FPanelList) {
    // Only the width follows the panel. The test spares children that already fit a resize event
    // and the layout it brings.
    if (child->width() != w) child->resize(w, child->height());
  }
  StackChildren();
}

void TArchetypePanel::SetPanelHeight(int value) {
  // Resize events of widgets not on screen wait until they are shown: the layout follows here.
  if (value == height()) return;
  resize(width(), value);
  LayoutChildren();
  if (FParentPanel) FParentPanel->UpdateSizeFromChild();
}

void TArchetypePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
  // Only a new height concerns the parent. Widths are handed down by it, and reporting them back
  // would set off its layout again.
  if (event->oldSize().height() != event->size().height() && FParentPanel) FParentPanel->UpdateSizeFromChild();
}

void TArchetypePanel::StackChildren() {
  // Top-aligned, as the children were added: each below the one before, the first below the
  // control panel.
  int top = FControlPanel->y() + FControlPanel->height();
  for (TArchetypePanel* child : FPanelList) {
    if (child->y() != top) child->move(child->x(), top);
    top += child->height();
  }
}

bool TArchetypePanel::eventFilter(QObject* watched, QEvent* event) {
  // Moves the children below the resized controls; the panel's own height is not changed here.
  if (watched == FControlPanel && event->type() == QEvent::Resize) StackChildren();
  return QWidget::eventFilter(watched, event);
}

}  // namespace halyard
