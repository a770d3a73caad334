// The proband of a family history is the patient: the sex and age the family tree, genogram and
// pedigree show for them come from the patient's record, not from what the history last held.
#pragma once

#include <string>

#include "core/DateUtils.h"
#include "history/family/FamilyHistoryIntf.h"

namespace halyard {

// The relative's gender for an HL7 administrative sex: "F" female, "M" male, anything else
// unknown (compared without case).
TRelativeGender GenderFromAdministrativeSex(const std::string& sex);
// The calendar age (TryAgeInYears) from the birth date (HL7 DT/TS text, "YYYY", "YYYYMM" or
// longer) to `today`; -1 when the date cannot be read or lies after `today`'s date.
int AgeInYears(const std::string& birthDate, TDateTime today);
// Sets the proband's gender from `sex` when it names one, and its living age from `birthDate`
// when it can be read; what cannot be read leaves the history's own value.
void ApplyPatientFactsToProband(IFamilyHistory& family, const std::string& sex,
                                const std::string& birthDate, TDateTime today);

}  // namespace halyard
