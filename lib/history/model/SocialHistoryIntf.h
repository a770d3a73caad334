// The interfaces of a patient's social history: smoking, alcohol intake, exercise, the misused
// drugs and the social situation. Quantities are the texts the user typed; a coded element or a
// part is stored as the reference given, null included.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// The status queries look at the status text alone, ignoring case; an absent status answers as
// "Not Known".
class ISmokingHistory : public virtual IInterface {
 public:
  virtual TDateTime GetDateCeased() = 0;
  virtual std::string GetLifeTimeIntake() = 0;
  virtual TRef<IHL7CE> GetLifeTimeIntakeUnits() = 0;
  virtual TRef<IHL7CE> GetSmokerType() = 0;
  virtual std::string GetTobaccoSmokingConsumption() = 0;
  virtual TRef<IHL7CE> GetTobaccoSmokingConsumptionUnits() = 0;
  virtual bool SmokerTypeNotKnown() = 0;
  // Neither "Not Known" nor "Non-smoker": a passive smoker, a smoker and an ex-smoker have smoked.
  virtual bool EverSmoked() = 0;
  virtual bool ExSmoker() = 0;
  virtual void SetDateCeased(TDateTime value) = 0;
  virtual void SetLifeTimeIntake(const std::string& value) = 0;
  virtual void SetLifeTimeIntakeUnits(const TRef<IHL7CE>& value) = 0;
  virtual void SetSmokerType(const TRef<IHL7CE>& value) = 0;
  virtual void SetTobaccoSmokingConsumption(const std::string& value) = 0;
  virtual void SetTobaccoSmokingConsumptionUnits(const TRef<IHL7CE>& value) = 0;
};

class IAlcoholIntake : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetAlcoholAbuseOrDependence() = 0;
  virtual TRef<IHL7CE> GetAlcoholIntakeType() = 0;
  virtual std::string GetAvgDailyAlcoholIntake() = 0;
  virtual TRef<IHL7CE> GetAvgDailyAlcoholIntakeUnits() = 0;
  virtual TDateTime GetLastDrank() = 0;
  virtual std::string GetMaximumDailyStandardDrinks() = 0;
  virtual TRef<IHL7CE> GetMaximumDailyStandardDrinksUnits() = 0;
  // Days alcohol was consumed in the last 30 days.
  virtual std::int32_t GetNumDaysAlcoholConsumed() = 0;
  // Standard drinks on a drinking day in the last 30 days.
  virtual std::int32_t GetStandardDrinksPerDay() = 0;
  virtual std::string GetYearsAlcoholConsumed() = 0;
  virtual TRef<IHL7CE> GetYearsAlcoholConsumedUnits() = 0;
  virtual bool AlcoholIntakeNotKnown() = 0;
  virtual bool ExDrinker() = 0;
  virtual void SetAlcoholAbuseOrDependence(const TRef<IHL7CE>& value) = 0;
  virtual void SetAlcoholIntakeType(const TRef<IHL7CE>& value) = 0;
  virtual void SetAvgDailyAlcoholIntake(const std::string& value) = 0;
  virtual void SetAvgDailyAlcoholIntakeUnits(const TRef<IHL7CE>& value) = 0;
  virtual void SetLastDrank(TDateTime value) = 0;
  virtual void SetMaximumDailyStandardDrinks(const std::string& value) = 0;
  virtual void SetMaximumDailyStandardDrinksUnits(const TRef<IHL7CE>& value) = 0;
  virtual void SetNumDaysAlcoholConsumed(std::int32_t value) = 0;
  virtual void SetStandardDrinksPerDay(std::int32_t value) = 0;
  virtual void SetYearsAlcoholConsumed(const std::string& value) = 0;
  virtual void SetYearsAlcoholConsumedUnits(const TRef<IHL7CE>& value) = 0;
};

class IExerciseHistory : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetCurrentExercise() = 0;
  virtual TRef<IHL7CE> GetExerciseType() = 0;
  virtual std::string GetTimeSpentExercising() = 0;
  virtual TRef<IHL7CE> GetTimeSpentExercisingUnits() = 0;
  virtual void SetCurrentExercise(const TRef<IHL7CE>& value) = 0;
  virtual void SetExerciseType(const TRef<IHL7CE>& value) = 0;
  virtual void SetTimeSpentExercising(const std::string& value) = 0;
  virtual void SetTimeSpentExercisingUnits(const TRef<IHL7CE>& value) = 0;
};

// The part getters make an empty part (an empty list of misused drugs) when none is held, so
// they never answer null.
class ISocialHistory : public virtual IInterface {
 public:
  virtual TRef<IAlcoholIntake> GetAlcoholIntake() = 0;
  virtual TRef<IHL7CEList> GetDrugMisuselist() = 0;
  virtual TRef<IExerciseHistory> GetExerciseHistory() = 0;
  virtual TRef<ISmokingHistory> GetSmokingHistory() = 0;
  virtual std::string GetSocialSituation() = 0;
  virtual void SetAlcoholIntake(const TRef<IAlcoholIntake>& value) = 0;
  virtual void SetDrugMisuselist(const TRef<IHL7CEList>& value) = 0;
  virtual void SetExerciseHistory(const TRef<IExerciseHistory>& value) = 0;
  virtual void SetSmokingHistory(const TRef<ISmokingHistory>& value) = 0;
  virtual void SetSocialSituation(const std::string& value) = 0;
};

}  // namespace halyard
