// The social-history model: a passive value model without checks, filled by the history reader
// and the social history frame and read by the past history manager. New objects hold empty
// texts, absent coded elements and parts, 0 and the date-time 0.0.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"
#include "history/model/SocialHistoryIntf.h"

namespace halyard {

// The status texts the queries compare with, ignoring case (the texts of the frame's code lists).
inline constexpr const char* kStatusNotKnownText = "NOT KNOWN";
// A smoker type with a text other than this one and kStatusNotKnownText counts as having smoked.
// Renaming the code-list text without changing this constant would therefore turn non-smokers into
// smokers with no compile error.
inline constexpr const char* kNonSmokerText = "NON-SMOKER";
// A history with this text satisfies EverSmoked as well as ExSmoker, because the text is neither
// of the two that EverSmoked excludes.
inline constexpr const char* kExSmokerText = "EX-SMOKER";
inline constexpr const char* kExDrinkerText = "EX-DRINKER";

// Each setter stores one field and adjusts no other. An amount and its units must therefore be set
// separately, and changing the smoker type leaves an earlier ceasing date in place.
class TSmokingHistory : public TebInterfacedObject, public virtual ISmokingHistory {
 public:
  // Answers 0.0 while no date was set, so the caller has to tell that value from a recorded date
  // before showing it.
  TDateTime GetDateCeased() override { return FDateCeased; }
  std::string GetLifeTimeIntake() override { return FLifeTimeIntake; }
  // May answer null, unlike the part getters of TSocialHistory, so test the result before reading
  // from it. The element is shared with this object, not copied: a change made through the
  // returned reference shows here too.
  TRef<IHL7CE> GetLifeTimeIntakeUnits() override { return FLifeTimeIntakeUnits; }
  TRef<IHL7CE> GetSmokerType() override { return FSmokerType; }
  std::string GetTobaccoSmokingConsumption() override { return FTobaccoSmokingConsumption; }
  TRef<IHL7CE> GetTobaccoSmokingConsumptionUnits() override {
    return FTobaccoSmokingConsumptionUnits;
  }
  // The three queries go by the status text, not by the other fields. A ceasing date or a
  // consumption on its own does not make the patient an ex-smoker.
  bool SmokerTypeNotKnown() override;
  bool EverSmoked() override;
  bool ExSmoker() override;
  void SetDateCeased(TDateTime value) override { FDateCeased = value; }
  // The text is kept as typed and never parsed here, so "10-15" is stored unchanged and a caller
  // that needs a number must convert it and handle failure itself.
  void SetLifeTimeIntake(const std::string& value) override { FLifeTimeIntake = value; }
  void SetLifeTimeIntakeUnits(const TRef<IHL7CE>& value) override { FLifeTimeIntakeUnits = value; }
  void SetSmokerType(const TRef<IHL7CE>& value) override { FSmokerType = value; }
  void SetTobaccoSmokingConsumption(const std::string& value) override {
    FTobaccoSmokingConsumption = value;
  }
  void SetTobaccoSmokingConsumptionUnits(const TRef<IHL7CE>& value) override {
    FTobaccoSmokingConsumptionUnits = value;
  }

 private:
  TDateTime FDateCeased = 0.0;
  std::string FLifeTimeIntake;
  TRef<IHL7CE> FLifeTimeIntakeUnits;
  TRef<IHL7CE> FSmokerType;
  std::string FTobaccoSmokingConsumption;
  TRef<IHL7CE> FTobaccoSmokingConsumptionUnits;
};

// Works like the smoking history: independent fields, with no link between an amount and its
// units. Setting the status to ex-drinker does not reset the amounts or the last drinking date.
class TAlcoholIntake : public TebInterfacedObject, public virtual IAlcoholIntake {
 public:
  TRef<IHL7CE> GetAlcoholAbuseOrDependence() override { return FAlcoholAbuseOrDependence; }
  TRef<IHL7CE> GetAlcoholIntakeType() override { return FAlcoholIntakeType; }
  std::string GetAvgDailyAlcoholIntake() override { return FAvgDailyAlcoholIntake; }
  TRef<IHL7CE> GetAvgDailyAlcoholIntakeUnits() override { return FAvgDailyAlcoholIntakeUnits; }
  TDateTime GetLastDrank() override { return FLastDrank; }
  std::string GetMaximumDailyStandardDrinks() override { return FMaximumDailyStandardDrinks; }
  TRef<IHL7CE> GetMaximumDailyStandardDrinksUnits() override {
    return FMaximumDailyStandardDrinksUnits;
  }
  // A recorded 0 and a value that was never set look the same, since both answer 0. The same holds
  // for the standard drinks per day.
  std::int32_t GetNumDaysAlcoholConsumed() override { return FNumDaysAlcoholConsumed; }
  std::int32_t GetStandardDrinksPerDay() override { return FStandardDrinksPerDay; }
  std::string GetYearsAlcoholConsumed() override { return FYearsAlcoholConsumed; }
  TRef<IHL7CE> GetYearsAlcoholConsumedUnits() override { return FYearsAlcoholConsumedUnits; }
  bool AlcoholIntakeNotKnown() override;
  bool ExDrinker() override;
  void SetAlcoholAbuseOrDependence(const TRef<IHL7CE>& value) override {
    FAlcoholAbuseOrDependence = value;
  }
  void SetAlcoholIntakeType(const TRef<IHL7CE>& value) override { FAlcoholIntakeType = value; }
  void SetAvgDailyAlcoholIntake(const std::string& value) override {
    FAvgDailyAlcoholIntake = value;
  }
  void SetAvgDailyAlcoholIntakeUnits(const TRef<IHL7CE>& value) override {
    FAvgDailyAlcoholIntakeUnits = value;
  }
  void SetLastDrank(TDateTime value) override { FLastDrank = value; }
  void SetMaximumDailyStandardDrinks(const std::string& value) override {
    FMaximumDailyStandardDrinks = value;
  }
  void SetMaximumDailyStandardDrinksUnits(const TRef<IHL7CE>& value) override {
    FMaximumDailyStandardDrinksUnits = value;
  }
  // The range is not enforced: 31 or -1 would be stored as given, so limits belong in the caller.
  void SetNumDaysAlcoholConsumed(std::int32_t value) override { FNumDaysAlcoholConsumed = value; }
  void SetStandardDrinksPerDay(std::int32_t value) override { FStandardDrinksPerDay = value; }
  void SetYearsAlcoholConsumed(const std::string& value) override {
    FYearsAlcoholConsumed = value;
  }
  void SetYearsAlcoholConsumedUnits(const TRef<IHL7CE>& value) override {
    FYearsAlcoholConsumedUnits = value;
  }

