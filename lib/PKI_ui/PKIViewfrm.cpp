/*
 * Shows a key ring as a tree of sections, objects and name/value lines, and lets the user change
 * it through toolbar actions. The tree model fetches each list from the key ring when a view first
 * asks for it and keeps it until a reset, so an action that changes the key ring must reset the
 * model afterwards. Toolbar actions run their handler and then recompute which buttons apply,
 * using the current row and the token count seen last. A token pulled out while the tree is being
 * read surfaces as an exception, which the model turns into an empty answer and a reset posted for
 * later. Validation results go to a separate modal dialog that opens the failed checks.
 */
#include "PKI_ui/PKIViewfrm.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Ldap/LdapObjects.h"
#include "Ldap/hicLdapUtils.h"
#include "Ldap_ui/LdapLookup.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI_ui/PKIDialogService.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"
#include "store/ebStorageBase.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"
#include "util/ebString.h"
#include "util/ebTimeZone.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

// Describes one top-level row. Kind is what the key ring is asked for and matters only for the
// certificate sections.
struct TSectionInfo {
  const char* Caption;
  int Image;
  TCertificateType Kind;
  int PrivateImage;  // certificate rows with a private key
  int PublicImage;   // and without
};
// Indexed directly by section number, so the order must match the model's section constants; a row
// moved here alone would put captions and certificate kinds on the wrong lists.
constexpr TSectionInfo kSections[TPKIViewModel::kSectionCount] = {
    {"Tokens", 3, TCertificateType::ctAll, 3, 3},
    {"Modules", 2, TCertificateType::ctAll, 2, 2},
    {"Signing Certificates", 0, TCertificateType::ctSigning, 9, 7},
    {"Encryption Certificates", 0, TCertificateType::ctEncryption, 10, 8},
    {"Root Certificates", 1, TCertificateType::ctRoot, 1, 6},
    {"Intermediate Certificates", 1, TCertificateType::ctIntermediate, 1, 6},
    {"Self-Signed Certificates", 0, TCertificateType::ctSelfSigned, 1, 6},
    {"All Certificates", 0, TCertificateType::ctAll, 10, 8},
    {"Certificate Revocation Lists", 5, TCertificateType::ctAll, 5, 5},
    {"Store Properties", 2, TCertificateType::ctAll, -1, -1},
};
// The order matches the column switch in ObjectData, and the model's fixed column count of 4
// relies on the length.
constexpr const char* kColumns[] = {"Common Name", "Issuer Name", "From Date", "To Date"};

// Depends on the certificate sections being numbered without a gap from psSigning to psAll; a
// section of another kind put between them would be treated as certificates.
bool IsCertificateSection(int section) {
  return section >= TPKIViewModel::psSigning && section <= TPKIViewModel::psAll;
}

// The internal id of a row names its parent: 0 the root, 1 + section for an object row, and
// 1 + section + 16 * (1 + object row) for a value line.
quintptr ObjectParentId(int section) { return static_cast<quintptr>(section + 1); }
// Row 0 of section 2 gives 3 + 16 * 1 = 19; back again, 19 % 16 - 1 is section 2 and 19 / 16 - 1
// is row 0. The scheme holds while section + 1 stays below 16, so at most 15 sections fit.
quintptr LineParentId(int section, int row) {
  return static_cast<quintptr>(section + 1) + 16 * static_cast<quintptr>(row + 1);
}

// Splits at the first equals sign only: "a=b=c" becomes "a" and "b=c". A line without one is kept
// as a name with an empty value.
std::vector<std::pair<std::string, std::string>> SplitLines(const TStringList& list) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& line : list) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) lines.emplace_back(line, "");
    else lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return lines;
}

// The result keeps its dot, so "Key.P12" gives ".p12", and a name without an extension gives "".
// The unsigned char parameter matters because tolower is undefined for negative values.
std::string LowerExtension(const std::string& fileName) {
  std::string extension = std::filesystem::path(fileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The pass phrase for `keyName`; false when the user cancels.
bool AskPassPhrase(const std::string& keyName, std::string& passPhrase) {
  TRef<IPassPhrasePrompt> prompt = InstalledPassPhrasePrompt();
  // The prompt is put in place at start-up by RegisterPKIDialogs. Its absence raises, so that it
  // is not mistaken for the user cancelling.
  if (!prompt) throw Exception(kNoPassPhrasePrompt);
  return prompt->Prompt(keyName, passPhrase);
}

// Mode 0600 lets only the file's owner read and write it, since the exported bytes include a
// private key. Commit comes last, so a write that raises never reaches it.
void WritePrivateFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  TAtomicFileWriter writer(fileName, 0600u);
  if (!bytes.empty()) writer.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  writer.Commit();
}

}  // namespace

std::string CertificatePEM(const std::vector<std::uint8_t>& der) {
  const std::string base64 = Base64EncodeBytes(der);
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  // PEM lines hold 64 characters: 100 characters of base64 give one line of 64 and one of 36. The
  // encoder must return its text without line breaks for this to hold.
  for (std::size_t i = 0; i < base64.size(); i += 64) pem += base64.substr(i, 64) + "\n";
  return pem + "-----END CERTIFICATE-----\n";
}

