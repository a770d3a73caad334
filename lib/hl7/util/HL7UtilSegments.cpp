// Questions about segments asked by message code.
#include "hl7/util/HL7UtilSegments.h"

#include <algorithm>
#include <initializer_list>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/Utf8.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"

namespace halyard {

namespace {

// The DVA kinds from the most specific card to any DVA number.
constexpr TCXType kDVAKinds[] = {TCXType::cxDVAGold, TCXType::cxDVAOrange, TCXType::cxDVAWhite,
                                 TCXType::cxDVA};

// The order of kDVAKinds decides, not the order of the patient's identifiers: if a white card
// stands before a gold one in the list, the gold one is returned. The broad cxDVA has to stay
// last, or it could answer for a card whose colour is known.
TRef<IHL7CX> FindDVA(const TRef<IPID>& pid, TCXType& kind) {
  // Set before any return, so a null patient and a patient without a match both leave cxNone.
  kind = TCXType::cxNone;
  if (!pid) return nullptr;
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  for (TCXType dvaKind : kDVAKinds) {
    if (TRef<IHL7CX> found = identifiers->FindCompatibleItem(dvaKind)) {
      kind = dvaKind;
      return found;
    }
  }
  return nullptr;
}

}  // namespace

// Uses the same search as PIDDVAIdentifierType, so for an unchanged patient the identifier and the
// type belong together. Null when there is no patient or no match.
TRef<IHL7CX> FindPIDDVAIdentifier(const TRef<IPID>& pid) {
  TCXType kind = TCXType::cxNone;
  return FindDVA(pid, kind);
}

TCXType PIDDVAIdentifierType(const TRef<IPID>& pid) {
  TCXType kind = TCXType::cxNone;
  FindDVA(pid, kind);
  return kind;
}

// Tries the identifier list first and PID-2 only as a fallback, and gives "" when neither yields a
// number. Unlike the DVA searches it has no null test, so `pid` must be assigned.
std::string GetHomePatientID(const TRef<IPID>& pid) {
  // A received message is read, not changed: asking the list for its slot of this kind would
  // append an empty identifier that then travels with the message when it is saved or sent on.
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  std::string id;
  const std::int32_t count = identifiers->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CX> item = identifiers->GetItem(index);
    // The first compatible entry ends the search even if its number is empty. In that case id
    // stays empty and PID-2 is tried; later entries of the same kind are not looked at.
    if (TSpecificCX::isCompatibleCX(item, TCXType::cxHomeQDPatientID)) {
      id = item->GetIDNumber();
      break;
    }
  }
  if (!id.empty()) return id;
  // PID-2's authority is only what the sender claims; peers that file our own patient ID there
  // under one of this server's HDs rely on it being taken.
  TRef<IHL7CX> external = pid->GetExternal_PID();
  if (external->GetIDNumber().empty()) return {};
  TRef<IHL7HD> authority = external->GetAssigningAuthority();
  // A number under a missing or foreign authority is another system's ID and must not be returned
  // as ours. The null test comes first so that the registrar is asked only about a real authority.
  if (!authority || !HL7RegistrarServices()->IsInMyServerHDGroup(authority)) return {};
  return external->GetIDNumber();
}

// ---------------------------------------------------------------------------------------------
// Observations

namespace {

// Looks at the first value alone (index 0) and gives null when it does not offer the interface I.
// The declared value type does not guarantee the object behind it, which is why callers test the
// result even after checking Value_Type.
template <class I>
TRef<I> FirstValue(const TRef<IOBX>& obx) {
  return Supports<I>(obx->GetObservation_Value(0));
}

}  // namespace

// Looks in three places in a fixed order: the coded value when the alternate identifier is the
// archetype marker, the pointer of an "RP" value, and last the alternate coding system. The marker
// wins over the value type, so a marked observation whose first value is not a CE gives "" even if
// its type is "RP".
std::string GetOBXArchetypeID(const TRef<IOBX>& obx) {
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  if (identifier->GetAlternateIdentifier() == kArchetypeMarker) {
    TRef<IHL7CE> value = FirstValue<IHL7CE>(obx);
    return value ? value->GetIdentifier() : std::string();
  }
  if (obx->GetValue_Type() == "RP") {
    TRef<IHL7RP> value = FirstValue<IHL7RP>(obx);
    return value ? value->GetPointer() : std::string();
  }
  // Returned as it stands, with no test that the observation is an archetype one;
  // IsArchetypeObservation answers that question.
  return identifier->GetNameOfAlternateCodingSystem();
}

// The identifier's four parts are read once for all three archetype codes, and the codes'
// hashed coding systems made once (CEHasCode with the hashed system tried, three times over).
bool IsArchetypeObservation(const TRef<IOBX>& obx) {
  return IsArchetypeIdentifier(obx->GetObservation_Identifier());
}

