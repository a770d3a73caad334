// The patient alerts as the patient forms meet them: the clinical-history subsystem installs
// the alerts frame (for the patient editor's "Alerts" page) and the alerts form of one patient.
// Until it does, the page says so, the compact frame hides its alert label and no patient has
// alerts.
#pragma once

#include "core/ebInterface.h"

class QWidget;

namespace halyard {

class IPID;
class THL7EditingModel;

inline constexpr const char* kPatientAlertsNotAvailable = "Patient alerts are not available";

class IPatientAlertsUI : public virtual IInterface {
 public:
  // The alerts frame over the editor's model, owned by `parent`.
  virtual QWidget* CreateAlertsFrame(QWidget* parent, THL7EditingModel& model) = 0;
  // Whether the patient has alerts; a server that does not keep them answers false.
  virtual bool PatientHasAlerts(const TRef<IPID>& pid) = 0;
  // The alerts form of the patient, shown modally.
  virtual void ShowAlertsForPID(QWidget* parent, const TRef<IPID>& pid) = 0;
};

// Null restores "not installed".
void SetPatientAlertsUI(TRef<IPatientAlertsUI> alerts);
TRef<IPatientAlertsUI> PatientAlertsUI();

}  // namespace halyard
