#include "archetype/ArchetypeGroups.h"

#include <typeinfo>
#include <utility>

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ConstraintsRemote.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "json/JSONValues.h"

namespace halyard {

namespace {

constexpr const char* kGroupOpenEHRAttr = "openEHR";
constexpr const char* kGroupIdAttr = "id";
constexpr const char* kCardinalityLowAttr = "cardinalityLow";
constexpr const char* kCardinalityHighAttr = "cardinalityHigh";
constexpr const char* kVisibilityAttr = "visibility";
constexpr const char* kVisibleEnumAttr = "visible";
constexpr const char* kChoiceAttr = "choice";
constexpr const char* kUniqueAttr = "unique";
constexpr const char* kOrderedAttr = "ordered";
constexpr const char* kStartCollapsedAttr = "startCollapsed";
constexpr const char* kStructuralAttr = "structural";
constexpr const char* kBubbleEventsUpAttr = "bubbleEventsUp";
constexpr const char* kRegionsElement = "regions";
constexpr const char* kSystemsElement = "systems";
constexpr const char* kCodeElement = "code";
constexpr const char* kConceptIDAttr = "conceptID";
constexpr const char* kCodeTextAttr = "text";
constexpr const char* kCodingSystemAttr = "codingSystem";
constexpr const char* kChildrenMember = "children";

constexpr const char* kElementTypeAttr = "elementType";
constexpr const char* kAssumedValueAttr = "assumedValue";
constexpr const char* kHasReferenceRangeAttr = "hasReferenceRange";
constexpr const char* kReferenceRangeAttr = "referenceRange";
constexpr const char* kHasDateAttr = "hasDate";
constexpr const char* kMachineCodeElement = "machineCode";
constexpr const char* kSubscribeToElement = "subscribeTo";
constexpr const char* kSubscribeItemElement = "item";
constexpr const char* kOnInitializeElement = "onInitialize";
constexpr const char* kOnRefRangeElement = "onRefRange";
constexpr const char* kCopyScratchRoot = "temp";

struct TVisibilityName {
  TNodeVisibility Value;
  const char* ShortName;
  const char* EnumName;
};

constexpr TVisibilityName kVisibilityNames[] = {
    {TNodeVisibility::nvVisible, "visible", "nvVisible"},
    {TNodeVisibility::nvStructural, "structural", "nvStructural"},
    {TNodeVisibility::nvGroupBy, "groupby", "nvGroupBy"},
};

int GroupIntAttr(const TXMLNode* node, const char* name, int defaultValue) {
  return StrToIntDef(Trim(NodeAttribute(node, name)), defaultValue);
}

bool GroupBoolAttr(const TXMLNode* node, const char* name, bool defaultValue) {
  return ArchetypeTextToBool(NodeAttribute(node, name), defaultValue);
}

// "visibility" with the written names first, then "visible" with the enumeration names.
TNodeVisibility ReadVisibility(const std::string& shortName, const std::string& enumName) {
  TNodeVisibility value = TNodeVisibility::nvVisible;
  if (NodeVisibilityFromShortName(shortName, value)) return value;
  if (NodeVisibilityFromEnumName(enumName, value)) return value;
  return TNodeVisibility::nvVisible;
}

void SaveCodesXML(TXMLNode* node, const char* name, const TStringList& lines) {
  if (lines.Count() == 0) return;
  TXMLNode* list = node->NodeNew(name);
  for (const std::string& line : lines) {
    const std::size_t separator = line.find('=');
    TXMLNode* code = list->NodeNew(kCodeElement);
    code->AttributeAdd(kConceptIDAttr, line.substr(0, separator));
    code->AttributeAdd(kCodeTextAttr, separator == std::string::npos ? std::string() : line.substr(separator + 1));
    code->AttributeAdd(kCodingSystemAttr, kRegionsCodingSystem);
  }
}

void LoadCodesXML(const TXMLNode* node, const char* name, TStringList& lines) {
  const TXMLNode* list = node->NodeByName(name);
  const TXMLNodeList* codes = list ? list->Nodes() : nullptr;
  for (int i = 0; codes && i < codes->ElementCount(); ++i) {
    const TXMLNode* code = codes->GetElement(i);
    if (code->Name() != kCodeElement) continue;
    lines.Add(NodeAttribute(code, kConceptIDAttr) + "=" + NodeAttribute(code, kCodeTextAttr));
  }
}

void SaveCodesJSON(const TRef<IJSONObject>& object, const char* name, const TStringList& lines) {
  if (lines.Count() == 0) return;
  const TRef<IJSONArray> list = object->AddArray(name);
  for (const std::string& line : lines) {
    const std::size_t separator = line.find('=');
    const TRef<IJSONObject> code = list->AddObject();
    code->Add(kConceptIDAttr, line.substr(0, separator));
    code->Add(kCodeTextAttr, separator == std::string::npos ? std::string() : line.substr(separator + 1));
    code->Add(kCodingSystemAttr, kRegionsCodingSystem);
  }
}

// Both members are required: an entry without one raises the JSON library's missing-member error.
void LoadCodesJSON(const TRef<IJSONObject>& object, const char* name, TStringList& lines) {
  const TRef<IJSONArray> list = object->ArraybyName(name);
  for (int i = 0; list && i < list->GetCount(); ++i) {
    const TRef<IJSONObject> code = JSONElementObject(list, i);
    lines.Add(code->GetMemberString(kConceptIDAttr) + "=" + code->GetMemberString(kCodeTextAttr));
  }
}

TcADLMatchType MatchTypeOrFail(const std::string& name) {
  TcADLMatchType type = TcADLMatchType::mtAny;
  if (!ADLMatchTypeFromAnyCase(name, type)) throw EQDException(Format(kUnknownMatchType, {name}));
  return type;
}

void SaveElementRuleXML(TXMLNode* node, const char* name, TConstraint& rule) {
  if (rule.Valid()) rule.SaveToXML(node->NodeNew(name));
}

void SaveElementRuleJSON(const TRef<IJSONObject>& object, const char* name, TConstraint& rule) {
  if (rule.Valid()) rule.SaveToJSON(object->AddObject(name));
}

TArchetypeManagerLookup& ManagerLookupSlot() {
  static TArchetypeManagerLookup lookup;
  return lookup;
}

}  // namespace

std::string NodeVisibilityText(TNodeVisibility value) {
  for (const TVisibilityName& name : kVisibilityNames)
    if (name.Value == value) return name.ShortName;
  return kVisibilityNames[0].ShortName;
}

bool NodeVisibilityFromShortName(const std::string& text, TNodeVisibility& value) {
  for (const TVisibilityName& name : kVisibilityNames)
    if (SameText(Trim(text), name.ShortName)) {
      value = name.Value;
      return true;
    }
  return false;
}

bool NodeVisibilityFromEnumName(const std::string& text, TNodeVisibility& value) {
  for (const TVisibilityName& name : kVisibilityNames)
    if (SameText(Trim(text), name.EnumName)) {
      value = name.Value;
      return true;
    }
  return false;
}

bool ADLMatchTypeFromAnyCase(const std::string& name, TcADLMatchType& type) {
  for (int i = 0; i < kADLMatchTypeCount; ++i) {
    const auto candidate = static_cast<TcADLMatchType>(i);
    if (SameText(name, ADLMatchTypeName(candidate))) {
      type = candidate;
      return true;
    }
  }
  return false;
}

void SetArchetypeManagerLookup(TArchetypeManagerLookup lookup) { ManagerLookupSlot() = std::move(lookup); }

const TArchetypeManagerLookup& ArchetypeManagerLookup() { return ManagerLookupSlot(); }

// ---------------------------------------------------------------------------------------------
// TDataGroup

TDataGroup::TDataGroup(IArchetypeCollection* container, TArchetype* archetype)
    : TDataItem(container, archetype) {}

TDataGroup::~TDataGroup() = default;

void TDataGroup::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw Exception(kInvalidChildIndex);
}

