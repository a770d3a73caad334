#include "dialogs_ui/datatypes/FXPNEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "controls_ui/ebButtons.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FraXPNEdit.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TFrmXPNEdit::TFrmXPNEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmXPNEdit");
  setWindowTitle("Edit Name");
  setFont(QFont("Tahoma", 8));
  FrXPNEdit1 = new TFrXPNEdit(this);
  ebButtons1 = NewOKCancelPanel(this, [this] {
    if (RunsToTheEnd([this] { FrXPNEdit1->Validate(); })) accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FrXPNEdit1, 1);
  layout->addWidget(ebButtons1);
}

void TFrmXPNEdit::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

void TFrmXPNEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FrXPNEdit1->edFirstname->setFocus();
}

bool TFrmXPNEdit::EditXPN(const TRef<IHL7XPN>& xpn, bool showNameType) {
  std::unique_ptr<TFrmXPNEdit> dialog;
  {
    TRef<IInterface> wait = AutoWaitCursor();
    dialog = std::make_unique<TFrmXPNEdit>();
    dialog->FrXPNEdit1->SetShowNameType(showNameType);
    dialog->FrXPNEdit1->ReadFromXPN(xpn);
  }
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  dialog->FrXPNEdit1->WriteToXPN(xpn);
  return true;
}

}  // namespace halyard