 private:
  TRef<IHL7CE> FAlcoholAbuseOrDependence;
  TRef<IHL7CE> FAlcoholIntakeType;
  std::string FAvgDailyAlcoholIntake;
  TRef<IHL7CE> FAvgDailyAlcoholIntakeUnits;
  TDateTime FLastDrank = 0.0;
  std::string FMaximumDailyStandardDrinks;
  TRef<IHL7CE> FMaximumDailyStandardDrinksUnits;
  // The explicit 0 matters because a plain integer member would otherwise start with an
  // indeterminate value, while the texts and references start empty by themselves.
  std::int32_t FNumDaysAlcoholConsumed = 0;
  std::int32_t FStandardDrinksPerDay = 0;
  std::string FYearsAlcoholConsumed;
  TRef<IHL7CE> FYearsAlcoholConsumedUnits;
};

// Storage only: it has no status query, so readers must interpret the coded elements themselves
// and allow for null ones.
class TExerciseHistory : public TebInterfacedObject, public virtual IExerciseHistory {
 public:
  TRef<IHL7CE> GetCurrentExercise() override { return FCurrentExercise; }
  TRef<IHL7CE> GetExerciseType() override { return FExerciseType; }
  std::string GetTimeSpentExercising() override { return FTimeSpentExercising; }
  TRef<IHL7CE> GetTimeSpentExercisingUnits() override { return FTimeSpentExercisingUnits; }
  void SetCurrentExercise(const TRef<IHL7CE>& value) override { FCurrentExercise = value; }
  void SetExerciseType(const TRef<IHL7CE>& value) override { FExerciseType = value; }
  void SetTimeSpentExercising(const std::string& value) override { FTimeSpentExercising = value; }
  void SetTimeSpentExercisingUnits(const TRef<IHL7CE>& value) override {
    FTimeSpentExercisingUnits = value;
  }

 private:
  TRef<IHL7CE> FCurrentExercise;
  TRef<IHL7CE> FExerciseType;
  std::string FTimeSpentExercising;
  TRef<IHL7CE> FTimeSpentExercisingUnits;
};

// Holds counted references to its parts: a part handed out stays valid for its holder after the
// social history is gone or holds another.
class TSocialHistory : public TebInterfacedObject, public virtual ISocialHistory {
 public:
  // This getter and the next three do more than return a field, since a missing part is replaced
  // by an empty one. Callers can chain on the result, but cannot learn from it whether a part was
  // ever recorded.
  TRef<IAlcoholIntake> GetAlcoholIntake() override;
  TRef<IHL7CEList> GetDrugMisuselist() override;
  TRef<IExerciseHistory> GetExerciseHistory() override;
  TRef<ISmokingHistory> GetSmokingHistory() override;
  std::string GetSocialSituation() override { return FSocialSituation; }
  // Stores the reference, so a part given to two social histories is edited for both. Passing null
  // drops the held part, and the getter then answers an empty one instead of null.
  void SetAlcoholIntake(const TRef<IAlcoholIntake>& value) override { FAlcoholIntake = value; }
  void SetDrugMisuselist(const TRef<IHL7CEList>& value) override { FDrugMisuselist = value; }
  void SetExerciseHistory(const TRef<IExerciseHistory>& value) override {
    FExerciseHistory = value;
  }
  void SetSmokingHistory(const TRef<ISmokingHistory>& value) override { FSmokingHistory = value; }
  void SetSocialSituation(const std::string& value) override { FSocialSituation = value; }

 private:
  // Null until a part is set. Code inside the class that reads the field directly must allow for
  // that, while callers of the getter need not.
  TRef<IAlcoholIntake> FAlcoholIntake;
  TRef<IHL7CEList> FDrugMisuselist;
  TRef<IExerciseHistory> FExerciseHistory;
  TRef<ISmokingHistory> FSmokingHistory;
  std::string FSocialSituation;
};

}  // namespace halyard