int TDataGroup::addDataItem(std::unique_ptr<TDataItem> item) {
  item->SetParent(this);
  FChildren.push_back(std::move(item));
  return Count() - 1;
}

TDataItem* TDataGroup::DataItem(int index) const {
  CheckIndex(index);
  return FChildren[static_cast<std::size_t>(index)].get();
}

void TDataGroup::DeleteDataItem(int index) {
  CheckIndex(index);
  FChildren.erase(FChildren.begin() + index);
}

void TDataGroup::DeleteChild(int index) { DeleteDataItem(index); }

TADLBase* TDataGroup::GetChild(int index) { return DataItem(index); }

std::unique_ptr<TADLBase> TDataGroup::RemoveChild(int index) {
  CheckIndex(index);
  std::unique_ptr<TADLBase> child = std::move(FChildren[static_cast<std::size_t>(index)]);
  FChildren.erase(FChildren.begin() + index);
  return child;
}

void TDataGroup::SwapChild(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FChildren[static_cast<std::size_t>(index1)], FChildren[static_cast<std::size_t>(index2)]);
}

int TDataGroup::IndexOfChild(const TDataItem* item) const {
  for (std::size_t i = 0; i < FChildren.size(); ++i)
    if (FChildren[i].get() == item) return static_cast<int>(i);
  return -1;
}

