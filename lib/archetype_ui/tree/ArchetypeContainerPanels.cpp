/*
 * Implements the container panel, which holds the panels of one or more archetypes beneath a strip
 * with an edit button, patient name and service, and the root panel that builds the result from
 * such containers. ReadArchetype creates the child panels and marks the title panel, which the
 * data-reading methods later search for and hand their nodes to. The strip's two boxes and the
 * OBR, PV1, ORC and PID segments share one editing model. When a result is built, those segments
 * go to the engine's model, and the root panel adds the codes of each container's cumulative rule.
 */
#include "archetype_ui/tree/ArchetypeContainerPanels.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "archetype/Archetype.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeSections.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DTComboBox.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "editing/HL7EditingModel.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "iso21090/IsoTypesGen.h"
#include "ocl/IOCLSetGen.h"
#include "ocl/IOCLStringGen.h"
#include "ui/DPIUtil.h"
#include "vmr/ebGelloHL7Intf.h"

namespace halyard {

namespace {

constexpr int kContainerStripHeight = 40;
constexpr int kContainerEditLeft = 50;
constexpr int kContainerEditorLeft = 375;
constexpr int kContainerEditorWidth = 125;
constexpr int kContainerServiceGap = 20;
constexpr int kContainerServiceWidth = 250;
constexpr const char* kPatientNameField = "Patients_Legal_Name";
constexpr const char* kUniversalServiceField = "Universal_Service_ID";
constexpr const char* kNoHL7Observation = "Interface not supported";
constexpr const char* kEditLoginLocation = "TArchetypeContainerPanel.EditClick";

int ContainerScaled(int value) { return DPIUtil().ScaleInt(value); }

template <class I>
TRef<I> SegmentAs(const TRef<IInterface>& data) {
  TRef<I> typed = Supports<I>(data);
  if (!typed) throw EInvalidCast(kNoHL7Observation);
  return typed;
}

std::string OCLStringText(const TRef<IOCLString>& value) { return value ? value->GetasString() : std::string(); }

// The observation as a node tree: its OBX at the top, each component's OBX (or a structural
// node for a component without one) beneath, recursively.
void AddObservationComponents(TArchetypeNode& node, const TRef<IObservation>& observation) {
  TRef<HL7_v2_VMR_V1::ISequence_Observation_> components = observation->Getcomponents();
  const std::int32_t count = components ? components->GetCount() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    TRef<IObservation> component = components->GetItemsTyped(i);
    TRef<HL7_v2_VMR_V1::IHL7Observation> view = Supports<HL7_v2_VMR_V1::IHL7Observation>(component);
    TRef<IOBX> obx = view ? view->GetOBX() : nullptr;
    // A component without an OBX still gets a node, so the tree keeps the same shape and order as
    // the observation and deeper levels stay under their own parent.
    auto child = obx ? std::make_unique<TArchetypeNode>(TRef<IInterface>(obx.get()), "OBX", "")
                     : std::make_unique<TArchetypeNode>(nullptr, "", "");
    // Taken before the move, because child no longer holds the node afterwards and the recursion
    // needs it.
    TArchetypeNode& added = *child;
    node.AddChild(std::move(child));
    if (component) AddObservationComponents(added, component);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Container

TArchetypeContainerPanel::TArchetypeContainerPanel(const TArchetypePanelArgs& args)
    : TDataGroupPanel(args), FModel(std::make_unique<THL7EditingModel>()) {
  QWidget* strip = ControlPanel();
  strip->setAutoFillBackground(true);
  QPalette palette = strip->palette();
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
  strip->setPalette(palette);
  strip->resize(strip->width(), ContainerScaled(kContainerStripHeight));
  DisplayLabel()->hide();

  // Sets up the message in the model before the boxes below are bound to its PID and OBR fields.
  FModel->ORUSetupNewMessage();

  FEditButton = new QPushButton(QString::fromUtf8(kContainerEditCaption), strip);
  FEditButton->move(ContainerScaled(kContainerEditLeft), 0);
  QObject::connect(FEditButton, &QPushButton::clicked, this, [this] {
    // Nothing may escape into the event loop.
    try {
      EditClick();
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kEditLoginLocation, true);
    }
  });
  FEditButton->show();

  FPatientName = new THL7XPNComboBox(strip);
  FPatientName->setGeometry(ContainerScaled(kContainerEditorLeft), 0, ContainerScaled(kContainerEditorWidth),
                            FPatientName->sizeHint().height());
  // Shown, not edited: the name comes from the result's PID.
  FPatientName->setFocusPolicy(Qt::NoFocus);
  FPatientName->setAttribute(Qt::WA_TransparentForMouseEvents);
  FPatientName->SetHL7Model(FModel.get());
  FPatientName->SetHL7Segment(THL7SegmentType::sPID);
  FPatientName->SetHL7Fieldname(kPatientNameField);
  FPatientName->show();

  FUniversalServiceID = new THL7CEComboBox(strip);
  // Placed from the name box's real edges: in unscaled units it starts at 375 + 125 + 20 = 520 and
  // ends at 770.
  FUniversalServiceID->setGeometry(FPatientName->x() + FPatientName->width() + ContainerScaled(kContainerServiceGap),
                                   0, ContainerScaled(kContainerServiceWidth),
                                   FUniversalServiceID->sizeHint().height());
  FUniversalServiceID->SetCESource(THL7CEComboBoxSource::cecbxQDCode);
  FUniversalServiceID->SetHL7Model(FModel.get());
  FUniversalServiceID->SetHL7Segment(THL7SegmentType::sOBR);
  FUniversalServiceID->SetHL7Fieldname(kUniversalServiceField);
  FUniversalServiceID->show();

  SetPanelHeight(strip->height());
}

// Left to the strip, the boxes would be deleted by the base class's destructor, which runs after
// FModel has been destroyed.
TArchetypeContainerPanel::~TArchetypeContainerPanel() {
  // The bound controls go before the model they are bound to.
  delete FPatientName;
  FPatientName = nullptr;
  delete FUniversalServiceID;
  FUniversalServiceID = nullptr;
}

// A failed log-in is logged and the edit goes on. An Exception from the set-up itself leaves this
// method and is logged by the button's click handler.
void TArchetypeContainerPanel::EditClick() {
  // The log-in's answer decides nothing here; a framework without a log-in service still lets
  // the user complete the OBR.
  try {
    if (TRef<IebLogin> login = Framework()->Security()) login->Login();
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kEditLoginLocation, false);
  }
  bool forApproval = false;
  bool isAbnormal = false;
  FModel->ORUSetupVantry(false, forApproval, isAbnormal, false);
}

// Appends one panel for each item under the definition's root node, after the panels already
// present. A missing root node adds none, but the caption and the cumulative rule are still set.
void TArchetypeContainerPanel::ReadArchetype(TArchetype* archetype, const TRef<IInterface>&) {
  HALYARD_ASSERT(archetype, "ReadArchetype needs an archetype");
  SetDisplayCaption(kContainerCaption);
  // Children added to a panel on screen are each shown, polished and laid out as they come: the
  // archetype's panels are built out of sight and shown once, at the end (unless the focus is in
  // the container, which hiding it would move).
  struct TShowAtEnd {
    QWidget& Panel;
    bool Shown;
    // Being a destructor, this also shows the panel again when building a child throws.
    ~TShowAtEnd() {
      if (Shown) Panel.show();
    }
  } showAtEnd{*this, !isHidden() && !isAncestorOf(QApplication::focusWidget())};
  if (showAtEnd.Shown) hide();
  TDataGroup* root = archetype->Definition().RootNode();
  const int count = root ? root->Count() : 0;
  for (int i = 0; i < count; ++i) {
    TArchetypePanel* panel = AddItemPanel(root->DataItem(i));
    // The first item's panel stands for the whole archetype. The Find methods recognise it by this
    // flag, so without it no data would reach the archetype's panels.
    if (i == 0) {
      if (auto* title = dynamic_cast<TDataGroupPanel*>(panel)) title->SetArchetypeTitlePanel(true);
    }
  }
  TConstraint& cumulative = archetype->Presentation().Cumulative();
  // The pointer refers into the archetype, which must therefore outlive its use here. Reading
  // another archetype replaces it, and an invalid rule clears it.
  FCumulative = cumulative.Valid() ? &cumulative : nullptr;
}

// Searches backwards, so the archetype read last wins: with title panels at 0 and 3 among six
// panels, it returns panel 3. Returns null when there is none.
TDataGroupPanel* TArchetypeContainerPanel::FindLastArchetypeRoot() {
  for (int i = PanelList().Count() - 1; i >= 0; --i) {
    auto* panel = dynamic_cast<TDataGroupPanel*>(PanelList().GetArchetypePanel(i));
    if (panel && panel->ArchetypeTitlePanel()) return panel;
  }
  return nullptr;
}

// Matches the ID without regard to case. If the same archetype was read twice, the later copy is
// found.
TDataGroupPanel* TArchetypeContainerPanel::FindArchetypeRootPanel(const std::string& archetypeID) {
  for (int i = PanelList().Count() - 1; i >= 0; --i) {
    auto* panel = dynamic_cast<TDataGroupPanel*>(PanelList().GetArchetypePanel(i));
    if (!panel || !panel->ArchetypeTitlePanel()) continue;
    TDataGroup* group = dynamic_cast<TDataGroup*>(panel->DataItem());
    if (group && SameText(group->ArchetypeID(), archetypeID)) return panel;
  }
  return nullptr;
}

// Turns the observation into a node tree and gives it to the archetype with the same ID. Without
// such an archetype nothing happens, whereas ReadHL7data throws when it finds no title panel.
void TArchetypeContainerPanel::ReadDataFromObservation(const TRef<IObservation>& observation, bool asDefaults) {
  TRef<HL7_v2_VMR_V1::IHL7Observation> view = SegmentAs<HL7_v2_VMR_V1::IHL7Observation>(observation);
  TDataGroupPanel* root = FindArchetypeRootPanel(view->GetarchetypeID());
  if (!root) return;
  TRef<IOBX> obx = view->GetOBX();
  TArchetypeNode top(obx ? TRef<IInterface>(obx.get()) : nullptr, "OBX", "");
  AddObservationComponents(top, observation);
  root->ReadHL7data(&top);
  // Sent after the data has been read, so that the panels handle the reset with the new values
  // already in place.
  if (asDefaults) root->ProcessBroadcast(TBroadcastType::btUpdate, kResetEdit, TBroadcastData{}, std::string());
}

// Null means either that there is no rule or that running it failed; the failure has then been
// logged. The root panel skips the container in both cases.
TRef<IOCLAny> TArchetypeContainerPanel::CalculateCumulativeCodes() {
  if (!FCumulative) return nullptr;
  try {
    // The container's own observation is the rule's root.
    return FCumulative->Execute(TRef<IOCLAny>(GetObservation().get()), Supports<IOCLAny>(Model()), nullptr, 0);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    if (TRef<IebLog> log = FrameworkLog()) {
      // The log takes the program's own Exception type, so a standard exception is wrapped with
      // its message kept.
      if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        log->SendException(*own, kCumulativeLocation, true);
      } else {
        log->SendException(Exception(e.what()), kCumulativeLocation, true);
      }
    }
    return nullptr;
  }
}

