#include "dialogs_ui/providers/FXCN.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "controls_ui/ebButtons.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/providers/FraXCNEdit.h"
#include "hl7/types/HL7Contrns.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Made, filled and run for one value; freed however the run ends.
bool RunXCNDialog(const TRef<IHL7XCN>& xcn, bool skipValidation) {
  std::unique_ptr<TfrmXCN> dialog;
  {
    TRef<IInterface> wait = AutoWaitCursor();
    dialog = std::make_unique<TfrmXCN>();
    dialog->FrXCNEdit1->SetSkipValidation(skipValidation);
    dialog->ReadFromXCN(xcn);
  }
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  dialog->WriteToXCN(xcn);
  return true;
}

}  // namespace

TfrmXCN::TfrmXCN(QWidget* parent) : QDialog(parent) {
  setObjectName("frmXCN");
  setWindowTitle(kXCNDialogCaption);
  FrXCNEdit1 = new TFrXCNEdit(this);
  ebButtons1 = NewOKCancelPanel(this, [this] {
    if (RunsToTheEnd([this] { FrXCNEdit1->Validate(); })) accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FrXCNEdit1, 1);
  layout->addWidget(ebButtons1);
  // Not resizable; the design's client area unless longer texts need more.
  setFixedSize(sizeHint().expandedTo(QSize(477, 226)));
}

TfrmXCN::~TfrmXCN() = default;

void TfrmXCN::ReadFromXCN(const TRef<IHL7XCN>& xcn) {
  FrXCNEdit1->ReadFromXCN(xcn);
}

void TfrmXCN::WriteToXCN(const TRef<IHL7XCN>& xcn) {
  FrXCNEdit1->WriteToXCN(xcn);
}

void TfrmXCN::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

void TfrmXCN::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FrXCNEdit1->edProvNo->setFocus();
}

bool TfrmXCN::EditXCN(const TRef<IHL7XCN>& xcn) {
  return RunXCNDialog(xcn, false);
}

bool TfrmXCN::CreateXCN(TRef<IHL7XCN>& xcn, bool validateXCN) {
  xcn = MakeRef<TDefaultXCN>();
  return RunXCNDialog(xcn, !validateXCN);
}

}  // namespace halyard
