/*
 * Reads up to two PKCS#12 files and imports each non-empty one with the same password, through the
 * remote signer when there is one and otherwise into the local keys. The edits drive
 * UpdateActions, which gates OK, and OK runs actOKExecute rather than closing the dialog directly.
 * After the import the default key is settled from the secret keys in the local list, whichever
 * way the files went, and the configuration is saved only when a key was chosen.
 */
#include "PKI_ui/LoadPKISitefrm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "PKI_ui/PKIDialogService.h"
#include "core/StringList.h"
#include "core/UserMessages.h"
#include "platform/SpecialFolders.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kSiteFilter = "PKI Site Certificates|*.p12";

// Returns an empty vector for a blank name or a path that is not a regular file. The error_code
// overload reports a failed file check as false instead of throwing.
std::vector<std::uint8_t> FileBytes(const std::string& fileName) {
  std::error_code error;
  if (fileName.empty() || !std::filesystem::is_regular_file(fileName, error)) return {};
  return LoadFileToBytes(fileName);
}

}  // namespace

TfrmLoadPKISite::TfrmLoadPKISite(const TRef<IRemotePKISigner>& remote,
                                 const TRef<IPKIKeys>& localKeys, const TRef<IPKIConfig>& config,
                                 QWidget* parent)
    : QDialog(parent),
      FRemotePKI(remote),
      FLocalKeys(localKeys),
      FConfig(config),
      FInitialFolder(GetMyDocumentsFolder()) {
  setWindowTitle(kLoadPKISiteCaption);
  auto* group = new QGroupBox("Load PKI Certificates", this);
  auto* form = new QFormLayout(group);
  auto fileRow = [&](QLineEdit*& edit, const char* label) {
    auto* row = new QHBoxLayout;
    edit = new QLineEdit(group);
    auto* browse = new QPushButton("...", group);
    row->addWidget(edit);
    row->addWidget(browse);
    form->addRow(label, row);
    // The click handler runs long after fileRow has returned, so it captures the pointer to the
    // edit by value.
    QLineEdit* target = edit;
    connect(browse, &QPushButton::clicked, this, [this, target] { ChooseFile(target); });
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  };
  fileRow(edSigning, "Signing Certificate File");
  fileRow(edEncryption, "Encryption Certificate File");
  edPassword = new QLineEdit(group);
  edPassword->setEchoMode(QLineEdit::Password);
  form->addRow("HIC Supplied Password", edPassword);
  connect(edPassword, &QLineEdit::textChanged, this, [this] { UpdateActions(); });

  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  btnOK->setDefault(true);
  // Not connected to accept: actOKExecute must be able to return with the form still open.
  connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // Needs btnOK. The edits connected above get no text before this point, so their handlers cannot
  // run while btnOK is still null.
  UpdateActions();
}

TfrmLoadPKISite::~TfrmLoadPKISite() = default;

bool TfrmLoadPKISite::Execute(const TRef<IRemotePKISigner>& remote,
                              const TRef<IPKIKeys>& localKeys, const TRef<IPKIConfig>& config) {
  TfrmLoadPKISite form(remote, localKeys, config);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec() == QDialog::Accepted;
}

void TfrmLoadPKISite::UpdateActions() {
  // One file is enough, but the password is required in either case.
  btnOK->setEnabled(!edPassword->text().isEmpty() &&
                    (!edSigning->text().isEmpty() || !edEncryption->text().isEmpty()));
}

void TfrmLoadPKISite::ChooseFile(QLineEdit* edit) {
  int filterIndex = 1;
  const std::string chosen = PKIDialogService()->OpenFile(
      this, {std::string(), kSiteFilter, "*.p12", FInitialFolder}, filterIndex);
  // An empty name means nothing was chosen; the edit and the folder stay as they were.
  if (chosen.empty()) return;
  edit->setText(QString::fromStdString(chosen));
  // Both browse buttons share this folder: after /certs/sign.p12 is chosen for one edit, the
  // dialog for the other opens in /certs.
  FInitialFolder = std::filesystem::path(chosen).parent_path().string();
}

void TfrmLoadPKISite::actOKExecute() {
  TRef<IInterface> wait = AutoWaitCursor();
  const std::vector<std::uint8_t> signing = FileBytes(edSigning->text().toStdString());
  const std::vector<std::uint8_t> encryption = FileBytes(edEncryption->text().toStdString());
  // Compares contents, not names, so two copies of one file under different names are caught. Two
  // empty results are equal as well, so the import below has at least one file to work on.
  if (signing == encryption) {
    ShowMessageBox(TMsgDlgType::mtError, kSameSiteCertificate);
    return;
  }
  const std::string password = edPassword->text().toStdString();
  for (const auto* data : {&signing, &encryption}) {
    // With only a signing file given, the encryption vector is empty and is passed over here.
    if (data->empty()) continue;
    if (FRemotePKI) {
      FRemotePKI->ImportLocationP12Cert(*data, password);
    } else {
      FLocalKeys->ImportP12IntoStore(
          *data, password, PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowUnknownCA));
    }
  }
  ShowMessageBox(TMsgDlgType::mtInformation, kSiteFilesImported);

  TStringList keys;
  // The default key is a local setting, so the list comes from FLocalKeys even after a remote
  // import.
  FLocalKeys->KeyList(TKeyType::ktSecret, keys);
  std::string chosen;
  // A single secret key is taken without asking; with two or more the user picks, and with none
  // `chosen` stays empty.
  if (keys.Count() == 1) {
    chosen = keys[0];
  } else if (keys.Count() > 1) {
    const int index = PKIDialogService()->Pick(keys, kSelectDefaultKey);
    // The range check turns an index outside the list, such as -1, into no choice.
    if (index >= 0 && index < keys.Count()) chosen = keys[index];
  }
  // Without a choice the configured default key is left alone, and the form still closes with OK.
  if (!chosen.empty()) {
    FConfig->SetPKI_DefaultKeyName(chosen);
    FConfig->Save();
  }
  accept();
}

}  // namespace halyard
