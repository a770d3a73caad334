// Modal results, message boxes and input questions of the user-interface services.
#include "ui/ebDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "ui/PlainText.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

std::string ApplicationTitle() {
  QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? std::string("Halyard") : name.toStdString();
}

void ShowModalMessageBox(TMsgDlgType kind, const std::string& caption, const std::string& text) {
  QMessageBox::Icon icon = kind == TMsgDlgType::mtInformation ? QMessageBox::Information
                           : kind == TMsgDlgType::mtWarning   ? QMessageBox::Warning
                                                              : QMessageBox::Critical;
  // Over the dialog that asks, when one is open: a box of its own stays behind a dialog kept on
  // top ("You Must Select one user!" behind the provider list).
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  TPlainMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                       QMessageBox::Ok, owner);
  // Without a window of its own to open over (a second start's answer, "Not a PDF file"), the box
  // is kept on top: the running copy's window may be kept on top and would cover it.
  if (!owner) SetStaysOnTop(box, true);
  BelongToWindow(box, ShownOwnerWindow(owner));
  box.exec();
}

void ShowModalMessageBox(TMsgDlgType kind, const std::string& text) {
  ShowModalMessageBox(kind, ApplicationTitle(), text);
}

bool ShowModalInputQuery(const std::string& title, const std::string& prompt, std::string& text) {
  bool accepted = false;
  const QString answer = QInputDialog::getText(
      DialogOwnerWindow(), QString::fromStdString(title),
      AsPlainText(QString::fromStdString(prompt)), QLineEdit::Normal,
      QString::fromStdString(text), &accepted);
  if (!accepted) return false;
  text = answer.toStdString();
  return true;
}

void ProcessEventsWhileVisible(const QWidget& widget, int maxRounds) {
  for (int round = 0; round < maxRounds && widget.isVisible(); ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace halyard
