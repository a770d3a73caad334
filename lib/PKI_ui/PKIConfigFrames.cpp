/*
 * Provides two configuration frames, one for the general PKI settings and one for the option
 * flags, on a common base that finds the keys and the configuration for the framework being
 * edited. Load copies the configuration into the controls and clears the edited mark; user changes
 * set the mark; Save does nothing without it and otherwise writes the controls back and saves. The
 * setup frame also opens the keyring view, the certificate refresh and the options frame, the last
 * through the class name registered at the end.
 */
#include "PKI_ui/PKIConfigFrames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "PKI/CertificateRefresher.h"
#include "PKI/LocalPKIKeys.h"
#include "PKI/PKIGlobal.h"
#include "PKI/RemotePKIKeys.h"
#include "PKI_ui/PKIViewfrm.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebServerNameIntf.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Ties a row of the options list to the flag it stands for.
struct TOptionItem {
  const char* Caption;
  TPKI_OptionFlags Flag;
};
// Row i of the list belongs to entry i here: the constructor adds the rows in this order, and Load
// and Save index the table by row number. Sorting or inserting rows in the list alone would attach
// check marks to the wrong flags.
constexpr TOptionItem kOptionItems[] = {
    {"Allow Expired CRL", TPKI_OptionFlags::pkio_AllowExpiredCRL},
    {"Allow No CRL", TPKI_OptionFlags::pkio_AllowNoCRL},
    {"Allow Expired Certificates", TPKI_OptionFlags::pkio_AllowExpiredCerts},
    {"Disable Chain Checking", TPKI_OptionFlags::pkio_DisableChainChecking},
    {"Security Token Enabled", TPKI_OptionFlags::pkio_SecurityTokenEnabled},
};

// The signing schemes by item of "Signing Scheme"; none selected saves the last.
constexpr TSignatureType kSchemes[] = {TSignatureType::sgQDV1, TSignatureType::sgETAV1,
                                       TSignatureType::sgETAV2};
// Parallel to kSchemes: caption i selects scheme i, so both arrays must change together, along
// with the count passed to RadioGroup.
constexpr const char* kSchemeCaptions[] = {"Quandrel V1", "Quandrel V2", "Australian Standard"};
// Item 0 and item 1 are told apart by number in FillControls and Save, so the order is fixed.
constexpr const char* kHashCaptions[] = {"MD5 Hash", "SHA1 Hash"};

