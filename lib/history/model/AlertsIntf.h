// The interfaces of a patient's clinical alerts: one alert (its kind, the alert itself and who
// reported it as SNOMED CT coded elements, when it was recorded, whether it is active) and the
// patient's ordered list of them.
#pragma once

#include "collections/LockedInterfaceList.h"
#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// The coded getters never answer null: an absent element is made empty on the read and kept.
// The setters store the reference given, null included.
class IAlert : public virtual IInterface {
 public:
  virtual bool GetActive() = 0;
  virtual TRef<IHL7CE> GetAlertType() = 0;
  virtual TDateTime GetRecordedDate() = 0;
  virtual TRef<IHL7CE> GetReportedBy() = 0;
  virtual TRef<IHL7CE> GetSpecificAlert() = 0;
  // Takes over the date, the flag and copies of the coded elements of `source`.
  virtual void Copy(const TRef<IAlert>& source) = 0;
  virtual void SetActive(bool value) = 0;
  virtual void SetAlertType(const TRef<IHL7CE>& value) = 0;
  virtual void SetRecordedDate(TDateTime value) = 0;
  virtual void SetReportedBy(const TRef<IHL7CE>& value) = 0;
  virtual void SetSpecificAlert(const TRef<IHL7CE>& value) = 0;
};

// A list of IAlert references; an item of another kind makes its users raise EInvalidCast.
class IAlerts : public virtual IInterfaceList {
 public:
  // Oldest recorded date first; alerts of equal dates keep their order.
  virtual void SortByDate() = 0;
};

}  // namespace halyard
