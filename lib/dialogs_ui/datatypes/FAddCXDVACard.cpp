/*
 * Edits a DVA card as an HL7 CX identifier, turning the card's colour into an identifier type code
 * and back. The static EditCX runs the dialog on a copy and assigns it back after OK; AddCX starts
 * from a new identifier and goes the same way. EditDVACard sits on top of them, finding the card
 * in the patient's identifier list, storing the result there and refreshing the model. SetupCX
 * must run before OK can be handled, because ExecuteOK writes into the object it was given.
 */
#include "dialogs_ui/datatypes/FAddCXDVACard.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "collections/HDValue.h"
#include "controls_ui/ebButtons.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Validators.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmAddCXDVACard::TfrmAddCXDVACard(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAddCXDVACard");
  setWindowTitle("DVA Card");
  edIdentifier = new QLineEdit(this);
  edIdentifier->setObjectName("edIdentifier");
  auto* group = new QGroupBox(" DVA Card Type ", this);
  auto* radios = new QVBoxLayout(group);
  radDVACardType = new QButtonGroup(this);
  int id = 0;
  // The button ids come from the order of this list and must match TCardColour: "Orange" is
  // second, gets id 1 and so equals ccOrange. Reordering the names alone would store the wrong
  // type code.
  for (const char* colour : {"Gold", "Orange", "White"}) {
    auto* radio = new QRadioButton(colour, group);
    radios->addWidget(radio);
    radDVACardType->addButton(radio, id++);
  }
  radDVACardType->button(ccGold)->setChecked(true);
  actOK = new QAction("&OK", this);
  connect(actOK, &QAction::triggered, this, [this] { ExecuteOK(); });
  connect(edIdentifier, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
  auto* form = new QFormLayout();
  form->addRow("DVA Card number", edIdentifier);
  // With an unacceptable number OK does nothing: no message appears and the dialog stays open.
  ebButtons1 = NewOKCancelPanel(this, [this] {
    UpdateOK();
    if (actOK->isEnabled()) actOK->trigger();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(ebButtons1);
  UpdateOK();
}

void TfrmAddCXDVACard::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

void TfrmAddCXDVACard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edIdentifier->setFocus();
}

TfrmAddCXDVACard::TCardColour TfrmAddCXDVACard::CardColour() const {
  const int checked = radDVACardType->checkedId();
  // Anything other than gold or orange counts as white, including the -1 that checkedId gives when
  // no button is checked.
  return checked == ccGold ? ccGold : checked == ccOrange ? ccOrange : ccWhite;
}

void TfrmAddCXDVACard::SetCardColour(TCardColour colour) {
  radDVACardType->button(colour)->setChecked(true);
}

// Keeps a reference to `cx` and not a copy, so ExecuteOK changes the caller's object; EditCX
// passes a copy for that reason. Codes are compared without regard to case, and an empty or
// unknown code shows as white.
void TfrmAddCXDVACard::SetupCX(const TRef<IHL7CX>& cx) {
  FCXResult = cx;
  edIdentifier->setText(QString::fromStdString(cx->GetIDNumber()));
  const std::string code = cx->GetIdentifierTypeCode();
  if (SameText(code, "DVO"))
    SetCardColour(ccOrange);
  else if (SameText(code, "DVG"))
    SetCardColour(ccGold);
  else
    SetCardColour(ccWhite);
}

void TfrmAddCXDVACard::UpdateOK() {
  const std::string number = edIdentifier->text().toStdString();
  const std::size_t length = Trim(number).size();
  // The length is taken without surrounding blanks and is tested first, so a 7-character entry is
  // refused before IsValidDVANumber is asked.
  actOK->setEnabled((length == 8 || length == 9) && IsValidDVANumber(number));
}

void TfrmAddCXDVACard::ExecuteOK() {
  FCXResult->SetIDNumber(edIdentifier->text().toStdString());
  const TCardColour colour = CardColour();
  // The reverse of the mapping in SetupCX; "DVW" has no test of its own there and comes back as
  // white through the last branch.
  FCXResult->SetIdentifierTypeCode(colour == ccGold ? "DVG" : colour == ccOrange ? "DVO" : "DVW");
  // The authority is fixed for this card, so OK replaces whatever issuer the identifier had. Check
  // digit and facility are emptied so that no values from before remain beside the new number.
  TRef<IHL7HD> authority = FCXResult->GetAssigningAuthority();
  authority->SetNameSpaceID(kDVAAuthority);
  authority->SetUniversalID(kDVAAuthorityName);
  authority->SetUniversalIDType("L");
  FCXResult->SetCheckDigit("");
  FCXResult->SetCheckDigitSchemeCode("");
  TRef<IHL7HD> facility = FCXResult->GetAssigningFacility();
  facility->SetNameSpaceID("");
  facility->SetUniversalID("");
  facility->SetUniversalIDType("");
  accept();
}

bool TfrmAddCXDVACard::AddCX(TRef<IHL7CX>& cx, TCXType cxType, QWidget* asker) {
  // `cx` is replaced before the dialog opens, so after Cancel it holds a new identifier and not
  // null. Callers must go by the return value.
  cx = MakeRef<TSpecificCX>(cxType);
  return EditCX(cx, asker);
}

bool TfrmAddCXDVACard::EditCX(const TRef<IHL7CX>& cx, QWidget* asker) {
  TRef<IHL7CX> copy = MakeRef<TSpecificCX>(GetCXType(cx));
  AssignCX(cx, copy);
  auto dialog = std::make_unique<TfrmAddCXDVACard>();
  dialog->SetupCX(copy);
  BelongToWindow(*dialog, ShownOwnerWindow(asker));
  if (dialog->exec() != QDialog::Accepted) return false;
  AssignCX(copy, cx);
  return true;
}

// False covers three cases that the caller cannot tell apart: no PID, a card of another authority,
// and Cancel.
bool TfrmAddCXDVACard::EditDVACard(THL7EditingModel& model, QWidget* asker) {
  TRef<IPID> pid = model.PID();
  if (!pid) return false;
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  TCXType found = TCXType::cxNone;
  TRef<IHL7CX> card;
  // The coloured kinds are tried before the general cxDVA, and the first match wins, so one card
  // is edited even if the list holds several.
  for (TCXType kind :
       {TCXType::cxDVAGold, TCXType::cxDVAOrange, TCXType::cxDVAWhite, TCXType::cxDVA})
    if (identifiers->FindCompatibleItem(kind, card)) {
      found = kind;
      break;
    }
  const bool isNew = !card;
  if (isNew) {
    found = TCXType::cxDVAWhite;
    card = MakeRef<TSpecificCX>(found);
  }
  TRef<IHL7HD> authority = card->GetAssigningAuthority();
  // A new card passes through this test too, so adding one relies on TSpecificCX giving cxDVAWhite
  // the "AUSDVA" authority from the start.
  if (!authority || !SameText(authority->GetNameSpaceID(), kDVAAuthority)) return false;
  TRef<IHL7CX> edited = MakeRef<TSpecificCX>(found);
  AssignCX(card, edited);
  if (!EditCX(edited, asker)) return false;
  // The list is touched only after OK. An existing card is overwritten in place and keeps its
  // position; a new one is appended.
  if (isNew)
    identifiers->Add(edited);
  else
    AssignCX(edited, card);
  model.ApplyFixups();
  model.Load();
  return true;
}

}  // namespace halyard
