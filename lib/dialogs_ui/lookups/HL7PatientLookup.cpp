/*
 * Wraps the patient dialog for three uses: a modal search, a silent search and a choice among the
 * patients of a finished reply. Each call makes its own dialog on the stored connection, and Take
 * copies the chosen PID into the store before that dialog is destroyed, which is what PIDResult
 * reads afterwards.
 */
#include "dialogs_ui/lookups/HL7PatientLookup.h"

#include <QApplication>
#include <QLineEdit>

#include "core/UserMessages.h"
#include "dialogs_ui/lookups/DPIDStore.h"
#include "dialogs_ui/lookups/FPatLKU.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/calls/HL7Combo.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

THL7PatientLookup::THL7PatientLookup(QObject* parent)
    : QObject(parent), FStore(std::make_unique<TdmPIDStore>()) {}

THL7PatientLookup::~THL7PatientLookup() = default;

std::unique_ptr<TfrmPatLKU> THL7PatientLookup::MakeDialog() {
  auto dialog = std::make_unique<TfrmPatLKU>(QApplication::activeWindow());
  dialog->SetConnection(FConnection);
  return dialog;
}

bool THL7PatientLookup::Take(TfrmPatLKU& dialog) {
  TRef<IPID> pid = dialog.SelectedPID();
  // An accepted dialog can still have no patient selected; the call then reports false and the
  // store is left untouched.
  if (!pid) return false;
  FStore->SetPID(pid);
  return true;
}

bool THL7PatientLookup::Execute(const std::string& searchString, const std::string& match) {
  std::unique_ptr<TfrmPatLKU> dialog = MakeDialog();
  if (!searchString.empty()) dialog->SetSearchText(searchString);
  dialog->SetMatchString(match);
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  return Take(*dialog);
}

bool THL7PatientLookup::SilentExecute(const std::string& searchString, const std::string& match) {
  if (searchString.empty()) return false;
  std::unique_ptr<TfrmPatLKU> dialog = MakeDialog();
  dialog->SetSearchText(searchString);
  dialog->SetMatchString(match);
  // Take runs only for a count of exactly 1, so 0 and 2 matches both end in the message box.
  if (dialog->SilentExecute() == 1 && Take(*dialog)) return true;
  ShowMessageBox(TMsgDlgType::mtError, "\"" + searchString + "\"" + kNotFoundSuffix);
  return false;
}

bool THL7PatientLookup::ExecutePIDSelection(THL7Combo& combo) {
  std::unique_ptr<TfrmPatLKU> dialog = MakeDialog();
  // Passing false turns off automatic selection, so even a reply with a single patient waits for
  // the user.
  dialog->ProcessQuery(combo.AsString(), false);
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  return Take(*dialog);
}

TRef<IPID> THL7PatientLookup::PIDResult() {
  return FStore->PID();
}

bool SelectPIDFromReply(const TRef<IHL7Connect>& connection, THL7Combo& reply, TRef<IPID>& pid) {
  THL7PatientLookup lookup;
  lookup.SetConnection(connection);
  if (!lookup.ExecutePIDSelection(reply)) return false;
  pid = lookup.PIDResult();
  return true;
}

}  // namespace halyard
