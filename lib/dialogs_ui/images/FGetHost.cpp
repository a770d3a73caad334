// The host entry dialog of the image-server discovery.
#include "dialogs_ui/images/FGetHost.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/SysUtils.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebString.h"

namespace halyard {

// Asks for an image server's address and port and hands them back as cleaned-up values. Execute()
// fills the fields, runs the dialog modally and returns true on OK, after which Host() and Port()
// read the fields that still hold the text. Edits in either field go through UpdateOK(), which
// decides whether OK can be pressed.
TfrmHostIP::TfrmHostIP(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Image Server");
  auto* layout = new QVBoxLayout(this);
  auto* title = new QWidget(this);
  title->setAutoFillBackground(true);
  title->setStyleSheet("background: white;");
  auto* titleLayout = new QVBoxLayout(title);
  auto* heading = new QLabel("<b>Image Server</b>", title);
  auto* prompt = NewPlainLabel("Please enter the image server's IP address and port.", title);
  titleLayout->addWidget(heading);
  titleLayout->addWidget(prompt);
  layout->addWidget(title);
  auto* form = new QFormLayout;
  FIP = new QLineEdit(this);
  FIP->setObjectName("edtIP");
  FPort = new QLineEdit(this);
  FPort->setObjectName("edtPort");
  form->addRow("IP Address:", FIP);
  form->addRow("Port:", FPort);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOK = buttons->button(QDialogButtonBox::Ok);
  FOK->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(FIP, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
  connect(FPort, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
}

// A negative port leaves the field blank, which keeps OK disabled until a number is typed; 0 is
// shown as "0". The text changes trigger UpdateOK(), so the button needs no separate update here.
void TfrmHostIP::Fill(const std::string& ipAddress, int port) {
  FIP->setText(QString::fromStdString(ipAddress));
  FPort->setText(port >= 0 ? QString::number(port) : QString());
  FIP->setFocus();
}

bool TfrmHostIP::Execute(const std::string& ipAddress, int port) {
  Fill(ipAddress, port);
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  return exec() == QDialog::Accepted;
}

std::string TfrmHostIP::Host() const {
  return RemoveSpaces(FIP->text().toStdString());
}

// Falls back to 0 when the text is no number, so " 104 " gives 104 and an empty field gives 0.
int TfrmHostIP::Port() const {
  return StrToIntDef(Trim(FPort->text().toStdString()), 0);
}

bool TfrmHostIP::OKEnabled() const {
  return FOK->isEnabled();
}

// Blanks alone do not count as input in either field. The parsed number is dropped here because
// Port() converts the text again.
void TfrmHostIP::UpdateOK() {
  int port = 0;
  const std::string portText = Trim(FPort->text().toStdString());
  FOK->setEnabled(!Trim(FIP->text().toStdString()).empty() && !portText.empty() &&
                  TryStrToInt(portText, port));
}

}  // namespace halyard
