// The question before a background download of a new version: "%APPNAME% Update", with the
// choice to download future updates without asking.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace halyard {

class TUpgradeManager;
struct TUpgradeManagerDialogs;

inline constexpr const char* kAutoUpgradeCaption = "%APPNAME% Update";
inline constexpr const char* kAutoUpgradeQuestion =
    "An updated version of %APPNAME% is available. \r\r"
    "Do you want to download the update in the background now?  You will be notified when the "
    "download has completed.";
inline constexpr const char* kAutoUpdateInFuture =
    "In the future, automatically download updates without prompting me.";

class TFrmAutoUpgrade : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmAutoUpgrade(const std::string& appName, QWidget* parent = nullptr);

  // The inverse of the setting "PROMPT_USER": reading gives not PromptUser, writing stores it.
  static bool AutoUpdateInFuture();
  static void SetAutoUpdateInFuture(bool value);

  std::string AppName;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* AutoUpdateInFutureCheckbox = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* Button2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void btnYesClick();
};

// The manager's dialogs as the program shows them: this question and modal information boxes.
TUpgradeManagerDialogs UpgradeManagerDialogs(QWidget* parent);

}  // namespace halyard
