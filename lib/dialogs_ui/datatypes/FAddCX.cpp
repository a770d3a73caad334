/*
 * Edits one HL7 CX identifier in a modal dialog, working on a private TSpecificCX that reaches the
 * caller only after OK. AddCX and EditCX build the dialog, fill that working object, and let
 * PrepareFor load it into the fields. The OK button goes through OKClick and the actOK action to
 * ExecuteOK, which checks the text, writes the fields back and accepts. FCXResult must be set
 * before PrepareFor runs, because the fields are read from it. FViewMode decides whether the
 * identifier is checked at all and whether the details panel can be folded away.
 */
#include "dialogs_ui/datatypes/FAddCX.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "Ldap/LdapObjects.h"
#include "Ldap_ui/LdapLookup.h"
#include "collections/HDValue.h"
#include "controls_ui/DImages.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebButtons.h"
#include "core/UserMessages.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Positions in two different image lists: the first two index Images(), the third GLIFSmallN(), so
// the numbers are not interchangeable.
constexpr int kDetailsShownGlyph = 38;
constexpr int kDetailsHiddenGlyph = 37;
constexpr int kPKIGlyph = 24;

bool IsPKIKind(TCXType cxType) {
  return cxType == TCXType::cxPKIKeyName || cxType == TCXType::cxPKIFacilityKey;
}

}  // namespace

TfrmAddCX::TfrmAddCX(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAddCX");
  setWindowTitle("Identifier");
  pnlTop = new QWidget(this);
  lbIdentifier = NewPlainLabel("Identifier", pnlTop);
  edIdentifier = new THL7Edit(pnlTop);
  edIdentifier->setObjectName("edIdentifier");
  lbType = NewPlainLabel("Identifier Type", pnlTop);
  lblIdentifierType = NewPlainLabel(pnlTop);
  lblIdentifierType->setTextFormat(Qt::PlainText);
  lblIdentifierType->setObjectName("lblIdentifierType");
  tbPKI = new QToolButton(pnlTop);
  tbPKI->setVisible(false);
  auto* top = new QGridLayout(pnlTop);
  top->addWidget(lbIdentifier, 0, 0);
  top->addWidget(edIdentifier, 0, 1);
  top->addWidget(tbPKI, 0, 2);
  top->addWidget(lbType, 1, 0);
  top->addWidget(lblIdentifierType, 1, 1, 1, 2);
  // Identifiers are upper case.
  connect(edIdentifier, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited fires for the user's typing but not for setText, so the replacement below does
    // not call this handler again, and text set from code keeps its case.
    const QString upper = text.toUpper();
    if (upper == text) return;
    // setText moves the cursor to the end. Without restoring it, a letter typed in the middle of
    // the identifier would throw the user out of position.
    const int cursor = edIdentifier->cursorPosition();
    edIdentifier->setText(upper);
    edIdentifier->setCursorPosition(cursor);
  });

  pnlDetails = new QWidget(this);
  lbIdentifierType = NewPlainLabel("Identifier type", pnlDetails);
  lbIdentifierType->setTextFormat(Qt::PlainText);
  edIdentifierType = new TDataTypeCodeCombo(pnlDetails, 203);
  edIdentifierType->setObjectName("edIdentifierType");
  edIdentifierType->SetAllowDuplicates(true);
  auto* authority = new QGroupBox("Assigning Authority", pnlDetails);
  FAA = new TFrHDEdit(authority);
  FAA->SetShowMyAssigningFacility(false);
  (new QVBoxLayout(authority))->addWidget(FAA);
  auto* facility = new QGroupBox("Assigning Facility", pnlDetails);
  FAF = new TFrHDEdit(facility);
  FAF->SetShowMyAssigningAuthority(false);
  (new QVBoxLayout(facility))->addWidget(FAF);
  auto* details = new QGridLayout(pnlDetails);
  details->addWidget(lbIdentifierType, 0, 0);
  details->addWidget(edIdentifierType, 0, 1);
  details->addWidget(authority, 1, 0, 1, 2);
  details->addWidget(facility, 2, 0, 1, 2);

  actOK = new QAction("&OK", this);
  connect(actOK, &QAction::triggered, this, [this] { ExecuteOK(); });
  actLDAPLookup = new QAction(this);
  connect(actLDAPLookup, &QAction::triggered, this, [this] { LDAPLookup(); });
  tbPKI->setDefaultAction(actLDAPLookup);
  // textChanged, unlike textEdited, also fires for setText, so OK follows text loaded by
  // PrepareFor or LDAPLookup as well as typing.
  connect(edIdentifier, &QLineEdit::textChanged, this, [this] { UpdateOK(); });

  ebButtons1 = NewOKCancelPanel(this, [this] { OKClick(); });
  btnDetails = new QPushButton("Details", this);
  btnDetails->setObjectName("btnDetails");
  connect(btnDetails, &QPushButton::clicked, this, [this] { ToggleDetails(); });
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(btnDetails);
  bottom->addWidget(ebButtons1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlTop);
  layout->addWidget(pnlDetails, 1);
  layout->addLayout(bottom);
  setMinimumWidth(380);
  UpdateOK();
}

