// The page "Client Logging": the client's log level, handed to the running log when saved, and
// the mail settings of its e-mail notification.
#pragma once

#include <string>

#include "config_ui/ClientConfigFrames.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace halyard {

inline constexpr const char* kClientLogLevels = "None,Security,Error,Info,Debug,Creation,Details";

class TClientLogSetup : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TClientLogSetup(QWidget* parent = nullptr);

  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kClientLoggingCaption; }

  QGroupBox* gbLogLevel = nullptr;
  QComboBox* cbxLogLevel = nullptr;
  QGroupBox* gbEmail = nullptr;
  QLineEdit* edSMTP = nullptr;
  QLineEdit* edAdminEMail = nullptr;
  QLineEdit* edFrom = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The log's set-up text as stored: the page has no control for it and writes it back as read.
  std::string FLogSetup;
};

}  // namespace halyard
