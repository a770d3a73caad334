/*
 * Builds a settings page and moves its values between the widgets and the client configuration.
 * Load fills the controls from the general and e-mail settings and clears the edited mark, the
 * user's changes set it, and Save writes only while it is set. Save also hands the level and the
 * set-up text to the running log. FLogSetup travels from Load to Save without a control, so Load
 * has to run first or Save would overwrite the stored text with an empty one.
 */
#include "config_ui/fraClientLogging.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "ui/PlainText.h"

namespace halyard {

TClientLogSetup::TClientLogSetup(QWidget* parent) : TClientConfigFrame(parent) {
  auto* layout = new QVBoxLayout(this);
  gbLogLevel = new QGroupBox(QStringLiteral(" &Log Level "), this);
  gbLogLevel->setObjectName(QStringLiteral("gbLogLevel"));
  cbxLogLevel = new QComboBox(gbLogLevel);
  cbxLogLevel->setObjectName(QStringLiteral("cbxLogLevel"));
  (new QVBoxLayout(gbLogLevel))->addWidget(cbxLogLevel);

  gbEmail = new QGroupBox(QStringLiteral(" E-mail Notification "), this);
  gbEmail->setObjectName(QStringLiteral("gbEmail"));
  auto* form = new QFormLayout(gbEmail);
  auto edit = [this, form](const char* name, const char* label) {
    auto* e = new QLineEdit(gbEmail);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(260);
    form->addRow(AsPlainText(QString::fromLatin1(label)), e);
    // textEdited fires for the user's typing but not for setText, so filling the fields in Load
    // does not mark the page.
    connect(e, &QLineEdit::textEdited, this, [this] { SetEdited(true); });
    return e;
  };
  edSMTP = edit("edSMTP", "&SMTP server");
  edAdminEMail = edit("edAdminEMail", "&Admin e-mail address");
  edFrom = edit("edFrom", "&From name");
  gbEmail->installEventFilter(this);

  layout->addWidget(gbLogLevel);
  layout->addWidget(gbEmail);
  layout->addStretch(1);
  connect(cbxLogLevel, &QComboBox::activated, this, [this] { SetEdited(true); });
}

bool TClientLogSetup::eventFilter(QObject* watched, QEvent* event) {
  // A mouse release that reaches the group box itself also counts as an edit; the event still goes
  // on to the base class.
  if (watched == gbEmail && event->type() == QEvent::MouseButtonRelease) SetEdited(true);
  return TClientConfigFrame::eventFilter(watched, event);
}

void TClientLogSetup::Load() {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  TRef<IEmailConfig> email = Config()->EmailConfig();
  TStringList levels;
  levels.SetDelimitedText(kClientLogLevels);
  cbxLogLevel->clear();
  for (int i = 0; i < levels.Count(); ++i) cbxLogLevel->addItem(QString::fromStdString(levels[i]));
  // The combo index is the level number, so the order of kClientLogLevels is the mapping: level 3
  // selects "Info".
  cbxLogLevel->setCurrentIndex(general->GetLogLevel());
  FLogSetup = general->GetLogSetupString();
  edSMTP->setText(QString::fromStdString(email->GetSMTPHost()));
  edAdminEMail->setText(QString::fromStdString(email->GetAdminAddress()));
  edFrom->setText(QString::fromStdString(email->GetFromAddress()));
  SetEdited(false);
}

void TClientLogSetup::Save() {
  if (!Edited()) return;
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  TRef<IEmailConfig> email = Config()->EmailConfig();
  general->SetLogSetupString(FLogSetup);
  const int level = cbxLogLevel->currentIndex();
  general->SetLogLevel(level);
  email->SetSMTPHost(edSMTP->text().toStdString());
  email->SetAdminAddress(edAdminEMail->text().toStdString());
  email->SetFromAddress(edFrom->text().toStdString());
  // Without a running log the new level is only stored.
  if (TRef<IebLog> log = FrameFramework()->Log()) {
    log->SetLogLevel(level);
    log->SetConnectionString(FLogSetup);
  }
  SetEdited(false);
}

}  // namespace halyard