// Hands this container's four segments to the engine's model. TRootArchetypePanel::BuildResult
// later reads the observation date from the OBR in that same model.
void TArchetypeContainerPanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string&) {
  THL7EditingModelBase* model = engine->GetModel();
  model->SetOBR(FModel->OBR());
  model->SetPV1(FModel->PV1());
  model->SetORC(FModel->ORC());
  model->SetPID(FModel->PID());
}

void TArchetypeContainerPanel::ReadArchetypeNode(TArchetypeNode* node) {
  // The base class handles the node first, so the caption set below from an OBR is the one that
  // stays.
  TDataGroupPanel::ReadArchetypeNode(node);
  if (!node || node->GetSegmentName() != "OBR") return;
  if (TRef<IOBR> obr = node->asOBR()) {
    TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
    // An OBR without a service clears the caption rather than leaving the previous one.
    SetDisplayCaption(service ? service->GetText() : std::string());
  }
}

void TArchetypeContainerPanel::ProcessBroadcast(TBroadcastType id, const std::string& stringData,
                                                const TBroadcastData& data, const std::string& level) {
  TDataGroupPanel::ProcessBroadcast(id, stringData, data, level);
  if (id == TBroadcastType::btCollapse && stringData == kCollapseGLIF) {
    // The strip is reduced to no height rather than hidden, and the panel's own size is then
    // worked out again so that the space is given up.
    ControlPanel()->resize(ControlPanel()->width(), 0);
    UpdateSizeFromChild();
  }
}

