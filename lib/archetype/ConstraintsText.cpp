#include "archetype/ConstraintsText.h"

#include <array>

#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

constexpr std::array<const char*, 3> kExtendedBooleanNames = {"rtti_false", "rtti_true",
                                                              "rtti_unknown"};

void WriteOneLine(TStringBuffer& buffer, int indentLevel, const std::string& constraint) {
  TADLBase::Indent(buffer, indentLevel);
  buffer.AddLine("value matches {" + constraint + "}");
}

// The three lines of a free text clause; the match value is not written.
void WriteTextClause(TStringBuffer& buffer, int indentLevel) {
  TADLBase::Indent(buffer, indentLevel);
  buffer.AddLine("value matches {");
  TADLBase::Indent(buffer, indentLevel + 1);
  buffer.AddLine("TEXT matches {*}");
  TADLBase::Indent(buffer, indentLevel);
  buffer.AddLine("}");
}

}  // namespace

const char* ExtendedBooleanName(TRTTIExtendedBoolean value) {
  const auto index = static_cast<std::size_t>(value);
  return index < kExtendedBooleanNames.size() ? kExtendedBooleanNames[index]
                                              : kExtendedBooleanNames[2];
}

TRTTIExtendedBoolean ExtendedBooleanFromName(std::string_view text) {
  const std::string trimmed = Trim(text);
  for (std::size_t i = 0; i < kExtendedBooleanNames.size(); ++i)
    if (SameText(trimmed, kExtendedBooleanNames[i])) return static_cast<TRTTIExtendedBoolean>(i);
  return rtti_unknown;
}

// ---------------------------------------------------------------------------------------------
// TSingleTextData and its members

TSingleTextData::TSingleTextData(IArchetypeCollection* container, TArchetype* archetype,
                                 TcADLMatchType row, const char* settingName, bool jsonRequired)
    : TStringGroupData(container, archetype, row),
      FSettingName(settingName),
      FJSONRequired(jsonRequired) {}

std::string TSingleTextData::ReadSetting(const TXMLNode* element) const {
  return ConstraintChildText(element, FSettingName);
}

void TSingleTextData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FSetting = ReadSetting(element);
}

void TSingleTextData::SaveToXML(TXMLNode* node) {
  if (HL7Datatypes().Empty()) FillEmptySet();
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, FSettingName, FSetting);
}

void TSingleTextData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FSetting = Trim(FJSONRequired ? own->GetMemberString(FSettingName)
                                : own->GetMemberStringDef(FSettingName, ""));
}

void TSingleTextData::SaveToJSON(const TRef<IJSONObject>& object) {
  if (HL7Datatypes().Empty()) FillEmptySet();
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add(FSettingName, FSetting);
}

TAnyData::TAnyData(IArchetypeCollection* container, TArchetype* archetype)
    : TSingleTextData(container, archetype, TcADLMatchType::mtAny, "matchValue", true) {
  FSetting.assign(1, '*');
}

std::string TAnyData::EditorClassName() const {
  if (HL7Datatypes().Contains(THL7Datatype::XCN)) return "TXCNArchetypePanel";
  if (HL7Datatypes().Contains(THL7Datatype::AD)) return "TXADArchetypePanel";
  return "TFreeTextArchetypePanel";
}

void TAnyData::FillEmptySet() { SetHL7Datatypes({THL7Datatype::FT}); }

void TAnyData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  WriteTextClause(buffer, indentLevel);
}

TCharacterData::TCharacterData(IArchetypeCollection* container, TArchetype* archetype)
    : TSingleTextData(container, archetype, TcADLMatchType::mtCharacter, "characterChoices", true) {}

void TCharacterData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  WriteOneLine(buffer, indentLevel, "[" + FSetting + "]");
}

TRegexData::TRegexData(IArchetypeCollection* container, TArchetype* archetype)
    : TSingleTextData(container, archetype, TcADLMatchType::mtRegex, "pattern", true) {}

void TRegexData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  WriteOneLine(buffer, indentLevel, "/" + FSetting + "/");
}

TStringData::TStringData(IArchetypeCollection* container, TArchetype* archetype)
    : TSingleTextData(container, archetype, TcADLMatchType::mtString, "matchValue", true) {}

void TStringData::FillEmptySet() { SetHL7Datatypes({THL7Datatype::ST}); }

