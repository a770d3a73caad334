// Writing past illnesses, past procedures and the social history (social situation, smoking,
// alcohol, other substances, exercise) as nodes of the clinical-history record.
#include "history/writers/PastHistoryManagerImpl.h"

#include "core/SysUtils.h"
#include "history/model/SocialHistoryIntf.h"
#include "history/model/ebClinicalTypes.h"
#include "history/writers/HistoryOBXWriter.h"
#include "hl7/types/HL7Validators.h"

namespace halyard {
namespace {

// Writes past illnesses, past procedures and the social history, deciding on the way which parts
// have anything to say. The two lists go out entry by entry under their section. The social
// history is split into the situation text, substance use and exercise, each tested first so that
// a part without data leaves no section behind. ExerciseWritten holds the whole rule for exercise:
// the writer obeys it and ExerciseTypeNotWritten consults it, so what is saved and what is
// reported as left out cannot drift apart.
bool HasText(const std::string& text) {
  return !Trim(text).empty();
}

// The grading that says nothing of the patient's exercise.
constexpr const char* kExerciseGradingUnknown = "160635005";

// A grading chosen that says how the patient exercises.
bool ExerciseGradingStated(const TRef<IHL7CE>& grading) {
  return IsCEAssigned(grading) && grading->GetIdentifier() != kExerciseGradingUnknown;
}

}  // namespace

TExerciseWritten ExerciseWritten(const TRef<IExerciseHistory>& exerciseHistory) {
  if (!exerciseHistory) return {};
  const TRef<IHL7CE> grading = exerciseHistory->GetCurrentExercise();
  const TRef<IHL7CE> type = exerciseHistory->GetExerciseType();
  // The grading, type and units need only be present as objects here; whether they hold a code is
  // not asked. A time of "30" therefore sends out all three parts, even beside the unknown
  // grading.
  const bool timed = grading && type && exerciseHistory->GetTimeSpentExercisingUnits() &&
                     HasText(exerciseHistory->GetTimeSpentExercising());
  if (timed) return {true, true, true};
  // Without a time spent, what was chosen is still the patient's history, written without a
  // time. "Exercise grading unknown" beside a type is what a new record opens with: it states
  // nothing, and nothing is written.
  const bool chosen = ExerciseGradingStated(grading) ||
                      (!IsCEAssigned(grading) && IsCEAssigned(type));
  if (!chosen) return {};
  // A stated grading without a type gives {true, false, false}; a type without a grading gives
  // {false, true, false}.
  return {IsCEAssigned(grading), IsCEAssigned(type), false};
}

std::string ExerciseTypeNotWritten(const TRef<IExerciseHistory>& exerciseHistory) {
  if (!exerciseHistory) return {};
  const TRef<IHL7CE> type = exerciseHistory->GetExerciseType();
  // Asking ExerciseWritten keeps this in step with the writer. With the unknown grading, a type
  // "Walking" and a blank time, nothing is chosen, Type is false, and "Walking" is returned.
  if (!IsCEAssigned(type) || ExerciseWritten(exerciseHistory).Type) return {};
  return type->GetText().empty() ? type->GetIdentifier() : type->GetText();
}

void TPastHistoryManager::SavePastIllnessToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID,
    const TRef<ICENSnomedContextList>& pastIllness) {
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRPastIllness.Section);
  const std::int32_t count = pastIllness->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // Entries are used without a null test, so each one in the list must be present.
    const TRef<ISnomedContextObject> entry = pastIllness->GetItem(index);
    const int position = index + 1;
    writer.Coded(kVMRPastIllness.Illness, entry->GetFocusConcept(), {position});
    writer.Coded(kVMRPastIllness.TemporalContext, entry->GetTemporalContext(), {position});
    // Start and end share one range segment, so it is added first and its OBX-5 filled in place.
    // An entry without dates gets no such segment, and its position still links the rest of the
    // group.
    if (entry->HasDates()) {
      TRef<IHL7DR> range =
          THistoryOBXWriter::RangeValue(writer.Add(kVMRPastIllness.Dates, {position}));
      range->SetRangeStartDate(entry->GetFocusConceptTS());
      range->SetRangeEndDate(entry->GetFocusConceptEndTS());
    }
    const std::string notes = entry->GetNotes();
    // Trimming serves the test alone; notes that pass are written with their blanks as given.
    if (HasText(notes)) writer.Text(kVMRPastIllness.Notes, notes, {position});
  }
}

