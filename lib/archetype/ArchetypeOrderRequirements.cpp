/*
 * Stores the order requirements of an archetype and moves them to and from XML and JSON. Calls run
 * down a chain: TAutomatedProcesses finds or creates its section, the manager its own level,
 * TOrderRequirements the list, and each TOrderRequirement its two code lists. The XML form nests
 * one element per level, while the JSON form keeps the requirements array directly in the section.
 * Loading adds to what is already held at every level, so reading twice into the same object
 * repeats its requirements.
 */
#include "archetype/ArchetypeOrderRequirements.h"

#include "XML/XMLLite.h"
#include "archetype/ArchetypeSmallItems.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// TOrderRequirement

TOrderRequirement::TOrderRequirement() {
  // Set before any code is added, so that "AT0001" after "at0001" is dropped as a duplicate.
  FATCodes.SetCaseSensitive(false);
  FATCodes.SetDuplicates(dupIgnore);
  FATCodes.SetSorted(true);
}

void TOrderRequirement::LoadFromXML(const TXMLNode* node) {
  ForEachElement(node->NodeByName("atCodes"), [this](const TXMLNode* code) {
    FATCodes.Add(code->ValueAsString());
  });
  // Order codes go into a plain vector: unlike at-codes they keep their reading order and their
  // duplicates.
  ForEachElement(node->NodeByName("orderCodes"), [this](const TXMLNode* code) {
    FOrderCodes.push_back(LoadCEAttributes(code));
  });
}

void TOrderRequirement::SaveToXML(TXMLNode* node) {
  // The two lists are looked up by name on loading, so the order in which they are written does
  // not matter.
  TXMLNode* orderCodes = node->NodeNew("orderCodes");
  for (const TRef<IHL7CE>& code : FOrderCodes) SaveCEAttributes(*code, orderCodes->NodeNew("orderCode"));
  TXMLNode* atCodes = node->NodeNew("atCodes");
  for (int i = 0; i < FATCodes.Count(); ++i) atCodes->NodeNew("atCode")->SetValueAsString(FATCodes[i]);
}

void TOrderRequirement::LoadFromJSON(const TRef<IJSONObject>& object) {
  // Either array may be absent; its codes are then left as they are.
  if (const TRef<IJSONArray> atCodes = object->ArraybyName("atCodes"))
    for (int i = 0; i < atCodes->GetCount(); ++i) FATCodes.Add(JSONElementString(atCodes, i));
  if (const TRef<IJSONArray> orderCodes = object->ArraybyName("orderCodes"))
    for (int i = 0; i < orderCodes->GetCount(); ++i)
      FOrderCodes.push_back(LoadCEMembers(JSONElementObject(orderCodes, i)));
}

void TOrderRequirement::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONArray> atCodes = object->AddArray("atCodes");
  for (int i = 0; i < FATCodes.Count(); ++i) atCodes->Add(FATCodes[i]);
  const TRef<IJSONArray> orderCodes = object->AddArray("orderCodes");
  for (const TRef<IHL7CE>& code : FOrderCodes) SaveCEMembers(*code, orderCodes->AddObject());
}

// ---------------------------------------------------------------------------------------------
// TOrderRequirements

