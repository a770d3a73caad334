#include "dialogs_ui/datatypes/FXTNEdit.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <memory>

#include "controls_ui/ebButtons.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FraXTNEdit.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TFrmXTNEdit::TFrmXTNEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmXTNEdit");
  setWindowTitle("Contact Details");
  FrXTNEdit1 = new TFrXTNEdit(this);
  ebButtons1 = NewOKCancelPanel(this, [this] {
    if (RunsToTheEnd([this] { FrXTNEdit1->Validate(); })) accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(FrXTNEdit1);
  layout->addWidget(ebButtons1);
}

void TFrmXTNEdit::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

bool TFrmXTNEdit::EditXTN(QWidget* owner, const TRef<IHL7XTN>& xtn, bool showTelecomUseCode) {
  auto dialog = std::make_unique<TFrmXTNEdit>(owner);
  dialog->FrXTNEdit1->SetShowTelecommunicationUseCode(showTelecomUseCode);
  dialog->FrXTNEdit1->ReadFromXTN(xtn);
  BelongToWindow(*dialog, ShownOwnerWindow(owner));
  if (dialog->exec() != QDialog::Accepted) return false;
  dialog->FrXTNEdit1->WriteToXTN(xtn);
  return true;
}

}  // namespace halyard