void TPastHistoryManager::SavePastProceduresToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID,
    const TRef<ICENSnomedContextList>& pastProcedures) {
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRProcedures.Section);
  const std::int32_t count = pastProcedures->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<ISnomedContextObject> entry = pastProcedures->GetItem(index);
    const int position = index + 1;
    // A procedure has no date node of its own: the date goes into the observation date of the
    // procedure's own segment, which Coded returns for this purpose.
    writer.Coded(kVMRProcedures.Procedure, entry->GetFocusConcept(), {position})
        ->SetDate_Of_Observation(entry->GetFocusConceptTS());
    const std::string notes = entry->GetNotes();
    if (HasText(notes)) writer.Text(kVMRProcedures.Notes, notes, {position});
  }
}

void TPastHistoryManager::SaveSocialHistoryToHL7Model(THL7EditingModel& hl7Model,
                                                      std::int32_t& setID,
                                                      const TRef<ISocialHistory>& socialHistory) {
  // A class function has no object to call the instance methods on, so a manager is made for this
  // call.
  TRef<IPastHistoryManager> manager = MakeRef<TPastHistoryManager>();
  const std::string situation = socialHistory->GetSocialSituation();
  // The text is tested here because SaveSocialSectionToHL7Model writes whatever it is given,
  // section included.
  if (HasText(situation)) manager->SaveSocialSectionToHL7Model(hl7Model, setID, situation);
  manager->SaveSubstanceUseToHL7Model(hl7Model, setID, socialHistory);
  manager->SaveExerciseHistoryToHL7Model(hl7Model, setID, socialHistory->GetExerciseHistory());
}

void TPastHistoryManager::SaveSocialSituationToHL7Model(THL7EditingModel& hl7Model,
                                                        std::int32_t& setID,
                                                        const std::string& socialSituation) {
  if (!HasText(socialSituation)) return;
  TRef<IPastHistoryManager> manager = MakeRef<TPastHistoryManager>();
  manager->SaveSocialSectionToHL7Model(hl7Model, setID, socialSituation);
}

void TPastHistoryManager::SaveSocialSectionToHL7Model(THL7EditingModel& hl7Model,
                                                      std::int32_t& setID,
                                                      const std::string& socialSituation) {
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRSocial.Section);
  writer.Text(kVMRSocial.Situation, socialSituation);
}

void TPastHistoryManager::SaveSubstanceUseToHL7Model(THL7EditingModel& hl7Model,
                                                     std::int32_t& setID,
                                                     const TRef<ISocialHistory>& socialHistory) {
  const TRef<ISmokingHistory> smoking = socialHistory->GetSmokingHistory();
  const TRef<IAlcoholIntake> alcohol = socialHistory->GetAlcoholIntake();
  const TRef<IHL7CEList> drugMisuse = socialHistory->GetDrugMisuselist();
  // All three flags are settled before anything is appended, because the shared section must come
  // ahead of its parts and must not stand alone. The smoking history, alcohol intake and drug list
  // must be present, as they are questioned without a null test.
  const bool smokingKnown = !smoking->SmokerTypeNotKnown();
  const bool alcoholKnown = !alcohol->AlcoholIntakeNotKnown();
  const bool anyDrugMisuse = drugMisuse->GetCount() >= 1;
  if (!smokingKnown && !alcoholKnown && !anyDrugMisuse) return;
  // This writer lasts for one statement; the running number lives in `setID`. If only alcohol is
  // known and `setID` is 20, the shared section takes 20 and the alcohol section 21.
  THistoryOBXWriter(hl7Model, setID).Section(kVMRSubstanceUseSection);
  if (smokingKnown) SaveSmokingHistoryToHL7Model(hl7Model, setID, smoking);
  if (alcoholKnown) SaveAlcoholIntakeToHL7Model(hl7Model, setID, alcohol);
  if (anyDrugMisuse) SaveDrugMisuseToHL7Model(hl7Model, setID, drugMisuse);
}

