// The caching LOINC name look-up.
#include "hl7client/registrar/HL7LOINCNameManager.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"

namespace halyard {
namespace {

constexpr const char* kLOINCCodingSystem = "LN";

}  // namespace

TLOINCNameManager::TLOINCNameManager() = default;

std::string TLOINCNameManager::AlignLOINCName(const TRef<IHL7CE>& observationIdentifier) {
  // The main triplet wins when both carry "LN"; the alternate is tried only when the first coding
  // system differs, with its own code and text.
  if (observationIdentifier->GetNameOfCodingSystem() == kLOINCCodingSystem)
    return LookupLOINCName(observationIdentifier->GetIdentifier(), observationIdentifier->GetText());
  if (observationIdentifier->GetNameOfAlternateCodingSystem() == kLOINCCodingSystem)
    return LookupLOINCName(observationIdentifier->GetAlternateIdentifier(),
                           observationIdentifier->GetAlternateText());
  const std::string text = observationIdentifier->GetText();
  return text.empty() ? observationIdentifier->GetIdentifier() : text;
}

std::string TLOINCNameManager::LookupLOINCName(const std::string& code,
                                               const std::string& currentName) {
  // Upper case makes "abc-1" and "ABC-1" share one entry.
  const std::string upper = UpperCase(code);
  const int known = FLOINCList.IndexOfName(upper);
  // The first answer stays until Clear: after a look-up stored "718-7=Hb", a later call with
  // another current name still gets "Hb".
  if (known >= 0) return FLOINCList.ValueFromIndex(known);
  TRef<IHL7RegistrarCodeSets> codeSets = Supports<IHL7RegistrarCodeSets>(Framework()->HL7Registrar());
  std::string name;
  // The comment test comes first, so a comment code gets an empty name whether or not the server
  // was contacted.
  if (codeSets && codeSets->IsLOINCIDComment(upper))
    name.clear();
  else if (codeSets && HL7RegistrarCalls()->ServerContacted())
    name = codeSets->LOINCLocalName(upper, currentName);
  else
    name = currentName;
  // Added whole: SetValue would drop an empty name, which is remembered too.
  FLOINCList.Add(upper + "=" + name);
  return name;
}

}  // namespace halyard
