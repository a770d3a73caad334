/*
 * Maps the magnitude accessors of a coded element onto one fixed part, relative to the element's
 * start position.
 */
#include "hl7/HL7CodedElements.h"

namespace halyard {

namespace {
constexpr std::int32_t kMagnitudePart = 20;
}  // namespace

std::string THL7CE_E::GetMagnitude() { return GetValueAt(FStartposition, kMagnitudePart, 0); }

void THL7CE_E::SetMagnitude(const std::string& value) {
  SetValueAt(FStartposition, value, kMagnitudePart, 0);
}

}  // namespace halyard
