/*
 * Edits a health fund membership as an HL7 CX identifier, with the fund either picked from a text
 * list or typed freely. EditCX copies the identifier, SetupCX loads the list and selects the
 * current fund, and ExecuteOK writes the choice into the copy, which is assigned back after OK.
 * Combo rows and FPrivateHealthFunds share the same order, and that shared index is how a picked
 * row becomes a code and a name. The source of the list text is one static function object, used
 * by each instance of the dialog.
 */
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "collections/HDValue.h"
#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebLogIntf.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kHealthFundMembershipType = "MB";

// Built on first use and empty until SetHealthFundsSource fills it; while it is empty,
// ReadPrivateHealthFunds loads the client file.
THealthFundsSource& HealthFundsSource() {
  static THealthFundsSource source;
  return source;
}

}  // namespace

std::string ReadPrivateHealthFunds() {
  // A source that has been set replaces the file entirely, and since this call stands outside the
  // try block, its exceptions reach the caller.
  if (HealthFundsSource()) return HealthFundsSource()();
  // A missing or unreadable file leaves the list empty: a fund can still be typed.
  try {
    return GetClientHL7Files()->LoadFileAsString(kPrivateHealthFundsFile);
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, "TfrmAddCXHealthFund.PopulateList", false);
    return {};
  }
}

// For "A1,First, North\r\nB2\n" the result is one fund with code "A1" and name "First, North",
// while `skipped` is 1 and `firstSkipped` is "B2". Blanks around the comma are kept as part of the
// code or name.
std::vector<THealthFund> ParsePrivateHealthFunds(std::string_view text, int& skipped,
                                                 std::string& firstSkipped) {
  std::vector<THealthFund> funds;
  skipped = 0;
  firstSkipped.clear();
  std::size_t start = 0;
  // `start` may equal the size, which handles empty text and a final line break as one last blank
  // line. The step to end + 1 then passes the size and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Advanced before the `continue` statements below, or a blank or comma-less line would be read
    // forever.
    start = end + 1;
    if (line.empty()) continue;
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
      if (skipped++ == 0) firstSkipped = std::string(line);
      continue;
    }
    funds.push_back({std::string(line.substr(0, comma)), std::string(line.substr(comma + 1))});
  }
  return funds;
}

// Passing an empty function brings back the client file as the source.
void SetHealthFundsSource(THealthFundsSource source) {
  HealthFundsSource() = std::move(source);
}

