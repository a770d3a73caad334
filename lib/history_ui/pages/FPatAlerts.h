// The window "This patient has an admin alert(s)!" over one patient's administrative alerts,
// and the patient forms' alerts service that the history windows install.
#pragma once

#include <QDialog>

#include "dialogs_ui/records/PatientAlertsUI.h"

namespace halyard {

class TfrmeAlerts;

inline constexpr const char* kPatAlertsCaption = "This patient has an admin alert(s)!";

class TfrmPatAlerts : public QDialog {
 public:
  explicit TfrmPatAlerts(QWidget* owner = nullptr);
  // The window over `pid`'s alerts; the caller shows it modally and frees it.
  static std::unique_ptr<TfrmPatAlerts> CreateForPID(QWidget* owner, const TRef<IPID>& pid);

  TfrmeAlerts* Frame() const { return frmeAlerts1; }

 private:
  TfrmeAlerts* frmeAlerts1;
};

// Whether the server keeps alerts for the patient: false without a patient, for a patient
// without a whole-number key and for a server without the master file; other server errors are
// raised.
bool PatientHasAdminAlerts(const TRef<IPID>& pid);

// The alerts frame of the patient editor, the check and the window, as IPatientAlertsUI.
class TPatientAlertsUI : public TebInterfacedObject, public virtual IPatientAlertsUI {
 public:
  QWidget* CreateAlertsFrame(QWidget* parent, THL7EditingModel& model) override;
  bool PatientHasAlerts(const TRef<IPID>& pid) override;
  void ShowAlertsForPID(QWidget* parent, const TRef<IPID>& pid) override;
};

}  // namespace halyard
