// The patient allergy segment (AL1): generated fields, and the reads of its allergy type and
// severity, which complete a bare code from the HL7 look-up tables.
#pragma once

#include <cstdint>

#include "hl7/THL7AL1Gen.h"

namespace halyard {

// The HL7 tables of allergy types and allergy severities.
inline constexpr std::int32_t kAllergyTypeTable = 127;
inline constexpr std::int32_t kAllergySeverityTable = 128;

// An AL1. Reading Allergy_Type or Allergy_Severity writes the message when the field holds only
// an identifier: the coding system and the table's text are filled in (CompleteCEFromHL7Table),
// so the value handed out already shows them, and a later read changes nothing more.
class THL7AL1 : public THL7AL1Gen {
 public:
  using THL7AL1Gen::THL7AL1Gen;

  TRef<IHL7CE> GetAllergy_Type() override;
  TRef<IHL7CE> GetAllergy_Severity() override;
};

}  // namespace halyard