void TOrderRequirements::CheckIndex(int index) const {
  // Guards the unchecked vector access and erase below. With 2 requirements, 0 and 1 pass, while
  // -1 and 2 raise.
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TOrderRequirements::Add() {
  FList.push_back(std::make_unique<TOrderRequirement>());
  // The new entry is the last one, so the first Add on an empty list returns 0.
  return Count() - 1;
}

TOrderRequirement& TOrderRequirements::GetOrderRequirement(int index) {
  CheckIndex(index);
  // The list holds pointers, so this reference survives further Add calls and ends when its
  // requirement is deleted.
  return *FList[static_cast<std::size_t>(index)];
}

void TOrderRequirements::Delete(int index) {
  CheckIndex(index);
  // Destroys the requirement and moves later ones down: after Delete(0) the former index 1 is
  // index 0. Indexes kept by callers must be adjusted.
  FList.erase(FList.begin() + index);
}

// The vector is new but its elements are shared: adding or removing entries leaves the
// requirements alone, while editing a coded element changes it there too.
std::vector<TRef<IHL7CE>> TOrderRequirements::CurrentUsedOrderCodes() const {
  std::vector<TRef<IHL7CE>> codes;
  for (const auto& requirement : FList)
    for (const TRef<IHL7CE>& code : requirement->OrderCodes()) codes.push_back(code);
  return codes;
}

void TOrderRequirements::LoadFromXML(const TXMLNode* node) {
  ForEachElement(node->NodeByName("orderRequirements"), [this](const TXMLNode* element) {
    // Add returns the new entry's index, which is used at once to fill that entry in place.
    GetOrderRequirement(Add()).LoadFromXML(element);
  });
}

void TOrderRequirements::SaveToXML(TXMLNode* node) {
  TXMLNode* list = node->NodeNew("orderRequirements");
  for (const auto& requirement : FList) requirement->SaveToXML(list->NodeNew("orderRequirement"));
}

void TOrderRequirements::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONArray> list = object->ArraybyName("orderRequirements");
  // No array means no requirements were stored, which is not an error.
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    const TRef<IJSONObject> element = JSONElementObject(list, i);
    // A requirement that raises while read is not kept.
    auto requirement = std::make_unique<TOrderRequirement>();
    // The entry joins the list after it has been read completely; entries read before a failure
    // stay.
    requirement->LoadFromJSON(element);
    FList.push_back(std::move(requirement));
  }
}

void TOrderRequirements::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONArray> list = object->AddArray("orderRequirements");
  for (const auto& requirement : FList) requirement->SaveToJSON(list->AddObject());
}

// ---------------------------------------------------------------------------------------------
// TOrderRequirementsManager

void TOrderRequirementsManager::LoadFromXML(TXMLNode* node) {
  // A section without this element leaves the requirements unchanged.
  if (const TXMLNode* manager = node->NodeByName("orderRequirementsManager"))
    FOrderRequirements.LoadFromXML(manager);
}

void TOrderRequirementsManager::SaveToXML(TXMLNode* node) {
  FOrderRequirements.SaveToXML(node->NodeNew("orderRequirementsManager"));
}

// The containers of the older form stay; the requirements travel in the section's own array.
void TOrderRequirementsManager::LoadFromJSON(const TRef<IJSONObject>& object) {
  FOrderRequirements.LoadFromJSON(object);
}

void TOrderRequirementsManager::SaveToJSON(const TRef<IJSONObject>& object) {
  // Writes the nested, empty objects of the older layout. Loading does not read them; the data is
  // in the array written next, beside them.
  object->AddObject("orderRequirementsManager")->AddObject("orderRequirements");
  FOrderRequirements.SaveToJSON(object);
}

// ---------------------------------------------------------------------------------------------
// TAutomatedProcesses

TAutomatedProcesses::TAutomatedProcesses(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype), FOrderRequirementsManager(container, archetype) {}

TADLBase* TAutomatedProcesses::GetChild(int index) {
  // Count is 0, yet index 0 is answered with null instead of an exception, so a caller asking for
  // it must check the result.
  if (index == 0) return nullptr;
  throw Exception(kInvalidChildIndex);
}

void TAutomatedProcesses::LoadFromXML(TXMLNode* node) {
  // Takes the enclosing element and looks for its own section; an archetype without one loads
  // nothing here.
  if (TXMLNode* section = node->NodeByName("automatedProcesses"))
    FOrderRequirementsManager.LoadFromXML(section);
}

void TAutomatedProcesses::SaveToXML(TXMLNode* node) {
  // The section is written even when there are no requirements.
  FOrderRequirementsManager.SaveToXML(node->NodeNew("automatedProcesses"));
}

void TAutomatedProcesses::LoadFromJSON(const TRef<IJSONObject>& object) {
  if (const TRef<IJSONObject> section = object->ObjectByName("automatedProcesses"))
    FOrderRequirementsManager.LoadFromJSON(section);
}

void TAutomatedProcesses::SaveToJSON(const TRef<IJSONObject>& object) {
  FOrderRequirementsManager.SaveToJSON(object->AddObject("automatedProcesses"));
}

}  // namespace halyard