bool TfrmAddCX::DetailsShown() const {
  return FDetails;
}

void TfrmAddCX::ToggleDetails() {
  // Editor mode pins the details open, since its top panel and Details button are hidden. In
  // normal mode each call flips the state: FDetails starts true, so the call from PrepareFor turns
  // it false and the dialog opens folded. A second setup of the same dialog would unfold it again.
  FDetails = FViewMode == TfrmAddCXViewMode::acxEditor ? true : !FDetails;
  pnlDetails->setVisible(FDetails);
  btnDetails->setText(FDetails ? "Simple" : "Details");
  btnDetails->setIcon(
      ImageListIcon(ImagesDM().Images(), FDetails ? kDetailsShownGlyph : kDetailsHiddenGlyph));
  adjustSize();
}

void TfrmAddCX::SetViewMode(TfrmAddCXViewMode value) {
  // Setting the current mode again must do nothing, because the ToggleDetails call below would
  // otherwise flip the panel in normal mode.
  if (value == FViewMode) return;
  FViewMode = value;
  const bool normal = value == TfrmAddCXViewMode::acxNormal;
  pnlTop->setVisible(normal);
  btnDetails->setVisible(normal);
  ToggleDetails();
  UpdateOK();
}

// Loads FCXResult into the fields, so SetupCX or SetupExistingCX must have created it first. For
// the two PKI kinds the kind's description moves from the details panel to the top panel, and the
// lookup button appears.
void TfrmAddCX::PrepareFor(TCXType cxType) {
  FAA->ReadFromHD(FCXResult->GetAssigningAuthority());
  FAF->ReadFromHD(FCXResult->GetAssigningFacility());
  edIdentifierType->ShowCode(FCXResult->GetIdentifierTypeCode());
  const std::string description = CXTypeToDescription(cxType);
  lbIdentifierType->setText(QString::fromStdString("Identifier type (" + description + ")"));
  edIdentifier->setText(QString::fromStdString(FCXResult->GetIDNumber()));
  if (IsPKIKind(cxType)) {
    lbIdentifierType->setVisible(false);
    lblIdentifierType->setText(QString::fromStdString(description));
    edIdentifier->setFixedWidth(321);
    tbPKI->setVisible(true);
    actLDAPLookup->setIcon(ImageListIcon(ImagesDM().GLIFSmallN(), kPKIGlyph));
  }
  FCXType = cxType;
  ToggleDetails();
}

void TfrmAddCX::SetupCX(TCXType cxType) {
  FCXResult = MakeRef<TSpecificCX>(cxType);
  PrepareFor(cxType);
}

// Copies `cx` into a fresh object of the given kind, so edits stay away from the caller's
// identifier until EditCX assigns them back.
void TfrmAddCX::SetupExistingCX(TCXType cxType, const TRef<IHL7CX>& cx) {
  FCXResult = MakeRef<TSpecificCX>(cxType);
  AssignCX(cx, FCXResult);
  PrepareFor(cxType);
  if (IsPKIKind(cxType)) {
    lblIdentifierType->setVisible(false);
    // Must follow PrepareFor, which puts the description into lblIdentifierType for PKI kinds. The
    // caption takes that text over, and the separate label is hidden.
    lbType->setText(lblIdentifierType->text());
  }
}

