// The writers of the social-history nodes of the clinical-history record, one per node. Each
// appends to the model and advances the caller's Set ID.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IAlcoholIntake;
class IExerciseHistory;
class ISmokingHistory;
class ISocialHistory;
class THL7EditingModel;

class IPastHistoryManager : public virtual IInterface {
 public:
  // ".7.2" with its children.
  virtual void SaveAlcoholIntakeToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                           const TRef<IAlcoholIntake>& alcoholIntake) = 0;
  // ".7.3": the section and one segment per misused drug.
  virtual void SaveDrugMisuseToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                        const TRef<IHL7CEList>& drugMisuse) = 0;
  // ".8", only with an exercise, its type, time and units of time.
  virtual void SaveExerciseHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                             const TRef<IExerciseHistory>& exerciseHistory) = 0;
  // ".7.1" with its children.
  virtual void SaveSmokingHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                            const TRef<ISmokingHistory>& smokingHistory) = 0;
  // ".7" with the known parts; nothing when no part is known.
  virtual void SaveSubstanceUseToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                          const TRef<ISocialHistory>& socialHistory) = 0;
  // ".6" and ".6.1", whatever the text.
  virtual void SaveSocialSectionToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                           const std::string& socialSituation) = 0;
};

}  // namespace halyard
