#include "dialogs_ui/providers/FXCNAdvanced.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FraHDEdit.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

namespace {

TFrHDEdit* NewOwnHDFrame(QWidget* parent) {
  auto* frame = new TFrHDEdit(parent);
  frame->SetShowMyAssigningAuthority(true);
  frame->SetShowMyAssigningFacility(true);
  return frame;
}

QGroupBox* NewGroup(const char* caption, QWidget* parent, QWidget* content) {
  auto* group = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(content);
  return group;
}

}  // namespace

TfrmXCNAdvanced::TfrmXCNAdvanced(QWidget* parent) : QDialog(parent) {
  setObjectName("frmXCNAdvanced");
  setWindowTitle(kXCNAdvancedCaption);
  FErrorHandler = new TRzErrorHandler(this);

  auto* coding = new QWidget(this);
  edIdentifierTypeCode = new QLineEdit(coding);
  edSourceTable = new QLineEdit(coding);
  edIdentifierTypeCode->setObjectName("edIdentifierTypeCode");
  edSourceTable->setObjectName("edSourceTable");
  auto* codingForm = new QFormLayout(coding);
  codingForm->setContentsMargins(0, 0, 0, 0);
  codingForm->addRow("Identifier Type Code", edIdentifierTypeCode);
  codingForm->addRow("Source table", edSourceTable);
  FHDAuthority = NewOwnHDFrame(this);
  FHDFacility = NewOwnHDFrame(this);
  FHDAuthority->setObjectName("FHDAuthority");
  FHDFacility->setObjectName("FHDFacility");
  ebButtons1 = NewOKCancelPanel(this, [this] { OKClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewGroup("Coding", this, coding));
  layout->addWidget(NewGroup("Assigning Authority", this, FHDAuthority));
  layout->addWidget(NewGroup("Assigning Facility", this, FHDFacility));
  layout->addStretch(1);
  layout->addWidget(ebButtons1);
  setMinimumSize(382, 338);
}

TfrmXCNAdvanced::~TfrmXCNAdvanced() = default;

void TfrmXCNAdvanced::ReadCoding(const std::string& identifierTypeCode,
                                 const std::string& sourceTable, const TRef<IHL7HD>& authority,
                                 const TRef<IHL7HD>& facility) {
  edIdentifierTypeCode->setText(QString::fromStdString(identifierTypeCode));
  edSourceTable->setText(QString::fromStdString(sourceTable));
  FHDAuthority->ReadFromHD(authority);
  FHDFacility->ReadFromHD(facility);
}

void TfrmXCNAdvanced::WriteCoding(std::string& identifierTypeCode, std::string& sourceTable,
                                  const TRef<IHL7HD>& authority, const TRef<IHL7HD>& facility) {
  identifierTypeCode = edIdentifierTypeCode->text().toStdString();
  sourceTable = edSourceTable->text().toStdString();
  FHDAuthority->WriteToHD(authority);
  FHDFacility->WriteToHD(facility);
}

void TfrmXCNAdvanced::OKClick() {
  FErrorHandler->Clear();
  FHDAuthority->AddValidationEntries(*FErrorHandler);
  FHDFacility->AddValidationEntries(*FErrorHandler);
  if (FErrorHandler->CanProceed()) accept();
}

void TfrmXCNAdvanced::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

}  // namespace halyard
