/*
 * Shows one patient's administrative alerts in a dialog around the alerts frame, and answers
 * whether there are any by querying the server. TPatientAlertsUI offers both to the patient forms,
 * along with a frame that reads its patient from an editing model.
 */
#include "history_ui/pages/FPatAlerts.h"

#include <QVBoxLayout>

#include "core/Exception.h"
#include "editing/HL7EditingModel.h"
#include "history_ui/pages/FraAlerts.h"
#include "hl7/IPIDGen.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmPatAlerts::TfrmPatAlerts(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8(kPatAlertsCaption));
  auto* layout = new QVBoxLayout(this);
  frmeAlerts1 = new TfrmeAlerts(this);
  layout->addWidget(frmeAlerts1);
  frmeAlerts1->SetOnBtnCloseClicked([this](TfrmeAlerts&) { done(QDialog::Accepted); });
  resize(460, 360);
}

// The returned pointer owns the form even when it has a Qt parent; deleting the form first also
// takes it out of the parent's children.
std::unique_ptr<TfrmPatAlerts> TfrmPatAlerts::CreateForPID(QWidget* owner, const TRef<IPID>& pid) {
  auto form = std::make_unique<TfrmPatAlerts>(owner);
  form->Frame()->SetPID(pid);
  return form;
}

bool PatientHasAdminAlerts(const TRef<IPID>& pid) {
  const std::optional<std::int32_t> key = AdminAlertPatientKey(pid);
  if (!key) return false;
  TMFQCreate query;
  try {
    return !query.AdminAlerts(*key, 0).empty();
  } catch (const Exception& e) {
    if (IsAdminAlertsUnsupported(e.Message())) return false;
    throw;
  }
}

QWidget* TPatientAlertsUI::CreateAlertsFrame(QWidget* parent, THL7EditingModel& model) {
  auto* frame = new TfrmeAlerts(parent);
  // The source keeps a bare pointer and asks for the PID when it is called, so the model must
  // outlive the frame.
  THL7EditingModel* editor = &model;
  frame->SetPIDSource([editor] { return editor->PID(); });
  return frame;
}

bool TPatientAlertsUI::PatientHasAlerts(const TRef<IPID>& pid) {
  return PatientHasAdminAlerts(pid);
}

void TPatientAlertsUI::ShowAlertsForPID(QWidget* parent, const TRef<IPID>& pid) {
  std::unique_ptr<TfrmPatAlerts> form = TfrmPatAlerts::CreateForPID(parent, pid);
  BelongToWindow(*form, ShownOwnerWindow(parent));
  form->exec();
}

}  // namespace halyard