bool IsArchetypeIdentifier(const TRef<IHL7CE>& identifier) {
  struct TArchetypeCode {
    const char* Code;
    const char* System;
    std::string HashedSystem;
  };
  // Static, so the hashes are computed on the first call and then shared by later ones. Elements
  // may carry the coding system either in plain text or as its hash, and both forms are kept for
  // comparison.
  static const TArchetypeCode kCodes[] = {
      {kArchetypeEntryAltCode, kArchetypeEntryAltCodingSystem,
       TextToHashCode(kArchetypeEntryAltCodingSystem)},
      {kArchetypeEntryHeaderCode, kLOINCCodingSystem, TextToHashCode(kLOINCCodingSystem)},
      {kArchetypeMarker, kArchetypeMarkerCodingSystem,
       TextToHashCode(kArchetypeMarkerCodingSystem)}};
  const std::string code = identifier->GetIdentifier();
  const std::string system = identifier->GetNameOfCodingSystem();
  const std::string alternateCode = identifier->GetAlternateIdentifier();
  const std::string alternateSystem = identifier->GetNameOfAlternateCodingSystem();
  const auto matches = [](const std::string& partCode, const std::string& partSystem,
                          const TArchetypeCode& archetype) {
    // Code and system must come from the same half of the element: "ENTRY" as identifier with "EN
    // 13606" as alternate system is no match. Case is ignored, and only the system may be hashed,
    // not the code.
    return SameText(partCode, archetype.Code) &&
           (SameText(partSystem, archetype.System) || SameText(partSystem, archetype.HashedSystem));
  };
  for (const TArchetypeCode& archetype : kCodes)
    if (matches(code, system, archetype) || matches(alternateCode, alternateSystem, archetype))
      return true;
  // A last way to qualify, where the marker stands in the place of the alternate coding system. No
  // code is needed then, but the case must be exact.
  return alternateSystem == kArchetypeMarker;
}

// The result tells whether the observation is an archetype one, not whether a value was found. For
// other value types, or a first value of another kind, it returns true and leaves `value` as the
// caller passed it, so callers should initialise it.
bool GetArchetypeObservationValue(const TRef<IOBX>& obx, std::string& value) {
  if (!IsArchetypeObservation(obx)) return false;
  const std::string valueType = obx->GetValue_Type();
  if (valueType == "CE") {
    if (TRef<IHL7CE> ce = FirstValue<IHL7CE>(obx)) value = ce->GetIdentifier();
  } else if (valueType == "ST") {
    if (TRef<IHL7SimpleTypes> text = FirstValue<IHL7SimpleTypes>(obx))
      value = text->GetSimpleTypeValue(false);
  } else if (valueType == "RP") {
    if (TRef<IHL7RP> rp = FirstValue<IHL7RP>(obx)) value = rp->GetPointer();
  }
  return true;
}

bool IsOBXCodedStop(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "CE") return false;
  TRef<IHL7CE> value = FirstValue<IHL7CE>(obx);
  if (!value) return false;
  // Either half of the value may hold the code. The coding system is not compared, so the number
  // alone decides.
  for (const std::string& code : {value->GetIdentifier(), value->GetAlternateIdentifier()})
    if (code == "103764000" || code == "28491007") return true;
  return false;
}

bool IsShortInlineOBXValue(const TRef<IOBX>& obx, std::int32_t maxLength) {
  TRef<IHL7SimpleTypes> value = FirstValue<IHL7SimpleTypes>(obx);
  if (!value) return false;
  const std::string text = value->GetSimpleTypeValue(false);
  // The length is counted in characters, not bytes, so "é" counts as one. A negative limit is
  // raised to 0 before the cast, which would otherwise turn -1 into a huge unsigned number and let
  // every length pass; with 0 only an empty text fits.
  return !OBXSubIDHasDot(obx) && !HasSTXOrETX(text) &&
         Utf8Length(text) <= static_cast<std::size_t>(std::max(maxLength, 0)) &&
         OBXIdentifierHasText(obx);
}

bool OBXSubIDHasDot(const TRef<IOBX>& obx) {
  return obx->GetObservation_SubID().find('.') != std::string::npos;
}

// The text is not trimmed, so a text of blanks counts as present.
bool OBXIdentifierHasText(const TRef<IOBX>& obx) {
  return !obx->GetObservation_Identifier()->GetText().empty();
}

// ---------------------------------------------------------------------------------------------
// Requests

namespace {

bool IsOneOf(const std::string& text, std::initializer_list<const char*> codes) {
  for (const char* code : codes)
    if (text == code) return true;
  return false;
}

}  // namespace

// The filler order number is asked first and settles the matter whatever the section says. An
// order with a "NATA" filler and section "RAD" is thus pathology here and imaging in IsImagingOBR,
// so callers that ask both must choose which comes first.
bool IsPathologyOBR(const TRef<IOBR>& obr) {
  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  if (filler->GetNameSpaceID() == "NATA" || filler->GetUniversalIDType() == "AUSNATA") return true;
  return IsOneOf(obr->GetDiagnostic_Serv_Sect_ID(),
                 {"BG", "BLB", "CH", "CP", "HM", "IMM", "LAB", "MB", "MCB", "MYC", "OSL", "SP",
                  "SR", "TX", "VR", "CG", "PAR", "PAT", "URN"});
}

// Judges by the section code alone, in exact case. Its codes do not overlap with those of
// IsPathologyOBR, so an order matches both only through its filler number.
bool IsImagingOBR(const TRef<IOBR>& obr) {
  return IsOneOf(obr->GetDiagnostic_Serv_Sect_ID(), {"CUS", "CT", "NMS", "NMR", "OUS", "RAD", "RX",
                                                     "RUS", "VUS", "XRC", "CAT", "IMG"});
}

bool IsReferralOBR(const TRef<IOBR>& obr) {
  TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  const std::string identifier = service->GetIdentifier();
  // The coding system is not compared; either identifier is enough, and the text is then not read.
  if (identifier == "28616-1" || identifier == "18761-7") return true;
  std::string text = service->GetText();
  for (char& c : text) c = AsciiToLower(c);
  // Finds the word anywhere in the lower-cased copy, so "Specialist Referral Letter" matches; the
  // segment's own text keeps its case.
  return text.find("referral") != std::string::npos;
}

}  // namespace halyard
