// Appointment settings: appointments and quick appointments, lock-out and limits, the SMS account
// and the staff members told of SMS cancellations.
#pragma once

#include "config/ApptConfigGen.h"

namespace halyard {

// The cancellation list is handed out as its repeated XCN field text
// (Get/SetUsersForSMSCancelMsgText); "" is the empty list.
class IApptConfig : public virtual IApptConfigGen {};

class TApptConfig : public TApptConfigGen, public virtual IApptConfig {
 public:
  using TApptConfigGen::TApptConfigGen;
};

}  // namespace halyard
