// The token delivery dialog.
#include "prescribing_ui/dialogs/FPrescriptionTokenSelection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmPrescriptionTokenSelection::TfrmPrescriptionTokenSelection(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPrescriptionTokenSelection");
  setWindowTitle(kTokenSelectionCaption);
  setMinimumWidth(440);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);

  FTop = NewPlainLabel(kTokenSelectionPrompt, this);
  FTop->setObjectName("lblTop");
  FTop->setWordWrap(true);
  layout->addWidget(FTop);

  auto* grid = new QGridLayout;
  grid->setColumnStretch(1, 1);
  FSMS = new QCheckBox(kTokenSelectionSMS, this);
  FSMS->setObjectName("rbSMS");
  FPhoneNumber = new QLineEdit(this);
  FPhoneNumber->setObjectName("edPhoneNumber");
  FPhoneNumber->setMinimumWidth(220);
  FEmail = new QCheckBox(kTokenSelectionEmail, this);
  FEmail->setObjectName("rbEmail");
  FEmailAddress = new QLineEdit(this);
  FEmailAddress->setObjectName("edEmailAddress");
  FPaper = new QCheckBox(kTokenSelectionPaper, this);
  FPaper->setObjectName("rbPaper");
  FPaper->setChecked(true);
  grid->addWidget(FSMS, 0, 0);
  grid->addWidget(FPhoneNumber, 0, 1);
  grid->addWidget(FEmail, 1, 0);
  grid->addWidget(FEmailAddress, 1, 1);
  grid->addWidget(FPaper, 2, 0, 1, 2);
  layout->addLayout(grid);
  layout->addStretch(1);

  FActOK = new QAction("&OK", this);
  FActOK->setObjectName("actOK");
  connect(FActOK, &QAction::triggered, this, &TfrmPrescriptionTokenSelection::actOKExecute);
  auto* buttons = new QDialogButtonBox(this);
  FOK = buttons->addButton(FActOK->text(), QDialogButtonBox::AcceptRole);
  FOK->setObjectName("btnOk");
  FOK->setDefault(true);
  FOK->setAutoDefault(true);
  // The button bar's own accept would close the dialog past the action's rule.
  disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
  connect(FOK, &QPushButton::clicked, FActOK, &QAction::trigger);
  FCancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  FCancel->setObjectName("RzButton1");
  FCancel->setAutoDefault(false);
  connect(FCancel, &QPushButton::clicked, this, &TfrmPrescriptionTokenSelection::btnCancelClick);
  layout->addWidget(buttons);

  // The enabled state follows every change (the action list's idle update).
  connect(FSMS, &QCheckBox::toggled, this, &TfrmPrescriptionTokenSelection::actOKUpdate);
  connect(FEmail, &QCheckBox::toggled, this, &TfrmPrescriptionTokenSelection::actOKUpdate);
  connect(FPaper, &QCheckBox::toggled, this, &TfrmPrescriptionTokenSelection::actOKUpdate);
  connect(FPhoneNumber, &QLineEdit::textChanged, this,
          &TfrmPrescriptionTokenSelection::actOKUpdate);
  connect(FEmailAddress, &QLineEdit::textChanged, this,
          &TfrmPrescriptionTokenSelection::actOKUpdate);
  // Clicking a channel moves to its edit, whichever way the box turned.
  connect(FSMS, &QCheckBox::clicked, this, [this] { FPhoneNumber->setFocus(); });
  connect(FEmail, &QCheckBox::clicked, this, [this] { FEmailAddress->setFocus(); });
  FPhoneNumber->installEventFilter(this);
  FEmailAddress->installEventFilter(this);
  actOKUpdate();
}

bool TfrmPrescriptionTokenSelection::Execute() {
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  return exec() == mrOk;
}

std::string TfrmPrescriptionTokenSelection::MobileNumber() const {
  return FPhoneNumber->text().toStdString();
}

void TfrmPrescriptionTokenSelection::SetMobileNumber(const std::string& value) {
  FPhoneNumber->setText(QString::fromStdString(value));
}