void TPastHistoryManager::SaveSmokingHistoryToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID, const TRef<ISmokingHistory>& smokingHistory) {
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRSmoking.Section);
  writer.Coded(kVMRSmoking.SmokerType, smokingHistory->GetSmokerType());
  // Someone who never smoked gets just two segments, the section and the smoker type; amounts and
  // a ceasing date would have no meaning.
  if (!smokingHistory->EverSmoked()) return;
  writer.Quantity(kVMRSmoking.Consumption, smokingHistory->GetTobaccoSmokingConsumption(),
                  smokingHistory->GetTobaccoSmokingConsumptionUnits());
  writer.Quantity(kVMRSmoking.LifetimeIntake, smokingHistory->GetLifeTimeIntake(),
                  smokingHistory->GetLifeTimeIntakeUnits());
  if (smokingHistory->ExSmoker())
    writer.Text(kVMRSmoking.DateCeased, HistoryDateText(smokingHistory->GetDateCeased()));
}

void TPastHistoryManager::SaveAlcoholIntakeToHL7Model(THL7EditingModel& hl7Model,
                                                      std::int32_t& setID,
                                                      const TRef<IAlcoholIntake>& alcoholIntake) {
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRAlcohol.Section);
  writer.Coded(kVMRAlcohol.IntakeType, alcoholIntake->GetAlcoholIntakeType());
  // The last drink date replaces the thirty-day group for an ex-drinker, while the quantities
  // follow in both cases. That makes seven segments for an ex-drinker and nine for others.
  if (alcoholIntake->ExDrinker()) {
    writer.Text(kVMRAlcohol.LastDrank, HistoryDateText(alcoholIntake->GetLastDrank()));
  } else {
    writer.Section(kVMRAlcohol.ThirtyDaySection);
    // These are plain counts, so a zero is written as "0" and not left out.
    writer.Text(kVMRAlcohol.DaysConsumed,
                std::to_string(alcoholIntake->GetNumDaysAlcoholConsumed()));
    writer.Text(kVMRAlcohol.DrinksPerDrinkingDay,
                std::to_string(alcoholIntake->GetStandardDrinksPerDay()));
  }
  SaveAlcoholQuantitiesToHL7Model(hl7Model, setID, alcoholIntake);
}

void TPastHistoryManager::SaveAlcoholQuantitiesToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID, const TRef<IAlcoholIntake>& alcoholIntake) {
  THistoryOBXWriter writer(hl7Model, setID);
  // All four segments are written whatever they hold, so an empty amount still has its node.
  writer.Quantity(kVMRAlcohol.AverageDailyIntake, alcoholIntake->GetAvgDailyAlcoholIntake(),
                  alcoholIntake->GetAvgDailyAlcoholIntakeUnits());
  writer.Quantity(kVMRAlcohol.MaximumDailyDrinks, alcoholIntake->GetMaximumDailyStandardDrinks(),
                  alcoholIntake->GetMaximumDailyStandardDrinksUnits());
  writer.Quantity(kVMRAlcohol.YearsConsumed, alcoholIntake->GetYearsAlcoholConsumed(),
                  alcoholIntake->GetYearsAlcoholConsumedUnits());
  writer.Coded(kVMRAlcohol.AbuseOrDependence, alcoholIntake->GetAlcoholAbuseOrDependence());
}

void TPastHistoryManager::SaveDrugMisuseToHL7Model(THL7EditingModel& hl7Model,
                                                   std::int32_t& setID,
                                                   const TRef<IHL7CEList>& drugMisuse) {
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMROtherSubstance.Section);
  const std::int32_t count = drugMisuse->GetCount();
  // Positions count from 1, so three substances give the section and then {1}, {2} and {3}. An
  // empty list would leave the section alone; SaveSubstanceUseToHL7Model does not call this for
  // one.
  for (std::int32_t index = 0; index < count; ++index)
    writer.Coded(kVMROtherSubstance.DrugMisuse, drugMisuse->GetItem(index), {index + 1});
}

void TPastHistoryManager::SaveExerciseHistoryToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID,
    const TRef<IExerciseHistory>& exerciseHistory) {
  const TExerciseWritten written = ExerciseWritten(exerciseHistory);
  // A null history yields no parts and ends here, before the reads below that need the object.
  if (!written.Any()) return;
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRExercise.Section);
  if (written.Grading)
    writer.Coded(kVMRExercise.CurrentlyExercising, exerciseHistory->GetCurrentExercise());
  if (written.Type) writer.Coded(kVMRExercise.ExerciseType, exerciseHistory->GetExerciseType());
  // Time is set only when the units object is present, so the units passed here are not null.
  if (written.Time)
    writer.Quantity(kVMRExercise.TimeSpent, exerciseHistory->GetTimeSpentExercising(),
                    exerciseHistory->GetTimeSpentExercisingUnits());
}

}  // namespace halyard
