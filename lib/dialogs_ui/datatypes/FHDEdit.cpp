/*
 * Wraps the TFrHDEdit frame in a modal dialog for editing one HL7 HD value. EditHD sets the
 * frame's options, reads the value in, and writes it back only after OK. OKClick lets the frame
 * validate first and keeps the dialog open when that validation aborts.
 */
#include "dialogs_ui/datatypes/FHDEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "dialogs_ui/datatypes/FraHDEdit.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmHDEdit::TfrmHDEdit(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kHDEditCaption));
  setObjectName(QStringLiteral("frmHDEdit"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FrHDEdit1 = new TFrHDEdit(this);
  // Both options start switched on; EditHD sets them again from its arguments before the dialog is
  // shown.
  FrHDEdit1->SetShowMyAssigningAuthority(true);
  FrHDEdit1->SetShowMyAssigningFacility(true);
  layout->addWidget(FrHDEdit1, 1);
  ebButtons1 = new TebButtons(this);
  ebButtons1->SetOKButton(true);
  ebButtons1->SetCancelButton(true);
  ebButtons1->SetAddButton(false);
  ebButtons1->SetDeleteButton(false);
  ebButtons1->setFixedHeight(32);
  ebButtons1->SetOnOKButtonClick([this](TebButtons*) { OKClick(); });
  ebButtons1->SetOnCancelButtonClick([this](TebButtons*) { reject(); });
  layout->addWidget(ebButtons1);
  // The client area of the design, as a minimum: longer texts may widen it.
  setMinimumSize(407, 131);
  FrHDEdit1->edNamespaceID->setFocus();
}

TfrmHDEdit::~TfrmHDEdit() = default;

void TfrmHDEdit::OKClick() {
  FrHDEdit1->repaint();
  try {
    FrHDEdit1->Validate();
  } catch (const EAbort&) {
    return;
  }
  accept();
}

// The facility flag comes before the authority flag. Both are bool, so swapped arguments would
// compile and show the wrong option.
bool TfrmHDEdit::EditHD(const TRef<IHL7HD>& hd, bool showMyAssigingFacility,
                        bool showMyAssigningAuthority) {
  TfrmHDEdit dialog;
  dialog.FrHDEdit1->SetShowMyAssigningAuthority(showMyAssigningAuthority);
  dialog.FrHDEdit1->SetShowMyAssigningFacility(showMyAssigingFacility);
  dialog.FrHDEdit1->ReadFromHD(hd);
  BelongToWindow(dialog, DialogOwnerWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.FrHDEdit1->WriteToHD(hd);
  return true;
}

}  // namespace halyard