void TDataGroup::clear() {
  FChildren.clear();
  FCardinalityLow = 1;
  FCardinalityHigh = 0;
  FChoiceNode = false;
  FRegions.Clear();
  FSystems.Clear();
  FVisibility = TNodeVisibility::nvVisible;
}

std::string TDataGroup::DisplayString() const {
  std::string text = TDataItem::OpenEHRName().empty() ? std::string("CLUSTER") : TDataItem::OpenEHRName();
  if (!LocalCode().empty()) text += " -- " + TermDisplayString();
  return text;
}

void TDataGroup::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew(kDataGroupElement);
  TDataItem::SaveToXML(node);
  node->AttributeAdd(kGroupOpenEHRAttr, TDataItem::OpenEHRName());
  if (!LocalCode().empty()) node->AttributeAdd(kGroupIdAttr, LocalCode());
  node->AttributeAdd(kCardinalityLowAttr, FCardinalityLow);
  node->AttributeAdd(kCardinalityHighAttr, FCardinalityHigh);
  node->AttributeAdd(kVisibilityAttr, NodeVisibilityText(FVisibility));
  node->AttributeAdd(kChoiceAttr, ArchetypeBoolText(FChoiceNode));
  node->AttributeAdd(kUniqueAttr, ArchetypeBoolText(FUnique));
  node->AttributeAdd(kOrderedAttr, ArchetypeBoolText(FOrdered));
  node->AttributeAdd(kStartCollapsedAttr, ArchetypeBoolText(FCollapsedAtStart));
  node->AttributeAdd(kStructuralAttr, ArchetypeBoolText(FStructural));
  node->AttributeAdd(kBubbleEventsUpAttr, ArchetypeBoolText(FBubbleEventsUp));
  for (const std::unique_ptr<TDataItem>& child : FChildren) child->SaveToXML(node);
  SaveCodesXML(node, kRegionsElement, FRegions);
  SaveCodesXML(node, kSystemsElement, FSystems);
}

void TDataGroup::LoadFromXML(TXMLNode* node) {
  TDataItem::LoadFromXML(node);
  FCardinalityLow = GroupIntAttr(node, kCardinalityLowAttr, 1);
  FCardinalityHigh = GroupIntAttr(node, kCardinalityHighAttr, 1);
  FCollapsedAtStart = GroupBoolAttr(node, kStartCollapsedAttr, false);
  FStructural = GroupBoolAttr(node, kStructuralAttr, false);
  FBubbleEventsUp = GroupBoolAttr(node, kBubbleEventsUpAttr, false);
  FVisibility = ReadVisibility(NodeAttribute(node, kVisibilityAttr), NodeAttribute(node, kVisibleEnumAttr));
  FChoiceNode = GroupBoolAttr(node, kChoiceAttr, false);
  const TXMLNodeList* children = node->Nodes();
  for (int i = 0; children && i < children->ElementCount(); ++i) {
    TXMLNode* child = children->GetElement(i);
    std::unique_ptr<TDataItem> item;
    if (child->Name() == kDataGroupElement)
      item = NewGroup();
    else if (child->Name() == kDataElementElement)
      item = NewElement();
    else
      continue;
    TDataItem* added = item.get();
    addDataItem(std::move(item));
    added->LoadFromXML(child);
  }
  LoadCodesXML(node, kRegionsElement, FRegions);
  LoadCodesXML(node, kSystemsElement, FSystems);
}

