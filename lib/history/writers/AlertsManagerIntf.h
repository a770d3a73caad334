// The writer of a patient's alerts into the message being composed.
#pragma once

#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IAlerts;
class THL7EditingModel;

class IAlertsManager : public virtual IInterface {
 public:
  // ".10" and five segments per alert, whatever the count; advances `setID` past them. (The
  // class function TAlertsManager::SaveAlertsToHL7Model, which checks the count, holds the name.)
  virtual void WriteAlertsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                     const TRef<IAlerts>& alerts) = 0;
};

}  // namespace halyard
