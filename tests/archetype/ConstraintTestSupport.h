// Writing and reading single value constraints the way their data element does.
#pragma once

#include <memory>
#include <string>

#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/RegisterArchetype.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "util/ebStringBuffer.h"

namespace halyard {

inline std::unique_ptr<TDomainDataType> MakeConstraint(TcADLMatchType type,
                                                       TArchetype* archetype = nullptr) {
  return CreateDomainDataType(type, nullptr, archetype);
}

// The constraint's element as written into an empty data element.
inline std::string ConstraintXML(TDomainDataType& constraint) {
  TXMLNode parent("DataElement");
  constraint.SaveToXML(&parent);
  return parent.WriteToString();
}

// Reads the children given, inside a data element.
inline void LoadConstraintXML(TDomainDataType& constraint, const std::string& children) {
  RegisterArchetype();
  TXMLDoc doc;
  doc.ReadFromString("<DataElement>" + children + "</DataElement>");
  constraint.LoadFromXML(doc.Root());
}

inline std::string ConstraintJSON(TDomainDataType& constraint) {
  TRef<IJSONObject> parent = MakeRef<TJSONObject>();
  constraint.SaveToJSON(parent);
  return TRef<IJSONValue>(parent)->GetcompactText();
}

inline void LoadConstraintJSON(TDomainDataType& constraint, const std::string& text) {
  constraint.LoadFromJSON(TJSONText::CreateFromString(text)->GetRoot()->GetasObject());
}

inline std::string ConstraintADL(TDomainDataType& constraint, int level) {
  TStringBuffer buffer(256, 256);
  buffer.SetTextLineBreakStyle(tlbsLF);
  constraint.WriteasADL(buffer, level);
  return buffer.Data();
}

}  // namespace halyard