void TfrmAddCX::UpdateOK() {
  // In editor mode the identifier field is hidden, so an empty identifier must not block OK there.
  actOK->setEnabled(!edIdentifier->text().isEmpty() || FViewMode == TfrmAddCXViewMode::acxEditor);
}

void TfrmAddCX::OKClick() {
  UpdateOK();
  // Triggering a disabled action does nothing, so the state is tested here to give the user a
  // message instead of a dead button.
  if (actOK->isEnabled())
    actOK->trigger();
  else
    ShowMessageBox(TMsgDlgType::mtError, kIdentifierIsInvalid);
}

// Nothing is written to FCXResult until the check has passed, so a refused identifier leaves both
// the dialog open and the working object unchanged. Editor mode skips the check, as the user
// cannot see or correct the identifier there.
void TfrmAddCX::ExecuteOK() {
  std::string text = edIdentifier->text().toStdString();
  std::string message;
  if (FViewMode != TfrmAddCXViewMode::acxEditor &&
      !ValidateCXTypeIdentifier(FCXType, text, message)) {
    ShowMessageBox(TMsgDlgType::mtError, message);
    return;
  }
  // This comes after the check, which therefore sees the text as typed, and it applies in editor
  // mode too. The field is updated so that it shows what gets stored.
  if (FCXType == TCXType::cxMedicare) {
    text = NumericCharsOnly(text);
    edIdentifier->setText(QString::fromStdString(text));
  }
  FAA->WriteToHD(FCXResult->GetAssigningAuthority());
  FAF->WriteToHD(FCXResult->GetAssigningFacility());
  FCXResult->SetIdentifierTypeCode(edIdentifierType->Code());
  FCXResult->SetIDNumber(text);
  accept();
}

void TfrmAddCX::LDAPLookup() {
  TLdapLookup lookup;
  // A cancelled lookup and one that ends without a result both leave the identifier as it was.
  if (!lookup.Execute() || !lookup.QueryResult()) return;
  edIdentifier->setText(QString::fromStdString(lookup.QueryResult()->GetAttributeValue("CN", 0)));
}

void TfrmAddCX::keyPressEvent(QKeyEvent* event) {
  // The button panel gets the key first; what it does not handle falls through to QDialog's own
  // handling.
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

void TfrmAddCX::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edIdentifier->setFocus();
}

bool TfrmAddCX::AddCX(TCXType cxType, TRef<IHL7CX>& cx, TfrmAddCXViewMode viewMode) {
  // Clearing `cx` first means that the caller holds null after Cancel, not an older identifier.
  cx = nullptr;
  auto dialog = std::make_unique<TfrmAddCX>();
  dialog->SetViewMode(viewMode);
  dialog->SetupCX(cxType);
  // PrepareFor fills this label for PKI kinds only, so the description is set here for the others.
  dialog->lblIdentifierType->setText(QString::fromStdString(CXTypeToDescription(cxType)));
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  // Hands over the working object itself, not a copy; the reference keeps it alive after the
  // dialog is destroyed.
  cx = dialog->FCXResult;
  return true;
}

// `cx` must not be null. The dialog stays in normal mode, so the identifier is checked, and OK
// assigns the result into the same object, which other holders of `cx` then see changed.
bool TfrmAddCX::EditCX(TCXType cxType, const TRef<IHL7CX>& cx) {
  auto dialog = std::make_unique<TfrmAddCX>();
  dialog->SetupExistingCX(cxType, cx);
  dialog->lblIdentifierType->setText(QString::fromStdString(CXTypeToDescription(cxType)));
  dialog->edIdentifier->setText(QString::fromStdString(cx->GetIDNumber()));
  BelongToWindow(*dialog, DialogOwnerWindow());
  if (dialog->exec() != QDialog::Accepted) return false;
  AssignCX(dialog->FCXResult, cx);
  return true;
}

}  // namespace halyard
