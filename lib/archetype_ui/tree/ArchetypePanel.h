// The base of every panel of the archetype-driven editor: the tree of panels that mirrors an
// archetype definition, with its header strip, collapsing, visibility, level of detail, the
// broadcasts the editor sends down, the propagation of a change through the archetype's GELLO
// rules, the writing and reading of HL7, and the panel class registry.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archetype_ui/editor/ArchetypeBroadcast.h"
#include "core/ebInterfaceBase.h"
#include "vmr/ebGelloArchetype.h"

class QLabel;

namespace halyard {

// The Qt property that keeps an editor open for typing when its panel's value is calculated.
inline constexpr const char* kTypedOverCalculation = "typedOverCalculation";

class IHL7CE;
class IOCLAny;
class IQDBuildResult;
class ISinglePatient;
class TADLBase;
class TArchetypeNode;
class TArchetypePanel;
class TArchetypeUIController;
class TCollapsedPanel;
class TConstraint;
class TDataElement;
class TDataGroup;
class TDataItem;
class TOpenedImage;
class TStringList;
class TToolsPanel;
class TebErrorHandler;

using HL7_v2_VMR_V1::IObservation;

// ---------------------------------------------------------------------------------------------
// Shared texts and names

inline constexpr const char* kArchetypePanelUnitName = "ArchetypePanel";
inline constexpr int kArchetypePanelStartupPriority = 90;
inline constexpr const char* kPanelClassNotFound = "Class %s not found";
inline constexpr const char* kPanelControllerIsNil = "Controller is nil";
inline constexpr const char* kValidationFailed = "Validation failed.";
inline constexpr const char* kIsVisibleErrorLog = "Executing isVisible GELLO for %s";
inline constexpr const char* kGelloSourceLabel = "Gello Source";
inline constexpr const char* kCalculatedGelloError = "Error in calculated gello";
inline constexpr const char* kArchetypeChangedLocation = "TArchetypePanel.ArchetypeChanged";
inline constexpr const char* kNullArchetypeObservation = "null archetype observation";
inline constexpr const char* kPreferredBindingTerminology = "SNOMED-CT";
// The status code under which the editor's help text is posted.
inline constexpr int kHelpTextStatusCode = 28;
// The update broadcast's texts.
inline constexpr const char* kResetEdit = "RESET_EDIT";
inline constexpr const char* kClearTools = "CLEAR_TOOLS";
inline constexpr const char* kWriteHL7IfEmpty = "WRITE_HL7_IF_EMPTY";
inline constexpr const char* kForceCalculate = "FORCECALCULATE";
// The message a panel raises on destruction.
inline constexpr const char* kPanelDestroyMessage = "DESTROY";

// Panel class names the class choice answers with (the concrete classes live with their
// families; these are the names they register under).
inline constexpr const char* kRepeatingElementPanel = "TRepeatingElementPanel";
inline constexpr const char* kStringArchetypePanel = "TStringArchetypePanel";
inline constexpr const char* kArchetypeContainerPanelClass = "TArchetypeContainerPanel";
inline constexpr const char* kSectionHeaderPanelClass = "TSectionHeaderArchetypePanel";

enum class TValidationState { vsNormal, vsValidation };

// A panel's changed event: (sender, message, value).
using TGelloObjectMessage =
    std::function<void(TArchetypePanel* sender, const std::string& messageID, int value)>;

// ---------------------------------------------------------------------------------------------
// Unit state

// "X_" followed by a counter that starts at 1; every call advances it. Panels name their inner
// controls with a prefix and this.
std::string UniqueControlName();
// A label on `parent` that shows its text as plain text: the captions, names and pointers panels
// show come from archetypes, messages and servers, and their markup ("<br>", "<img src=...>")
// must show as written, never as formatting or a picture reference.
QLabel* NewTextLabel(QWidget* parent, const QString& text = QString());
// The sorted group names that make a section header, and those of groups that show no frame of
// their own; built by the unit's start procedure (or on first use before it ran).
const TStringList& SectionHeaderNames();
const TStringList& TransparentGroupNames();
// The unit's start and stop procedures; RegisterArchetypePanelUnit registers them with the
// framework at priority 90 under "ArchetypePanel".
void StartArchetypePanelUnit();
void StopArchetypePanelUnit();
void RegisterArchetypePanelUnit();

// ---------------------------------------------------------------------------------------------
// Panel class registry

// What a panel is made with: the box the editor lives in, the enclosing panel (null for the
// root), the widget that shows it (the parent's host panel, or the box for the root) and the
// shared controller.
struct TArchetypePanelArgs {
  QWidget* Box = nullptr;
  TArchetypePanel* ParentPanel = nullptr;
  QWidget* Parent = nullptr;
  TArchetypeUIController* Controller = nullptr;
};

using TArchetypePanelFactory = std::function<TArchetypePanel*(const TArchetypePanelArgs& args)>;

// One line per class; a second registration of a name replaces the first. Names compare without
// regard to case.
void RegisterArchetypePanelClass(const std::string& className, TArchetypePanelFactory factory);
template <class T>
void RegisterArchetypePanelClass(const std::string& className) {
  RegisterArchetypePanelClass(className,
                              [](const TArchetypePanelArgs& args) -> TArchetypePanel* { return new T(args); });
}
bool IsArchetypePanelClassRegistered(const std::string& className);
// The factory registered under the name; empty when none is.
TArchetypePanelFactory ArchetypePanelClassFactory(const std::string& className);
// Makes a panel of the named class and records the name as its class name; EQDException
// "Class %s not found" for a name nobody registered.
TArchetypePanel* CreateArchetypePanel(const std::string& className, const TArchetypePanelArgs& args);

// ---------------------------------------------------------------------------------------------
// Child list

// The child panels in display order; it owns nothing.
class TArchetypePanelList {
 public:
  void AddPanel(TArchetypePanel* panel) { FPanels.push_back(panel); }
  int Count() const { return static_cast<int>(FPanels.size()); }
  TArchetypePanel* GetArchetypePanel(int index) const;
  // The position, -1 when absent.
  int PanelIndex(const TArchetypePanel* panel) const;
  bool IsChildPanel(const TArchetypePanel* panel) const { return PanelIndex(panel) != -1; }
  // Null when empty.
  TArchetypePanel* Lastpanel() const { return FPanels.empty() ? nullptr : FPanels.back(); }
  void RemovePanel(const TArchetypePanel* panel);
  // The heights of all panels plus 1.
  int TotalHeight() const;

