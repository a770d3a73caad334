/*
 * Repeats a group's member or an element as a row of child panels, and writes the marker that
 * opens an event in the result. Both repeaters work alike: binding the metadata adds the first
 * instance, and later clicks and received nodes add more through the same AddInstance.
 * TRepeatButtons handles the buttons and is told of each focus change and of the limit. The event
 * panel has no instances; its work is done in BuildOwnResult.
 */
#include "archetype_ui/tree/ArchetypePanelsRepeat.h"

#include <QLabel>
#include <QToolButton>

#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "core/Exception.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

constexpr int kRepeatButtonLeft = 375;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Group repeater

TGenericGroupRepeater::TGenericGroupRepeater(const TArchetypePanelArgs& args) : TDataGroupPanel(args) {
  SetRepeatControlHeight(*this, 0);
  QLabel* label = DisplayLabel();
  QFont font = label->font();
  font.setBold(false);
  label->setFont(font);
  // The caption starts empty; ReadDataGroup fills it if the group's identifier has a text, and
  // DeleteClick may replace it with the member's name.
  SetDisplayCaption(std::string());
  FButtons.Create(*this, kRepeatButtonLeft, [this] { AddClick(); }, [this] { DeleteClick(); });
  SetPanelHeight(0);
}

TArchetypePanel* TGenericGroupRepeater::AddInstance() {
  TPanelUpdateGuard lock(*this);
  TDataGroup* group = DataGroup();
  // Only the first item of the group is repeated, so an undefined or empty group has nothing to
  // build an instance from and fails here, before a panel is added.
  HALYARD_ASSERT(group && group->Count() > 0, kRepeatWithNoChildren);
  TDataItem* member = group->DataItem(0)->DeReference();
  TArchetypePanel* instance = nullptr;
  if (auto* memberGroup = dynamic_cast<TDataGroup*>(member)) {
    instance = AddPanel(PanelClassForGroup(memberGroup, false));
    instance->ReadDataGroup(memberGroup);
  } else {
    auto* element = dynamic_cast<TDataElement*>(member);
    // The repeater passes its own class name along with the element, whereas a group member is
    // looked up by the group alone.
    instance = AddPanel(PanelClassForElement(element, kGenericGroupRepeaterClass));
    instance->ReadDataElement(element);
    // The first instance keeps the visibility its binding gave it.
    if (PanelList().Count() > 1) instance->SetVisible(true);
  }
  // This reaches the override below, so the buttons move to the new instance. It comes after the
  // binding, when the panel already has its content.
  SetChildFocusedPanel(instance);
  return instance;
}

void TGenericGroupRepeater::ReadDataGroup(TDataGroup* groupMetadata) {
  TDataGroupBasePanel::ReadDataGroup(groupMetadata);
  const std::string text = DataIdentifier()->GetText();
  if (!text.empty()) SetDisplayCaption(text);
  AddInstance();
}

// The limit is the group's CardinalityHigh, the number of children the group may hold, whereas
// TRepeatingElementPanel uses the element's OccurrencesHigh. AddInstance itself tests no limit.
void TGenericGroupRepeater::AddClick() {
  FButtons.AddClicked(*this, [this] { return AddInstance(); }, DataGroup()->CardinalityHigh());
}

void TGenericGroupRepeater::DeleteClick() {
  TDataGroup* group = DataGroup();
  // The item count is tested because the caption is read from item 0. The group is metadata and
  // not a panel, so the pointer taken above still holds after an instance has been freed.
  if (FButtons.DeleteClicked(*this, group->CardinalityHigh()) && group->Count() > 0)
    SetDisplayCaption(group->DataItem(0)->TermDisplayString());
}

void TGenericGroupRepeater::SetChildFocusedPanel(TArchetypePanel* value) {
  TDataGroupPanel::SetChildFocusedPanel(value);
  FButtons.FocusMoved(*this, value, [this] { AddClick(); }, [this] { DeleteClick(); });
}

void TGenericGroupRepeater::ReadHL7data(TArchetypeNode* node) { ReadArchetypeNode(node); }

// The base reads the node first, then the instances are rebuilt through AddInstance, so received
// instances are bound and focused just like those added by a click.
void TGenericGroupRepeater::ReadArchetypeNode(TArchetypeNode* node) {
  TDataGroupPanel::ReadArchetypeNode(node);
  RebuildOccurrences(*this, node, [this] { return AddInstance(); });
}

// ---------------------------------------------------------------------------------------------
// Repeating element