void TDataGroup::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject(kDataGroupElement);
  TDataItem::SaveToJSON(object);
  object->Add(kGroupOpenEHRAttr, TDataItem::OpenEHRName());
  if (!LocalCode().empty()) object->Add(kGroupIdAttr, LocalCode());
  object->Add(kCardinalityLowAttr, static_cast<double>(FCardinalityLow));
  object->Add(kCardinalityHighAttr, static_cast<double>(FCardinalityHigh));
  object->Add(kVisibilityAttr, NodeVisibilityText(FVisibility));
  object->Add(kChoiceAttr, FChoiceNode);
  object->Add(kUniqueAttr, FUnique);
  object->Add(kOrderedAttr, FOrdered);
  object->Add(kStartCollapsedAttr, FCollapsedAtStart);
  object->Add(kStructuralAttr, FStructural);
  object->Add(kBubbleEventsUpAttr, FBubbleEventsUp);
  const TRef<IJSONArray> children = object->AddArray(kChildrenMember);
  for (const std::unique_ptr<TDataItem>& child : FChildren) child->SaveToJSON(children->AddObject());
  SaveCodesJSON(object, kRegionsElement, FRegions);
  SaveCodesJSON(object, kSystemsElement, FSystems);
}

void TDataGroup::LoadFromJSON(const TRef<IJSONObject>& object) {
  TDataItem::LoadFromJSON(object);
  FCardinalityLow = ConstraintMemberInteger(object, kCardinalityLowAttr, 1);
  FCardinalityHigh = ConstraintMemberInteger(object, kCardinalityHighAttr, 1);
  FCollapsedAtStart = object->GetMemberBooleanDef(kStartCollapsedAttr, false);
  FStructural = object->GetMemberBooleanDef(kStructuralAttr, false);
  FBubbleEventsUp = object->GetMemberBooleanDef(kBubbleEventsUpAttr, false);
  FVisibility = ReadVisibility(object->GetMemberStringDef(kVisibilityAttr, ""),
                               object->GetMemberStringDef(kVisibleEnumAttr, ""));
  FChoiceNode = object->GetMemberBooleanDef(kChoiceAttr, false);
  if (const TRef<IJSONArray> children = object->ArraybyName(kChildrenMember)) {
    for (int i = 0; i < children->GetCount(); ++i) {
      const TRef<IJSONObject> entry = JSONElementObject(children, i);
      TRef<IJSONObject> member = entry->ObjectByName(kDataGroupElement);
      std::unique_ptr<TDataItem> item;
      if (member) {
        item = NewGroup();
      } else if ((member = entry->ObjectByName(kDataElementElement))) {
        item = NewElement();
      } else {
        continue;
      }
      TDataItem* added = item.get();
      addDataItem(std::move(item));
      added->LoadFromJSON(member);
    }
  }
  LoadCodesJSON(object, kRegionsElement, FRegions);
  LoadCodesJSON(object, kSystemsElement, FSystems);
}

// ---------------------------------------------------------------------------------------------
// TDataElement

TDataElement::TDataElement(IArchetypeCollection* container, TArchetype* archetype)
    : TDataItem(container, archetype),
      FOnCalcReferenceRange(std::make_unique<TConstraint>(container, archetype)),
      FOnInitialize(std::make_unique<TConstraint>(container, archetype)) {}

TDataElement::~TDataElement() = default;

TcADLMatchType TDataElement::GetADLMatchType() {
  if (!FDomainDataType) CreateDomainDataType(TcADLMatchType::mtAny);
  return FDomainDataType->ADLDataType();
}

void TDataElement::SetADLMatchType(TcADLMatchType value) {
  if (!FDomainDataType || FDomainDataType->ADLDataType() != value) CreateDomainDataType(value);
}

void TDataElement::CreateDomainDataType(TcADLMatchType value) {
  // The match type is checked before the old data type goes: a type without a member leaves the
  // element as it was.
  if (!DomainDataTypeRow(value))
    throw EAssertionFailed(ADLMatchTypeName(value) + kNoObjectAssigned);
  FDomainDataType = ::halyard::CreateDomainDataType(value, Container(), GetArchetype());
}

TADLBase* TDataElement::GetChild(int index) {
  if (index != 0) throw EAssertionFailed(kAssertionFailure);
  GetADLMatchType();
  return FDomainDataType.get();
}

std::string TDataElement::DisplayString() const {
  return LocalCode().empty() ? std::string("ELEMENT -- uncoded") : "ELEMENT -- " + TermDisplayString();
}

void TDataElement::CopyTo(TDataElement& element) {
  TXMLDoc scratch(kCopyScratchRoot);
  SaveToXML(scratch.Root());
  if (TXMLNode* node = scratch.Root()->NodeByName(kDataElementElement)) element.LoadFromXML(node);
}

