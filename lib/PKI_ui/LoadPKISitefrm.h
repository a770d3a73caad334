// "Load HESA certificates": the site's signing and encryption certificate files (PKCS#12, one
// password for both) loaded into the attached server through its signing service, or into the
// local key ring; then the local default key is chosen.
#pragma once

#include <QDialog>
#include <string>

#include "PKI/IPKIKeys.h"
#include "PKI/PKIConfig.h"
#include "PKI/RemotePKISigner.h"

class QAction;
class QLineEdit;
class QPushButton;

namespace halyard {

inline constexpr const char* kLoadPKISiteCaption = "Load HESA certificates";
inline constexpr const char* kSameSiteCertificate =
    "The files selected are the same certificate. \r\nPlease choose a separate file for an "
    "encryption certificate, and signing certificate.";
inline constexpr const char* kSiteFilesImported = "Files imported";
inline constexpr const char* kSelectDefaultKey = "Select default Key";

class TfrmLoadPKISite : public QDialog {
  Q_OBJECT

 public:
  // `remote` may be null: the files then go into `localKeys` (the local PKI component), whose key
  // list also gives the default key; `config` takes the default key name.
  TfrmLoadPKISite(const TRef<IRemotePKISigner>& remote, const TRef<IPKIKeys>& localKeys,
                  const TRef<IPKIConfig>& config, QWidget* parent = nullptr);
  ~TfrmLoadPKISite() override;

  // Shows the form modally; true when it closed with OK.
  static bool Execute(const TRef<IRemotePKISigner>& remote, const TRef<IPKIKeys>& localKeys,
                      const TRef<IPKIConfig>& config);

  QLineEdit* edSigning = nullptr;
  QLineEdit* edEncryption = nullptr;
  QLineEdit* edPassword = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // The folder the file dialog opens in.
  const std::string& InitialFolder() const { return FInitialFolder; }
  // The OK action: imports and closes, or shows why not and stays open.
  void actOKExecute();
  // Enables OK while a password and at least one file name are given.
  void UpdateActions();

 private:
  void ChooseFile(QLineEdit* edit);

  TRef<IRemotePKISigner> FRemotePKI;
  TRef<IPKIKeys> FLocalKeys;
  TRef<IPKIConfig> FConfig;
  std::string FInitialFolder;
};

}  // namespace halyard
