// The About box: its texts, its links and where the support addresses come from.
#include "gello_ui/dialogs/FAboutTindle.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "platform/KeyStore.h"
#include "platform/ModuleVersion.h"
#include "platform/Paths.h"
#include "platform/ebWinExec.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {
namespace {

// The remote-assistance program, expected beside the running program.
constexpr const char* kAboutTindleAssistanceProgram = "qdhelp.exe";

QString AboutQ(const std::string& text) { return QString::fromStdString(text); }

QLabel* AboutLink(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setText("<a href=\"#\">" + AboutQ(text).toHtmlEscaped() + "</a>");
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return label;
}

TModuleVersion AboutRunningVersion() {
  try {
    return TModuleVersion(ExecutablePath());
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return TModuleVersion();
  }
}

}  // namespace

TAboutTindleContacts TAboutTindleContacts::FromInstallation() {
  TAboutTindleContacts contacts;
  try {
    TKeyStore store(krLocalMachine);
    contacts.Website = store.ReadString(kAboutTindleContactsKey, kAboutTindleWebsiteValue);
    contacts.EmailSupport = store.ReadString(kAboutTindleContactsKey, kAboutTindleEmailValue);
    contacts.Telephone = store.ReadString(kAboutTindleContactsKey, kAboutTindleTelephoneValue);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // An unreadable store shows no addresses.
  }
  return contacts;
}

std::string AboutTindleCaption(const std::string& buildDescription, const std::string& applicationTitle) {
  return buildDescription.empty() ? "About[" + applicationTitle + "]" : buildDescription;
}

bool AboutTindleOpensAddress(const std::string& address) {
  const std::string lower = LowerCase(address);
  for (const char* scheme : {"http:", "https:", "mailto:"})
    if (lower.rfind(scheme, 0) == 0) return true;
  return false;
}

std::string AboutTindleMailLink(const std::string& address) {
  if (address.empty() || LowerCase(address).rfind("mailto:", 0) == 0) return address;
  return "mailto:" + address;
}

TfrmAboutTindle::TfrmAboutTindle(const TAboutTindleContacts& contacts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FContacts(contacts) {
  setObjectName("frmAboutTindle");
  setWindowTitle(QString::fromLatin1(kAboutTindleDesignCaption));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  OpenAddress = [](const std::string& address) { ShellOpen(address); };
  OpenFolder = [](const std::string& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(AboutQ(folder)));
  };
  StartRemoteAssistance = [] {
    const std::string program = IncludeTrailingPathDelimiter(FolderOfFile(ExecutablePath())) + kAboutTindleAssistanceProgram;
    if (FileExists(program)) (void)RunElevated(program, {});
  };

  auto* layout = new QVBoxLayout(this);
  lblApplicationDescription = NewPlainLabel(this);
  lblApplicationDescription->setObjectName("lblApplicationDescription");
  QFont big = lblApplicationDescription->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  lblApplicationDescription->setFont(big);
  layout->addWidget(lblApplicationDescription);
  auto* grid = new QGridLayout;
  grid->addWidget(NewPlainLabel(QString::fromLatin1(kAboutTindleVersionLabel), this), 0, 0);
  linkVersion = AboutLink(std::string(), this);
  linkVersion->setObjectName("linkVersion");
  grid->addWidget(linkVersion, 0, 1);
  layout->addLayout(grid);
  linkWebsite = AboutLink(FContacts.Website, this);
  linkWebsite->setObjectName("linkWebsite");
  linkEmailSupport = AboutLink(FContacts.EmailSupport, this);
  linkEmailSupport->setObjectName("linkEmailSupport");
  lblTelephone = NewPlainLabel(AboutQ(FContacts.Telephone), this);
  lblTelephone->setObjectName("lblTelephone");
  linkRemoteAssistance = AboutLink(kAboutTindleRemoteAssistance, this);
  linkRemoteAssistance->setObjectName("linkRemoteAssistance");
  for (QLabel* line : {linkWebsite, linkEmailSupport, lblTelephone, linkRemoteAssistance}) layout->addWidget(line);
  linkWebsite->setVisible(!FContacts.Website.empty());
  linkEmailSupport->setVisible(!FContacts.EmailSupport.empty());
  lblTelephone->setVisible(!FContacts.Telephone.empty());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  connect(linkVersion, &QLabel::linkActivated, this,
          [this] { if (OpenFolder) OpenFolder(FolderOfFile(ExecutablePath())); });
  connect(linkWebsite, &QLabel::linkActivated, this, [this] { OpenLink(FContacts.Website); });
  connect(linkEmailSupport, &QLabel::linkActivated, this,
          [this] { OpenLink(AboutTindleMailLink(FContacts.EmailSupport)); });
  connect(linkRemoteAssistance, &QLabel::linkActivated, this, [this] { if (StartRemoteAssistance) StartRemoteAssistance(); });
  FormCreate();
}

void TfrmAboutTindle::FormCreate() {
  const TModuleVersion version = AboutRunningVersion();
  linkVersion->setText("<a href=\"#\">" + AboutQ(version.GetDisplayString()).toHtmlEscaped() + "</a>");
  lblApplicationDescription->setText(QString::fromLatin1(kAboutTindleDescription));
  setWindowTitle(AboutQ(AboutTindleCaption(version.BuildDescription(), ApplicationTitle())));
}

void TfrmAboutTindle::OpenLink(const std::string& address) {
  if (OpenAddress && AboutTindleOpensAddress(address)) OpenAddress(address);
}

void ShowAboutTindle(QWidget* parent) {
  TfrmAboutTindle form(TAboutTindleContacts::FromInstallation(), parent);
  form.adjustSize();
  // Centred on the screen, not on the window that opened it.
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    CentreWithinScreen(form, screen->availableGeometry().center());
  BelongToWindow(form, ShownOwnerWindow(parent));
  form.exec();
}

}  // namespace halyard
