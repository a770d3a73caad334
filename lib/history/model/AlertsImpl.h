// The alerts model: one clinical alert and the alerts of one patient.
#pragma once

#include "history/model/AlertsIntf.h"

namespace halyard {

// New: active, recorded now, the three coded elements absent until first read.
class TAlert : public TebInterfacedObject, public virtual IAlert {
 public:
  TAlert();

  bool GetActive() override { return FActive; }
  TRef<IHL7CE> GetAlertType() override;
  TDateTime GetRecordedDate() override { return FRecordedDate; }
  TRef<IHL7CE> GetReportedBy() override;
  TRef<IHL7CE> GetSpecificAlert() override;
  void Copy(const TRef<IAlert>& source) override;
  void SetActive(bool value) override { FActive = value; }
  void SetAlertType(const TRef<IHL7CE>& value) override { FAlertType = value; }
  void SetRecordedDate(TDateTime value) override { FRecordedDate = value; }
  void SetReportedBy(const TRef<IHL7CE>& value) override { FReportedBy = value; }
  void SetSpecificAlert(const TRef<IHL7CE>& value) override { FSpecificAlert = value; }

 private:
  bool FActive = true;
  TRef<IHL7CE> FAlertType;
  TDateTime FRecordedDate;
  TRef<IHL7CE> FReportedBy;
  TRef<IHL7CE> FSpecificAlert;
};

class TAlerts : public TLockedInterfaceList, public virtual IAlerts {
 public:
  void SortByDate() override;
};

}  // namespace halyard
