// The PKI frames of the configuration editor: "PKI Setup" (key-ring file, signing of reports and
// referrals, signing scheme, default hash, the key manager, the directory refresh and the
// options) and "PKI Options" (the certificate-checking allowances). Both edit the settings and
// key ring of the frame's framework: the local ones for the process framework, a server's
// through its connection for any other.
#pragma once

#include <string>

#include "PKI/IPKIKeys.h"
#include "PKI/PKIConfig.h"
#include "ui/ConfigurationFrame.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace halyard {

inline constexpr const char* kPKISetupFrameClass = "TFrPKISetup";
inline constexpr const char* kPKIOptionsFrameClass = "TframePKIConfigOptions";
inline constexpr const char* kPKIOptionsCaption = "PKI Options";
inline constexpr const char* kPKISetupConfigurationName = "PKI Configuration";
inline constexpr const char* kNoServerNameForFramework =
    "Unable to determine server name for framework. Non-standard framework should support "
    "IServerName.";
inline constexpr const char* kCertificatesRefreshed = " Certificates were refreshed";

class TConfigurationFramePKI : public TConfigurationFrame {
  Q_OBJECT

 public:
  using TConfigurationFrame::TConfigurationFrame;

  // The local key ring for the process framework; otherwise the key ring of the server the
  // framework names (IServerName).
  static TRef<IPKIKeys> GetPKIKeys(const TRef<IFramework>& framework);
  static TRef<IPKIConfig> GetPKIConfig(const TRef<IFramework>& framework);

  TRef<IPKIKeys> PKIKeys();
  TRef<IPKIConfig> PKIConfig();
  // Objects given in place of those of the framework.
  void SetPKIKeys(const TRef<IPKIKeys>& keys) { FPKIKeys = keys; }
  void SetPKIConfig(const TRef<IPKIConfig>& config) { FPKIConfig = config; }

 private:
  TRef<IPKIKeys> FPKIKeys;
  TRef<IPKIConfig> FPKIConfig;
};

class TframePKIConfigOptions : public TConfigurationFramePKI {
  Q_OBJECT

 public:
  explicit TframePKIConfigOptions(QWidget* parent = nullptr);
  void Load() override;
  void Save() override;
  QListWidget* chklOptions = nullptr;
};

class TFrPKISetup : public TConfigurationFramePKI {
  Q_OBJECT

 public:
  explicit TFrPKISetup(QWidget* parent = nullptr);
  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kPKISetupConfigurationName; }

  QLineEdit* edKeyring = nullptr;
  QLineEdit* edDefaultKeyName = nullptr;
  QCheckBox* cbxSign = nullptr;
  QCheckBox* cbReferrals = nullptr;
  QGroupBox* rgSigning = nullptr;
  QButtonGroup* rgSigningItems = nullptr;
  QCheckBox* cbxHash = nullptr;
  QGroupBox* rgHash = nullptr;
  QButtonGroup* rgHashItems = nullptr;
  QPushButton* btnKeyring = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnOptions = nullptr;

  // The checked item of a radio group, -1 for none; -1 unchecks all.
  static int ItemIndex(QButtonGroup* group);
  static void SetItemIndex(QButtonGroup* group, int index);

  void actEditKeyringExecute();
  void actRefreshExecute();
  void actOptionsExecute();

 private:
  void FillControls();
  void UpdateActions();
};

// Registers the two frames by class name with the configuration editor.
void RegisterPKIConfigFrames();

}  // namespace halyard
