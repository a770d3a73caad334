#include "config_ui/fraIgnoreProviderIDs.h"

#include <QAction>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "config/HeartbeatConfig.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/segments/HL7STFMessageObjects.h"
#include "hl7/types/HL7Validators.h"
#include "hl7client/lookups/HL7Finders.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The user types a provider number; the server's record for it gives the provider.
TRef<IHL7XCN> LookUpIgnoredProviderOnServer(QWidget* owner) {
  bool accepted = false;
  const QString id = QInputDialog::getText(ShownOwnerWindow(owner), QStringLiteral("Lookup"),
                                           QStringLiteral("Provider ID"), QLineEdit::Normal,
                                           QString(), &accepted);
  if (!accepted || id.trimmed().isEmpty()) return nullptr;
  TRef<ISTF> found;
  THL7ProviderFinder finder;
  finder.OnHaveFoundProvider = [&found](TObject*, const TRef<ISTF>& stf) { found = stf; };
  finder.FindProvider(Trim(id.toStdString()), false);
  return found ? found->GetAsXCN() : nullptr;
}

}  // namespace

TIgnoreProviderIDs::TIgnoreProviderIDs(QWidget* parent) : TClientConfigFrame(parent) {
  auto* layout = new QGridLayout(this);
  auto* listLabel = NewPlainLabel(QStringLiteral("Providers Ignored:"), this);
  listLabel->setObjectName(QStringLiteral("lblProvidersIgnored"));
  RzListBox1 = new QListWidget(this);
  RzListBox1->setObjectName(QStringLiteral("RzListBox1"));
  RzListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* idLabel = NewPlainLabel(QStringLiteral("Provider ID"), this);
  idLabel->setObjectName(QStringLiteral("lblProviderID"));
  edtID = new QLineEdit(this);
  edtID->setObjectName(QStringLiteral("edtID"));
  idLabel->setBuddy(edtID);

  actAdd = new QAction(QStringLiteral("&Add"), this);
  actAdd->setObjectName(QStringLiteral("actAdd"));
  actDelete = new QAction(QStringLiteral("&Delete"), this);
  actDelete->setObjectName(QStringLiteral("actDelete"));
  actLookup = new QAction(QStringLiteral("&Lookup"), this);
  actLookup->setObjectName(QStringLiteral("actLookup"));
  auto button = [this](QAction* action, const char* name) {
    auto* b = new QPushButton(action->text(), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    return b;
  };
  btnAdd = button(actAdd, "btnAdd");
  btnDelete = button(actDelete, "btnDelete");
  btnLookup = button(actLookup, "btnLookup");

  layout->addWidget(idLabel, 0, 0);
  layout->addWidget(edtID, 0, 1);
  layout->addWidget(btnAdd, 0, 2);
  layout->addWidget(btnLookup, 1, 2);
  layout->addWidget(listLabel, 2, 0, 1, 2);
  layout->addWidget(RzListBox1, 3, 0, 2, 2);
  layout->addWidget(btnDelete, 3, 2);
  layout->setRowStretch(4, 1);
  layout->setColumnStretch(1, 1);

  // Its buttons are "OK", "Cancel" and "Proceed".
  RzErrorHandler1 = new TRzErrorHandler(this);

  connect(actAdd, &QAction::triggered, this, [this] { actAddExecute(); });
  connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
  connect(actLookup, &QAction::triggered, this, [this] { actLookupExecute(); });
  connect(edtID, &QLineEdit::textChanged, this, [this] { actAddUpdate(); });
  connect(RzListBox1, &QListWidget::itemSelectionChanged, this, [this] { actDeleteUpdate(); });
  actAddUpdate();
  actDeleteUpdate();
}

void TIgnoreProviderIDs::Load() {
  TStringList ids;
  Config()->CaptureMessage()->GetIgnoredProviderIDs(ids);
  RzListBox1->clear();
  for (int i = 0; i < ids.Count(); ++i) RzListBox1->addItem(QString::fromStdString(ids[i]));
  actDeleteUpdate();
  SetEdited(false);
}

void TIgnoreProviderIDs::Save() {
  if (!Edited()) return;
  TStringList ids;
  for (int i = 0; i < RzListBox1->count(); ++i) ids.Add(RzListBox1->item(i)->text().toStdString());
  Config()->CaptureMessage()->SetIgnoredProviderIDs(ids);
  SetEdited(false);
}

void TIgnoreProviderIDs::actAddUpdate() {
  const std::string text = edtID->text().toStdString();
  actAdd->setEnabled(!text.empty() && IsProviderIdentifier(text));
}

void TIgnoreProviderIDs::actAddExecute() {
  RzErrorHandler1->Clear();
  const std::string id = Trim(edtID->text().toStdString());
  std::uint8_t kind = 0;
  if (!ClassifyProviderIdentifier(id, kind))
    RzErrorHandler1->Add(kInvalidProviderIdentifier, etValidation);
  if (!RzErrorHandler1->CanProceed()) return;
  RzListBox1->addItem(QString::fromStdString(id));
  SetEdited(true);
}

void TIgnoreProviderIDs::actDeleteUpdate() {
  actDelete->setEnabled(!RzListBox1->selectedItems().isEmpty());
}

void TIgnoreProviderIDs::actDeleteExecute() {
  for (QListWidgetItem* item : RzListBox1->selectedItems()) delete item;
  actDeleteUpdate();
  SetEdited(true);
}

void TIgnoreProviderIDs::actLookupExecute() {
  TRef<IHL7XCN> provider =
      ProviderLookup ? ProviderLookup(this) : LookUpIgnoredProviderOnServer(this);
  if (!provider) return;
  const QString id = QString::fromStdString(provider->GetIDNumber());
  // The list's own exact-match search, which ignores case.
  bool listed = false;
  for (int i = 0; i < RzListBox1->count() && !listed; ++i)
    listed = RzListBox1->item(i)->text().compare(id, Qt::CaseInsensitive) == 0;
  if (!listed) RzListBox1->addItem(id);
  SetEdited(true);
}

}  // namespace halyard
