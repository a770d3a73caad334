// The writer of a patient's pregnancy history as node ".5" of the clinical-history record.
#pragma once

#include <cstdint>

#include "history/writers/PregnancyHistoryManagerIntf.h"

namespace halyard {

class TPregnancyHistoryManager : public TebInterfacedObject,
                                 public virtual IPregnancyHistoryManager {
 public:
  // Through a manager made for the call. The section is written also when every count is
  // unknown: whether to write an undefined history is the caller's choice.
  static void SaveObstetricHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                             const TRef<IObstetricHistory>& pregnancyHistory);

  void WriteObstetricHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                       const TRef<IObstetricHistory>& pregnancyHistory) override;
};

}  // namespace halyard
