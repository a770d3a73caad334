// The writer of the vitals section of the clinical-history record: one operation per node, each
// appending its OBX to an editing model and advancing the message's running Set ID.
#pragma once

#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IVitalsList;
class THL7EditingModel;

class IVitalsHistoryManager : public virtual IInterface {
 public:
  virtual void SaveBloodPressuresToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                            const TRef<IVitalsList>& bloodPressures) = 0;
  // The weight, height and BMI writers take the baseline groups.
  virtual void SaveWeightsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                     const TRef<IVitalsList>& baselineVitals) = 0;
  virtual void SaveHeightsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                     const TRef<IVitalsList>& baselineVitals) = 0;
  virtual void SaveBMIsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                  const TRef<IVitalsList>& baselineVitals) = 0;
  virtual void SavePulseRatesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                        const TRef<IVitalsList>& pulseRates) = 0;
  virtual void SaveOxygenSaturationsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                               const TRef<IVitalsList>& oxygenSaturations) = 0;
  virtual void SaveTemperaturesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                          const TRef<IVitalsList>& temperatures) = 0;
  virtual void SaveRespiratoryRatesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                              const TRef<IVitalsList>& respiratoryRates) = 0;
  virtual void SaveVitalsSectionToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID) = 0;
};

}  // namespace halyard
