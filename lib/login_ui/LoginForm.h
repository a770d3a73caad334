// The "Login" dialog: user name and password, each attempt judged by the validation procedure
// the log-in service hands over, a limited number of attempts and a caps-lock warning.
#pragma once

#include <QDialog>
#include <string>

#include "core/UserMessages.h"
#include "login/LoginDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace halyard {

inline constexpr const char* kLoginCaption = "Login";
inline constexpr const char* kInvalidLogin = "Invalid Login";
inline constexpr const char* kCapsLockWarning = "Caps lock is on";

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TfrmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogin(QWidget* parent = nullptr);

  int Retries = 0;
  TValidationProc Validation;

  TEditCharCase UsernameCharCase() const { return FCharCase; }
  void SetUsernameCharCase(TEditCharCase value);

  // The OK button's action: judges the attempt, closes accepted, or tells why not.
  void ebButton1Click();
  // The timer's action: shows the caps-lock warning exactly while Caps Lock is on.
  void Timer1Timer();

  QLineEdit* Edit1() const { return FEdit1; }
  QLineEdit* Edit2() const { return FEdit2; }
  QLabel* lblCapsWarning() const { return FlblCapsWarning; }
  QPushButton* ebButton1() const { return FebButton1; }
  QPushButton* ebButton2() const { return FebButton2; }

 private:
  void ApplyCharCase(const QString& text);
  // A beep and the message box, with the form out of the always-on-top style meanwhile.
  void ShowBelowOnTop(TMsgDlgType kind, const std::string& text);

  QLabel* FLabel1;
  QLabel* FLabel2;
  QLineEdit* FEdit1;
  QLineEdit* FEdit2;
  QLabel* FlblCapsWarning;
  QPushButton* FebButton1;
  QPushButton* FebButton2;
  QTimer* FTimer1;
  TEditCharCase FCharCase = TEditCharCase::ecUpperCase;
};

// The dialog as the log-in service runs it: raises Exception "Not logged in!" off the main
// thread; false unless the dialog closed accepted, then the name and password as typed.
bool ExecuteQtLoginDialog(const TValidationProc& validation, int attempts, std::string& username,
                          std::string& password);

}  // namespace halyard