TfrmAddCXHealthFund::TfrmAddCXHealthFund(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAddCXHealthFund");
  setWindowTitle("Healthcare Fund");
  edIdentifier = new QLineEdit(this);
  edIdentifier->setObjectName("edIdentifier");
  cmbHealthFund = new QComboBox(this);
  cmbHealthFund->setObjectName("cmbHealthFund");
  cmbHealthFund->setEditable(true);
  // Without NoInsert, pressing Enter on a typed fund could add a row that has no entry in
  // FPrivateHealthFunds, and the indexes would no longer match.
  cmbHealthFund->setInsertPolicy(QComboBox::NoInsert);
  actOK = new QAction("&OK", this);
  connect(actOK, &QAction::triggered, this, [this] {
    // The dialog is accepted only if ExecuteOK finishes; when ValidateIdentifier aborts it, the
    // dialog stays open for a correction.
    if (RunsToTheEnd([this] { ExecuteOK(); })) accept();
  });
  auto* form = new QFormLayout();
  form->addRow("Patient Identifier", edIdentifier);
  form->addRow("Health Fund", cmbHealthFund);
  ebButtons1 = NewOKCancelPanel(this, [this] { actOK->trigger(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(ebButtons1);
}

void TfrmAddCXHealthFund::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

void TfrmAddCXHealthFund::SetupCX(const TRef<IHL7CX>& cx) {
  FCXResult = cx;
  edIdentifier->setText(QString::fromStdString(cx->GetIDNumber()));
  // The list must be filled before the selection, because PopulateList clears the combo and ends
  // with no row chosen.
  PopulateList();
  SelectFromList();
}

void TfrmAddCXHealthFund::PopulateList() {
  int skipped = 0;
  std::string firstSkipped;
  FPrivateHealthFunds = ParsePrivateHealthFunds(ReadPrivateHealthFunds(), skipped, firstSkipped);
  if (skipped > 0)
    if (TRef<IebLog> log = FrameworkLog())
      log->SendMsg(
          llError, 0,
          Format(kHealthFundLineSkipped, {kPrivateHealthFundsFile, skipped, firstSkipped}));
  cmbHealthFund->clear();
  for (const THealthFund& fund : FPrivateHealthFunds)
    cmbHealthFund->addItem(QString::fromStdString(fund.Code + " - " + fund.Name),
                           QString::fromStdString(fund.Code));
  // Adding the first item to an empty combo selects it, so the selection is taken back; otherwise
  // the first fund would look chosen.
  cmbHealthFund->setCurrentIndex(-1);
}

// Mirrors the two forms ExecuteOK stores. A universal ID means a listed fund and is looked up
// through the code kept as item data; a code not in the list gives -1 and an empty field. Without
// a universal ID the fund was typed, and its name goes back as plain text.
void TfrmAddCXHealthFund::SelectFromList() {
  TRef<IHL7HD> authority = FCXResult->GetAssigningAuthority();
  const std::string universalID = authority ? authority->GetUniversalID() : "";
  if (!universalID.empty()) {
    cmbHealthFund->setCurrentIndex(cmbHealthFund->findData(QString::fromStdString(universalID)));
  } else {
    cmbHealthFund->setCurrentIndex(-1);
    cmbHealthFund->setEditText(authority ? QString::fromStdString(authority->GetNameSpaceID())
                                         : QString());
  }
}

void TfrmAddCXHealthFund::ValidateIdentifier() {
  if (!cmbHealthFund->currentText().isEmpty()) return;
  ShowMessageBox(TMsgDlgType::mtError, kHealthFundSelectionRequired);
  SilentAbort();
}

void TfrmAddCXHealthFund::ExecuteOK() {
  // Comes first because it leaves through SilentAbort when no fund is given, before anything is
  // written to FCXResult.
  ValidateIdentifier();
  FCXResult->SetIDNumber(edIdentifier->text().toStdString());
  // A fund counts as picked only while the text is exactly one of the list's lines.
  const int picked = cmbHealthFund->findText(cmbHealthFund->currentText(), Qt::MatchExactly);
  TRef<IHL7HD> authority = FCXResult->GetAssigningAuthority();
  // With the row "A1 - First Fund", typing just "First Fund" finds no match: the text becomes the
  // namespace ID and the universal ID stays empty. Emptying the ID and its type matters, since a
  // code left from a previously picked fund would win in SelectFromList.
  if (picked < 0) {
    authority->SetNameSpaceID(cmbHealthFund->currentText().toStdString());
    authority->SetUniversalID("");
    authority->SetUniversalIDType("");
  } else {
    const THealthFund& fund = FPrivateHealthFunds[static_cast<std::size_t>(picked)];
    authority->SetNameSpaceID(fund.Name);
    authority->SetUniversalID(fund.Code);
    authority->SetUniversalIDType("L");
  }
  FCXResult->SetCheckDigit("");
  FCXResult->SetCheckDigitSchemeCode("");
  FCXResult->SetIdentifierTypeCode(kHealthFundMembershipType);
  TRef<IHL7HD> facility = FCXResult->GetAssigningFacility();
  facility->SetNameSpaceID("");
  facility->SetUniversalID("");
  facility->SetUniversalIDType("");
}

bool TfrmAddCXHealthFund::AddCX(TRef<IHL7CX>& cx) {
  // The new identifier is in `cx` before the dialog opens and stays there after Cancel, so only
  // the return value tells whether it was confirmed.
  cx = MakeRef<TSpecificCX>(TCXType::cxHealthFund);
  return EditCX(cx);
}

bool TfrmAddCXHealthFund::EditCX(const TRef<IHL7CX>& cx) {
  // The dialog works on a copy, so Cancel leaves the caller's identifier as it was.
  TRef<IHL7CX> copy = MakeRef<TSpecificCX>(TCXType::cxHealthFund);
  AssignCX(cx, copy);
  auto dialog = std::make_unique<TfrmAddCXHealthFund>();
  dialog->SetupCX(copy);
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  AssignCX(copy, cx);
  return true;
}

}  // namespace halyard
