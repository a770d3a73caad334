// The writer of a patient's pregnancy history into the message being composed.
#pragma once

#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IObstetricHistory;
class THL7EditingModel;

class IPregnancyHistoryManager : public virtual IInterface {
 public:
  // ".5" and the known counts; nothing for a null history. Advances `setID` past what it wrote.
  // (The class function TPregnancyHistoryManager::SaveObstetricHistoryToHL7Model holds the name.)
  virtual void WriteObstetricHistoryToHL7Model(
      THL7EditingModel& hl7Model, std::int32_t& setID,
      const TRef<IObstetricHistory>& pregnancyHistory) = 0;
};

}  // namespace halyard