  auto begin() const { return FPanels.begin(); }
  auto end() const { return FPanels.end(); }

 private:
  std::vector<TArchetypePanel*> FPanels;
};

// ---------------------------------------------------------------------------------------------
// The panel

// One data group or data element of an archetype on screen, and the same seen by GELLO as an
// observation (IArchetypeData). Qt owns the widget; interface references only count, and
// observations of a destroyed panel answer undefined.
class TArchetypePanel : public QWidget, public HL7_v2_VMR_V1::TArchetypeDataBase {
 public:
  explicit TArchetypePanel(const TArchetypePanelArgs& args);
  ~TArchetypePanel() override;

  // ---- Virtual operations the families override
  // Writes this panel's own segments (as a rule one OBX with sub-ID `level`); nothing here.
  virtual void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level);
  // Re-runs panel-specific rules after a change from another panel reached this one.
  virtual void Recalculate(bool trace);
  // Runs once after the Calculate and AfterChange broadcasts (element panels: onInitialize).
  virtual void InitialiseValue();
  // Called at the end of SetVisible when the visibility changed.
  virtual void VisibilityChanged();
  // A new observation over this panel, undefined when neither HaveData nor ShowsAssumedValue.
  TRef<IObservation> GetObservation() override;
  // The panel's value as an OCL value; a null value here.
  virtual TRef<IOCLAny> GetOCLValue();
  // The change handler element panels attach to their editors: HL7DataChanged, then NotifyChange.
  virtual void ValueChanged(QObject* sender);
  virtual bool ShowsAssumedValue();
  // Raises OnPanelChanged when a handler is attached.
  virtual void DoPanelChanged(const std::string& messageID, int value);
  // Marks the panel as filled (or not) from a received node and takes its observation time.
  virtual void ReadArchetypeNode(TArchetypeNode* node);
  virtual void SetCalculatedObservation(const TRef<IObservation>& observation);
  // Stores the child on the path to the focused panel and tells the parent the same of itself.
  virtual void SetChildFocusedPanel(TArchetypePanel* value);
  virtual void SetHighlighted(bool value);
  virtual void SetCalculatedValue(const TRef<IOCLAny>& value);
  // Nothing while hidden; else own result, a notes line, then every child at its level.
  virtual void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level);
  virtual bool HaveData();
  // Empties the panel's editors; nothing here.
  virtual void Clear();
  // The base action for `id`, then the same broadcast to every child (hidden ones included) at
  // level + "." + (i + 1).
  virtual void ProcessBroadcast(TBroadcastType id, const std::string& stringData,
                                const TBroadcastData& data, const std::string& level);
  // Binds the element (required); families build their editors after calling this.
  virtual void ReadDataElement(TDataElement* elementMetadata);
  // Binds the group (required); families build their child panels after calling this.
  virtual void ReadDataGroup(TDataGroup* groupMetadata);
  // ReadArchetypeNode, then the node's children into the child panels by position.
  virtual void ReadHL7data(TArchetypeNode* node);
  // Container, PID, PV1 and PRD panels take a whole segment; nothing here.
  virtual void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data);
  virtual void UpdateEditState(TValidationState newState);
  // Runs isValid; a false answer adds its message, or "Validation failed.", to `errors`.
  virtual void Validate(TebErrorHandler* errors);

  // ---- Change propagation
  // Reports this panel's change to the tree (when it has a parent and is not changing) and drops
  // the cached value.
  void NotifyChange();
  // Runs level of detail, isVisible, isCalculated and Recalculate for a change of `sender`,
  // then passes it to the children and, when bubbling, up.
  void ArchetypeChanged(TArchetypePanel* sender, const TRef<IObservation>& root);
  bool IsTargetOfEvent(TArchetypePanel* sender);
  // The observation of the nearest enclosing observation root (this panel included); null when
  // there is none.
  TRef<IObservation> GetRootObservation();
  bool IsObservationRoot() const;
  // The focus handlers.
  void PanelEnter();
  void PanelExit();

  // ---- Tree
  // Makes a child of the named class below the others; EQDException "Class %s not found".
  TArchetypePanel* AddPanel(const std::string& panelClass);
  // The class of a child for an element or a group.
  static std::string PanelClassForElement(TDataElement* element, const std::string& callingClassName);
  static std::string PanelClassForGroup(TDataGroup* dataGroup, bool callerIsRepeatNode);
  // level + "." + (index + 1), or index + 1 alone under an empty level.
  static std::string ChildLevel(const std::string& level, int index);
  // The archetype path, computed once: [code] or /name per ancestor below the container.
  const std::string& MyPath();
  TArchetypePanel* RootPanel();
  // Route the add and delete buttons of repeating panels to the first panel that shows tools.
  bool EnableAdd(const std::function<void()>& event);
  bool EnableDel(const std::function<void()>& event);
  // Height from the children and the control panel; passed on to the parent when it changed.
  // Families call it after changing the control panel's height.
  void UpdateSizeFromChild();
  // Takes the height and has the parent follow; panels change their height through this.
  void SetPanelHeight(int value);

  // ---- Properties
  // The name the panel was made under (the registry's), else its C++ class name.
  std::string PanelClassName() const;
  void SetPanelClassName(const std::string& value) { FPanelClassName = value; }
  bool BubbleEventUp() const { return FBubbleEventUp; }
  void SetBubbleEventUp(bool value) { FBubbleEventUp = value; }
  // GetOCLValue on first use, then the kept value until the next change.
  TRef<IOCLAny> CachedOCLValue();
  TArchetypePanel* ChildFocusedPanel() const { return FChildFocusedPanel; }
  bool Collapsable() const { return FCollapsable; }
  void SetCollapsable(bool value);
  bool Collapsed() const;
  void SetCollapsed(bool value);
  const std::string& CollapsedMessage() const { return FCollapsedMessage; }
  void SetCollapsedMessage(const std::string& value);
  // An assertion failure "Controller is nil" without one.
  TArchetypeUIController* Controller() const;
  // The editor box the panel lives in.
  QWidget* Box() const { return FBox; }
  QWidget* ControlPanel() const { return FControlPanel; }
  QWidget* HostPanel() const { return FHostPanel; }
  // Where the control panel starts in the panel: below the collapse strip, inside the host. A
  // panel is this much taller than what its control panel and children take, or they are cut.
  int ControlPanelTop() const { return FHostPanel->y() + FControlPanel->y(); }
  TCollapsedPanel* CollapsedPanel() const { return FCollapsedPanel; }
  TOpenedImage* Collapser() const { return FCollapser; }
  TToolsPanel* ToolsPanel() const { return FToolsPanel; }
  TArchetypePanelList& PanelList() { return FPanelList; }
  const TArchetypePanelList& PanelList() const { return FPanelList; }
  const TRef<IHL7CE>& DataIdentifier() const { return FDataIdentifier; }
  void SetDataIdentifier(const TRef<IHL7CE>& value) { FDataIdentifier = value; }
  TDataItem* DataItem() const { return FDataItem; }
  // Stores the item and expands its term binding into DataIdentifier ("SNOMED-CT"); null clears
  // the identifier.
  void SetDataItem(TDataItem* value);
  bool DataChanging() const { return FDataChanging; }
  void SetDataChanging(bool value) { FDataChanging = value; }
  bool HL7DataChanged() const { return FHL7DataChanged; }
  void SetHL7DataChanged(bool value) { FHL7DataChanged = value; }
  bool HaveExistingData() const { return FHaveExistingData; }
  void SetHaveExistingData(bool value) { FHaveExistingData = value; }
  int Level() const { return FLevel; }
  void SetLevel(int value) { FLevel = value; }
  TArchetypePanel* ParentPanel() const { return FParentPanel; }
  bool WriteHL7EvenIfEmpty() const { return FWriteHL7EvenIfEmpty; }
  void SetWriteHL7EvenIfEmpty(bool value) { FWriteHL7EvenIfEmpty = value; }
  bool Highlighted() const { return FHighlighted; }
  // The controller's patient model.
  TRef<ISinglePatient> Model() const;
  const std::string& ObservationDateTime() const { return FObservationDateTime; }
  void SetObservationDateTime(const std::string& value);
  // Empty for the root and the panels directly under it, else ChildLevel(parent's SubID, own
  // position).
  std::string SubID() const;
  // Logical visibility: a hidden panel stays in the layout as a one-pixel line.
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  void SetOnPanelChanged(TGelloObjectMessage handler) { FOnPanelChanged = std::move(handler); }

  // ---- IArchetypeData
  void AddToResult(THL7EditingModelBase& builder, std::int32_t level) override;
  TRef<IOCLAny> GetValue() override;
  std::int32_t GetChildCount() override;
  TRef<HL7_v2_VMR_V1::IArchetypeData> GetChild(std::int32_t index) override;
  TRef<IHL7CE> GetDataIdentifier() override { return FDataIdentifier; }
  const TADLBase* GetDataItem() override;
  std::string GetObservationDateTime() override { return FObservationDateTime; }
  TRef<HL7_v2_VMR_V1::IArchetypeData> GetParentData() override;
  std::string GetSubID() override { return SubID(); }

  // Interface references count but never free: the widget tree owns the panel.
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Positions the strips and the children after a change of height or width.
  void LayoutChildren();
  void StackChildren();
  // The configured archetype level of detail ("ARCHETYPE_SETUP", "LEVEL_OF_DETAIL", 2).
  int ConfiguredLevelOfDetail() const;
  // The log identifier of a monitor entry for a debugged rule, 0 when the event is not traced.
  std::intptr_t OpenDebugEntry(const char* hookName, const std::string& gelloSource);
  void AddToDebugEntry(std::intptr_t logID, const std::string& text);
  // After a run of `rule`: when one of its limits stopped it, the note in the debug entry and the
  // panel marked (UpdateEditState vsValidation); the form goes on with the rule's fallback.
  void MarkRuleStopped(const TConstraint& rule, std::intptr_t logID);

 private:
  // The rule runs of ArchetypeChanged and of the Calculate broadcast.
  void RunVisibleRule(const TRef<IObservation>& root);
  void RunCalculatedRule(const TRef<IObservation>& root);
  void CalculateBroadcast();
  std::string MyPathPart() const;
  // The add (or delete) button to the first panel, this one or a visible descendant, that shows
  // tools.
  bool RouteTool(bool add, const std::function<void()>& event);

  bool FBubbleEventUp = false;
  TRef<IOCLAny> FCachedOCLValue;
  // While a calculate broadcast passes through an observation root, the one observation every
  // panel below it hands its rules as the root (the rules' template is kept per root).
  TRef<IObservation> FBroadcastRoot;
  TArchetypePanel* FChildFocusedPanel = nullptr;
  bool FCollapsable = false;
  std::string FCollapsedMessage;
  TCollapsedPanel* FCollapsedPanel = nullptr;
  QWidget* FHostPanel = nullptr;
  QWidget* FControlPanel = nullptr;
  TToolsPanel* FToolsPanel = nullptr;
  TArchetypePanel* FParentPanel = nullptr;
  TOpenedImage* FCollapser = nullptr;
  TArchetypeUIController* FController = nullptr;
  QWidget* FBox = nullptr;
  bool FHL7DataChanged = false;
  TRef<IHL7CE> FDataIdentifier;
  TDataItem* FDataItem = nullptr;
  bool FHaveExistingData = false;
  int FLevel = 0;
  std::string FObservationDateTime;
  TGelloObjectMessage FOnPanelChanged;
  TArchetypePanelList FPanelList;
  bool FDataChanging = true;
  bool FHighlighted = false;
  std::string FMyPath;
  bool FMyPathKnown = false;
  bool FVisible = true;
  bool FWriteHL7EvenIfEmpty = false;
  std::string FPanelClassName;
  std::int32_t FInterfaceCount = 0;
};

}  // namespace halyard