void TStringData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  WriteTextClause(buffer, indentLevel);
}

TURIData::TURIData(IArchetypeCollection* container, TArchetype* archetype)
    : TSingleTextData(container, archetype, TcADLMatchType::mtURI, "URI", false) {}

std::string TURIData::ReadSetting(const TXMLNode* element) const {
  if (element->NodeByName("URI")) return ConstraintChildText(element, "URI");
  return ConstraintChildText(element, "uri");
}

void TURIData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  WriteOneLine(buffer, indentLevel, "/" + FSetting + "/");
}

// ---------------------------------------------------------------------------------------------
// TStringListData

TStringListData::TStringListData(IArchetypeCollection* container, TArchetype* archetype)
    : TStringGroupData(container, archetype, TcADLMatchType::mtStringlist) {}

void TStringListData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  const TXMLNode* choices = element->NodeByName("choices");
  const TXMLNodeList* items = choices ? choices->Nodes() : nullptr;
  for (int i = 0; items && i < items->ElementCount(); ++i) {
    const TXMLNode* item = items->GetElement(i);
    FChoices.Add(item->HasAttribute("value") ? Trim(NodeAttribute(item, "value"))
                                             : ExtractStringFromNode(item));
  }
}

void TStringListData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  TXMLNode* choices = element->NodeNew("choices");
  for (int i = 0; i < FChoices.Count(); ++i)
    choices->NodeNew("item")->AttributeAdd("value", FChoices[i]);
}

void TStringListData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  if (const TRef<IJSONArray> choices = own->ArraybyName("choices"))
    for (int i = 0; i < choices->GetCount(); ++i)
      FChoices.Add(Trim(JSONElementString(choices, i)));
}

void TStringListData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  const TRef<IJSONArray> choices = own->AddArray("choices");
  for (int i = 0; i < FChoices.Count(); ++i) choices->Add(FChoices[i]);
}

void TStringListData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  std::string text;
  for (int i = 0; i < FChoices.Count(); ++i) {
    if (i > 0) text += ", ";
    text += "\"" + FChoices[i] + "\"";
  }
  WriteOneLine(buffer, indentLevel, text);
}

// ---------------------------------------------------------------------------------------------
// TBooleanData

TBooleanData::TBooleanData(IArchetypeCollection* container, TArchetype* archetype)
    : TDomainDataType(container, archetype, TcADLMatchType::mtBoolean) {}

std::string TBooleanData::EditorClassName() const {
  if (FUseYesNo) return "TBooleanRadioButtonPanel";
  if (FAllowUnknown) return "TBooleanArchetypePanel";
  return "TBooleanCheckBoxArchetypePanel";
}

void TBooleanData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FUseYesNo = ArchetypeTextToBool(ConstraintChildText(element, "useYesNo"), false);
  FAllowUnknown = ArchetypeTextToBool(ConstraintChildText(element, "allowUnknown"), false);
  FNormalValue = ExtendedBooleanFromName(ConstraintChildText(element, "normalValue"));
  FInitialValue = ExtendedBooleanFromName(ConstraintChildText(element, "initialValue"));
}

void TBooleanData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "useYesNo", ArchetypeBoolText(FUseYesNo));
  AddConstraintChild(element, "allowUnknown", ArchetypeBoolText(FAllowUnknown));
  AddConstraintChild(element, "normalValue", ExtendedBooleanName(FNormalValue));
  AddConstraintChild(element, "initialValue", ExtendedBooleanName(FInitialValue));
}

void TBooleanData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FUseYesNo = own->GetMemberBooleanDef("useYesNo", false);
  FAllowUnknown = own->GetMemberBooleanDef("allowUnknown", false);
  FNormalValue = ExtendedBooleanFromName(own->GetMemberStringDef("normalValue", ""));
  FInitialValue = ExtendedBooleanFromName(own->GetMemberStringDef("initialValue", ""));
}

void TBooleanData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("useYesNo", FUseYesNo);
  own->Add("allowUnknown", FAllowUnknown);
  own->Add("normalValue", std::string(ExtendedBooleanName(FNormalValue)));
  own->Add("initialValue", std::string(ExtendedBooleanName(FInitialValue)));
}

void TBooleanData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  WriteOneLine(buffer, indentLevel, "True, False");
}

}  // namespace halyard
