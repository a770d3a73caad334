// The About dialogs: widgets laid out by Qt's layouts, every text and action from the presenter.
#include "shell_ui/AboutBoxesView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ebFrame.h"
#include "platform/ModuleVersion.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {
namespace {

QString AboutQt(const std::string& text) { return QString::fromStdString(text); }

QLabel* ClickableLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()),
                           parent);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return label;
}

constexpr const char* kAboutLicenceText =
    "<p>This program is licensed to the practice that installed it for sending and receiving "
    "clinical documents. It may not be copied, sold or passed on.</p>";
constexpr const char* kAboutPrivacyText =
    "Quandrel keeps the clinical documents you send only for as long as they take to reach "
    "their recipients, and never reads or sells them. For the full privacy policy";
constexpr const char* kAboutCreditsText =
    "Qt 6 (LGPL 3)\nOpenSSL 3 (Apache License 2.0)\nSQLite (public domain)\n"
    "libxml2 (MIT)\nlibp11 (LGPL 2.1)\nGoogleTest (BSD 3-Clause)\n";

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent, IAboutBoxActions& actions)
    : QDialog(parent), FActions(actions) {
  const TAboutTexts texts =
      MakeAboutTexts(RunningModuleVersion(), QApplication::applicationName().toStdString());
  setWindowTitle(AboutQt(texts.Caption));
  auto* layout = new QVBoxLayout(this);
  lblApplicationDescription = NewPlainLabel(AboutQt(texts.ApplicationDescription), this);
  QFont heading = lblApplicationDescription->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  lblApplicationDescription->setFont(heading);
  layout->addWidget(lblApplicationDescription);
  linkVersion = ClickableLabel(AboutQt(texts.VersionLink), this);
  connect(linkVersion, &QLabel::linkActivated, this,
          [this] { FActions.OpenFolder(ProgramFolder()); });
  layout->addWidget(linkVersion);
  auto* website = ClickableLabel(QString::fromLatin1(kQuandrelWebsite), this);
  connect(website, &QLabel::linkActivated, this,
          [this] { FActions.OpenAddress(kQuandrelWebsite); });
  layout->addWidget(website);
  auto* mail = ClickableLabel(QStringLiteral("E-mail support"), this);
  connect(mail, &QLabel::linkActivated, this,
          [this] { FActions.OpenAddress(kQuandrelSupportMail); });
  layout->addWidget(mail);
  auto* remote = ClickableLabel(QString::fromLatin1(kRemoteAssistanceCaption), this);
  connect(remote, &QLabel::linkActivated, this,
          [this] { StartRemoteAssistance(FActions, Framework()->Base_Directory()); });
  layout->addWidget(remote);
  layout->addWidget(NewPlainLabel(QString::fromLatin1(kQuandrelPhoneAU), this));
  auto* licence = new QTextBrowser(this);
  licence->setHtml(QString::fromLatin1(kAboutLicenceText));
  layout->addWidget(licence);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

TfrmQDAbout::TfrmQDAbout(QWidget* parent, const TRef<IVersionInformation>& information,
                         IAboutBoxActions& actions, const std::string& dataFolder)
    : QDialog(parent), FPresenter(information, actions, dataFolder) {
  setWindowTitle(AboutQt(FPresenter.Caption()));
  resize(560, 460);
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  layout->addWidget(PageControl);

  auto* informationPage = new QWidget(PageControl);
  auto* informationLayout = new QVBoxLayout(informationPage);
  auto* heading = new QHBoxLayout;
  auto* imgApplication = NewPlainLabel(informationPage);
  const QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) imgApplication->setPixmap(icon.pixmap(48, 48));
  heading->addWidget(imgApplication);
  auto* names = new QVBoxLayout;
  lblFileDescription = ClickableLabel(AboutQt(FPresenter.FileDescription()), informationPage);
  connect(lblFileDescription, &QLabel::linkActivated, this,
          [this] { FPresenter.OpenProgramFolder(); });
  AttachCopyMenu(lblFileDescription, &TQDAboutPresenter::CopyFileDescription);
  lblVersion = NewPlainLabel(AboutQt(FPresenter.Version()), informationPage);
  lblCopyright = NewPlainLabel(AboutQt(FPresenter.NoticeText()), informationPage);
  names->addWidget(lblFileDescription);
  names->addWidget(lblVersion);
  names->addWidget(lblCopyright);
  heading->addLayout(names, 1);
  informationLayout->addLayout(heading);
  informationLayout->addWidget(AddLinkLabel(QString::fromLatin1(kQuandrelWebsite),
                                            QString::fromLatin1(kQuandrelWebsite),
                                            &TQDAboutPresenter::OpenWebsite,
                                            &TQDAboutPresenter::CopyWebsite));
  informationLayout->addWidget(AddLinkLabel(QStringLiteral("Contact us"),
                                            QString::fromLatin1(kQuandrelContactPage),
                                            &TQDAboutPresenter::OpenContact,
                                            &TQDAboutPresenter::CopyContact));
  auto* phoneAU = NewPlainLabel(QString::fromLatin1(kQuandrelPhoneAU), informationPage);
  AttachCopyMenu(phoneAU, &TQDAboutPresenter::CopyPhoneAU);
  informationLayout->addWidget(phoneAU);
  auto* phoneNZ = NewPlainLabel(QString::fromLatin1(kQuandrelPhoneNZ), informationPage);
  AttachCopyMenu(phoneNZ, &TQDAboutPresenter::CopyPhoneNZ);
  informationLayout->addWidget(phoneNZ);
  auto* remote = ClickableLabel(QString::fromLatin1(kRemoteAssistanceCaption), informationPage);
  connect(remote, &QLabel::linkActivated, this, [this] { FPresenter.RemoteAssistance(); });
  informationLayout->addWidget(remote);
  lvInformation = new QTreeWidget(informationPage);
  lvInformation->setColumnCount(2);
  lvInformation->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  lvInformation->setRootIsDecorated(false);
  for (const auto& [key, value] : FPresenter.Information())
    lvInformation->addTopLevelItem(new QTreeWidgetItem({AboutQt(key), AboutQt(value)}));
  lvInformation->resizeColumnToContents(0);
  AttachCopyMenu(lvInformation, &TQDAboutPresenter::CopyInformation);
  informationLayout->addWidget(lvInformation, 1);
  PageControl->addTab(informationPage, QStringLiteral("Information"));

  auto* licence = new QTextBrowser(PageControl);
  licence->setHtml(QString::fromLatin1(kAboutLicenceText));
  PageControl->addTab(licence, QStringLiteral("License"));

  auto* privacyPage = new QWidget(PageControl);
  auto* privacyLayout = new QVBoxLayout(privacyPage);
  auto* privacyText = NewPlainLabel(QString::fromLatin1(kAboutPrivacyText), privacyPage);
  privacyText->setWordWrap(true);
  privacyLayout->addWidget(privacyText);
  privacyLayout->addWidget(AddLinkLabel(QStringLiteral("click here."),
                                        QString::fromLatin1(kQuandrelPrivacyPage),
                                        &TQDAboutPresenter::OpenPrivacy,
                                        &TQDAboutPresenter::CopyPrivacyURL));
  privacyLayout->addStretch(1);
  PageControl->addTab(privacyPage, QStringLiteral("Privacy Policy"));

  auto* credits = new QPlainTextEdit(QString::fromLatin1(kAboutCreditsText), PageControl);
  credits->setReadOnly(true);
  PageControl->addTab(credits, QStringLiteral("Credits"));
  PageControl->setCurrentIndex(0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

QLabel* TfrmQDAbout::AddLinkLabel(const QString& text, const QString& hint,
                                  void (TQDAboutPresenter::*onClick)(),
                                  void (TQDAboutPresenter::*onCopy)()) {
  QLabel* label = ClickableLabel(text, this);
  label->setToolTip(AsPlainText(hint));
  connect(label, &QLabel::linkActivated, this, [this, onClick] { (FPresenter.*onClick)(); });
  AttachCopyMenu(label, onCopy);
  return label;
}

void TfrmQDAbout::AttachCopyMenu(QWidget* widget, void (TQDAboutPresenter::*onCopy)()) {
  auto* menu = new QMenu(this);
  menu->addAction(QStringLiteral("Copy"), this, [this, onCopy] { (FPresenter.*onCopy)(); });
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(widget, &QWidget::customContextMenuRequested, this,
          [widget, menu](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
}

void ShowAboutBox(QWidget* parent) {
  std::unique_ptr<IAboutBoxActions> actions = MakeDesktopAboutBoxActions();
  TfrmAbout box(parent, *actions);
  BelongToWindow(box, ShownOwnerWindow(parent));
  box.exec();
}

void ShowQDAboutBox(QWidget* parent) {
  std::unique_ptr<IAboutBoxActions> actions = MakeDesktopAboutBoxActions();
  TfrmQDAbout box(parent, GetVersionInformation(), *actions, Framework()->Base_Directory());
  BelongToWindow(box, ShownOwnerWindow(parent));
  box.exec();
}

}  // namespace halyard
