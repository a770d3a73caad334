#include "dialogs_ui/datatypes/FXADEdit.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <memory>

#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FraXADEdit.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmXADEdit::TfrmXADEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("frmXADEdit");
  setWindowTitle("Edit Address");
  frXADEdit1 = new TfrXADEdit(this);
  ebButtons1 = NewOKCancelPanel(this, [this] { OKClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frXADEdit1, 1);
  layout->addWidget(ebButtons1);
}

void TfrmXADEdit::OKClick() {
  if (RunsToTheEnd([this] { frXADEdit1->Validate(); })) accept();
}

void TfrmXADEdit::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

bool TfrmXADEdit::EditXAD(const TRef<IHL7XAD>& xad) {
  auto dialog = std::make_unique<TfrmXADEdit>();
  dialog->frXADEdit1->ReadFromXAD(xad);
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  dialog->frXADEdit1->WriteToXAD(xad);
  return true;
}

}  // namespace halyard
