// The writer of a patient's alerts as node ".10" of the clinical-history record.
#pragma once

#include <cstdint>

#include "history/writers/AlertsManagerIntf.h"

namespace halyard {

class TAlertsManager : public TebInterfacedObject, public virtual IAlertsManager {
 public:
  // Through a manager made for the call; writes nothing, and leaves `setID`, for an absent or
  // empty list.
  static void SaveAlertsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                   const TRef<IAlerts>& alerts);

  // A null item is passed over, and its position is not given to the next alert.
  void WriteAlertsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                             const TRef<IAlerts>& alerts) override;
};

}  // namespace halyard
