// A provider and its HDs written as JSON.
#include "prescribing/UHL7ToJSON.h"

#include <string>

#include "core/Exception.h"

namespace halyard {

namespace {

// An empty text leaves its member out, and JSONToXCN takes an absent member as "leave the
// component as it is". A blank middle name read over an XCN that already has one therefore keeps
// the old name; the blanks come back as blanks only in an XCN that starts blank.
void AddXCNJSONText(const TRef<IJSONObject>& object, const char* name, const std::string& text) {
  HALYARD_ASSERT(name && *name, "Precondition: \"AName\" cannot be blank.");
  if (!text.empty()) object->Add(name, text);
}

}  // namespace

// The type code is written unchecked, while JSONToHD takes it only when table 301 has it, so a
// code outside the table is written but not read back.
void HDToJSON(const TRef<IHL7HD>& AHD, const TRef<IJSONObject>& AJSONObject) {
  HALYARD_ASSERT(AHD, "Precondition: \"AHD\" must be assigned.");
  HALYARD_ASSERT(AJSONObject, "Precondition: \"AJSONObject\" must be assigned.");
  AddXCNJSONText(AJSONObject, "namespaceID", AHD->GetNameSpaceID());
  AddXCNJSONText(AJSONObject, "universalID", AHD->GetUniversalID());
  AddXCNJSONText(AJSONObject, "universalIDType", AHD->GetUniversalIDType());
}

void XCNToJSON(const TRef<IHL7XCN>& AXCN, const TRef<IJSONObject>& AJSONObject) {
  HALYARD_ASSERT(AXCN, "Precondition: \"AXCN\" must be assigned.");
  HALYARD_ASSERT(AJSONObject, "Precondition: \"AJSONObject\" must be assigned.");
  AddXCNJSONText(AJSONObject, "idNumber", AXCN->GetIDNumber());
  AddXCNJSONText(AJSONObject, "familyName", AXCN->GetFamilyName());
  AddXCNJSONText(AJSONObject, "givenName", AXCN->GetGivenName());
  AddXCNJSONText(AJSONObject, "middleName", AXCN->GetMiddleName());
  AddXCNJSONText(AJSONObject, "suffix", AXCN->GetSuffix());
  AddXCNJSONText(AJSONObject, "prefix", AXCN->GetPrefix());
  AddXCNJSONText(AJSONObject, "degree", AXCN->GetDegree());
  AddXCNJSONText(AJSONObject, "sourceTable", AXCN->GetSourceTable());
  // A value without an HD still writes an empty object, so the reader finds the member.
  const TRef<IJSONObject> authority = AJSONObject->AddObject("assigningAuthority");
  // AddObject has already attached the object to its parent, so HDToJSON fills it in place. The
  // test is needed because HDToJSON asserts that its HD is assigned.
  if (const TRef<IHL7HD> hd = AXCN->GetAssigningAuthority()) HDToJSON(hd, authority);
  AddXCNJSONText(AJSONObject, "nameTypeCode", AXCN->GetNameTypeCode());
  AddXCNJSONText(AJSONObject, "identifierCheckDigit", AXCN->GetIdentifierCheckDigit());
  AddXCNJSONText(AJSONObject, "checkDigitSchemeCode", AXCN->GetCheckDigitSchemeCode());
  AddXCNJSONText(AJSONObject, "identifierTypeCode", AXCN->GetIdentifierTypeCode());
  const TRef<IJSONObject> facility = AJSONObject->AddObject("assigningFacility");
  if (const TRef<IHL7HD> hd = AXCN->GetAssigningFacility()) HDToJSON(hd, facility);
}

}  // namespace halyard
