/*
 * Runs one pass-phrase prompt and limits how long the typed text stays in the dialog. Typing
 * drives UpdateOk and a timer drives the Caps Lock warning. Closing goes through done, which moves
 * an accepted text from the edit into FAccepted; GetPGPPassPhrase then takes it from there, since
 * the edit is already empty when exec returns.
 */
#include "PKI_ui/PGPPasswordDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "PKI/PassPhrasePrompt.h"
#include "PKI_ui/PassPhraseText.h"
#include "ui/CapsLockState.h"
#include "ui/PlainText.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TPGPPasswordDlg::TPGPPasswordDlg(const std::string& keyName, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kPassPhraseCaption));
  SetStaysOnTop(*this, true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // The key name comes from a certificate: shown as plain text, never as markup.
  FKeyLabel = NewPlainLabel(QString::fromStdString(keyName), this);
  FKeyLabel->setTextFormat(Qt::PlainText);
  FEdit = new QLineEdit(this);
  MaskPassPhraseEdit(*FEdit);
  FCapsLockLabel = NewPlainLabel(QString::fromLatin1(kCapsLockIsOn), this);
  FCapsLockLabel->setHidden(true);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FKeyLabel);
  layout->addWidget(FEdit);
  layout->addWidget(FCapsLockLabel);
  layout->addWidget(FButtons);
  setMinimumWidth(360);

  connect(FEdit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  FCapsLockTimer = new QTimer(this);
  FCapsLockTimer->setInterval(kCapsLockCheckMs);
  connect(FCapsLockTimer, &QTimer::timeout, this, [this] { CheckCapsLock(); });
  // Caps Lock is polled from construction on, so the warning follows the key without any typing in
  // the edit.
  FCapsLockTimer->start();
  UpdateOk();
  // Sets the label at once instead of at the first timer tick.
  CheckCapsLock();
}

TPGPPasswordDlg::~TPGPPasswordDlg() {
  // Covers an accepted pass phrase that was never taken.
  Wipe(FAccepted);
}

bool TPGPPasswordDlg::GetPGPPassPhrase(const std::string& KeyName, std::string& APassphrase) {
  APassphrase.clear();
  TPGPPasswordDlg dialog(KeyName);
  BelongToWindow(dialog, DialogOwnerWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  // PassPhrase would return nothing here, because done has already cleared the edit.
  APassphrase = dialog.TakeAcceptedPassPhrase();
  return true;
}

std::string TPGPPasswordDlg::PassPhrase() const {
  QString trimmed = TrimBlanks(FEdit->text());
  std::string passPhrase = trimmed.toStdString();
  // Overwrites the trimmed copy where it is a buffer of its own; the edit's text goes with the
  // edit's clearing when the dialog closes.
  if (trimmed.isDetached()) trimmed.fill(QChar(u'\0'));
  return passPhrase;
}

void TPGPPasswordDlg::done(int result) {
  // The order matters: an earlier result is wiped first, the text is read before the edit is
  // cleared, and the edit is cleared before the base class ends the modal loop. A rejected close
  // leaves FAccepted without a pass phrase.
  Wipe(FAccepted);
  if (result == QDialog::Accepted) FAccepted = PassPhrase();
  FEdit->clear();
  QDialog::done(result);
}

std::string TPGPPasswordDlg::TakeAcceptedPassPhrase() {
  // A copy, so the member keeps its characters for Wipe to overwrite.
  std::string passPhrase = FAccepted;
  Wipe(FAccepted);
  return passPhrase;
}

bool TPGPPasswordDlg::OkEnabled() const {
  return FButtons->button(QDialogButtonBox::Ok)->isEnabled();
}

void TPGPPasswordDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Comes after the base handler, which may position the dialog itself.
  CentreWithinScreen(*this);
}

void TPGPPasswordDlg::accept() {
  // Enter in the edit reaches here too: only text the OK button allows closes the dialog.
  if (!OkEnabled()) return;
  QDialog::accept();
}

void TPGPPasswordDlg::UpdateOk() {
  const QString text = FEdit->text();
  // The limit applies to the untrimmed text: a count of 250 allows OK, 251 does not.
  FButtons->button(QDialogButtonBox::Ok)
      ->setEnabled(!IsBlank(text) && CharacterCount(text) <= kMaxPassPhraseLength);
}

void TPGPPasswordDlg::CheckCapsLock() {
  FCapsLockLabel->setHidden(!CapsLockIsOn());
}

}  // namespace halyard
