// The enumerations and constants of the family-history model, shared by the model, its tables and
// the pedigree and genogram code built on it.
#pragma once

namespace halyard {

enum TRelativeGender : unsigned char { rgMale, rgFemale, rgUnknown };

enum TSiblingType : unsigned char {
  stFull,
  stIdenticalTwin,
  stFraternalTwin,
  stAdoptiveSibling,
  stFosterSibling,
  stHalfSibling,
  stStepSibling,
  stLegalSibling,
};

// Which line IsDescendent climbs from a person.
enum TAncestorSearchType : unsigned char { astAny, astMaternal, astPaternal };

// The kinds of a disease probability of a genetic risk.
enum TProbabilityType : unsigned char {
  ptProbability,
  ptPercentageRisk,
  ptRelativeRisk,
  ptAge,
  ptAnalysisResult,
};

// The genogram level of a person not placed on any generation row.
inline constexpr int kGenogramUnplaced = -100;
// The proband's own generation row.
inline constexpr int kProbandGenogramLevel = 2;

// The coding system of HL7 personal relationship role codes ("NMTH", "MAUNT", …) in a
// relationship coded element; compared without regard to case.
inline constexpr const char* kRelationshipRoleTypeSystem = "HL7_PersonalRelationshipRoleType";

}  // namespace halyard
