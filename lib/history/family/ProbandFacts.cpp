/*
 * Turns the patient's recorded sex and birth date into the proband's gender and living age. Both
 * readers give a marker for unusable input, rgUnknown or -1, and ApplyPatientFactsToProband skips
 * the setter on that marker, so unreadable text does not overwrite a held value.
 */
#include "history/family/ProbandFacts.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7DateTime.h"
#include "util/UDateTimeUtils.h"

namespace halyard {

TRelativeGender GenderFromAdministrativeSex(const std::string& sex) {
  const std::string code = Trim(sex);
  if (SameText(code, "F")) return rgFemale;
  if (SameText(code, "M")) return rgMale;
  return rgUnknown;
}

int AgeInYears(const std::string& birthDate, TDateTime today) {
  // A birth before the first day number is a date too (its value is below zero).
  TDateTime born = 0;
  if (!TryHL7TSToDateTime(Trim(birthDate), born, 0)) return -1;
  int age = 0;
  return TryAgeInYears(born, today, age) ? age : -1;
}

void ApplyPatientFactsToProband(IFamilyHistory& family, const std::string& sex,
                                const std::string& birthDate, TDateTime today) {
  const TRelativeGender gender = GenderFromAdministrativeSex(sex);
  if (gender != rgUnknown) family.SetGender(gender);
  const int age = AgeInYears(birthDate, today);
  // Zero passes this test, so an infant's age of 0 is written.
  if (age >= 0) family.SetLivingEstimatedAge(age);
}

}  // namespace halyard
