#include "archetype/Archetype.h"

#include "XML/XMLLite.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeGlobals.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeSections.h"
#include "archetype/ConstraintsRemote.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PatientMatchingConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "gello/GelloCompileCache.h"
#include "hl7/util/HL7UtilCompare.h"
#include "ocl/IOCLTupleGen.h"
#include "rtti/model/RttiPackageManagers.h"

namespace halyard {

std::string ArchetypeDefaultLanguage() {
  return FrameworkConfig()->ArchetypeConfig()->GetDefaultLanguage();
}

bool ArchetypeUseHash() { return FrameworkConfig()->ArchetypeConfig()->GetUseArchetypeHash(); }

std::string ArchetypeCodingSystemOf(const TArchetype* archetype) {
  return archetype ? archetype->CodingSystem() : std::string();
}

TArchetype::TArchetype(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype) {
  FSpecialisation = std::make_unique<TSpecialisation>(container, this);
  FDefinition = std::make_unique<TDefinition>(container, this);
  FDescription = std::make_unique<TDescription>(container, this);
  FOntology = std::make_unique<TOntology>(container, this);
  FUsesArchetypes = std::make_unique<TUses>(container, this);
  FPresentation = std::make_unique<TPresentation>(container, this);
  FLanguage = std::make_unique<TArchetypeLanguage>(container, this);
}

TArchetype::~TArchetype() {
  // The rules' world refers to the archetype's tree; it goes first.
  ResetGello();
  FDebugging = false;
  FSpecialisation.reset();
  FDefinition.reset();
  FDescription.reset();
  FOntology.reset();
  FUsesArchetypes.reset();
  FPresentation.reset();
  FLanguage.reset();
}

void TArchetype::SetLanguage(std::unique_ptr<TArchetypeLanguage> value) {
  if (value) FLanguage = std::move(value);
}

bool TArchetype::isSpecialisation() const { return !FSpecialisation->ArchetypeID().empty(); }

std::string TArchetype::Useage() const { return FUseage.empty() ? std::string(kDefaultUseage) : FUseage; }

std::string TArchetype::HashValue() const { return TextToHashCode(FArchetypeID); }

std::string TArchetype::CodingSystem() const {
  return ArchetypeUseHash() ? HashValue() : FArchetypeID;
}

namespace {
int RevisionNumber(const TDescription& description) {
  return StrToIntDef(Trim(description.Revision()), 0);
}
}  // namespace

bool TArchetype::isLaterVersionThan(int newArchetypeVersion, int newArchetypeRevision) const {
  const int version = FDescription->Version();
  return version > newArchetypeVersion ||
         (version == newArchetypeVersion && RevisionNumber(*FDescription) > newArchetypeRevision);
}

bool TArchetype::isEarlierVersionThan(int newArchetypeVersion, int newArchetypeRevision) const {
  const int version = FDescription->Version();
  return version < newArchetypeVersion ||
         (version == newArchetypeVersion && RevisionNumber(*FDescription) < newArchetypeRevision);
}

bool TArchetype::isLaterVersionThan(const TArchetype& archetype) const {
  return isLaterVersionThan(archetype.Description().Version(), RevisionNumber(archetype.Description()));
}

TArchetype* TArchetype::Clone(IArchetypeCollection& newList, int index) const {
  TXMLDoc scratch("X");
  const_cast<TArchetype*>(this)->SaveToXML(scratch.Root());
  auto copy = std::make_unique<TArchetype>(&newList);
  if (TXMLNode* element = scratch.Root()->FindNode(kArchetypeElement)) copy->LoadFromXML(element);
  copy->SetReadOnly(true);
  TArchetype* result = copy.get();
  if (index == -1)
    newList.AddArchetype(std::move(copy));
  else
    newList.InsertArchetype(index, std::move(copy));
  return result;
}

void TArchetype::CollectCodes(TADLBase& node, TStringList& list) {
  if (const auto* item = dynamic_cast<const TDataItem*>(&node))
    if (!item->LocalCode().empty()) list.Add(item->LocalCode());
  for (int i = 0; i < node.Count(); ++i)
    if (TADLBase* child = node.GetChild(i)) CollectCodes(*child, list);
}

int TArchetype::UsedATCodes(TStringList& list) {
  CollectCodes(*this, list);
  return 0;
}

void TArchetype::CollectGelloNodes(TADLBase& node, TStringList& nodeList) {
  if (auto* element = dynamic_cast<TDataElement*>(&node)) {
    for (TConstraint* hook : {&element->isValid(), &element->isCalculated(), &element->isVisible(),
                              &element->OnCalcReferenceRange(), &element->OnInitialize()})
      if (hook->Valid()) nodeList.AddObject(hook->NodeID(), hook);
  }
  for (int i = 0; i < node.Count(); ++i)
    if (TADLBase* child = node.GetChild(i)) CollectGelloNodes(*child, nodeList);
}

void TArchetype::GelloNodes(TStringList& nodeList) {
  if (TDataGroup* root = FDefinition->RootNode()) CollectGelloNodes(*root, nodeList);
}

namespace {
// Archetype references end the visit at their element; groups are visited child by child.
void CollectUsedArchetypes(TDataItem& item, TUses& uses) {
  if (auto* element = dynamic_cast<TDataElement*>(&item)) {
    if (element->GetADLMatchType() == TcADLMatchType::mtArchetype)
      if (auto* used = dynamic_cast<TUseArchetypeData*>(element->DomainDataType()))
        uses.AddUsedArchetype(used->ArchetypeID());
    return;
  }
  for (int i = 0; i < item.Count(); ++i)
    if (auto* child = dynamic_cast<TDataItem*>(item.GetChild(i))) CollectUsedArchetypes(*child, uses);
}
}  // namespace

void TArchetype::UpdateUsedArchetypes() {
  FUsesArchetypes->Clear();
  TDataGroup* root = FDefinition->RootNode();
  for (int i = 0; root && i < root->Count(); ++i) CollectUsedArchetypes(*root->DataItem(i), *FUsesArchetypes);
}

int TArchetype::Count() const { return isSpecialisation() ? 6 : 5; }

TADLBase* TArchetype::GetChild(int index) {
  // The specialisation is a child only while it names a parent, and then the first.
  if (isSpecialisation()) {
    if (index == 0) return FSpecialisation.get();
    --index;
  }
  switch (index) {
    case 0: return FDescription.get();
    case 1: return FUsesArchetypes.get();
    case 2: return FDefinition.get();
    case 3: return FOntology.get();
    case 4: return FPresentation.get();
    default: throw Exception(kInvalidChildIndex);
  }
}

std::string TArchetype::DisplayString() const {
  return FArchetypeID.empty() ? std::string(kNewArchetypeText) : FArchetypeID;
}

TXMLNode* TArchetype::SaveAsMindMap(TXMLNode* node) {
  TDataGroup* root = FDefinition->RootNode();
  if (root && root->Count() > 0) root->DataItem(0)->SaveAsMindMap(node);
  return nullptr;
}

void TArchetype::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew(kArchetypeElement);
  node->AttributeAdd("useage", Useage());
  node->AttributeAdd("published", ArchetypeBoolText(FPublished));
  TXMLNode* conceptNode = node->NodeNew("concept");
  conceptNode->NodeNew("identifier")->SetValueAsString(Trim(FArchetypeID));
  conceptNode->NodeNew("text")->SetValueAsString(Trim(FText));
  conceptNode->NodeNew("nameOfCodingSystem")->SetValueAsString(Trim(FNameOfCodingSystem));
  UpdateUsedArchetypes();
  FUsesArchetypes->SaveToXML(node);
  FSpecialisation->SaveToXML(node);
  FDescription->SaveToXML(node);
  FDefinition->SaveToXML(node);
  FOntology->SaveToXML(node);
  FPresentation->SaveToXML(node);
}