// ---------------------------------------------------------------------------------------------
// The model

TPKIViewModel::TPKIViewModel(TRef<IPKIKeys> keys, TRef<IPKIConfig> config, QObject* parent)
    : QAbstractItemModel(parent), FPKI(std::move(keys)), FPKIConfig(std::move(config)) {}

// Drops all cached lists; they are fetched again when a view next asks. Indexes carry only row and
// section numbers, so the reset is what tells views that the ones they hold no longer count. The
// current row is lost with it.
void TPKIViewModel::Refresh() {
  beginResetModel();
  FCertificates.clear();
  FTokens = nullptr;
  FModules = nullptr;
  FCRLs = nullptr;
  FStoreLines.reset();
  FObjectLines.clear();
  endResetModel();
}

// A narrower reset for a deletion: tokens, modules, revocation lists and store lines stay cached.
// The value lines must all go because they are keyed by row number, and rows move up after a
// deletion.
void TPKIViewModel::ForgetCertificates() {
  beginResetModel();
  FCertificates.clear();
  FObjectLines.clear();
  endResetModel();
}

void TPKIViewModel::TokenRemoved() const {
  auto* self = const_cast<TPKIViewModel*>(this);
  // rowCount and data call this while a view is in the middle of reading the model, where a reset
  // would pull the rows from under it. The zero timer runs the reset from the event loop, and is
  // dropped if the model is destroyed first.
  QTimer::singleShot(0, self, [self] { self->Refresh(); });
}

// -1 is the invisible root, 0 a section, 1 an object and 2 a value line. Object ids are 1 +
// section and so below 16, while line ids start at 17.
int TPKIViewModel::Level(const QModelIndex& index) {
  if (!index.isValid()) return -1;
  if (index.internalId() == 0) return 0;
  return index.internalId() < 16 ? 1 : 2;
}

int TPKIViewModel::SectionOf(const QModelIndex& index) {
  switch (Level(index)) {
    case 0: return index.row();
    case 1: return static_cast<int>(index.internalId()) - 1;
    case 2: return static_cast<int>(index.internalId() % 16) - 1;
    default: return -1;
  }
}

// Read from the settings on each call, so a changed option takes effect at the next question.
// Without settings, tokens count as switched off.
bool TPKIViewModel::TokensEnabled() {
  return FPKIConfig && HasPKIOption(FPKIConfig->GetPKI_Options(),
                                    TPKI_OptionFlags::pkio_SecurityTokenEnabled);
}

TRef<IPKITokens> TPKIViewModel::Tokens() {
  // A null answer is not remembered: the key ring is asked again next time.
  if (!FTokens) FTokens = FPKI->GetTokens();
  return FTokens;
}

TRef<IPKICertificates> TPKIViewModel::Certificates(int section) {
  auto found = FCertificates.find(section);
  // Looks for the entry, not for a non-null list, so a section that answered null is not asked
  // again until a reset.
  if (found != FCertificates.end()) return found->second;
  TRef<IPKICertificates> list = FPKI->GetCertificates(kSections[section].Kind);
  FCertificates[section] = list;
  return list;
}

TRef<IPKICRLs> TPKIViewModel::CRLs() {
  if (!FCRLs) FCRLs = FPKI->CRLs();
  return FCRLs;
}

const TPKIViewModel::TLines& TPKIViewModel::StoreLines() {
  // Tests whether the lines were loaded, not whether there are some: an empty or absent store is
  // also remembered until Refresh.
  if (!FStoreLines) {
    TStringList list;
    if (TRef<IPKIStore> store = FPKI->GetStore()) store->ValueList(list);
    FStoreLines = SplitLines(list);
  }
  return *FStoreLines;
}

int TPKIViewModel::SectionCount(int section) {
  auto count = [](const auto& list) { return list ? list->Count() : 0; };
  switch (section) {
    // With tokens switched off the section is empty and the key ring is not asked for its tokens
    // at all.
    case psTokens: return TokensEnabled() ? count(Tokens()) : 0;
    case psModules:
      if (!FModules) FModules = FPKI->GetModules();
      return count(FModules);
    case psCRLs: return count(CRLs());
    case psStore: return static_cast<int>(StoreLines().size());
    default: return count(Certificates(section));
  }
}

// Null for sections, value lines and objects that are not certificates, so callers can use it as
// the test for "a certificate is selected". The row is compared with the list because a list
// fetched anew may be shorter than when the index was made.
TRef<IPKICertificate> TPKIViewModel::CertificateAt(const QModelIndex& index) {
  if (Level(index) != 1 || !IsCertificateSection(SectionOf(index))) return nullptr;
  TRef<IPKICertificates> list = Certificates(SectionOf(index));
  return list && index.row() < list->Count() ? list->GetCertificate(index.row()) : nullptr;
}

