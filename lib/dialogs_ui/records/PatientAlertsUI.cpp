#include "dialogs_ui/records/PatientAlertsUI.h"

namespace halyard {

namespace {

TRef<IPatientAlertsUI>& InstalledPatientAlerts() {
  static TRef<IPatientAlertsUI> alerts;
  return alerts;
}

}  // namespace

void SetPatientAlertsUI(TRef<IPatientAlertsUI> alerts) {
  InstalledPatientAlerts() = std::move(alerts);
}

TRef<IPatientAlertsUI> PatientAlertsUI() {
  return InstalledPatientAlerts();
}

}  // namespace halyard