void TArchetypeContainerPanel::ReadHL7data(TArchetypeNode* node) {
  TDataGroupPanel* root = FindLastArchetypeRoot();
  if (!root) throw EQDException(kFailedToFindRootNode);
  root->ReadHL7data(node);
}

// Stores the segment in the shared model. Data of the wrong interface throws before Load is
// reached; an unknown segment name stores nothing but still reloads.
void TArchetypeContainerPanel::ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) {
  if (segmentName == "OBR") {
    FModel->SetOBR(SegmentAs<IOBR>(data));
  } else if (segmentName == "PV1") {
    FModel->SetPV1(SegmentAs<IPV1>(data));
  } else if (segmentName == "ORC") {
    FModel->SetORC(SegmentAs<IORC>(data));
  } else if (segmentName == "PID") {
    FModel->SetPID(SegmentAs<IPID>(data));
  }
  FModel->Load();
}

// ---------------------------------------------------------------------------------------------
// Root

TRootArchetypePanel::TRootArchetypePanel(const TArchetypePanelArgs& args) : TArchetypePanel(args) {
  SetPanelClassName(kRootArchetypePanelClass);
  // The strip is kept at one pixel, since this panel shows nothing of its own above its children.
  ControlPanel()->resize(ControlPanel()->width(), 1);
  SetPanelHeight(1);
}