TDataItem* TDataElement::ReferencedNode() {
  auto* remote = dynamic_cast<TRemoteData*>(FDomainDataType.get());
  if (!remote) return nullptr;
  if (dynamic_cast<TAllowArchetypeData*>(remote)) return nullptr;
  if (auto* useNode = dynamic_cast<TUseNodeData*>(remote)) {
    TArchetype* archetype = GetArchetype();
    if (!archetype) return nullptr;
    try {
      return archetype->NodeFromPath(useNode->NodePath());
    } catch (const Exception& failure) {
      throw EQDException(kInvalidPathStatement + ("\"" + useNode->NodePath() + "\"") + kOriginalException +
                         failure.ClassName() + " - " + failure.Message());
    }
  }
  if (auto* useArchetype = dynamic_cast<TUseArchetypeData*>(remote)) {
    const std::string& id = useArchetype->ArchetypeID();
    IArchetypeCollection* container = Container();
    if (id.empty() || !container) return nullptr;
    TArchetype* used = container->ArchetypeByName(id);
    if (!used) {
      const TArchetypeManagerLookup& lookup = ArchetypeManagerLookup();
      const TRef<IArchetypeCollection> fetched = lookup ? lookup(id) : nullptr;
      if (!fetched || fetched->ArchetypeIndex(id) == -1) return nullptr;
      TArchetype* source = fetched->ArchetypeByName(id);
      if (!source) return nullptr;
      used = source->Clone(*container, -1);
    }
    TDataGroup* root = used->Definition().RootNode();
    if (!root || root->Count() != 1) throw EAssertionFailed(kSingleRootNode);
    return root->DataItem(0);
  }
  throw EQDException(kUnknownRemoteDataType + ("\"" + ClassNameOf(typeid(*remote)) + "\""));
}

TDataItem* TDataElement::StandInFor(TDataItem& target) {
  // The stand-in is a copy made through the XML form: the referenced node keeps its own rule and
  // flags, so writing the archetype afterwards loses nothing.
  TXMLNode scratch(kCopyScratchRoot);
  target.SaveToXML(&scratch);
  const TXMLNodeList* written = scratch.Nodes();
  if (!written || written->ElementCount() == 0) return this;
  const std::string source = std::to_string(reinterpret_cast<std::uintptr_t>(&target)) + "\n" +
                             scratch.innerHTML();
  if (FStandIns.empty() || source != FStandInSource) {
    std::unique_ptr<TDataItem> copy;
    if (dynamic_cast<TDataGroup*>(&target))
      copy = target.NewGroup();
    else
      copy = target.NewElement();
    copy->LoadFromXML(written->GetElement(0));
    // Earlier stand-ins stay alive: callers may still hold them.
    FStandIns.push_back(std::move(copy));
    FStandInSource = source;
  }
  TDataItem& standIn = *FStandIns.back();
  standIn.isVisible().Assign(isVisible());
  standIn.isVisible().SetDoNotPersist(true);
  standIn.SetVisibleAtStart(VisibleAtStart());
  standIn.SetTempParent(Parent());
  return &standIn;
}

TDataItem* TDataElement::DeReference() {
  TDataItem* target = ReferencedNode();
  if (!target || target == this) return this;
  return StandInFor(*target);
}

void TDataElement::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew(kDataElementElement);
  TDataItem::SaveToXML(node);
  node->AttributeAdd(kGroupOpenEHRAttr, FOpenEHRName);
  if (!LocalCode().empty()) node->AttributeAdd(kGroupIdAttr, LocalCode());
  node->AttributeAdd(kElementTypeAttr, ADLMatchTypeName(GetADLMatchType()));
  node->AttributeAdd(kAssumedValueAttr, FAssumedValue);
  node->AttributeAdd(kHasReferenceRangeAttr, ArchetypeBoolText(FHasReferenceRange));
  node->AttributeAdd(kHasDateAttr, FHasDateField ? "True" : "False");
  node->AttributeAdd(kReferenceRangeAttr, FReferenceRange);
  if (!FMachineCode.empty()) node->NodeNew(kMachineCodeElement)->SetValueAsString(FMachineCode);
  if (FSubscribeTo.Count() > 0) {
    TXMLNode* list = node->NodeNew(kSubscribeToElement);
    for (const std::string& line : FSubscribeTo)
      if (!line.empty()) list->NodeNew(kSubscribeItemElement)->SetValueAsString(line);
  }
  FDomainDataType->SaveToXML(node);
  SaveElementRuleXML(node, kOnInitializeElement, *FOnInitialize);
  SaveElementRuleXML(node, kOnRefRangeElement, *FOnCalcReferenceRange);
}

