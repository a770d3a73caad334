// Families for the family-history tests: a family written as rows of (identifier, father,
// mother), the first row the proband, and the three-generation family most tables use.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "history/family/FamilyHistoryImpl.h"

namespace halyard::history_test {

struct TPersonRow {
  std::string ID;
  std::string FatherID;
  std::string MotherID;
  TRelativeGender Gender = rgUnknown;
};

// The proband from the first row, the relatives from the others in order; names are the
// identifiers in lower case.
inline TRef<TFamilyHistory> MakeFamily(std::initializer_list<TPersonRow> rows) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  bool first = true;
  for (const TPersonRow& row : rows) {
    TRef<IRelative> person =
        first ? TRef<IRelative>(history) : history->GetRelatives()->AddNewRelative(row.ID);
    person->SetRelativeID(row.ID);
    person->SetNaturalFatherID(row.FatherID);
    person->SetNaturalMotherID(row.MotherID);
    person->SetGender(row.Gender);
    std::string name = row.ID;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    person->SetRelativeName(name);
    first = false;
  }
  return history;
}

// Proband P; parents F and M; paternal grandparents PGF, PGM; maternal grandparents MGF, MGM;
// sister SIS and brother BRO; maternal aunt MAU and paternal uncle PUN; P's child KID (gender not
// known); nephews NEPS (through SIS) and NEPB (through BRO); cousin COU (MAU's son); UNR, who is
// linked to nobody.
inline TRef<TFamilyHistory> ThreeGenerations() {
  return MakeFamily({
      {"P", "F", "M"},
      {"F", "PGF", "PGM"},
      {"M", "MGF", "MGM"},
      {"PGF", "", "", rgMale},
      {"PGM", "", "", rgFemale},
      {"MGF", "", "", rgMale},
      {"MGM", "", "", rgFemale},
      {"SIS", "F", "M", rgFemale},
      {"BRO", "F", "M", rgMale},
      {"MAU", "MGF", "MGM", rgFemale},
      {"PUN", "PGF", "PGM", rgMale},
      {"KID", "", "P"},
      {"NEPS", "", "SIS", rgMale},
      {"NEPB", "BRO", "", rgMale},
      {"COU", "", "MAU", rgMale},
      {"UNR", "", "", rgFemale},
  });
}

// The identifiers of a list, joined by blanks.
inline std::string IDsOf(const TRef<IRelatives>& list) {
  std::string result;
  if (!list) return "(none)";
  for (int index = 0; index < list->GetCount(); ++index) {
    if (!result.empty()) result += ' ';
    const TRef<IRelative> relative = list->GetRelative(index);
    result += relative ? relative->GetRelativeID() : "?";
  }
  return result;
}

inline std::string IDOf(const TRef<IRelative>& relative) {
  return relative ? relative->GetRelativeID() : "(none)";
}

}  // namespace halyard::history_test
