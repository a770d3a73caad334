// The "PKI Key Manager": a tree of the key ring's tokens, modules, certificates by kind,
// revocation lists and store properties, with token log-in and log-out, another key ring, delete,
// imports, exports, the default key and validation; and the "Certificate Verification Chain"
// view of a validation result. The same screens work on a server's key ring (RemotePKIKeys).
#pragma once

#include <QAbstractItemModel>
#include <QDialog>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PKI/IPKIKeys.h"
#include "PKI/PKIConfig.h"

class QAction;
class QPushButton;
class QTreeView;

namespace halyard {

class TComponent;

inline constexpr const char* kPKIKeyManagerCaption = "PKI Key Manager";
inline constexpr const char* kVerifyChainCaption = "Certificate Verification Chain";
inline constexpr const char* kDefaultKeySuffix = " (Default Key)";
inline constexpr const char* kSelfIssued = "[Self]";
inline constexpr const char* kTokensNotEnabled =
    "PKI security token usage not enabled in configuration.";
inline constexpr const char* kImportComplete = "Import complete.";
inline constexpr const char* kNoClipboardCertificate =
    "No xX509 PEM certificate on clipboard to import.";
inline constexpr const char* kImportTypeNotSupported = "Import of this file type not supported";
inline constexpr const char* kUnknownCertificateType = "Unknown certificate type selected";
inline constexpr const char* kExportPasswordTooShort =
    "Password needs to be at least 3 characeter.";
inline constexpr const char* kNoDefaultKey = "No Default Key specified!";
inline constexpr const char* kImportFilter =
    "All Key Files (*.cer,*.p12,*.crl)|*.cer;*.p12;*.crl|Certificates (*.cer)|*.cer|"
    "Certificate and Private Key (*.p12)|*.p12|Certificate Revocation Lists (*.crl)|*.crl";
inline constexpr const char* kExportFilter =
    "Public Key x509 PEM (*.cer)|*.cer|Public and Private Key (*.p12)|*.p12";
inline constexpr const char* kKeyringFilter = "PKI keyring (*.pfx)|*.pfx";

// The tree's model: ten sections, their lists fetched when first shown and kept until Refresh.
class TPKIViewModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum TSection {
    psTokens, psModules, psSigning, psEncryption, psRoot, psIntermediate, psSelfSigned, psAll,
    psCRLs, psStore, kSectionCount
  };
  // The image number of a row (the pictures are the view's).
  static constexpr int ImageRole = Qt::UserRole + 1;

  TPKIViewModel(TRef<IPKIKeys> keys, TRef<IPKIConfig> config, QObject* parent = nullptr);

  // Forgets every fetched list and builds the sections again.
  void Refresh();
  // Forgets the six certificate lists and reinitialises the rows.
  void ForgetCertificates();

  // 0 for a section, 1 for an object, 2 for a value line.
  static int Level(const QModelIndex& index);
  static int SectionOf(const QModelIndex& index);
  // The certificate of an object row under the six certificate sections; null otherwise.
  TRef<IPKICertificate> CertificateAt(const QModelIndex& index);
  // The token of an object row under "Tokens"; null otherwise.
  TRef<IPKIToken> TokenAt(const QModelIndex& index);
  TRef<IPKITokens> Tokens();
  bool TokensEnabled();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  using TLines = std::vector<std::pair<std::string, std::string>>;
  int SectionCount(int section);
  TRef<IPKICertificates> Certificates(int section);
  TRef<IPKICRLs> CRLs();
  const TLines& StoreLines();
  const TLines& ObjectLines(int section, int row);
  QVariant ObjectData(int section, int row, int column, int role);
  // A token pulled out while painting: refresh afterwards, show nothing now.
  void TokenRemoved() const;

  TRef<IPKIKeys> FPKI;
  TRef<IPKIConfig> FPKIConfig;
  std::map<int, TRef<IPKICertificates>> FCertificates;
  TRef<IPKITokens> FTokens;
  TRef<IPKIModules> FModules;
  TRef<IPKICRLs> FCRLs;
  std::optional<TLines> FStoreLines;
  std::map<std::pair<int, int>, TLines> FObjectLines;
};

class TfrmPKIView : public QDialog {
  Q_OBJECT

 public:
  // `keys` and `config` may be null: the process's PKI settings are then used, and the key ring
  // must be given later (the PKI component hands itself in).
  TfrmPKIView(QWidget* parent, TRef<IPKIKeys> keys, TRef<IPKIConfig> config);
  ~TfrmPKIView() override;

  void SetPKIConfig(const TRef<IPKIConfig>& config);
  TPKIViewModel& Model() { return *FModel; }
  QTreeView* vtvPKI = nullptr;

  QAction* actLogin = nullptr;
  QAction* actLogout = nullptr;
  QAction* actChangePassword = nullptr;
  QAction* actOpenKeyring = nullptr;
  QAction* actDelete = nullptr;
  QAction* actImportClipboard = nullptr;
  QAction* actImportFile = nullptr;
  QAction* actImportLdap = nullptr;
  QAction* actExport = nullptr;
  QAction* actExportClipboard = nullptr;
  QAction* actSetDefault = nullptr;
  QAction* actValidate = nullptr;
  QAction* actCopy = nullptr;
  QPushButton* btnOK = nullptr;

  void Select(const QModelIndex& index);
  // Enables and shows the actions for the selection and the tokens present.
  void UpdateActions();

  void actLoginExecute();
  void actLogoutExecute();
  void actChangePasswordExecute();
  void actOpenKeyringExecute();
  void actDeleteExecute();
  void actImportClipboardExecute();
  void actImportFileExecute();
  void actImportLdapExecute();
  void actExportExecute();
  void actExportClipboardExecute();
  void actSetDefaultExecute();
  void actValidateExecute();
  void actOKExecute();
  void actCopyExecute();

 private:
  TRef<IPKICertificate> SelectedCertificate();
  // The index of a token whose connection is `connected`, chosen by the user among several;
  // -1 when there is none or the choice is cancelled.
  int ChooseToken(bool connected);
  void ExportWithPrivateKey(const TRef<IPKICertificate>& certificate, const std::string& file);
  void Refresh();

  TRef<IPKIKeys> FPKI;
  TRef<IPKIConfig> FPKIConfig;
  TPKIViewModel* FModel = nullptr;
  std::unique_ptr<TComponent> FGeometry;
  int FTokenCount = -1;
};

// The result of a validation: the certificate, its checks and four rows per check.
class TfrmCertificateVerifyChain : public QDialog {
  Q_OBJECT

 public:
  TfrmCertificateVerifyChain(const TRef<IPKICertificateVerification>& verification,
                             QWidget* parent = nullptr);
  // Shows the result modally.
  static void ShowChain(const TRef<IPKICertificateVerification>& verification);
  QTreeView* Tree = nullptr;
  static constexpr int ImageRole = Qt::UserRole + 1;
};

// The PEM text of DER certificate bytes.
std::string CertificatePEM(const std::vector<std::uint8_t>& der);

}  // namespace halyard
