// The patient allergy segment's reads that complete bare codes.
#include "hl7/segments/HL7AllergyMessageObjects.h"

#include "hl7/util/HL7UtilValues.h"

namespace halyard {

TRef<IHL7CE> THL7AL1::GetAllergy_Type() {
  TRef<IHL7CE> allergyType = THL7AL1Gen::GetAllergy_Type();
  CompleteCEFromHL7Table(allergyType, kAllergyTypeTable);
  return allergyType;
}

TRef<IHL7CE> THL7AL1::GetAllergy_Severity() {
  TRef<IHL7CE> severity = THL7AL1Gen::GetAllergy_Severity();
  CompleteCEFromHL7Table(severity, kAllergySeverityTable);
  return severity;
}

}  // namespace halyard
