// The common order segment (ORC): the PKI processing flag of ORC-50.
#include "hl7/segments/HL7ORCMessageObjects.h"

#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {
constexpr std::int32_t kORCPKIProcessedField = 50;
}  // namespace

bool THL7ORC::GetPKIProcessed() {
  SetFieldNumber(kORCPKIProcessedField);
  return HL7BooleanValue(GetHL7Value(0, 0));
}

void THL7ORC::SetPKIProcessed(bool value) {
  SetFieldNumber(kORCPKIProcessedField);
  SetHL7Value(HL7BooleanText(value), 0, 0);
}

}  // namespace halyard