// Gives each button its caption's index as its id, which lets checkedId serve as an item index.
// `captions` must hold at least `count` entries.
QButtonGroup* RadioGroup(QGroupBox* box, const char* const* captions, int count) {
  auto* group = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  for (int i = 0; i < count; ++i) {
    auto* button = new QRadioButton(captions[i], box);
    group->addButton(button, i);
    layout->addWidget(button);
  }
  return group;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TRef<IPKIKeys> TConfigurationFramePKI::GetPKIKeys(const TRef<IFramework>& framework) {
  // No framework, or the very object Framework() returns, means the local keys; the test is on
  // identity, not on equal content.
  if (!framework || framework.get() == Framework().get()) return CreateLocalPKIKeys();
  TRef<IServerName> server = Supports<IServerName>(framework);
  // Remote keys are addressed by server name, so a framework that cannot supply one ends here with
  // an exception.
  if (!server) throw Exception(kNoServerNameForFramework);
  return MakeRef<TRemotePKIKeys>(server->GetServerName());
}

TRef<IPKIConfig> TConfigurationFramePKI::GetPKIConfig(const TRef<IFramework>& framework) {
  // The qualifier is needed: inside the class the plain name finds the member function, which
  // hides the free one and takes an argument.
  if (!framework || framework.get() == Framework().get()) return halyard::GetPKIConfig();
  return TPKIConfig::CreateForFramework(framework);
}

TRef<IPKIKeys> TConfigurationFramePKI::PKIKeys() {
  // Created at first use and then kept, so the framework in force at the first call decides which
  // keys this frame uses from then on.
  if (!FPKIKeys) FPKIKeys = GetPKIKeys(FrameFramework());
  return FPKIKeys;
}

TRef<IPKIConfig> TConfigurationFramePKI::PKIConfig() {
  // Kept like the keys. Load, Save and the keyring view thus share one configuration object, and
  // values set through one are seen by the others.
  if (!FPKIConfig) FPKIConfig = GetPKIConfig(FrameFramework());
  return FPKIConfig;
}

// ---------------------------------------------------------------------------------------------

TframePKIConfigOptions::TframePKIConfigOptions(QWidget* parent) : TConfigurationFramePKI(parent) {
  auto* box = new QGroupBox("Options", this);
  chklOptions = new QListWidget(box);
  for (const auto& item : kOptionItems) {
    auto* row = new QListWidgetItem(item.Caption, chklOptions);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }
  (new QVBoxLayout(box))->addWidget(chklOptions);
  (new QVBoxLayout(this))->addWidget(box);
  // itemChanged also fires when code sets a check state, so Load sets the mark as well while it
  // fills the rows.
  connect(chklOptions, &QListWidget::itemChanged, this, [this] { SetEdited(true); });
}

void TframePKIConfigOptions::Load() {
  const TPKI_Options options = PKIConfig()->GetPKI_Options();
  for (int i = 0; i < chklOptions->count(); ++i)
    chklOptions->item(i)->setCheckState(HasPKIOption(options, kOptionItems[i].Flag) ? Qt::Checked
                                                                                    : Qt::Unchecked);
  // Must stay last: the setCheckState calls above mark the frame as edited.
  SetEdited(false);
}

void TframePKIConfigOptions::Save() {
  if (!Edited()) return;
  // The set is rebuilt from the rows: with only the first and third checked, it holds
  // pkio_AllowExpiredCRL and pkio_AllowExpiredCerts.
  TPKI_Options options = 0;
  for (int i = 0; i < chklOptions->count(); ++i)
    if (chklOptions->item(i)->checkState() == Qt::Checked) options |= PKIOption(kOptionItems[i].Flag);
  PKIConfig()->SetPKI_Options(options);
  PKIConfig()->Save();
  SetEdited(false);
}

// ---------------------------------------------------------------------------------------------

TFrPKISetup::TFrPKISetup(QWidget* parent) : TConfigurationFramePKI(parent) {
  auto* form = new QFormLayout;
  edKeyring = new QLineEdit(this);
  edDefaultKeyName = new QLineEdit(this);
  form->addRow("Keyring File", edKeyring);
  form->addRow("Default Key name", edDefaultKeyName);
  cbxSign = new QCheckBox("Sign Reports with PKI if Possible", this);
  cbReferrals = new QCheckBox("Sign Referrals with PKI if Possible", this);
  rgSigning = new QGroupBox("Signing Scheme", this);
  rgSigningItems = RadioGroup(rgSigning, kSchemeCaptions, 3);
  cbxHash = new QCheckBox("Use Hash if no PKI Key", this);
  rgHash = new QGroupBox("Default Hash", this);
  rgHashItems = RadioGroup(rgHash, kHashCaptions, 2);
  btnKeyring = new QPushButton("&Edit Keyring", this);
  btnRefresh = new QPushButton("LDAP Refresh", this);
  btnOptions = new QPushButton("&Options", this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {btnKeyring, btnRefresh, btnOptions}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  for (QWidget* control : std::initializer_list<QWidget*>{cbxSign, cbReferrals, rgSigning,
                                                         cbxHash, rgHash})
    layout->addWidget(control);
  layout->addLayout(buttons);

  // clicked, unlike toggled, is not emitted by setChecked, so filling the controls from the
  // configuration does not count as an edit.
  for (QCheckBox* box : {cbxSign, cbReferrals, cbxHash})
    connect(box, &QCheckBox::clicked, this, [this] { SetEdited(true); });
  for (QButtonGroup* group : {rgSigningItems, rgHashItems})
    connect(group, &QButtonGroup::buttonClicked, this, [this] { SetEdited(true); });
  connect(edKeyring, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  connect(btnKeyring, &QPushButton::clicked, this, [this] { actEditKeyringExecute(); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] { actRefreshExecute(); });
  connect(btnOptions, &QPushButton::clicked, this, [this] { actOptionsExecute(); });
  // The keyring edit is still empty here, so Edit Keyring starts disabled.
  UpdateActions();
}

// Gives -1 when no button is checked; callers must allow for that before using it as an array
// index.
int TFrPKISetup::ItemIndex(QButtonGroup* group) { return group->checkedId(); }

// An index without a button, such as -1, clears the selection.
void TFrPKISetup::SetItemIndex(QButtonGroup* group, int index) {
  if (QAbstractButton* button = group->button(index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while the buttons are cleared and restored afterwards.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

void TFrPKISetup::UpdateActions() { btnKeyring->setEnabled(!edKeyring->text().isEmpty()); }

// Leaves the edited mark alone: Load clears it afterwards, while actEditKeyringExecute only needs
// the new values shown.
void TFrPKISetup::FillControls() {
  TRef<IPKIConfig> config = PKIConfig();
  edKeyring->setText(QString::fromStdString(config->GetPKI_Keyring_Filename()));
  edDefaultKeyName->setText(QString::fromStdString(config->GetPKI_DefaultKeyName()));
  cbxSign->setChecked(config->GetPKI_SignMessages());
  cbReferrals->setChecked(config->GetPKI_Sign_Referrals());
  // Reverses the index into kSchemes that Save uses: sgETAV1 selects item 1, and Save turns item 1
  // back into sgETAV1. A type without a case of its own shows as item 0.
  switch (config->GetPKI_SignatureType()) {
    case TSignatureType::sgETAV1: SetItemIndex(rgSigningItems, 1); break;
    case TSignatureType::sgETAV2: SetItemIndex(rgSigningItems, 2); break;
    default: SetItemIndex(rgSigningItems, 0); break;
  }
  const TSignatureType hash = config->GetPKI_DefaultHash();
  // sgNone is shown by the cleared check box alone; the hash buttons then keep whatever selection
  // they had. Any other value besides sgSHA1Hash selects item 0.
  cbxHash->setChecked(hash != TSignatureType::sgNone);
  if (hash == TSignatureType::sgSHA1Hash) SetItemIndex(rgHashItems, 1);
  else if (hash != TSignatureType::sgNone) SetItemIndex(rgHashItems, 0);
  UpdateActions();
}

void TFrPKISetup::Load() {
  FillControls();
  SetEdited(false);
}

void TFrPKISetup::Save() {
  if (!Edited()) return;
  TRef<IPKIConfig> config = PKIConfig();
  config->SetPKI_Keyring_Filename(edKeyring->text().toStdString());
  config->SetPKI_SignMessages(cbxSign->isChecked());
  config->SetPKI_Sign_Referrals(cbReferrals->isChecked());
  const int scheme = ItemIndex(rgSigningItems);
  // Only 0 and 1 are used as an index directly; 2 and the -1 of an empty selection both take the
  // last entry, so the array is never read out of range.
  config->SetPKI_SignatureType(scheme == 0 || scheme == 1 ? kSchemes[scheme] : kSchemes[2]);
  // The check box outranks the buttons. Once it is checked, item 1 gives SHA-1, and item 0 or no
  // selection gives MD5.
  if (!cbxHash->isChecked()) config->SetPKI_DefaultHash(TSignatureType::sgNone);
  else if (ItemIndex(rgHashItems) == 1) config->SetPKI_DefaultHash(TSignatureType::sgSHA1Hash);
  else config->SetPKI_DefaultHash(TSignatureType::sgMD5Hash);
  config->Save();
  SetEdited(false);
}

void TFrPKISetup::actEditKeyringExecute() {
  // Repeats the condition of the button, for calls that do not come from a click.
  if (edKeyring->text().isEmpty()) return;
  PKIConfig()->Save();
  {
    // The view works on this frame's own keys and configuration objects. The block destroys it
    // before the controls are filled again.
    TfrmPKIView view(nullptr, PKIKeys(), PKIConfig());
    BelongToWindow(view, DialogOwnerWindow());
    view.exec();
  }
  // Shows what the shared configuration holds after the view has closed.
  FillControls();
}

void TFrPKISetup::actRefreshExecute() {
  int count = 0;
  {
    // Held for this block only, so the wait cursor object is released before the message box
    // opens.
    TRef<IInterface> wait = AutoWaitCursor();
    // Correspondents' certificates live in the local key ring, whichever framework is edited.
    count = TCertificateRefresher().Execute();
  }
  ShowMessageBox(TMsgDlgType::mtInformation, std::to_string(count) + kCertificatesRefreshed);
}

void TFrPKISetup::actOptionsExecute() {
  // The frame's top left corner in screen coordinates, used to place the options window over it.
  const QPoint corner = mapToGlobal(QPoint(0, 0));
  // Passes on the framework of this frame, so the options opened belong to the same configuration
  // target.
  EditConfigTabbedAt(kPKIOptionsFrameClass, kPKIOptionsCaption, nullptr,
                     IEditConfig::TPosition{corner.x(), corner.y()}, FrameFramework());
}

void RegisterPKIConfigFrames() {
  // actOptionsExecute asks for the options frame by kPKIOptionsFrameClass, so the name registered
  // below and the one used there must stay the same. Each factory passes the parent on to the new
  // frame, and a parent widget owns its children in Qt.
  RegisterConfigurationFrame(
      kPKISetupFrameClass, [](QWidget* parent) { return new TFrPKISetup(parent); },
      kPKISetupConfigurationName);
  RegisterConfigurationFrame(kPKIOptionsFrameClass,
                             [](QWidget* parent) { return new TframePKIConfigOptions(parent); });
}

}  // namespace halyard