void TRootArchetypePanel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  if (TStringList* notes = engine->GetNotes()) notes->Add(level + ": " + PanelClassName());
  // Works on a copy of the list, so a change to PanelList during a child's build cannot upset the
  // loop. The copy holds plain pointers and does not keep the panels alive.
  const std::vector<TArchetypePanel*> children(PanelList().begin(), PanelList().end());
  for (TArchetypePanel* child : children) {
    QDLogger().SendString(kRootBuildTrace, child->PanelClassName());
    child->BuildResult(engine, std::string());
    auto* container = dynamic_cast<TArchetypeContainerPanel*>(child);
    if (!container) continue;
    // Comes after the child's BuildResult, so the rule runs once that container has added its
    // part. A result that is not a set is skipped like null.
    TRef<IOCLSet> codes = Supports<IOCLSet>(container->CalculateCumulativeCodes());
    if (!codes) continue;
    TRef<ICumulativeSpecification> specification = engine->GetCumulativeSpecification();
    // Needs an OBR in the engine's model by now, as the date is read through it without a check.
    specification->SetEndDate(engine->GetModel()->OBR()->GetObservation_Date());
    TRef<IHL7CEList> list = specification->GetCumulativeCodes();
    for (std::int32_t i = 0; i < codes->GetCount(); ++i) {
      TRef<ICD> code = Supports<ICD>(codes->GetItems(i));
      if (!code) continue;
      // Entries share the index of their code, so an item that is not an ICD leaves its entry
      // untouched: with codes at 0 and 2, entries 0 and 2 are written.
      TRef<IHL7CE> entry = list->GetItem(i);
      entry->SetIdentifier(OCLStringText(code->Getcode()));
      TRef<IST> display = code->GetdisplayName();
      // A code without a display name gets empty text, but its identifier and coding system are
      // still written.
      entry->SetText(display ? OCLStringText(display->Getvalue()) : std::string());
      entry->SetNameOfCodingSystem(OCLStringText(code->GetcodeSystemName()));
    }
  }
}

}  // namespace halyard
