// Signature observations by identifier and value type.
#include "hl7/HL7OBXSignature.h"

#include <string>

#include "hl7/IOBXGen.h"

namespace halyard {

namespace {

struct TSignatureKind {
  const char* Identifier;
  const char* ValueType;
  std::int32_t Kind;
};

constexpr TSignatureKind kSignatureKinds[] = {
    {"QD_SIGNATURE_V1", "FT", 1}, {"AUSETAV1", "ED", 2},    {"AUSMD5HASH", "ST", 3},
    {"AUSSHA1HASH", "ST", 4},     {"AUSETAV2", "ED", 5},
};

}  // namespace

std::int32_t OBXSignatureType(const TRef<IOBX>& obx) {
  const std::string identifier = obx->GetObservation_Identifier()->GetIdentifier();
  const std::string valueType = obx->GetValue_Type();
  for (const TSignatureKind& kind : kSignatureKinds)
    if (identifier == kind.Identifier && valueType == kind.ValueType) return kind.Kind;
  return 0;
}

}  // namespace halyard
