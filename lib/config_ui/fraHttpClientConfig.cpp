#include "config_ui/fraHttpClientConfig.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "PKI/PKIGlobal.h"
#include "config/GeneralConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/StringList.h"

namespace halyard {

namespace {

constexpr const char* kHttpClientItemTexts[] = {"WLT Http Client (Built-in)", "WinInet"};
constexpr const char* kHttpClientItemValues[] = {kHttpClientBuiltIn, kHttpClientWinInet};

}  // namespace

TfraHttpClient::TfraHttpClient(QWidget* parent) : TClientConfigFrame(parent) {
  auto* layout = new QVBoxLayout(this);
  grpHttpClient = new QGroupBox(QStringLiteral("Select HTTP Client Implementation"), this);
  grpHttpClient->setObjectName(QStringLiteral("grpHttpClient"));
  grpHttpClientItems = new QButtonGroup(grpHttpClient);
  auto* groupLayout = new QVBoxLayout(grpHttpClient);
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(grpHttpClient);
    grpHttpClientItems->addButton(button, i);
    groupLayout->addWidget(button);
  }
  grpHttpClient->hide();

  auto* form = new QFormLayout();
  edtProxyHostURL = new QLineEdit(this);
  edtProxyHostURL->setObjectName(QStringLiteral("edtProxyHostURL"));
  cmbProxyClientCert = new QComboBox(this);
  cmbProxyClientCert->setObjectName(QStringLiteral("cmbProxyClientCert"));
  cmbProxyClientCert->setEditable(true);
  cmbProxyClientCert->setMinimumContentsLength(30);
  form->addRow(QStringLiteral("Proxy Host URL"), edtProxyHostURL);
  form->addRow(QStringLiteral("Proxy Host Certificate"), cmbProxyClientCert);

  layout->addWidget(grpHttpClient);
  layout->addLayout(form);
  layout->addStretch(1);

  connect(grpHttpClientItems, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) HttpClientChanging(id);
  });
  connect(edtProxyHostURL, &QLineEdit::textEdited, this, [this] { SetEdited(true); });
  connect(cmbProxyClientCert, &QComboBox::currentTextChanged, this, [this] { SetEdited(true); });
}

int TfraHttpClient::ItemOfHttpClientType(const std::string& value) {
  if (value == kHttpClientBuiltIn || value == "INDY") return 0;
  if (value == kHttpClientWinInet) return 1;
  return -1;
}

void TfraHttpClient::HttpClientChanging(int newIndex) {
  SetEdited(true);
  edtProxyHostURL->setEnabled(newIndex == 0);
  cmbProxyClientCert->setEnabled(newIndex == 0);
}

void TfraHttpClient::Load() {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  grpHttpClient->show();
  for (int i = 0; i < 2; ++i)
    grpHttpClientItems->button(i)->setText(QString::fromLatin1(kHttpClientItemTexts[i]));
  const int item = ItemOfHttpClientType(general->GetHttpClientType());
  if (item >= 0) grpHttpClientItems->button(item)->setChecked(true);

  TStringList names;
  for (int i = 0; i < cmbProxyClientCert->count(); ++i)
    names.Add(cmbProxyClientCert->itemText(i).toStdString());
  const int known = names.Count();
  if (ListCertificateNames) {
    ListCertificateNames(names);
  } else {
    GetPKI()->KeyList(TKeyType::ktSecret, names);
  }
  for (int i = known; i < names.Count(); ++i) {
    const QString name = QString::fromStdString(names[i]);
    if (cmbProxyClientCert->findText(name) < 0) cmbProxyClientCert->addItem(name);
  }

  edtProxyHostURL->setText(QString::fromStdString(general->GetHttpClientProxyURL()));
  cmbProxyClientCert->setEditText(
      QString::fromStdString(general->GetHttpClientProxyCertificate()));
  SetEdited(false);
}

void TfraHttpClient::Save() {
  if (!Edited()) return;
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  const int item = grpHttpClientItems->checkedId();
  general->SetHttpClientType(item >= 0 ? kHttpClientItemValues[item] : "");
  general->SetHttpClientProxyURL(edtProxyHostURL->text().toStdString());
  general->SetHttpClientProxyCertificate(cmbProxyClientCert->currentText().toStdString());
  if (ApplyProxySettings) {
    ApplyProxySettings();
  } else {
    ApplyHTTPClientProxySettings();
  }
  SetEdited(false);
}

}  // namespace halyard
