#include "config_ui/fraHalyardPIDIdentifyFacilityHD.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "collections/HDValue.h"
#include "config/GeneralConfig.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"

namespace halyard {

THalyardSendingPIDIdentifier::THalyardSendingPIDIdentifier(QWidget* parent)
    : TClientConfigFrame(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral(" &Practice Identifier "), this);
  box->setObjectName(QStringLiteral("gbPracticeIdentifier"));
  auto* form = new QFormLayout(box);
  auto edit = [this, box, form](const char* name, const char* label) {
    auto* e = new QLineEdit(box);
    e->setObjectName(QString::fromLatin1(name));
    form->addRow(AsPlainText(QString::fromLatin1(label)), e);
    connect(e, &QLineEdit::textChanged, this, [this] { SetEdited(true); });
    return e;
  };
  edNamespaceID = edit("edNamespaceID", "NameSpace ID");
  edUniversalID = edit("edUniversalID", "Universal ID");
  edUniversalIDType = edit("edUniversalIDType", "Universal ID Type");
  layout->addWidget(box);
  layout->addStretch(1);

  RzErrorHandler = new TRzErrorHandler(this);
  RzErrorHandler->SetCaption(QStringLiteral("Validation Error"));
}

void THalyardSendingPIDIdentifier::Load() {
  TRef<IHL7HD> hd = Config()->GeneralConfig()->GetHalyardPID_EnitityIdentifierHD();
  edNamespaceID->setText(hd ? QString::fromStdString(hd->GetNameSpaceID()) : QString());
  edUniversalID->setText(hd ? QString::fromStdString(hd->GetUniversalID()) : QString());
  edUniversalIDType->setText(hd ? QString::fromStdString(hd->GetUniversalIDType()) : QString());
  SetEdited(false);
}

void THalyardSendingPIDIdentifier::Validate() {
  RzErrorHandler->Clear();
  const std::string universalID = edUniversalID->text().toStdString();
  const std::string universalIDType = edUniversalIDType->text().toStdString();
  if (Trim(edNamespaceID->text().toStdString()).empty())
    RzErrorHandler->Add(kFacilityNamespaceRequired, etValidation);
  // A blank counts as text in the edit that is given, not in the one that is missing.
  if (!universalID.empty() && Trim(universalIDType).empty()) {
    RzErrorHandler->Add(kFacilityUniversalIDPair, etValidation);
  } else if (!universalIDType.empty() && Trim(universalID).empty()) {
    RzErrorHandler->Add(kFacilityUniversalIDPair, etValidation);
  }
  if (!RzErrorHandler->CanProceed()) throw EAbort("");
}

void THalyardSendingPIDIdentifier::Save() {
  if (!Edited()) return;
  Validate();
  Config()->GeneralConfig()->SetHalyardPID_EnitityIdentifierHD(
      MakeRef<TDefaultHD>(edNamespaceID->text().toStdString(), edUniversalID->text().toStdString(),
                          edUniversalIDType->text().toStdString()));
  SetEdited(false);
}

}  // namespace halyard
