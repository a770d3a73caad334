/*
 * Runs a modal editor for a driver's licence around an embedded TFrDLNEdit frame, which holds the
 * licence while it is edited. EditDLN loads the frame, shows the dialog and copies the frame's
 * licence out after OK. OKClick stands between the button and accept(), gathering errors in
 * ErrorHandler before the frame's own validation runs.
 */
#include "dialogs_ui/datatypes/FDLNEdit.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <memory>

#include "controls_ui/ebButtons.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FraDLNEdit.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7DateTime.h"
#include "ui/ClientErrHnd.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TFrmDLNEdit::TFrmDLNEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmDLNEdit");
  setWindowTitle("Driver's License Editor");
  // This replaces the whole set of window flags, so the title bar asks for the system menu and the
  // close button only.
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  FrDLNEdit1 = new TFrDLNEdit(this);
  ErrorHandler = new TRzErrorHandler(this);
  ErrorHandler->SetOKCaption("OK");
  ErrorHandler->SetCancelCaption("Cancel");
  ErrorHandler->SetProceedCaption("Proceed");
  ebButtons1 = NewOKCancelPanel(this, [this] { OKClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FrDLNEdit1);
  layout->addWidget(ebButtons1);
}

void TFrmDLNEdit::OKClick() {
  // The handler lives as long as the dialog, so errors from an earlier OK must go, or a corrected
  // date would still be held up by them.
  ErrorHandler->Clear();
  if (!IsValidHL7TS(FrDLNEdit1->ExpirationDate()))
    ErrorHandler->Add(kInvalidExpirationDate, etValidation);
  if (!ErrorHandler->CanProceed()) return;
  FrDLNEdit1->Validate(nullptr);
  accept();
}

void TFrmDLNEdit::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

bool TFrmDLNEdit::EditDLN(QWidget* owner, const TRef<IHL7DLN>& dln) {
  auto dialog = std::make_unique<TFrmDLNEdit>(owner);
  dialog->FrDLNEdit1->ReadFromDLN(dln);
  BelongToWindow(*dialog, ShownOwnerWindow(owner));
  if (dialog->exec() != QDialog::Accepted) return false;
  // Read while the dialog still exists, as the frame belongs to it. Assigning into `dln` keeps the
  // caller's object and changes its contents.
  AssignDLN(dialog->FrDLNEdit1->asDLN(), dln);
  return true;
}

}  // namespace halyard