TRef<IPKIToken> TPKIViewModel::TokenAt(const QModelIndex& index) {
  if (Level(index) != 1 || SectionOf(index) != psTokens) return nullptr;
  TRef<IPKITokens> tokens = Tokens();
  return tokens && index.row() < tokens->Count() ? tokens->GetToken(index.row()) : nullptr;
}

// Fetches an object's values the first time its row is counted or read, and keeps them under
// section and row. The reference must not be held across Refresh or ForgetCertificates, which
// clear the cache.
const TPKIViewModel::TLines& TPKIViewModel::ObjectLines(int section, int row) {
  const auto key = std::make_pair(section, row);
  auto found = FObjectLines.find(key);
  if (found != FObjectLines.end()) return found->second;
  TStringList list;
  if (section == psTokens) {
    if (TRef<IPKIToken> token = Tokens()->GetToken(row)) token->ValueList(list);
  } else if (section == psCRLs) {
    if (TRef<IPKICRL> crl = CRLs()->GetCRL(row)) crl->ValueList(list);
  } else if (IsCertificateSection(section)) {
    if (TRef<IPKICertificate> c = Certificates(section)->GetCertificate(row)) c->ValueList(list);
  }
  // An object without values is stored as an empty list, which keeps repeated row counts from
  // asking for it again.
  return FObjectLines[key] = SplitLines(list);
}

QModelIndex TPKIViewModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= 4) return {};
  switch (Level(parent)) {
    // Only section rows are checked against a limit. Deeper rows are taken as given, so making an
    // index never fetches a list.
    case -1: return row < kSectionCount ? createIndex(row, column, quintptr{0}) : QModelIndex();
    case 0: return createIndex(row, column, ObjectParentId(parent.row()));
    case 1: return createIndex(row, column, LineParentId(SectionOf(parent), parent.row()));
    default: return {};
  }
}

QModelIndex TPKIViewModel::parent(const QModelIndex& child) const {
  // Parents are reported in column 0, the column under which rowCount gives children. Id 19 leads
  // to row 0 with id 3, the first object of section 2.
  switch (Level(child)) {
    case 1: return createIndex(SectionOf(child), 0, quintptr{0});
    case 2: {
      const int section = SectionOf(child);
      const int row = static_cast<int>(child.internalId() / 16) - 1;
      return createIndex(row, 0, ObjectParentId(section));
    }
    default: return {};
  }
}

int TPKIViewModel::rowCount(const QModelIndex& parent) const {
  // Counting may fetch and cache lists, although Qt declares the method const.
  auto* self = const_cast<TPKIViewModel*>(this);
  try {
    switch (Level(parent)) {
      case -1: return kSectionCount;
      case 0: return parent.column() == 0 ? self->SectionCount(parent.row()) : 0;
      case 1: {
        const int section = SectionOf(parent);
        // Store properties are themselves name/value pairs and modules show no details, so neither
        // has children.
        if (section == psStore || section == psModules || parent.column() != 0) return 0;
        return static_cast<int>(self->ObjectLines(section, parent.row()).size());
      }
      default: return 0;
    }
  } catch (const EPKITokenRemoved&) {
    // The exception must not travel up through Qt's view code. The branch looks empty until the
    // posted reset has run.
    TokenRemoved();
    return 0;
  }
}

int TPKIViewModel::columnCount(const QModelIndex&) const { return 4; }

QVariant TPKIViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
    return QString(kColumns[section]);
  return {};
}

