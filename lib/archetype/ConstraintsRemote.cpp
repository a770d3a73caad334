#include "archetype/ConstraintsRemote.h"

#include "XML/XMLLite.h"
#include "core/SysUtils.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

// The object type travels in JSON as "objectType"; older JSON without it keeps the object's
// value.
void WriteObjectType(const TRemoteData& data, const TRef<IJSONObject>& object) {
  object->Add("objectType", data.ObjectType());
}

void ReadObjectType(TRemoteData& data, const TRef<IJSONObject>& object) {
  if (object->GetMember("objectType")) data.SetObjectType(Trim(object->GetMemberString("objectType")));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TAllowArchetypeData

TAllowArchetypeData::TAllowArchetypeData(IArchetypeCollection* container, TArchetype* archetype)
    : TRemoteData(container, archetype, TcADLMatchType::mtAllowArchetype) {}

void TAllowArchetypeData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FIncludes = ConstraintChildText(element, "includeRegex");
  FExcludes = ConstraintChildText(element, "excludeRegex");
  if (const TXMLNode* list = element->NodeByName("archetypeList")) {
    const TXMLNodeList* items = list->Nodes();
    for (int i = 0; items && i < items->ElementCount(); ++i)
      FSelectArchetype.Add(NodeAttribute(items->GetElement(i), "value"));
  }
  SetObjectType(ConstraintChildText(element, "objectType"));
}

void TAllowArchetypeData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "includeRegex", FIncludes);
  AddConstraintChild(element, "excludeRegex", FExcludes);
  AddConstraintChild(element, "objectType", ObjectType());
  TXMLNode* list = element->NodeNew("archetypeList");
  for (int i = 0; i < FSelectArchetype.Count(); ++i)
    list->NodeNew("item")->AttributeAdd("value", FSelectArchetype[i]);
}

void TAllowArchetypeData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FIncludes = Trim(own->GetMemberStringDef("includeRegex", ""));
  FExcludes = Trim(own->GetMemberStringDef("excludeRegex", ""));
  if (const TRef<IJSONArray> list = own->ArraybyName("archetypeList"))
    for (int i = 0; i < list->GetCount(); ++i) FSelectArchetype.Add(JSONElementString(list, i));
  ReadObjectType(*this, own);
}

void TAllowArchetypeData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("includeRegex", FIncludes);
  own->Add("excludeRegex", FExcludes);
  const TRef<IJSONArray> list = own->AddArray("archetypeList");
  for (int i = 0; i < FSelectArchetype.Count(); ++i) list->Add(FSelectArchetype[i]);
  WriteObjectType(*this, own);
}

// ---------------------------------------------------------------------------------------------
// TUseArchetypeData

TUseArchetypeData::TUseArchetypeData(IArchetypeCollection* container, TArchetype* archetype)
    : TRemoteData(container, archetype, TcADLMatchType::mtArchetype) {}

void TUseArchetypeData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FArchetypeID = ConstraintChildText(element, "archetypeID");
  SetObjectType(ConstraintChildText(element, "objectType"));
  FUsages.Clear();
  if (const TXMLNode* usages = element->NodeByName("usages")) {
    const TXMLNodeList* items = usages->Nodes();
    for (int i = 0; items && i < items->ElementCount(); ++i)
      FUsages.Add(ExtractStringFromNode(items->GetElement(i)));
  }
}

void TUseArchetypeData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "archetypeID", FArchetypeID);
  AddConstraintChild(element, "objectType", ObjectType());
  bool anyUsage = false;
  for (int i = 0; i < FUsages.Count(); ++i) anyUsage = anyUsage || !FUsages[i].empty();
  if (!anyUsage) return;
  TXMLNode* usages = element->NodeNew("usages");
  for (int i = 0; i < FUsages.Count(); ++i)
    if (!FUsages[i].empty()) AddConstraintChild(usages, "item", FUsages[i]);
}

void TUseArchetypeData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FArchetypeID = Trim(own->GetMemberString("archetypeID"));
  ReadObjectType(*this, own);
  FUsages.Clear();
  if (const TRef<IJSONArray> usages = own->ArraybyName("usages"))
    for (int i = 0; i < usages->GetCount(); ++i) FUsages.Add(Trim(JSONElementString(usages, i)));
}

void TUseArchetypeData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("archetypeID", FArchetypeID);
  WriteObjectType(*this, own);
  bool anyUsage = false;
  for (int i = 0; i < FUsages.Count(); ++i) anyUsage = anyUsage || !FUsages[i].empty();
  if (!anyUsage) return;
  const TRef<IJSONArray> usages = own->AddArray("usages");
  for (int i = 0; i < FUsages.Count(); ++i)
    if (!FUsages[i].empty()) usages->Add(FUsages[i]);
}

void TUseArchetypeData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  buffer.AddLine("allow_archetype ENTRY matches {" + FArchetypeID + "}");
}

// ---------------------------------------------------------------------------------------------
// TUseNodeData

TUseNodeData::TUseNodeData(IArchetypeCollection* container, TArchetype* archetype)
    : TRemoteData(container, archetype, TcADLMatchType::mtUseNode) {}

void TUseNodeData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FNodePath = ConstraintChildText(element, "nodePath");
  SetObjectType(ConstraintChildText(element, "objectType"));
}

void TUseNodeData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "nodePath", FNodePath);
  AddConstraintChild(element, "objectType", ObjectType());
}

void TUseNodeData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FNodePath = Trim(own->GetMemberString("nodePath"));
  ReadObjectType(*this, own);
}

void TUseNodeData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("nodePath", FNodePath);
  WriteObjectType(*this, own);
}

void TUseNodeData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  buffer.AddLine("use_node " + ObjectType() + " " + FNodePath);
}

}  // namespace halyard