void TDataElement::LoadFromXML(TXMLNode* node) {
  TDataItem::LoadFromXML(node);
  SetADLMatchType(MatchTypeOrFail(NodeAttribute(node, kElementTypeAttr)));
  FDomainDataType->LoadFromXML(node);
  SetLocalCode(NodeAttribute(node, kGroupIdAttr));
  FAssumedValue = NodeAttribute(node, kAssumedValueAttr);
  FOpenEHRName = NodeAttribute(node, kGroupOpenEHRAttr);
  FHasReferenceRange = GroupBoolAttr(node, kHasReferenceRangeAttr, false);
  FReferenceRange = NodeAttribute(node, kReferenceRangeAttr);
  FHasDateField = GroupBoolAttr(node, kHasDateAttr, false);
  FMachineCode = ExtractStringFromNode(node->NodeByName(kMachineCodeElement));
  if (TXMLNode* rule = node->NodeByName(kOnInitializeElement)) FOnInitialize->LoadFromXML(rule);
  if (const TXMLNode* list = node->NodeByName(kSubscribeToElement)) {
    const TXMLNodeList* items = list->Nodes();
    for (int i = 0; items && i < items->ElementCount(); ++i)
      FSubscribeTo.Add(ExtractStringFromNode(items->GetElement(i)));
  }
  if (TXMLNode* rule = node->NodeByName(kOnRefRangeElement)) FOnCalcReferenceRange->LoadFromXML(rule);
}

void TDataElement::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject(kDataElementElement);
  TDataItem::SaveToJSON(object);
  object->Add(kGroupOpenEHRAttr, FOpenEHRName);
  if (!LocalCode().empty()) object->Add(kGroupIdAttr, LocalCode());
  object->Add(kElementTypeAttr, ADLMatchTypeName(GetADLMatchType()));
  object->Add(kAssumedValueAttr, FAssumedValue);
  object->Add(kHasReferenceRangeAttr, FHasReferenceRange);
  object->Add(kHasDateAttr, FHasDateField);
  object->Add(kReferenceRangeAttr, FReferenceRange);
  if (!FMachineCode.empty()) object->Add(kMachineCodeElement, FMachineCode);
  if (FSubscribeTo.Count() > 0) {
    const TRef<IJSONArray> list = object->AddArray(kSubscribeToElement);
    for (const std::string& line : FSubscribeTo)
      if (!line.empty()) list->Add(line);
  }
  FDomainDataType->SaveToJSON(object);
  SaveElementRuleJSON(object, kOnInitializeElement, *FOnInitialize);
  SaveElementRuleJSON(object, kOnRefRangeElement, *FOnCalcReferenceRange);
}

void TDataElement::LoadFromJSON(const TRef<IJSONObject>& object) {
  TDataItem::LoadFromJSON(object);
  SetADLMatchType(MatchTypeOrFail(object->GetMemberStringDef(kElementTypeAttr, "mtAny")));
  FDomainDataType->LoadFromJSON(object);
  SetLocalCode(object->GetMemberStringDef(kGroupIdAttr, ""));
  FAssumedValue = object->GetMemberStringDef(kAssumedValueAttr, "");
  FOpenEHRName = object->GetMemberStringDef(kGroupOpenEHRAttr, "");
  FHasReferenceRange = object->GetMemberBooleanDef(kHasReferenceRangeAttr, false);
  FReferenceRange = object->GetMemberStringDef(kReferenceRangeAttr, "");
  FHasDateField = object->GetMemberBooleanDef(kHasDateAttr, false);
  FMachineCode = object->GetMemberStringDef(kMachineCodeElement, "");
  if (const TRef<IJSONObject> rule = object->ObjectByName(kOnInitializeElement)) FOnInitialize->LoadFromJSON(rule);
  if (const TRef<IJSONArray> list = object->ArraybyName(kSubscribeToElement))
    for (int i = 0; i < list->GetCount(); ++i) FSubscribeTo.Add(Trim(JSONElementString(list, i)));
  if (const TRef<IJSONObject> rule = object->ObjectByName(kOnRefRangeElement))
    FOnCalcReferenceRange->LoadFromJSON(rule);
}

}  // namespace halyard