// Answers for object rows of every section. An empty QVariant means "nothing special for this
// role", and the view then uses its default.
QVariant TPKIViewModel::ObjectData(int section, int row, int column, int role) {
  if (section == psStore) {
    if (role != Qt::DisplayRole || column > 1) return {};
    const auto& line = StoreLines().at(static_cast<std::size_t>(row));
    return QString::fromStdString(column == 0 ? line.first : line.second);
  }
  if (section == psTokens) {
    if (role == ImageRole && column == 0) return 3;
    if (role == Qt::DisplayRole && column == 0)
      return QString::fromStdString(Tokens()->GetToken(row)->ALabel());
    return {};
  }
  if (section == psModules) {
    if (role == ImageRole && column == 0) return 2;
    return {};
  }
  if (section == psCRLs) {
    if (role == ImageRole && column == 0) return 5;
    if (role == Qt::DisplayRole && column == 0)
      return QString::fromStdString(CRLs()->GetCRL(row)->CommonName());
    return {};
  }
  TRef<IPKICertificate> certificate = Certificates(section)->GetCertificate(row);
  // The default key is stored as a common name, so each certificate bearing that name gets the
  // suffix and the bold font, in whichever section it appears.
  const std::string defaultKey = FPKIConfig ? FPKIConfig->GetPKI_DefaultKeyName() : "";
  const std::string commonName = certificate->CommonName();
  switch (role) {
    case Qt::DisplayRole:
      switch (column) {
        case 0:
          return QString::fromStdString(
              commonName + (!defaultKey.empty() && commonName == defaultKey ? kDefaultKeySuffix
                                                                             : ""));
        case 1: {
          const std::string issuer = certificate->IssuerName();
          // The issuer is compared with the subject's common name; equal names show the
          // self-issued text in place of the same name twice.
          return QString::fromStdString(issuer == commonName ? kSelfIssued : issuer);
        }
        // Validity dates are kept in UTC and turned into local time for display only; the expiry
        // test below compares UTC with UTC.
        case 2: return QString::fromStdString(DateTimeToStr(UTCToLocalTime(certificate->NotBefore())));
        default: return QString::fromStdString(DateTimeToStr(UTCToLocalTime(certificate->NotAfter())));
      }
    case ImageRole:
      if (column != 0) return {};
      return certificate->IsPrivateKeyAvailable() ? kSections[section].PrivateImage
                                                  : kSections[section].PublicImage;
    case Qt::FontRole:
      if (!defaultKey.empty() && commonName == defaultKey) {
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::ForegroundRole:
      // Expired certificates are drawn in red in all columns, since the column is not looked at. A
      // certificate not yet valid gets no colour.
      if (certificate->NotAfter() < NowUTC()) return QColor(Qt::red);
      return {};
    default: return {};
  }
}

QVariant TPKIViewModel::data(const QModelIndex& index, int role) const {
  auto* self = const_cast<TPKIViewModel*>(this);
  try {
    switch (Level(index)) {
      case 0:
        if (index.column() != 0) return {};
        if (role == Qt::DisplayRole) return QString(kSections[index.row()].Caption);
        if (role == ImageRole) return kSections[index.row()].Image;
        return {};
      case 1: return self->ObjectData(SectionOf(index), index.row(), index.column(), role);
      case 2: {
        if (role != Qt::DisplayRole || index.column() > 1) return {};
        const int row = static_cast<int>(index.internalId() / 16) - 1;
        const auto& lines = self->ObjectLines(SectionOf(index), row);
        // The lines may have been fetched again since the view made this index, and there may now
        // be fewer of them.
        if (index.row() >= static_cast<int>(lines.size())) return {};
        const auto& line = lines[static_cast<std::size_t>(index.row())];
        return QString::fromStdString(index.column() == 0 ? line.first : line.second);
      }
      default: return {};
    }
  } catch (const EPKITokenRemoved&) {
    TokenRemoved();
    return {};
  }
}

// ---------------------------------------------------------------------------------------------
// The key manager

TfrmPKIView::TfrmPKIView(QWidget* parent, TRef<IPKIKeys> keys, TRef<IPKIConfig> config)
    : QDialog(parent), FPKI(std::move(keys)), FPKIConfig(std::move(config)) {
  // RegisterPKIDialogs passes no settings and gets the process's own here. This has to happen
  // before the model is made, because the model receives the same object.
  if (!FPKIConfig) FPKIConfig = GetPKIConfig();
  setWindowTitle(kPKIKeyManagerCaption);
  auto* toolbar = new QToolBar(this);
  // Stores the new action in the member passed by reference and wraps its handler so that the
  // buttons are recomputed afterwards. If the handler raises, that recomputation is skipped.
  auto add = [&](QAction*& action, const char* caption, const char* hint, auto handler) {
    action = toolbar->addAction(caption);
    if (hint[0]) action->setToolTip(AsPlainText(hint));
    connect(action, &QAction::triggered, this, [this, handler] {
      (this->*handler)();
      UpdateActions();
    });
  };
  add(actLogin, "Login", "Login to token", &TfrmPKIView::actLoginExecute);
  add(actLogout, "Logout", "Logout from token", &TfrmPKIView::actLogoutExecute);
  add(actChangePassword, "Change Password", "Change Token Passphrase",
      &TfrmPKIView::actChangePasswordExecute);
  add(actOpenKeyring, "Open Keyring", "Open another keyring", &TfrmPKIView::actOpenKeyringExecute);
  add(actDelete, "Delete Certificate", "Delete Certificate", &TfrmPKIView::actDeleteExecute);
  add(actImportClipboard, "Import From Clipboard", "", &TfrmPKIView::actImportClipboardExecute);
  add(actImportFile, "Import Certificate", "Import Certificate file",
      &TfrmPKIView::actImportFileExecute);
  add(actImportLdap, "Import Certificate from HIC Ldap Server",
      "Import Certificate from HIC directory", &TfrmPKIView::actImportLdapExecute);
  add(actExport, "Export Certificate", "Export Certificate", &TfrmPKIView::actExportExecute);
  add(actExportClipboard, "Export To Clipboard", "", &TfrmPKIView::actExportClipboardExecute);
  add(actSetDefault, "Set as Default Key", "", &TfrmPKIView::actSetDefaultExecute);
  add(actValidate, "Validate Certificate", "Validate Certificate",
      &TfrmPKIView::actValidateExecute);
  // Belongs to the tree's context menu, not the toolbar. It changes nothing in the key ring, so no
  // UpdateActions follows it.
  actCopy = new QAction("&Copy", this);
  actCopy->setShortcut(QKeySequence::Copy);
  connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });

  FModel = new TPKIViewModel(FPKI, FPKIConfig, this);
  vtvPKI = new QTreeView(this);
  vtvPKI->setModel(FModel);
  vtvPKI->setSelectionBehavior(QAbstractItemView::SelectRows);
  vtvPKI->setContextMenuPolicy(Qt::ActionsContextMenu);
  vtvPKI->addAction(actCopy);
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would listen to the old one.
  connect(vtvPKI->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { UpdateActions(); });

  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(toolbar);
  layout->addWidget(vtvPKI);
  layout->addWidget(buttons);

  auto geometry = std::make_unique<TQtFormGeometry>(*this, "frmPKIView");
  try {
    if (TRef<IFramework> framework = Framework())
      if (TRef<IebSettings> settings = framework->Settings()) settings->RestoreForm(*geometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // No settings: the default placement.
  }
  // Kept for the destructor, which saves the window's placement through the same object.
  FGeometry = std::move(geometry);
  UpdateActions();
}

