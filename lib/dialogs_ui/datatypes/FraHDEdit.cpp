#include "dialogs_ui/datatypes/FraHDEdit.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>

#include "collections/HDValue.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "dialogs_ui/lookups/FHDLookup.h"
#include "dialogs_ui/lookups/HL7HDLookup.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilMessages.h"
#include "ui/ClientErrHnd.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

constexpr const char* kHDEditCharacterSet = "ASCII";
constexpr const char* kGUIDType = "GUID";

}  // namespace

TFrHDEdit::TFrHDEdit(QWidget* parent) : QWidget(parent) {
  auto* form = new QFormLayout(this);
  form->setContentsMargins(8, 8, 8, 8);
  edNamespaceID = new QLineEdit(this);
  edNamespaceID->setObjectName(QStringLiteral("edNamespaceID"));
  cbxUniversalIDType = new THL7LookupComboBox(this);
  cbxUniversalIDType->setObjectName(QStringLiteral("cbxUniversalIDType"));
  cbxUniversalIDType->SetAllowBlankItem(true);
  cbxUniversalIDType->setEditable(false);
  cbxUniversalIDType->SetHL7Table(kUniversalIDTypeTable);
  edUniversalID = new QLineEdit(this);
  edUniversalID->setObjectName(QStringLiteral("edUniversalID"));
  form->addRow(QStringLiteral("&Namespace ID"), edNamespaceID);
  form->addRow(QStringLiteral("Universal Type &Code"), cbxUniversalIDType);
  form->addRow(QStringLiteral("&Universal ID"), edUniversalID);

  actLookupHD = new QAction(QStringLiteral("Lookup HD"), this);
  actLookupHD->setObjectName(QStringLiteral("actLookupHD"));
  actLookupHD->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
  connect(actLookupHD, &QAction::triggered, this, [this] { LookupHD(); });
  actNewGUID = new QAction(QStringLiteral("New &GUID"), this);
  actNewGUID->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  actNewGUID->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(actNewGUID, &QAction::triggered, this, [this] { NewGUID(); });
  actMyAssigningAuthority = new QAction(QStringLiteral("My Assigning &Authority"), this);
  connect(actMyAssigningAuthority, &QAction::triggered, this, [this] { ShowOwnHD(true); });
  actMyAssigningFacility = new QAction(QStringLiteral("My Assigning &Facility"), this);
  connect(actMyAssigningFacility, &QAction::triggered, this, [this] { ShowOwnHD(false); });
  addAction(actNewGUID);

  FPopupMenu = new QMenu(this);
  FPopupMenu->addAction(actNewGUID);
  FPopupMenu->addAction(actMyAssigningAuthority);
  FPopupMenu->addAction(actMyAssigningFacility);
  for (QWidget* owner : {static_cast<QWidget*>(this), static_cast<QWidget*>(edUniversalID)}) {
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this,
            [this, owner](const QPoint& at) { FPopupMenu->popup(owner->mapToGlobal(at)); });
  }

  ErrorHandler = new TRzErrorHandler(this);
  ErrorHandler->SetOKCaption(QStringLiteral("OK"));
  ErrorHandler->SetCancelCaption(QStringLiteral("Cancel"));
  ErrorHandler->SetProceedCaption(QStringLiteral("Proceed"));
  FHDLookup = new THL7HDLookup(this);

  connect(edNamespaceID, &QLineEdit::textChanged, this, [this] { DoChange(); });
  connect(edUniversalID, &QLineEdit::textChanged, this, [this] { DoChange(); });
  connect(cbxUniversalIDType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) {
      FUnlistedType.clear();
      cbxUniversalIDType->setPlaceholderText(QString());
    }
    DoChange();
  });
  setFocusProxy(edNamespaceID);
}

TFrHDEdit::~TFrHDEdit() = default;

void TFrHDEdit::DoChange() {
  emit Changed();
  if (FOnChange) FOnChange(this);
}

void TFrHDEdit::ReadFromHD(const TRef<IHL7HD>& hd) {
  const std::string type = hd ? hd->GetUniversalIDType() : std::string();
  edUniversalID->setText(hd ? QString::fromStdString(hd->GetUniversalID()) : QString());
  edNamespaceID->setText(hd ? QString::fromStdString(hd->GetNameSpaceID()) : QString());
  if (hd)
    cbxUniversalIDType->SetHL7Code(type);
  else
    cbxUniversalIDType->setCurrentIndex(-1);
  const bool unlisted = !type.empty() && cbxUniversalIDType->currentIndex() < 0;
  FUnlistedType = unlisted ? type : std::string();
  cbxUniversalIDType->setPlaceholderText(unlisted ? QString::fromStdString(type) : QString());
}

