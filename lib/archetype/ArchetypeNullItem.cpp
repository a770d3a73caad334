/*
 * Presents a single OBX segment as a data element, so code that works on archetype elements can
 * handle it. The constructor derives the constraint and the reference-range flag from the segment
 * once. The term methods read the segment anew on each call: single-term look-ups copy its
 * observation identifier, while list, ordinal and query look-ups answer false.
 */
#include "archetype/ArchetypeNullItem.h"

#include <memory>

#include "core/Exception.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IOBXGen.h"

namespace halyard {

namespace {

// Called from the initialiser list, so the constructor body can use the segment without testing
// it.
TRef<IOBX> CheckedNullItemSegment(const TRef<IOBX>& obx) {
  if (!obx) throw EAssertionFailed("Assertion failure");
  return obx;
}

// The comparison is exact, so "nm" in lower case falls through to any value.
TcADLMatchType NullItemMatchType(const std::string& valueType) {
  if (valueType == "NM" || valueType == "SN") return TcADLMatchType::mtQuantity;
  if (valueType == "CE") return TcADLMatchType::mtReferenceSection;
  return TcADLMatchType::mtAny;
}

}  // namespace

// The segment is shared, not copied. A later change to its value type or range does not update the
// two settings made here.
TNullArchetypedItem::TNullArchetypedItem(const TRef<IOBX>& obx)
    : TDataElement(nullptr, nullptr), FOBX(CheckedNullItemSegment(obx)) {
  SetADLMatchType(NullItemMatchType(FOBX->GetValue_Type()));
  SetHasReferenceRange(!FOBX->GetReferences_Range().empty());
}

std::unique_ptr<TNullArchetypedItem> TNullArchetypedItem::CreateForOBX(const TRef<IOBX>& obx) {
  return std::make_unique<TNullArchetypedItem>(obx);
}

// Answers true even when the identifier has no content, so the result does not tell whether a term
// was found.
bool TNullArchetypedItem::CopyObservationIdentifier(const TRef<IHL7CE>& ce) const {
  AssignCE(FOBX->GetObservation_Identifier(), ce, THL7Version::hl7v_unknown);
  return true;
}

// The terminology argument is ignored: whatever coding system is asked for, the segment's own
// identifier is given.
bool TNullArchetypedItem::ExpandTermBinding(const TRef<IHL7CE>& ce, const std::string&) {
  return CopyObservationIdentifier(ce);
}

bool TNullArchetypedItem::ExpandTermBindingPathology(const TRef<IHL7CE>& ce, const std::string&) {
  return CopyObservationIdentifier(ce);
}

bool TNullArchetypedItem::ExpandTermDefinition(const TRef<IHL7CE>& ce) { return CopyObservationIdentifier(ce); }

// The list is left untouched, so entries it already had remain.
bool TNullArchetypedItem::ExpandTermBindingList(const TRef<IHL7CEList>&, const std::string&) { return false; }

bool TNullArchetypedItem::ExpandTermBindingList(const TStringList&, const TRef<IHL7CEList>&, const std::string&) {
  return false;
}

bool TNullArchetypedItem::ExpandTermBindingOrdinal(const std::string&, const TRef<IHL7CE>&, int, const std::string&) {
  return false;
}

bool TNullArchetypedItem::ExpandTermDefinitionForOrdinal(const std::string&, const TRef<IHL7CE>&) { return false; }

bool TNullArchetypedItem::ExtractTerminologyQuery(const std::string&, const std::string&, std::string& queryString) {
  // Cleared so that a caller reusing the string does not keep an earlier query.
  queryString.clear();
  return false;
}

// Gives the text component, not the code; without an identifier the result is empty.
std::string TNullArchetypedItem::TermDisplayString() const {
  const TRef<IHL7CE> identifier = FOBX->GetObservation_Identifier();
  return identifier ? identifier->GetText() : std::string();
}

}  // namespace halyard