TRepeatingElementPanel::TRepeatingElementPanel(const TArchetypePanelArgs& args) : TDataElementPanel(args) {
  SetRepeatControlHeight(*this, 0);
  FButtons.Create(*this, kRepeatButtonLeft, [this] { AddClick(); }, [this] { DeleteClick(); });
  SetBubbleEventUp(true);
  SetPanelHeight(0);
}

TArchetypePanel* TRepeatingElementPanel::AddInstance() {
  TPanelUpdateGuard lock(*this);
  TDataElement* element = DataElement();
  // The class returned must not be TRepeatingElementPanel again: the instance is bound to the same
  // element, and this class adds a child as soon as it is bound, so the calls would never end.
  TArchetypePanel* instance = AddPanel(PanelClassForElement(element, kRepeatingElementPanel));
  instance->ReadDataElement(element);
  SetChildFocusedPanel(instance);
  // The new panel is already counted, so the first instance sees 1 and keeps the visibility its
  // binding gave it; from the second on, instances are shown explicitly.
  if (PanelList().Count() > 1) instance->SetVisible(true);
  StartAddedPanel(*instance, ConfiguredLevelOfDetail());
  return instance;
}

void TRepeatingElementPanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  // Cleared after the base binding, so a text set there does not remain beside the instances,
  // which are bound to the same element.
  IdentifierLabel()->setText(QString());
  AddInstance();
}

void TRepeatingElementPanel::AddClick() {
  FButtons.AddClicked(*this, [this] { return AddInstance(); }, DataElement()->OccurrencesHigh());
}

void TRepeatingElementPanel::DeleteClick() { FButtons.DeleteClicked(*this, DataElement()->OccurrencesHigh()); }

// Worked out from the instances at each call, with nothing cached, so it follows additions and
// deletions at once. With no instances left it returns false.
bool TRepeatingElementPanel::HaveData() {
  for (TArchetypePanel* instance : PanelList()) {
    if (instance->HaveData()) return true;
  }
  return false;
}

void TRepeatingElementPanel::SetChildFocusedPanel(TArchetypePanel* value) {
  TDataElementPanel::SetChildFocusedPanel(value);
  FButtons.FocusMoved(*this, value, [this] { AddClick(); }, [this] { DeleteClick(); });
}

void TRepeatingElementPanel::ReadHL7data(TArchetypeNode* node) { ReadArchetypeNode(node); }

void TRepeatingElementPanel::ReadArchetypeNode(TArchetypeNode* node) {
  TDataElementPanel::ReadArchetypeNode(node);
  RebuildOccurrences(*this, node, [this] { return AddInstance(); });
}

// ---------------------------------------------------------------------------------------------
// EVENT

TEVENTArchetypePanel::TEVENTArchetypePanel(const TArchetypePanelArgs& args) : TGenericGroupArchetypePanel(args) {
  DisplayLabel()->hide();
  SetRepeatControlHeight(*this, 0);
  SetPanelHeight(1);
}

void TEVENTArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  TDataGroup* group = DataGroup();
  if (!group) return;
  // All three conditions must hold for the marker to be left out: with another style and a
  // structural group, WriteHL7EvenIfEmpty still forces it. The test comes before AddOBX, since
  // nothing here takes an added OBX out of the model again.
  if (engine->GetHL7Style() != THl7Style::hsOpenEHR && group->Structural() && !WriteHL7EvenIfEmpty()) return;
  TRef<IOBX> obx = engine->GetModel()->AddOBX();
  obx->SetObservation_SubID(level);
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  // The marker is coded twice in one identifier: "70949-3" as the primary code and "EVENT" as the
  // alternate, each with its own coding system.
  identifier->SetIdentifier(kEventMarkerCode);
  identifier->SetNameOfCodingSystem(kLoincCodingSystem);
  identifier->SetAlternateIdentifier(kEventMarkerName);
  identifier->SetNameOfAlternateCodingSystem(kEN13606CodingSystem);
  // Without a local code no term binding is expanded, so the OBX keeps its identifier and sub-ID,
  // and no value is set here.
  if (group->LocalCode().empty()) {
    obx->SetValue_Type("ST");
    return;
  }
  // The type is set before the value is fetched, because in HL7 the value type field governs what
  // the observation value holds. If the value does not support IHL7CE, the binding is skipped and
  // the marker stays.
  obx->SetValue_Type("CE");
  if (TRef<IHL7CE> value = Supports<IHL7CE>(obx->GetObservation_Value(0)))
    group->ExpandTermBinding(value, engine->GetPreferredTerminology());
}

}  // namespace halyard