std::string TFrHDEdit::TypeCode() {
  if (cbxUniversalIDType->currentIndex() < 0 && !FUnlistedType.empty()) return FUnlistedType;
  return cbxUniversalIDType->HL7Code();
}

void TFrHDEdit::WriteToHD(const TRef<IHL7HD>& hd) {
  HALYARD_ASSERT(hd, kHDWriteToNil);
  hd->SetNameSpaceID(edNamespaceID->text().toStdString());
  hd->SetUniversalID(edUniversalID->text().toStdString());
  hd->SetUniversalIDType(TypeCode());
}

void TFrHDEdit::Clear() {
  ReadFromHD(nullptr);
}

void TFrHDEdit::AddValidationEntries(TebErrorHandler& errorHandler) {
  const std::string nameSpaceID = edNamespaceID->text().toStdString();
  const std::string universalID = edUniversalID->text().toStdString();
  const std::string typeCode = TypeCode();
  if (HasCharsOutsideCharacterSet(nameSpaceID, kHDEditCharacterSet))
    errorHandler.Add(kHDNamespaceOutsideASCII, etValidation);
  if (HasCharsOutsideCharacterSet(universalID, kHDEditCharacterSet))
    errorHandler.Add(kHDUniversalIDOutsideASCII, etValidation);
  if (Trim(nameSpaceID).empty()) errorHandler.Add(kHDNamespaceUsuallyAssigned, etWarning);
  const bool noUniversalID = Trim(universalID).empty();
  const bool noTypeCode = Trim(typeCode).empty();
  if (noUniversalID != noTypeCode) errorHandler.Add(kHDUniversalIDPair, etValidation);
}

void TFrHDEdit::Validate() {
  ErrorHandler->Clear();
  AddValidationEntries(*ErrorHandler);
  if (!ErrorHandler->CanProceed()) throw EAbort("");
}

std::string TFrHDEdit::AsText() {
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
  WriteToHD(hd);
  return HDToText(hd);
}

void TFrHDEdit::SetAllowButtons(bool value) {
  if (value == FAllowButtons) return;
  FAllowButtons = value;
  if (value)
    edNamespaceID->addAction(actLookupHD, QLineEdit::TrailingPosition);
  else
    edNamespaceID->removeAction(actLookupHD);
}

void TFrHDEdit::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  edNamespaceID->setReadOnly(value);
  edUniversalID->setReadOnly(value);
  // A drop-down list has no read-only state of its own: it takes no input instead.
  cbxUniversalIDType->setAttribute(Qt::WA_TransparentForMouseEvents, value);
  cbxUniversalIDType->setFocusPolicy(value ? Qt::NoFocus : Qt::StrongFocus);
  actLookupHD->setEnabled(!value);
  actNewGUID->setEnabled(!value);
  actMyAssigningAuthority->setEnabled(!value);
  actMyAssigningFacility->setEnabled(!value);
}

void TFrHDEdit::SetShowMyAssigningAuthority(bool value) {
  FShowMyAssigningAuthority = value;
  actMyAssigningAuthority->setVisible(value);
}

void TFrHDEdit::SetShowMyAssigningFacility(bool value) {
  FShowMyAssigningFacility = value;
  actMyAssigningFacility->setVisible(value);
}

void TFrHDEdit::SetEnableControls(bool value) {
  fEnableCtrls = value;
  edNamespaceID->setEnabled(value);
  cbxUniversalIDType->setEnabled(value);
  edUniversalID->setEnabled(value);
}

void TFrHDEdit::LookupHD() {
  if (FHDLookup->Execute(edNamespaceID->text().toStdString(), kDefaultHDLookupServer))
    ReadFromHD(FHDLookup->Result());
}

void TFrHDEdit::NewGUID() {
  edUniversalID->setText(QString::fromStdString(NewGUIDText()));
  cbxUniversalIDType->SetHL7Code(kGUIDType);
}

void TFrHDEdit::ShowOwnHD(bool authority) {
  TRef<IHL7RegistrarServices> services = Supports<IHL7RegistrarServices>(HL7Registrar());
  if (!services) return;
  ReadFromHD(authority ? services->MyAssigningAuthority() : services->MyAssigningFacility());
}

}  // namespace halyard
