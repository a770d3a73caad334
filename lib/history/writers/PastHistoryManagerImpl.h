// The writer of past illnesses, past procedures and the social history into the message being
// composed, as nodes ".2", ".3" and ".6" to ".8" of the clinical-history record.
#pragma once

#include <cstdint>
#include <string>

#include "history/writers/PastHistoryManagerIntf.h"

namespace halyard {

class ICENSnomedContextList;
class IExerciseHistory;

// Which parts of an exercise history are written: all three with a time spent; without one, a
// grading that says something (with the type beside it), or a type where no grading is given.
// A type beside "Exercise grading unknown" and no time is not written.
struct TExerciseWritten {
  bool Grading = false;
  bool Type = false;
  bool Time = false;
  bool Any() const { return Grading || Type || Time; }
};
TExerciseWritten ExerciseWritten(const TRef<IExerciseHistory>& exerciseHistory);
// The text (or code) of a type chosen that ExerciseWritten leaves out; empty when none is.
std::string ExerciseTypeNotWritten(const TRef<IExerciseHistory>& exerciseHistory);

// Stateless: the class functions make a manager for one call. Every function appends only, and
// advances `setID` past what it wrote.
class TPastHistoryManager : public TebInterfacedObject, public virtual IPastHistoryManager {
 public:
  // ".2" and one group per entry; the list must be present (it may be empty).
  static void SavePastIllnessToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                        const TRef<ICENSnomedContextList>& pastIllness);
  // ".3" and one group per entry; the list must be present.
  static void SavePastProceduresToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                           const TRef<ICENSnomedContextList>& pastProcedures);
  // ".6" to ".8" as far as the history holds data; the history must be present.
  static void SaveSocialHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                          const TRef<ISocialHistory>& socialHistory);
  // ".6" alone, when the text has more than blanks.
  static void SaveSocialSituationToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                            const std::string& socialSituation);

  void SaveAlcoholIntakeToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                   const TRef<IAlcoholIntake>& alcoholIntake) override;
  void SaveDrugMisuseToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                const TRef<IHL7CEList>& drugMisuse) override;
  void SaveExerciseHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                     const TRef<IExerciseHistory>& exerciseHistory) override;
  void SaveSmokingHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                    const TRef<ISmokingHistory>& smokingHistory) override;
  void SaveSubstanceUseToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                  const TRef<ISocialHistory>& socialHistory) override;
  void SaveSocialSectionToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                   const std::string& socialSituation) override;

 private:
  // ".7.2.4" to ".7.2.7".
  void SaveAlcoholQuantitiesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                       const TRef<IAlcoholIntake>& alcoholIntake);
};

}  // namespace halyard