// The form may close without a framework or with settings that cannot be written. An exception
// leaving a destructor would end the program, so it stops here.
TfrmPKIView::~TfrmPKIView() {
  try {
    if (TRef<IFramework> framework = Framework())
      if (TRef<IebSettings> settings = framework->Settings())
        settings->SaveForm(*static_cast<TQtFormGeometry*>(FGeometry.get()));
  } catch (const std::exception&) {
    // The placement is a convenience; nothing else is lost.
  }
}

void TfrmPKIView::SetPKIConfig(const TRef<IPKIConfig>& config) { FPKIConfig = config; }

void TfrmPKIView::Refresh() { FModel->Refresh(); }

void TfrmPKIView::Select(const QModelIndex& index) {
  vtvPKI->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
  // Called directly because currentChanged is not sent when the row chosen is already the current
  // one.
  UpdateActions();
}

TRef<IPKICertificate> TfrmPKIView::SelectedCertificate() {
  return FModel->CertificateAt(vtvPKI->currentIndex().siblingAtColumn(0));
}

// Recomputes the buttons from the current row and the tokens. It runs after toolbar actions and on
// each change of the current row, so it has to cope with nothing being selected.
void TfrmPKIView::UpdateActions() {
  const QModelIndex current = vtvPKI->currentIndex().siblingAtColumn(0);
  TRef<IPKICertificate> certificate;
  try {
    certificate = SelectedCertificate();
  } catch (const EPKITokenRemoved&) {
    // The certificate stays null after a removed token, so the certificate buttons below are
    // switched off.
    Refresh();
  }
  const bool selected = static_cast<bool>(certificate);
  actDelete->setEnabled(selected);
  actExport->setEnabled(selected);
  actExportClipboard->setEnabled(selected);
  actValidate->setEnabled(selected);
  actCopy->setEnabled(current.isValid());
  actChangePassword->setVisible(FModel->TokensEnabled() && TPKIViewModel::Level(current) == 1 &&
                                TPKIViewModel::SectionOf(current) == TPKIViewModel::psTokens);
  // Only a signing certificate can become the default key, and the button is off for one whose
  // name is the default already.
  actSetDefault->setEnabled(
      selected && TPKIViewModel::SectionOf(current) == TPKIViewModel::psSigning &&
      certificate->CommonName() != FPKIConfig->GetPKI_DefaultKeyName());

  // Tokens: log-in while one is not connected, log-out while one is.
  if (!FModel->TokensEnabled()) {
    // Login is left as it is: pressing it then tells the user that tokens are not enabled.
    actLogout->setVisible(false);
    actLogout->setEnabled(false);
    return;
  }
  actLogout->setEnabled(true);
  try {
    const int count = FPKI->TokenCount();
    // The tokens' state is read again only when their number differs from the last one seen. Login
    // and logout leave that number the same, which is why they set FTokenCount to -1. The refresh
    // is needed because the tree still shows the lists fetched before the change.
    if (count != FTokenCount) {
      FTokenCount = count;
      // Both can become true: with one token logged in and another not, both buttons show.
      bool anyConnected = false, anyNot = false;
      TRef<IPKITokens> tokens = FPKI->GetTokens();
      for (int i = 0; tokens && i < tokens->Count(); ++i)
        (tokens->GetToken(i)->Connected() ? anyConnected : anyNot) = true;
      actLogout->setVisible(anyConnected);
      actLogin->setVisible(anyNot);
      Refresh();
    }
    if (FTokenCount == 0) {
      actLogout->setVisible(false);
      actLogin->setVisible(false);
    }
  } catch (const EPKITokenRemoved&) {
    Refresh();
  }
}