std::string TfrmPrescriptionTokenSelection::EmailAddress() const {
  return FEmailAddress->text().toStdString();
}

void TfrmPrescriptionTokenSelection::SetEmailAddress(const std::string& value) {
  FEmailAddress->setText(QString::fromStdString(value));
}

void TfrmPrescriptionTokenSelection::SetPaperAllowed(bool allowed) {
  FPresenter.SetPaper(FPaper->isChecked());
  FPresenter.SetPaperAllowed(allowed);
  FPaper->setChecked(FPresenter.Paper());
  FPaper->setEnabled(FPresenter.PaperEnabled());
}

void TfrmPrescriptionTokenSelection::Read() {
  FPresenter.SetSMS(FSMS->isChecked());
  FPresenter.SetEmail(FEmail->isChecked());
  FPresenter.SetPaper(FPaper->isChecked());
  FPresenter.SetMobileNumber(MobileNumber());
  FPresenter.SetEmailAddress(EmailAddress());
}

void TfrmPrescriptionTokenSelection::actOKUpdate() {
  Read();
  const bool enabled = FPresenter.OKEnabled();
  FActOK->setEnabled(enabled);
  FOK->setEnabled(enabled);
}

void TfrmPrescriptionTokenSelection::actOKExecute() {
  Read();
  if (!FPresenter.OKEnabled()) return;
  FPresenter.AcceptOK();
  // Each edit's change reads the dialog back into the presenter: take both answers first.
  const std::string mobile = FPresenter.MobileNumber();
  const std::string address = FPresenter.EmailAddress();
  SetMobileNumber(mobile);
  SetEmailAddress(address);
  done(mrOk);
}

void TfrmPrescriptionTokenSelection::btnCancelClick() { done(mrCancel); }

void TfrmPrescriptionTokenSelection::edMobileNumberKeyUp(bool pasted) {
  if (!FPresenter.MobileNumberKeyUp(MobileNumber(), pasted)) return;
  const QString text = QString::fromStdString(FPresenter.MobileNumber());
  if (FPhoneNumber->text() != text) FPhoneNumber->setText(text);
  FPhoneNumber->setCursorPosition(static_cast<int>(text.size()));
}

bool TfrmPrescriptionTokenSelection::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FPhoneNumber && watched != FEmailAddress)
    return QDialog::eventFilter(watched, event);
  auto* key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
                  ? static_cast<QKeyEvent*>(event)
                  : nullptr;
  if (key == nullptr) return QDialog::eventFilter(watched, event);
  const bool paste = key->key() == Qt::Key_V && key->modifiers() == Qt::ControlModifier;
  if (event->type() == QEvent::KeyPress) {
    // A character, a deletion or the paste shortcut ticks the channel; moving keys do not.
    const QString typed = key->text();
    if (paste || key->key() == Qt::Key_Backspace || (!typed.isEmpty() && typed.at(0).isPrint())) {
      if (watched == FPhoneNumber) {
        FPresenter.MobileNumberKeyPress();
        FSMS->setChecked(true);
      } else {
        FPresenter.EmailAddressKeyPress();
        FEmail->setChecked(true);
      }
    }
  } else if (watched == FPhoneNumber && !key->isAutoRepeat()) {
    edMobileNumberKeyUp(paste);
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmPrescriptionTokenSelection::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, not on the owner.
  CentreWithinScreen(*this);
}

TTokenSelectionAnswer RunPrescriptionTokenSelection(QWidget* owner,
                                                    const TTokenSelectionRequest& request) {
  TfrmPrescriptionTokenSelection dialog(owner);
  dialog.SetMobileNumber(request.MobileNumber);
  dialog.SetEmailAddress(request.EmailAddress);
  if (!request.PaperAllowed) dialog.SetPaperAllowed(false);
  TTokenSelectionAnswer answer;
  answer.Accepted = dialog.Execute();
  if (!answer.Accepted) return answer;
  answer.MobileNumber = dialog.MobileNumber();
  answer.EmailAddress = dialog.EmailAddress();
  answer.Paper = dialog.rbPaper()->isChecked();
  return answer;
}

}  // namespace halyard
