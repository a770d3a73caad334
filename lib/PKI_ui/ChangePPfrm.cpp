/*
 * Collects the current and the new pass phrase in one modal run and returns them trimmed. A change
 * in any of the edits runs UpdateOk, which enables OK on blank and length checks; accept then
 * compares the full texts before it lets the dialog close. The edits keep their text after exec
 * returns, so the static entry point can still read both results from the dialog object.
 */
#include "PKI_ui/ChangePPfrm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "PKI_ui/PassPhraseText.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmChangePP::TfrmChangePP(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kChangePassPhraseCaption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* form = new QFormLayout;
  auto addEdit = [this, form](const char* caption) {
    auto* edit = new QLineEdit(this);
    MaskPassPhraseEdit(*edit);
    auto* label = NewPlainLabel(QString::fromLatin1(caption), this);
    // The buddy makes the & in a caption a shortcut to its edit: "Confir&m" gives Alt+M.
    label->setBuddy(edit);
    form->addRow(label, edit);
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    return edit;
  };
  FedCurrent = addEdit(kCurrentPassPhraseLabel);
  FedNew = addEdit(kNewPassPhraseLabel);
  FedConfirm = addEdit(kConfirmPassPhraseLabel);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(FButtons);
  setMinimumWidth(360);
  // Disables OK for the empty edits; it reads all three edits and FButtons, so it must come after
  // they are created.
  UpdateOk();
}

TfrmChangePP::~TfrmChangePP() = default;

bool TfrmChangePP::GetOldandNewpassphrases(std::string& Old, std::string& New) {
  // Cleared before the dialog runs, so the cancel path returns two empty strings.
  Old.clear();
  New.clear();
  TfrmChangePP dialog;
  BelongToWindow(dialog, DialogOwnerWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  Old = dialog.OldPassPhrase();
  New = dialog.NewPassPhrase();
  return true;
}

std::string TfrmChangePP::OldPassPhrase() const {
  return TrimBlanks(FedCurrent->text()).toStdString();
}

std::string TfrmChangePP::NewPassPhrase() const {
  return TrimBlanks(FedNew->text()).toStdString();
}

bool TfrmChangePP::OkEnabled() const {
  return FButtons->button(QDialogButtonBox::Ok)->isEnabled();
}

void TfrmChangePP::accept() {
  if (!OkEnabled()) return;
  // The untrimmed texts are compared: "abcd" and "abce" pass the length check in UpdateOk and are
  // told apart here.
  if (FedNew->text() != FedConfirm->text()) {
    ShowMessageBox(TMsgDlgType::mtError, kPassPhrasesNotIdentical);
    return;
  }
  QDialog::accept();
}

void TfrmChangePP::UpdateOk() {
  const QString current = FedCurrent->text();
  const QString newText = FedNew->text();
  const QString confirm = FedConfirm->text();
  // Only lengths are compared while typing: "abc" against "abcd" keeps OK disabled, with no
  // message.
  FButtons->button(QDialogButtonBox::Ok)
      ->setEnabled(!IsBlank(current) && !IsBlank(newText) && !IsBlank(confirm) &&
                   CharacterCount(newText) == CharacterCount(confirm));
}

}  // namespace halyard