// Returns a position in the key ring's full token list, or -1 when no token is in the wanted state
// or the user cancels. A single match is taken without asking.
int TfrmPKIView::ChooseToken(bool connected) {
  TRef<IPKITokens> tokens = FPKI->GetTokens();
  if (!tokens || tokens->Count() == 0) return -1;
  TStringList labels;
  std::vector<int> indexes;
  for (int i = 0; i < tokens->Count(); ++i) {
    TRef<IPKIToken> token = tokens->GetToken(i);
    if (token->Connected() != connected) continue;
    labels.Add(token->ALabel());
    indexes.push_back(i);
  }
  if (indexes.empty()) return -1;
  if (indexes.size() == 1) return indexes[0];
  const int chosen = PKIDialogService()->Pick(labels, "Select Token");
  return chosen >= 0 && chosen < static_cast<int>(indexes.size()) ? indexes[chosen] : -1;
}

void TfrmPKIView::actLoginExecute() {
  // Holding the reference keeps the wait cursor until the method returns, on the early exits as
  // well.
  TRef<IInterface> wait = AutoWaitCursor();
  if (!FModel->TokensEnabled()) {
    ShowMessageBox(TMsgDlgType::mtInformation, kTokensNotEnabled);
    return;
  }
  const int index = ChooseToken(false);
  if (index < 0) return;
  TRef<IPKIToken> token = FPKI->GetTokens()->GetToken(index);
  std::string pin;
  if (!AskPassPhrase(token->ALabel(), pin)) return;
  token->Connect(pin);
  actLogout->setVisible(true);
  actLogin->setVisible(false);
  // No token count equals -1, so the UpdateActions that follows the handler looks at every token
  // again. That corrects the two lines above when several tokens are present.
  FTokenCount = -1;
  Refresh();
}

void TfrmPKIView::actLogoutExecute() {
  TRef<IInterface> wait = AutoWaitCursor();
  const int index = ChooseToken(true);
  if (index < 0) return;
  // As with login, the buttons set below are provisional until UpdateActions has looked at all
  // tokens.
  FPKI->GetTokens()->GetToken(index)->Disconnect();
  actLogin->setVisible(true);
  actLogout->setVisible(false);
  FTokenCount = -1;
  Refresh();
}

// The row within the token section serves as the token number, since the tree lists tokens in the
// key ring's order.
void TfrmPKIView::actChangePasswordExecute() {
  const QModelIndex current = vtvPKI->currentIndex().siblingAtColumn(0);
  if (TPKIViewModel::Level(current) == 1 &&
      TPKIViewModel::SectionOf(current) == TPKIViewModel::psTokens)
    FPKI->ChangeTokenPassword(current.row());
}

void TfrmPKIView::actOpenKeyringExecute() {
  int filterIndex = 1;
  const std::string file =
      PKIDialogService()->OpenFile(this, {"", kKeyringFilter, "pfx", ""}, filterIndex);
  if (file.empty()) return;
  std::string passPhrase;
  // An empty pass phrase ends the action just as a cancel does; the open key ring stays.
  if (!AskPassPhrase("Store password", passPhrase) || passPhrase.empty()) return;
  // Comes before the settings are touched: if opening raises, the configured key ring remains the
  // previous one.
  FPKI->OpenStore(file, passPhrase);
  Refresh();
  FPKIConfig->SetPKI_Keyring_Filename(file);
  FPKIConfig->SetPKI_KeyRing_Password(passPhrase);
  FPKIConfig->Save();
}

void TfrmPKIView::actDeleteExecute() {
  TRef<IPKICertificate> certificate = SelectedCertificate();
  if (!certificate) return;
  if (!PKIDialogService()->AskYesNo(
          this, "Delete " + certificate->CommonName() + " (" + certificate->Key_Usage() + ")"))
    return;
  FPKI->DeleteCertificate(certificate);
  // Only the certificate lists can have changed, so tokens, modules and revocation lists are not
  // fetched again.
  FModel->ForgetCertificates();
}

namespace {
// The allowances for certificates the user brings in from the clipboard or a file. The directory
// import passes 0 and so grants neither.
constexpr TPKI_KeyringSecurity_Options kImportOptions =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA) |
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowUnknownCA);
}  // namespace

void TfrmPKIView::actImportClipboardExecute() {
  const std::string text = PKIDialogService()->ClipboardText();
  if (text.empty()) {
    ShowMessageBox(TMsgDlgType::mtInformation, kNoClipboardCertificate);
    return;
  }
  try {
    FPKI->ImportCertificateintoStore(text, kImportOptions);
  } catch (const EPKIException& e) {
    // Text that is no certificate: the import's own error, nothing imported.
    ShowMessageBox(TMsgDlgType::mtError, e.Message());
    return;
  }
  ShowMessageBox(TMsgDlgType::mtInformation, kImportComplete);
  Refresh();
}

