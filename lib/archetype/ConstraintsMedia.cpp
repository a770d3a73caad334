/*
 * Loads, saves and describes three constraints: on media content, on a choice from scored codes,
 * and on a score with a number of days. Each load finds its own element or object and stops
 * without changes if there is none; the matching save writes the same names back. Only the ordinal
 * choice prints ADL here, and it also picks its editor and data model class by whether its list
 * has items. The stored names and defaults have to agree between the XML and JSON pairs and the
 * field initialisers.
 */
#include "archetype/ConstraintsMedia.h"

#include "XML/XMLLite.h"
#include "core/SysUtils.h"
#include "util/ebStringBuffer.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// TMultimediaData

TMultimediaData::TMultimediaData(IArchetypeCollection* container, TArchetype* archetype)
    : TDomainDataType(container, archetype, TcADLMatchType::mtMultimedia) {}


void TMultimediaData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // The list is stored as a single text; SetConstraintLines rebuilds it from what
  // ConstraintLinesText wrote.
  SetConstraintLines(FAllowedTypes, ConstraintChildText(element, "allowedTypes"));
  // Here -1 stands for "no such child" and triggers the second spelling below. If that is absent
  // too, the size becomes 1, not the 500 of a newly built object.
  FMaxSizeKb = ConstraintChildInteger(element, "maxSizeKb", -1);
  // Older files spell the element with a lower-case k.
  if (FMaxSizeKb == -1) FMaxSizeKb = ConstraintChildInteger(element, "maxSizekb", 1);
  FMultimediaType = ConstraintChildText(element, "multimediaType");
  FBaseImage = ConstraintChildText(element, "baseImage");
}

void TMultimediaData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "allowedTypes", ConstraintLinesText(FAllowedTypes));
  AddConstraintChild(element, "maxSizeKb", std::to_string(FMaxSizeKb));
  AddConstraintChild(element, "multimediaType", FMultimediaType);
  AddConstraintChild(element, "baseImage", FBaseImage);
}

void TMultimediaData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  // These members are read without a default, in contrast to the optional ones read through
  // GetMemberStringDef.
  SetConstraintLines(FAllowedTypes, Trim(own->GetMemberString("allowedTypes")));
  const double size = own->GetMemberNumber("maxSizeKb");
  // The range test must come before the cast, because converting a double that does not fit an int
  // is undefined. 3000000000 becomes 0, and so does NaN, which fails both comparisons; 12.9 is cut
  // to 12.
  FMaxSizeKb = size >= -2147483648.0 && size <= 2147483647.0 ? static_cast<int>(size) : 0;
  FMultimediaType = Trim(own->GetMemberString("multimediaType"));
  FBaseImage = Trim(own->GetMemberString("baseImage"));
}

void TMultimediaData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("allowedTypes", ConstraintLinesText(FAllowedTypes));
  own->Add("maxSizeKb", static_cast<double>(FMaxSizeKb));
  own->Add("multimediaType", FMultimediaType);
  own->Add("baseImage", FBaseImage);
}

// ---------------------------------------------------------------------------------------------
// TOrdinalData

TOrdinalData::TOrdinalData(IArchetypeCollection* container, TArchetype* archetype)
    : TDomainDataType(container, archetype, TcADLMatchType::mtOrdinalChoice) {}

// This tests the same condition as EditorClassName, so that panel and data class switch together;
// change both or neither.
std::string TOrdinalData::DataModelClassName() const {
  return FOrdinalList.count() == 0 ? "TStringArchetypeData" : "TCodedOrdinalArchetypeData";
}

std::string TOrdinalData::EditorClassName() const {
  if (FOrdinalList.count() == 0) return "TStringArchetypePanel";
  // Any style other than dsList gets the radio panel.
  return FDisplayStyle == TCodeDisplayStyle::dsList ? "TCodedOrdinalArchetypePanel"
                                                    : "TCodedOrdinalRadioArchetypePanel";
}

void TOrdinalData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FDisplayStyle = CodeDisplayStyleFromText(Trim(NodeAttribute(element, "displayStyle")));
  // The list reads from the constraint's own element, not from a child of it, so its items share
  // that element with the display style and the HL7 data types.
  FOrdinalList.LoadFromXML(element);
}

void TOrdinalData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  element->AttributeAdd("displayStyle", CodeDisplayStyleName(FDisplayStyle));
  WriteHL7DataTypes(element);
  FOrdinalList.SaveToXML(element);
}

void TOrdinalData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FDisplayStyle = CodeDisplayStyleFromText(Trim(own->GetMemberStringDef("displayStyle", "")));
  FOrdinalList.LoadFromJSON(own);
}

void TOrdinalData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("displayStyle", std::string(CodeDisplayStyleName(FDisplayStyle)));
  FOrdinalList.SaveToJSON(own);
}

// Prints one line per item, with the closing brace on the last one. Items with values 0 and 1 and
// codes at0001 and at0002 in the namespace local give "0|[local::at0001]," and then
// "1|[local::at0002]}".
void TOrdinalData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  buffer.AddLine("value matches {");
  const int count = FOrdinalList.count();
  // The loop writes the closing brace together with the last item, so an empty list has to close
  // the block here.
  if (count == 0) {
    buffer.AddLine("}");
    return;
  }
  for (int i = 0; i < count; ++i) {
    const TOrdinalItem& item = FOrdinalList.GetOrdinalItem(i);
    Indent(buffer, indentLevel + 1);
    const std::string text =
        std::to_string(item.Value) + "|[" + item.NameSpace + "::" + item.Code + "]";
    buffer.AddLine(i + 1 < count ? text + "," : text + "}");
  }
}

// ---------------------------------------------------------------------------------------------
// TOrdinalDayData

TOrdinalDayData::TOrdinalDayData(IArchetypeCollection* container, TArchetype* archetype)
    : TDomainDataType(container, archetype, TcADLMatchType::mtOrdinalDay) {}

void TOrdinalDayData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // The fallbacks equal the field initialisers, so an element without attributes loads like a new
  // object.
  FMax = ConstraintAttributeInteger(element, "max", 10);
  FMin = ConstraintAttributeInteger(element, "min", 0);
  FDayCount = ConstraintAttributeInteger(element, "dayCount", 7);
}

void TOrdinalDayData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  // The three numbers are attributes of the element, not children, and the load looks for them
  // there.
  element->AttributeAdd("max", std::to_string(FMax));
  element->AttributeAdd("min", std::to_string(FMin));
  element->AttributeAdd("dayCount", std::to_string(FDayCount));
  WriteHL7DataTypes(element);
}

void TOrdinalDayData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FMax = ConstraintMemberInteger(own, "max", 10);
  FMin = ConstraintMemberInteger(own, "min", 0);
  FDayCount = ConstraintMemberInteger(own, "dayCount", 7);
}

void TOrdinalDayData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  // JSON numbers are passed as doubles, which hold every 32-bit integer exactly.
  own->Add("max", static_cast<double>(FMax));
  own->Add("min", static_cast<double>(FMin));
  own->Add("dayCount", static_cast<double>(FDayCount));
}

}  // namespace halyard
