#include "archetype/ArchetypeSmallItems.h"

#include <array>
#include <utility>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7Contrns.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

constexpr std::array<const char*, 6> kCENames = {"identifier",          "text",
                                                 "nameOfCodingSystem",  "alternateIdentifier",
                                                 "alternateText",       "nameOfAlternateCodingSystem"};

std::array<std::string, 6> CEComponents(IHL7CE& value) {
  return {value.GetIdentifier(),          value.GetText(),
          value.GetNameOfCodingSystem(),  value.GetAlternateIdentifier(),
          value.GetAlternateText(),       value.GetNameOfAlternateCodingSystem()};
}

TRef<IHL7CE> MakeCE(const std::array<std::string, 6>& parts) {
  return TRef<IHL7CE>(MakeRef<TDefaultCE>(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TOrdinalList

void TOrdinalList::CheckIndex(int index) const {
  if (index < 0 || index >= count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TOrdinalItem& TOrdinalList::Add() {
  FItems.push_back(std::make_unique<TOrdinalItem>());
  return *FItems.back();
}

void TOrdinalList::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

void TOrdinalList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

TOrdinalItem& TOrdinalList::GetOrdinalItem(int index) {
  CheckIndex(index);
  return *FItems[static_cast<std::size_t>(index)];
}

const TOrdinalItem& TOrdinalList::GetOrdinalItem(int index) const {
  CheckIndex(index);
  return *FItems[static_cast<std::size_t>(index)];
}

void TOrdinalList::Assign(const TOrdinalList& source) {
  if (&source == this) return;
  FItems.clear();
  for (const auto& item : source.FItems) Add() = *item;
}

void TOrdinalList::LoadFromXML(const TXMLNode* node) {
  const TXMLNode* choices = node ? node->NodeByName("ordinalChoices") : nullptr;
  const TXMLNodeList* items = choices ? choices->Nodes() : nullptr;
  for (int i = 0; items && i < items->ElementCount(); ++i) {
    const TXMLNode* element = items->GetElement(i);
    TOrdinalItem& item = Add();
    item.Code = NodeAttribute(element, "code");
    item.NameSpace = NodeAttribute(element, "namespace");
    item.Value = StrToIntDef(Trim(NodeAttribute(element, "ordinalChoice")), 0);
  }
}

void TOrdinalList::SaveToXML(TXMLNode* node) const {
  TXMLNode* choices = node->NodeNew("ordinalChoices");
  for (const auto& item : FItems) {
    TXMLNode* element = choices->NodeNew("item");
    element->AttributeAdd("code", item->Code);
    element->AttributeAdd("namespace", item->NameSpace);
    element->AttributeAdd("ordinalChoice", std::to_string(item->Value));
  }
}

void TOrdinalList::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONArray> choices = object->ArraybyName("ordinalChoices");
  if (!choices) return;
  for (int i = 0; i < choices->GetCount(); ++i) {
    const TRef<IJSONObject> element = JSONElementObject(choices, i);
    // Both required members are read before the item is added, so a half-read item is not kept.
    TOrdinalItem item;
    item.Code = element->GetMemberString("code");
    item.NameSpace = element->GetMemberString("namespace");
    const TRef<IJSONValue> value = element->GetMember("ordinalChoice");
    if (value) {
      const double number = value->GetasNumber();
      item.Value = number >= -2147483648.0 && number <= 2147483647.0 ? static_cast<int>(number) : 0;
    }
    Add() = std::move(item);
  }
}

void TOrdinalList::SaveToJSON(const TRef<IJSONObject>& object) const {
  const TRef<IJSONArray> choices = object->AddArray("ordinalChoices");
  for (const auto& item : FItems) {
    const TRef<IJSONObject> element = choices->AddObject();
    element->Add("code", item->Code);
    element->Add("namespace", item->NameSpace);
    element->Add("ordinalChoice", static_cast<double>(item->Value));
  }
}

// ---------------------------------------------------------------------------------------------
// Coded elements

void SaveCEAttributes(IHL7CE& ce, TXMLNode* node) {
  const std::array<std::string, 6> parts = CEComponents(ce);
  for (std::size_t i = 0; i < parts.size(); ++i) node->AttributeAdd(kCENames[i], parts[i]);
}

TRef<IHL7CE> LoadCEAttributes(const TXMLNode* node) {
  std::array<std::string, 6> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = NodeAttribute(node, kCENames[i]);
  return MakeCE(parts);
}

void SaveCEMembers(IHL7CE& ce, const TRef<IJSONObject>& object) {
  const std::array<std::string, 6> parts = CEComponents(ce);
  for (std::size_t i = 0; i < parts.size(); ++i) object->Add(kCENames[i], parts[i]);
}

TRef<IHL7CE> LoadCEMembers(const TRef<IJSONObject>& object) {
  std::array<std::string, 6> parts;
  for (std::size_t i = 0; i < parts.size(); ++i)
    parts[i] = object->GetMemberStringDef(kCENames[i], "");
  return MakeCE(parts);
}

// ---------------------------------------------------------------------------------------------
// TCEValue

TRef<IHL7CE> TCEValue::asHL7CE() const {
  return MakeCE({Identifier, Text, NameofCodingSystem, AlternateIdentifier, AlternateText,
                 NameofAlternateCodingSystem});
}

void TCEValue::SetasHL7CE(const TRef<IHL7CE>& value) {
  const std::array<std::string, 6> parts =
      value ? CEComponents(*value) : std::array<std::string, 6>{};
  Identifier = parts[0];
  Text = parts[1];
  NameofCodingSystem = parts[2];
  AlternateIdentifier = parts[3];
  AlternateText = parts[4];
  NameofAlternateCodingSystem = parts[5];
}

void TCEValue::AssignTo(TCEValue& dest) const {
  dest.Identifier = Identifier;
  dest.Text = Text;
  dest.NameofCodingSystem = NameofCodingSystem;
  dest.AlternateIdentifier = AlternateIdentifier;
  dest.AlternateText = AlternateText;
  dest.NameofAlternateCodingSystem = NameofAlternateCodingSystem;
}

void TCEValue::SaveToXML(TXMLNode* node) { SaveCEAttributes(*asHL7CE(), node); }

void TCEValue::LoadFromXML(TXMLNode* node) { SetasHL7CE(LoadCEAttributes(node)); }

void TCEValue::SaveToJSON(const TRef<IJSONObject>& object) { SaveCEMembers(*asHL7CE(), object); }

void TCEValue::LoadFromJSON(const TRef<IJSONObject>& object) { SetasHL7CE(LoadCEMembers(object)); }

// ---------------------------------------------------------------------------------------------
// TQuantityItem

std::string TQuantityItem::DisplayString() const {
  return FRange.empty() ? FUnits : FUnits + " (" + FRange + ")";
}

TXMLNode* TQuantityItem::SaveAsMindMap(TXMLNode* node) {
  TXMLNode* item = node->NodeNew("node");
  item->AttributeAdd("ID", NewGUIDText());
  item->AttributeAdd("TEXT", DisplayString());
  return item;
}

}  // namespace halyard