void TArchetype::LoadFromXML(TXMLNode* node) {
  FUseage = NodeAttribute(node, "useage");
  FPublished = ArchetypeTextToBool(NodeAttribute(node, "published"), false);
  if (const TXMLNode* conceptNode = node->NodeByName("concept")) {
    FArchetypeID = ExtractStringFromNode(conceptNode->NodeByName("identifier"));
    FText = ExtractStringFromNode(conceptNode->NodeByName("text"));
    FNameOfCodingSystem = ExtractStringFromNode(conceptNode->NodeByName("nameOfCodingSystem"));
  }
  if (TXMLNode* section = node->NodeByName(kSpecialisationElement)) FSpecialisation->LoadFromXML(section);
  if (TXMLNode* section = node->NodeByName("description")) FDescription->LoadFromXML(section);
  if (TXMLNode* section = node->NodeByName(kDefinitionElement)) FDefinition->LoadFromXML(section);
  if (TXMLNode* section = node->NodeByName("ontology")) FOntology->LoadFromXML(section);
  if (TXMLNode* section = node->NodeByName("uses")) FUsesArchetypes->LoadFromXML(section);
  if (TXMLNode* section = node->NodeByName(kPresentationElement)) FPresentation->LoadFromXML(section);
}

void TArchetype::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject(kArchetypeElement);
  object->Add("useage", Useage());
  object->Add("published", FPublished);
  const TRef<IJSONObject> conceptNode = object->AddObject("concept");
  conceptNode->Add("identifier", Trim(FArchetypeID));
  conceptNode->Add("text", Trim(FText));
  conceptNode->Add("nameOfCodingSystem", Trim(FNameOfCodingSystem));
  UpdateUsedArchetypes();
  FUsesArchetypes->SaveToJSON(object);
  FSpecialisation->SaveToJSON(object);
  FLanguage->SaveToJSON(object);
  FDescription->SaveToJSON(object);
  FDefinition->SaveToJSON(object);
  FOntology->SaveToJSON(object);
  FPresentation->SaveToJSON(object);
}

void TArchetype::LoadFromJSON(const TRef<IJSONObject>& object) {
  FUseage = object->GetMemberStringDef("useage", "");
  FPublished = object->GetMemberBooleanDef("published", true);
  if (const TRef<IJSONObject> conceptNode = object->ObjectByName("concept")) {
    FArchetypeID = conceptNode->GetMemberStringDef("identifier", "");
    FText = conceptNode->GetMemberStringDef("text", "");
    FNameOfCodingSystem = conceptNode->GetMemberStringDef("nameOfCodingSystem", "");
  }
  if (const TRef<IJSONObject> section = object->ObjectByName(kLanguageElement))
    FLanguage->LoadFromJSON(section);
  if (const TRef<IJSONObject> section = object->ObjectByName(kSpecialisationElement))
    FSpecialisation->LoadFromJSON(section);
  if (const TRef<IJSONObject> section = object->ObjectByName("description"))
    FDescription->LoadFromJSON(section);
  if (const TRef<IJSONObject> section = object->ObjectByName(kDefinitionElement))
    FDefinition->LoadFromJSON(section);
  if (const TRef<IJSONObject> section = object->ObjectByName("ontology"))
    FOntology->LoadFromJSON(section);
  if (object->GetMember("uses")) FUsesArchetypes->LoadFromJSON(object);
  if (const TRef<IJSONObject> section = object->ObjectByName(kPresentationElement))
    FPresentation->LoadFromJSON(section);
}

}  // namespace halyard
