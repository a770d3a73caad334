// The proband's sex and age come from the patient's record: the administrative sex mapped to a
// gender, whole years to a given day, and what cannot be read leaving the history's own value.
#include "history/family/ProbandFacts.h"

#include <gtest/gtest.h>

#include "history/family/FamilyHistoryImpl.h"
#include "support/CalendarAges.h"

namespace halyard {
namespace {

TEST(ProbandFacts, SexAndAgeComeFromThePatient) {
  const TDateTime today = EncodeDate(2026, 12, 31);
  const struct {
    const char* Sex;
    const char* Birth;
    TRelativeGender Gender;
    double Age;
  } cases[] = {
      {"F", "19800312", rgFemale, 46},
      {"m", "19801231", rgMale, 46},
      {"M", "19810101", rgMale, 45},
      {"F", "1980", rgFemale, 46},
      {"U", "20261231", rgMale, 0},     // unknown sex keeps the history's; born today
      {"", "20270101", rgMale, 7},      // a birth after today keeps the history's age
      {"F", "31/02/1980", rgFemale, 7}, // not an HL7 date
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Sex) + " " + c.Birth);
    TRef<TFamilyHistory> family = MakeRef<TFamilyHistory>();
    family->SetGender(rgMale);
    family->SetLivingEstimatedAge(7);
    ApplyPatientFactsToProband(*family, c.Sex, c.Birth, today);
    EXPECT_EQ(family->GetGender(), c.Gender);
    EXPECT_EQ(family->GetLivingEstimatedAge(), c.Age);
  }
  EXPECT_EQ(AgeInYears("19800229", EncodeDate(2026, 2, 28)), 45);
  EXPECT_EQ(AgeInYears("19800229", EncodeDate(2026, 3, 1)), 46);
  EXPECT_EQ(AgeInYears("", today), -1);
}

TEST(ProbandFacts, TheAgeIsTheCalendarAge) {
  for (const TCalendarAge& age : CalendarAges()) {
    SCOPED_TRACE(age.Name);
    EXPECT_EQ(AgeInYears(age.Birth, CalendarAgeStamp(age.At)), age.Years);
  }
}

}  // namespace
}  // namespace halyard