void TfrmPKIView::actImportFileExecute() {
  int filterIndex = 1;
  const std::string file = PKIDialogService()->OpenFile(
      this, {"Import Certificate", kImportFilter, "", GetMyDocumentsFolder()}, filterIndex);
  if (file.empty()) return;
  // The extension alone decides how the file is read; the filter chosen in the dialog plays no
  // part. Lower case makes "CA.CER" match as well.
  const std::string extension = LowerExtension(file);
  if (extension == ".cer") {
    FPKI->ImportCertificateintoStore(LoadFileToBytes(file), kImportOptions);
  } else if (extension == ".crl") {
    FPKI->ImportCRL(LoadFileToBytes(file));
  } else if (extension == ".p12") {
    std::string passPhrase;
    // An empty answer stops the import like a cancel, so a file with an empty pass phrase needs
    // the special entry below.
    if (!AskPassPhrase(file, passPhrase) || passPhrase.empty()) return;
    // Two double quotes stand for a file protected by an empty pass phrase.
    if (passPhrase == "\"\"") passPhrase.clear();
    FPKI->ImportP12IntoStore(LoadFileToBytes(file), passPhrase, kImportOptions);
  } else {
    ShowMessageBox(TMsgDlgType::mtError, kImportTypeNotSupported);
    return;
  }
  Refresh();
}

// Imports everything the chosen directory entry carries, first its certificates and then its
// revocation lists. Closing the lookup without a result changes nothing.
void TfrmPKIView::actImportLdapExecute() {
  TLdapLookup lookup;
  if (!lookup.Execute() || !lookup.QueryResult()) return;
  const ldapEntry& entry = *lookup.QueryResult();
  TRef<IwltCertStorage> certificates = MakeRef<TwltMemoryCertStorage>();
  THicLdap::GetCertificatesForEntry(entry, certificates.get());
  bool imported = false;
  for (int i = 0; i < certificates->Count(); ++i) {
    FPKI->ImportCertificateintoStore(certificates->Certificates(i)->Handle(), 0);
    imported = true;
  }
  TCRLList crls;
  THicLdap::GetCRLsForEntry(entry, crls);
  for (int i = 0; i < crls.Count(); ++i) {
    const std::string bytes = crls.AsBytes(i);
    // The list hands out its bytes as a string, while the key ring takes a byte vector.
    FPKI->ImportCRL(TPKIBytes(bytes.begin(), bytes.end()));
    imported = true;
  }
  // An entry with neither certificates nor revocation lists leaves the tree, and with it the
  // current row, alone.
  if (imported) Refresh();
}

void TfrmPKIView::ExportWithPrivateKey(const TRef<IPKICertificate>& certificate,
                                       const std::string& file) {
  std::string passPhrase;
  if (!AskPassPhrase("Exported Private Key Password", passPhrase)) return;
  // Counts bytes: "ab" is refused, "abc" accepted. The check stands before the export, so a
  // refused pass phrase leaves no file behind.
  if (passPhrase.size() < 3) {
    ShowMessageBox(TMsgDlgType::mtError, kExportPasswordTooShort);
    return;
  }
  WritePrivateFile(file, FPKI->ExportP12(certificate, passPhrase));
}

void TfrmPKIView::actExportExecute() {
  TRef<IPKICertificate> certificate = SelectedCertificate();
  if (!certificate) return;
  int filterIndex = 1;
  const std::string file = PKIDialogService()->SaveFile(
      this, {"Export Certificate", kExportFilter, "cer", ""}, filterIndex);
  if (file.empty()) return;
  const std::string extension = LowerExtension(file);
  // A known extension wins over the chosen filter, which decides only for other names. "key.p12"
  // is exported with its private key under filter 1 too; "key.dat" becomes a plain certificate
  // under filter 1, a private-key file under filter 2 and is refused under any other.
  if (extension == ".cer" || extension == ".crt" ||
      (extension != ".p12" && extension != ".pfx" && filterIndex == 1)) {
    FPKI->ExportCertificate(certificate, file);
  } else if (extension == ".p12" || extension == ".pfx" || filterIndex == 2) {
    ExportWithPrivateKey(certificate, file);
  } else {
    ShowMessageBox(TMsgDlgType::mtInformation, kUnknownCertificateType);
  }
}

// Copies the certificate as PEM text, without its private key.
void TfrmPKIView::actExportClipboardExecute() {
  if (TRef<IPKICertificate> certificate = SelectedCertificate())
    PKIDialogService()->SetClipboardText(CertificatePEM(certificate->EncodedBytes()));
}

void TfrmPKIView::actSetDefaultExecute() {
  TRef<IPKICertificate> certificate = SelectedCertificate();
  if (!certificate) return;
  FPKIConfig->SetPKI_DefaultKeyName(certificate->CommonName());
  FPKIConfig->Save();
  // The default's suffix and bold font are worked out each time a row is drawn, so a repaint is
  // enough and the current row survives.
  vtvPKI->viewport()->update();
}

