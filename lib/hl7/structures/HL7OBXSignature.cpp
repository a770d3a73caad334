// Signature observations by identifier and value type.
#include "hl7/structures/HL7OBXSignature.h"

#include <string>

#include "hl7/IOBXGen.h"

namespace halyard {

namespace {

struct TSignatureKind {
  const char* Identifier;
  const char* ValueType;
  std::int32_t Kind;
};

// A row is the exact pair of identifier and value type, so one value type may serve several rows:
// "ED" stands in two of them and "ST" in two.
constexpr TSignatureKind kSignatureKinds[] = {
    {"QD_SIGNATURE_V1", "FT", 1}, {"AUSETAV1", "ED", 2},    {"AUSMD5HASH", "ST", 3},
    {"AUSSHA1HASH", "ST", 4},     {"AUSETAV2", "ED", 5},
};

}  // namespace

std::int32_t OBXSignatureType(const TRef<IOBX>& obx) {
  return OBXSignatureType(obx->GetObservation_Identifier()->GetIdentifier(), obx->GetValue_Type());
}

std::int32_t OBXSignatureType(std::string_view identifier, std::string_view valueType) {
  // Both strings must match in the same row: "AUSETAV1" with "ST" gives 0, although each of them
  // occurs in the table.
  for (const TSignatureKind& kind : kSignatureKinds)
    if (identifier == kind.Identifier && valueType == kind.ValueType) return kind.Kind;
  return 0;
}

bool IsSignatureValueType(std::string_view valueType) {
  // A true answer does not yet mean a signature, since the identifier is not looked at here.
  for (const TSignatureKind& kind : kSignatureKinds)
    if (valueType == kind.ValueType) return true;
  return false;
}

}  // namespace halyard
