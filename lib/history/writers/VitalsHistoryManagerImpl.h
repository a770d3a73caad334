// TVitalsHistoryManager: a patient's vitals list written into the message being composed as the
// Vitals section of the clinical-history record (sub-IDs "1.9" to "1.9.8.n").
#pragma once

#include <cstdint>

#include "core/ebInterface.h"
#include "history/writers/VitalsHistoryManagerIntf.h"

namespace halyard {

class TVitalsHistoryManager : public TebInterfacedObject, public virtual IVitalsHistoryManager {
 public:
  // The section segment, then the blood pressures, pulse rates, weights, BMIs, oxygen
  // saturations, heights, temperatures and respiratory rates, so that the segments follow their
  // sub-IDs; `setID` is left at the next free Set ID. A null list writes the section alone. Only
  // appends: a second save into the same model writes the section again.
  static void SaveVitalsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                   const TRef<IVitalsList>& vitalsList);

  // Each raises EAssertionFailed at an item that is not of its kind; the segments written before
  // it stay in the model.
  void SaveBloodPressuresToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                    const TRef<IVitalsList>& bloodPressures) override;
  void SaveWeightsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                             const TRef<IVitalsList>& baselineVitals) override;
  void SaveHeightsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                             const TRef<IVitalsList>& baselineVitals) override;
  void SaveBMIsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                          const TRef<IVitalsList>& baselineVitals) override;
  void SavePulseRatesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                const TRef<IVitalsList>& pulseRates) override;
  void SaveOxygenSaturationsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                       const TRef<IVitalsList>& oxygenSaturations) override;
  void SaveTemperaturesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                  const TRef<IVitalsList>& temperatures) override;
  void SaveRespiratoryRatesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                      const TRef<IVitalsList>& respiratoryRates) override;
  void SaveVitalsSectionToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID) override;
};

}  // namespace halyard
