// "Image Server": the address and port of an image server typed by hand when none answered.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace halyard {

class TfrmHostIP : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmHostIP(QWidget* parent = nullptr);

  // Shows `ipAddress` and, when 0 or more, `port`; true when closed with OK.
  bool Execute(const std::string& ipAddress, int port);
  void Fill(const std::string& ipAddress, int port);
  // The address without any blank.
  std::string Host() const;
  // The trimmed port text as a number.
  int Port() const;
  bool OKEnabled() const;
  QLineEdit* IPEdit() const { return FIP; }
  QLineEdit* PortEdit() const { return FPort; }
  QPushButton* OKButton() const { return FOK; }

 private:
  void UpdateOK();

  QLineEdit* FIP = nullptr;
  QLineEdit* FPort = nullptr;
  QPushButton* FOK = nullptr;
};

}  // namespace halyard
