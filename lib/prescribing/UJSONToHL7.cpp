// A provider and its HDs read from JSON.
#include "prescribing/UJSONToHL7.h"

#include <string>

#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

namespace {

// Calls `set` with the member's text when the object has the member.
template <class Setter>
void ReadXCNJSONText(const TRef<IJSONObject>& object, const char* name, Setter set) {
  if (const TRef<IJSONValue> member = object->GetMember(name)) set(member->GetasString());
}

// Empty, or a code of the table with a description.
bool CodedInHL7Table(const char* table, const std::string& code) {
  if (code.empty()) return true;
  std::string description;
  return HL7TableLookup()->TryLookupDescription(table, code, description) &&
         !description.empty();
}

// Calls `set` with the member's text when it is present and valid in `table`.
template <class Setter>
void ReadXCNJSONCode(const TRef<IJSONObject>& object, const char* name, const char* table,
                     Setter set) {
  ReadXCNJSONText(object, name, [&](const std::string& code) {
    if (CodedInHL7Table(table, code)) set(code);
  });
}

// Reads the member's object over the XCN's HD when the object has the member; the HD is set
// back whole, since a segment's XCN may hand out a copy.
template <class Getter, class Setter>
void ReadXCNJSONHD(const TRef<IJSONObject>& object, const char* name, Getter get, Setter set) {
  const TRef<IJSONValue> member = object->GetMember(name);
  if (!member) return;
  const TRef<IJSONObject> value = member->GetasObject();
  const TRef<IHL7HD> hd = CloneHD(get());
  JSONToHD(value, hd);
  set(hd);
}

}  // namespace

void JSONToHD(const TRef<IJSONObject>& AJSONObject, const TRef<IHL7HD>& AHD) {
  HALYARD_ASSERT(AJSONObject, "Precondition: \"AJSONObject\" must be assigned.");
  HALYARD_ASSERT(AHD, "Precondition: \"AHD\" must be assigned.");
  ReadXCNJSONText(AJSONObject, "namespaceID",
                  [&](const std::string& text) { AHD->SetNameSpaceID(text); });
  ReadXCNJSONText(AJSONObject, "universalID",
                  [&](const std::string& text) { AHD->SetUniversalID(text); });
  ReadXCNJSONCode(AJSONObject, "universalIDType", kUniversalIDTypeTable,
                  [&](const std::string& text) { AHD->SetUniversalIDType(text); });
}

void JSONToXCN(const TRef<IJSONObject>& AJSONObject, const TRef<IHL7XCN>& AXCN) {
  HALYARD_ASSERT(AJSONObject, "Precondition: \"AJSONObject\" must be assigned.");
  HALYARD_ASSERT(AXCN, "Precondition: \"AXCN\" must be assigned.");
  const TRef<IJSONObject>& json = AJSONObject;
  IHL7XCN& xcn = *AXCN;
  ReadXCNJSONText(json, "idNumber", [&](const std::string& t) { xcn.SetIDNumber(t); });
  ReadXCNJSONText(json, "familyName", [&](const std::string& t) { xcn.SetFamilyName(t); });
  ReadXCNJSONText(json, "givenName", [&](const std::string& t) { xcn.SetGivenName(t); });
  ReadXCNJSONText(json, "middleName", [&](const std::string& t) { xcn.SetMiddleName(t); });
  ReadXCNJSONText(json, "suffix", [&](const std::string& t) { xcn.SetSuffix(t); });
  ReadXCNJSONText(json, "prefix", [&](const std::string& t) { xcn.SetPrefix(t); });
  ReadXCNJSONText(json, "degree", [&](const std::string& t) { xcn.SetDegree(t); });
  ReadXCNJSONText(json, "sourceTable", [&](const std::string& t) { xcn.SetSourceTable(t); });
  ReadXCNJSONHD(
      json, "assigningAuthority", [&] { return xcn.GetAssigningAuthority(); },
      [&](const TRef<IHL7HD>& hd) { xcn.SetAssigningAuthority(hd); });
  ReadXCNJSONCode(json, "nameTypeCode", kNameTypeCodeTable,
                  [&](const std::string& t) { xcn.SetNameTypeCode(t); });
  ReadXCNJSONText(json, "identifierCheckDigit",
                  [&](const std::string& t) { xcn.SetIdentifierCheckDigit(t); });
  ReadXCNJSONCode(json, "checkDigitSchemeCode", kCheckDigitSchemeTable,
                  [&](const std::string& t) { xcn.SetCheckDigitSchemeCode(t); });
  ReadXCNJSONText(json, "identifierTypeCode",
                  [&](const std::string& t) { xcn.SetIdentifierTypeCode(t); });
  ReadXCNJSONHD(
      json, "assigningFacility", [&] { return xcn.GetAssigningFacility(); },
      [&](const TRef<IHL7HD>& hd) { xcn.SetAssigningFacility(hd); });
}

}  // namespace halyard
