#include "archetype_ui/tree/DataGroupBasePanel.h"

#include "archetype/ArchetypeGroups.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebErrorKinds.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "ui/ClientErrHnd.h"
#include "util/ebConst.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard {

namespace {

constexpr const char* kEnglishLanguage = "en";
constexpr const char* kNotADataGroup = "The panel's data item is not a data group";

}  // namespace

TDataGroupBasePanel::TDataGroupBasePanel(const TArchetypePanelArgs& args) : TArchetypePanel(args) {}

TDataGroup* TDataGroupBasePanel::DataGroup() const {
  TDataItem* item = DataItem();
  if (!item) return nullptr;
  auto* group = dynamic_cast<TDataGroup*>(item);
  if (!group) throw EInvalidCast(kNotADataGroup);
  return group;
}

void TDataGroupBasePanel::SetDataGroup(TDataGroup* value) { SetDataItem(value); }

void TDataGroupBasePanel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  if (!Visible()) return;
  if (TDataGroup* group = DataGroup()) {
    const std::string terminology = engine->GetPreferredTerminology();
    if (engine->GetPreferredLanguage() != kEnglishLanguage || !IsSnomedCodingSystem(terminology))
      group->ExpandTermBinding(DataIdentifier(), terminology);
  }
  BuildOwnResult(engine, level);
  if (TStringList* notes = engine->GetNotes()) notes->Add(level + ": " + PanelClassName());
  for (int i = 0; i < PanelList().Count(); ++i)
    PanelList().GetArchetypePanel(i)->BuildResult(engine, ChildLevel(level, i));
}

bool TDataGroupBasePanel::HaveData() {
  for (TArchetypePanel* child : PanelList()) {
    if (child->HaveData()) return true;
  }
  return false;
}

int TDataGroupBasePanel::DataCount() {
  int count = 0;
  for (TArchetypePanel* child : PanelList()) {
    if (child->HaveData()) ++count;
  }
  return count;
}

TRef<IOCLAny> TDataGroupBasePanel::GetOCLValue() {
  auto members = MakeRef<HL7_v2_VMR_V1::TSequence_Observation_>();
  for (TArchetypePanel* child : PanelList()) members->Add(TRef<IOCLAny>(child->GetObservation().get()));
  return TRef<IOCLAny>(members.get());
}

bool TDataGroupBasePanel::HaveDisplayableCode() {
  TDataGroup* group = DataGroup();
  if (!group) return true;
  if (group->Structural()) return false;
  if (group->LocalCode().empty()) return false;
  TRef<IHL7CE> term(MakeRef<TDefaultCE>().get());
  if (!group->ExpandTermDefinition(term)) return true;
  const std::string text = LowerCase(Trim(term->GetText()));
  if (text.find('@') != std::string::npos) return false;
  if (text.rfind("tree", 0) == 0) return false;
  return text.find("structure") == std::string::npos;
}

void TDataGroupBasePanel::ReadDataGroup(TDataGroup* groupMetadata) {
  TArchetypePanel::ReadDataGroup(groupMetadata);
  SetBubbleEventUp(groupMetadata->BubbleEventsUp());
}

std::string TDataGroupBasePanel::ValidationName(const char* separator) {
  if (!DataIdentifier()->GetIdentifier().empty()) return CEToDisplayText(DataIdentifier(), false, false);
  return PanelClassName() + separator + DataGroup()->OpenEHRName();
}

void TDataGroupBasePanel::Validate(TebErrorHandler* errors) {
  TArchetypePanel::Validate(errors);
  if (!Visible()) return;
  TDataGroup* group = DataGroup();
  if (!group) return;
  if (group->CardinalityLow() > 0 && !HaveData() && errors)
    errors->Add(ValidationName(":") + kGroupMustHaveValues, etValidation);
  if (!errors || CompareText(PanelClassName(), kRedundantPanelClass) != 0) return;
  const int count = DataCount();
  if (group->CardinalityHigh() < count) {
    // An empty display text falls back to the class and group names, here spaced.
    std::string name = DataIdentifier()->GetIdentifier().empty()
                           ? std::string()
                           : CEToDisplayText(DataIdentifier(), false, false);
    if (name.empty()) name = PanelClassName() + " : " + group->OpenEHRName();
    errors->Add(name + kGroupTooManyValues + std::to_string(group->CardinalityHigh()) +
                    kGroupTooManyValuesHas + std::to_string(count),
                etValidation);
  }
}

}  // namespace halyard