// Verifies the certificate and, if that fails with expired revocation lists, offers to fetch newer
// ones from the directory before showing the result.
void TfrmPKIView::actValidateExecute() {
  TRef<IPKICertificate> certificate = SelectedCertificate();
  if (!certificate) return;
  const TRef<IPKICertificateVerification> first = FPKI->VerifyCertificate(certificate);
  TRef<IPKICertificateVerification> result = first;
  if (!first->Success() && first->ExpiredCRLCount() > 0) {
    bool imported = false;
    // Walks the first result even after a new verification, so each expired list is asked about
    // once and the numbering stays fixed. With two expired lists, refusing one and accepting the
    // other gives two verifications in all.
    for (int i = 0; i < first->ExpiredCRLCount(); ++i) {
      const std::string name = first->GetExpiredCRL(i);
      if (!PKIDialogService()->AskYesNo(
              this, "CRL: " + name + " has expired," +
                        " would you like to get the latest version available from LDAP now?"))
        continue;
      // The result names the list by its full issuer name, while the directory is searched by
      // common name, so that part is parsed out.
      auto parsed = MakeRef<TPKINameManager>();
      parsed->ReadPKIName(name);
      TCRLList crls;
      THicLdap().GetCRLsForCN(parsed->CommonName(), crls);
      for (int c = 0; c < crls.Count(); ++c) {
        const std::string bytes = crls.AsBytes(c);
        FPKI->ImportCRL(TPKIBytes(bytes.begin(), bytes.end()));
        imported = true;
      }
      // Repeated after each accepted list, so the result shown at the end takes in all the
      // imports.
      result = FPKI->VerifyCertificate(certificate);
    }
    if (imported) Refresh();
  }
  TfrmCertificateVerifyChain::ShowChain(result);
}

void TfrmPKIView::actOKExecute() {
  // A missing default key is a warning and no obstacle: Proceed closes the form, while Cancel
  // keeps it open so that a key can be chosen.
  if (FPKIConfig->GetPKI_DefaultKeyName().empty()) {
    TStringList errors;
    errors.Add(kNoDefaultKey);
    if (!PKIDialogService()->ProceedDespite(this, errors)) return;
  }
  accept();
}

// What is copied depends on the row: a certificate goes out as PEM text, a value line or store
// property as its value. Token, module and revocation list rows leave the clipboard alone.
void TfrmPKIView::actCopyExecute() {
  const QModelIndex current = vtvPKI->currentIndex();
  if (!current.isValid()) return;
  if (SelectedCertificate()) {
    actExportClipboardExecute();
  } else if (TPKIViewModel::Level(current) == 2 ||
             TPKIViewModel::SectionOf(current) == TPKIViewModel::psStore) {
    // Takes column 1, the value, even when the name's cell is the current one.
    PKIDialogService()->SetClipboardText(
        FModel->data(current.siblingAtColumn(1)).toString().toStdString());
  }
}

// ---------------------------------------------------------------------------------------------
// The verification result

TfrmCertificateVerifyChain::TfrmCertificateVerifyChain(
    const TRef<IPKICertificateVerification>& verification, QWidget* parent)
    : QDialog(parent) {
  // Builds a tree with the certificate at the root, one row per check below it, and four
  // name/value rows under each check.
  setWindowTitle(kVerifyChainCaption);
  auto* model = new QStandardItemModel(0, 2, this);
  model->setHorizontalHeaderLabels({"Name", "Value"});
  // A verification without a certificate still gets a root, with an empty name, so that its checks
  // have somewhere to hang.
  auto* root = new QStandardItem(QString::fromStdString(verification->Certificate()
                                                            ? verification->Certificate()->CommonName()
                                                            : std::string()));
  root->setData(verification->Success() ? 2 : 3, ImageRole);
  model->appendRow(root);
  // Remembered until the view exists, since rows are expanded in the view and not in the model.
  std::vector<QStandardItem*> failed;
  for (int i = 0; i < verification->Count(); ++i) {
    auto* check = new QStandardItem(QString::fromStdString(verification->GetCheckName(i)));
    const bool success = verification->GetCheckSuccess(i);
    check->setData(success ? 0 : 1, ImageRole);
    const std::pair<const char*, std::string> rows[] = {
        {"Check Description", verification->GetCheckDescription(i)},
        {"Check Code", std::to_string(verification->GetCheckCode(i))},
        {"Message", verification->GetCheckMessage(i)},
        {"Certificate/CRL", verification->GetCheckCertificateCRL(i)}};
    for (const auto& [name, value] : rows)
      check->appendRow({new QStandardItem(name), new QStandardItem(QString::fromStdString(value))});
    // The empty second item fills the Value column of the check's own row. The model takes
    // ownership of the items appended to it.
    root->appendRow({check, new QStandardItem()});
    if (!success) failed.push_back(check);
  }
  Tree = new QTreeView(this);
  Tree->setModel(model);
  Tree->expand(root->index());
  // Passed checks stay closed, so the details of the failures are what the user sees first.
  for (auto* check : failed) Tree->expand(check->index());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Tree);
  layout->addWidget(buttons);
}

// Returns once the user has closed the window, so the verification only needs to live as long as
// the call.
void TfrmCertificateVerifyChain::ShowChain(const TRef<IPKICertificateVerification>& verification) {
  TfrmCertificateVerifyChain form(verification);
  BelongToWindow(form, DialogOwnerWindow());
  form.exec();
}

}  // namespace halyard
