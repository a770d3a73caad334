// The start-up changeover's dialog "Quandrel Update": the problems of the failed attempts, the
// countdown to the next one and "Try again"; the behaviour is TUpgradeOnStartupLogic's.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace halyard {

class TUpgradeOnStartupLogic;

inline constexpr const char* kUpgradeOnStartupCaption = "Quandrel Update";
inline constexpr const char* kUpgradeOnStartupIssues =
    "Quandrel is attempting to upgrade.\n"
    "However the following issues were found, waiting may resolve the problem. ";
inline constexpr const char* kUpgradeOnStartupAdvice =
    "Please ensure that all other copies of the application are closed.\n\n"
    "If this message does not go away within a couple of minutes, \n"
    "please call Quandrel Help Desk. ";
inline constexpr const char* kHelpDeskTelephone = "1300 000 000";
inline constexpr const char* kUpdateInSecs = "Update will automatically retry in %d seconds.";
inline constexpr const char* kTryAgainCaption = "&Try again...";

class TfrmUpgradeOnStartup : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmUpgradeOnStartup(QWidget* parent = nullptr);

  // The program block's start-up check: true when this start was a changeover.
  static bool CheckUpgradeNow();

  // Binds the dialog to `logic` (not owned) and shows it modally.
  void ShowModalEvent(TUpgradeOnStartupLogic& logic);
  // The binding alone (tests show the dialog themselves).
  void Bind(TUpgradeOnStartupLogic& logic);

  QLabel* Label1 = nullptr;
  QPlainTextEdit* MemoProblems = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblUpdateInSecs = nullptr;
  QPushButton* btnTryAgain = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void actTryAgainExecute();
  void actTryAgainUpdate();

  TUpgradeOnStartupLogic* FLogic = nullptr;
};

}  // namespace halyard
