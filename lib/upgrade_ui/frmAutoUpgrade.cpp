// The update question, laid out by Qt's layouts in the order of its captions.
#include "upgrade_ui/frmAutoUpgrade.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"
#include "upgrade_ui/UpgradeManager.h"

namespace halyard {
namespace {

// QString::replace changes the string it is called on, so the work is done on a copy and the
// caller's text keeps its placeholder.
QString Replaced(const QString& text, const std::string& appName) {
  QString result = text;
  return result.replace(QStringLiteral("%APPNAME%"), QString::fromStdString(appName));
}

}  // namespace

TFrmAutoUpgrade::TFrmAutoUpgrade(const std::string& appName, QWidget* parent)
    : QDialog(parent), AppName(appName) {
  // The caption and the question keep "%APPNAME%" until FormShow fills them in, so the texts read
  // before the first show are still templates.
  setWindowTitle(QString::fromUtf8(kAutoUpgradeCaption));
  // Keeps the flags QDialog chose and takes away only the "?" button of the title bar.
  setWindowFlags((windowFlags() | Qt::Dialog) & ~Qt::WindowContextHelpButtonHint);
  Image1 = NewPlainLabel(this);
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(iconSize));
  Image1->setAlignment(Qt::AlignTop);
  // The question breaks its lines with single "\r" characters. Each becomes "\n", so the "\r\r"
  // after the first sentence shows as one blank line.
  Label1 = NewPlainLabel(QString::fromUtf8(kAutoUpgradeQuestion).replace('\r', '\n'), this);
  Label1->setWordWrap(true);
  AutoUpdateInFutureCheckbox = new QCheckBox(QString::fromUtf8(kAutoUpdateInFuture), this);
  // Read once, at construction; a later change of the setting does not reach an open dialog.
  AutoUpdateInFutureCheckbox->setChecked(AutoUpdateInFuture());
  btnYes = new QPushButton(QStringLiteral("Yes"), this);
  btnYes->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("No"), this);
  // The choice is stored before accept() ends the dialog, so the setting is already up to date
  // when exec returns to the caller.
  connect(btnYes, &QPushButton::clicked, this, [this] {
    btnYesClick();
    accept();
  });
  // "No" goes straight to reject, so a changed tick is dropped and the stored setting stays as it
  // was.
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  auto* text = new QVBoxLayout;
  text->addWidget(Label1);
  text->addWidget(AutoUpdateInFutureCheckbox);
  auto* top = new QHBoxLayout;
  top->addWidget(Image1);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnYes);
  buttons->addWidget(Button2);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(top);
  whole->addLayout(buttons);
  // About the width the question was written for, so it wraps into a few lines.
  Label1->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

bool TFrmAutoUpgrade::AutoUpdateInFuture() {
  return !FrameworkConfig()->UpgradeConfig()->GetPromptUser();
}

void TFrmAutoUpgrade::SetAutoUpdateInFuture(bool value) {
  FrameworkConfig()->UpgradeConfig()->SetPromptUser(!value);
}

// Runs at each show. After the first one the placeholders have been replaced by the name, so the
// texts normally stay the same.
void TFrmAutoUpgrade::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TFrmAutoUpgrade::FormShow() {
  setWindowTitle(Replaced(windowTitle(), AppName));
  Label1->setText(Replaced(Label1->text(), AppName));
}

void TFrmAutoUpgrade::btnYesClick() {
  // Writes the setting even if the tick was not touched. A ticked box ends as
  // SetPromptUser(false).
  SetAutoUpdateInFuture(AutoUpdateInFutureCheckbox->isChecked());
}

// The returned functions can be called long after this one has returned, so each carries its own
// copy of the guarded pointer and captures nothing by reference.
TUpgradeManagerDialogs UpgradeManagerDialogs(QWidget* parent) {
  TUpgradeManagerDialogs dialogs;
  // The answers open over the window that asked while it is shown; a check started from the
  // tray's menu, the main window hidden, opens them over the window in front or the screen.
  const QPointer<QWidget> asker(parent);
  // QPointer turns null when the asking widget is destroyed, so a late call hands on null and not
  // a dangling pointer.
  dialogs.AskToDownload = [asker](TUpgradeManager& manager) {
    // A new form for each question, so the box shows the setting as it is now and the title comes
    // from the manager that asks.
    TFrmAutoUpgrade form(manager.AppTitle(), ShownOwnerWindow(asker));
    return form.exec() == QDialog::Accepted;
  };
  dialogs.Information = [asker](const std::string& text) {
    // Windows line ends are reduced to "\n" so that a "\r" does not reach the label.
    TPlainMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                         QString::fromStdString(text).replace(QStringLiteral("\r\n"), "\n"),
                         QMessageBox::Ok, ShownOwnerWindow(asker));
    return box.exec() == QMessageBox::Ok;
  };
  // Differs from Information in its warning icon and in giving no answer back: the caller cannot
  // tell how the box was closed.
  dialogs.Failure = [asker](const std::string& text) {
    TPlainMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                         QString::fromStdString(text).replace(QStringLiteral("\r\n"), "\n"),
                         QMessageBox::Ok, ShownOwnerWindow(asker));
    box.exec();
  };
  return dialogs;
}

}  // namespace halyard
