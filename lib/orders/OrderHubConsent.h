// The order hub's consent entries of an order: what the patient agreed to for one order group
// (upload, e-mail and SMS, with the address and mobile number) written into the message, and
// whether an order read back withdrew the upload. The consent archetype of lib/archetype fills
// them and installs itself here (RegisterArchetype); until then the null writer is in place.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IMESSAGE_ORM;
class THL7ComboBase;

// The consent of one order group as the order form gives it.
struct TOrderHubConsentValues {
  bool UploadConsent = false;
  bool EmailConsent = false;
  bool SMSConsent = false;
  std::string EMailAddress;
  std::string MobileNumber;
};

class IOrderHubConsent : public virtual IInterface {
 public:
  // Writes (or replaces) the consent of order group `groupIndex` of the container's message.
  virtual void Write(THL7ComboBase& combo, std::int32_t groupIndex,
                     const TOrderHubConsentValues& values) = 0;
  // True when the order holds no order-hub consent or its consent withdraws the upload.
  virtual bool UploadWithdrawn(const TRef<IMESSAGE_ORM>& orm) = 0;
};

// The installed writer; the null writer (writes nothing, every order reads as withdrawn) when
// none is installed. Null installs the null writer again.
TRef<IOrderHubConsent> OrderHubConsent();
void SetOrderHubConsent(const TRef<IOrderHubConsent>& consent);

// OrderHubConsent()->UploadWithdrawn(orm).
bool OrderHubUploadWithdrawn(const TRef<IMESSAGE_ORM>& orm);

}  // namespace halyard
