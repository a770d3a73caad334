// Modal results and message boxes of the user-interface services.
#include "ui/ebDialogs.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace halyard {

std::string ApplicationTitle() {
  QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? std::string("Halyard") : name.toStdString();
}

void ShowModalMessageBox(TMsgDlgType kind, const std::string& text) {
  QMessageBox::Icon icon = kind == TMsgDlgType::mtInformation ? QMessageBox::Information
                           : kind == TMsgDlgType::mtWarning   ? QMessageBox::Warning
                                                              : QMessageBox::Critical;
  QMessageBox box(icon, QString::fromStdString(ApplicationTitle()), QString::fromStdString(text),
                  QMessageBox::Ok);
  box.exec();
}

void ProcessEventsWhileVisible(const QWidget& widget, int maxRounds) {
  for (int round = 0; round < maxRounds && widget.isVisible(); ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace halyard
