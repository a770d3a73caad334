/*
 * Lets a user build the list of order recipients from a fixed table of common ones or from
 * identifiers typed by hand, and keeps it in the general configuration. Load fills FChosenServers
 * and FCommonRecipients and shows their namespace IDs in the two list boxes. The add, lookup and
 * remove handlers change FChosenServers and lbChosenRecipients together, because a row number in
 * the box is also the index in the list. Changes wait in memory behind the edited flag until Save,
 * except that removing a default laboratory or radiologist writes the list at once.
 */
#include "config_ui/fraRecipientConfig.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "collections/HDValue.h"
#include "config/ConfigObjectBase.h"
#include "config/GeneralConfig.h"
#include "config/OrderConfig.h"
#include "core/UserMessages.h"
#include "hl7/types/HL7Validators.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

struct TCommonOrderRecipient {
  const char* NamespaceID;
  const char* UniversalID;
  const char* Type;
};

// The page shows the entries in this order. Each NamespaceID has to be unique: actAddExecute finds
// an entry by that text alone, so two entries with one name would both go into FChosenServers
// while the box gained a single row, and later removals would hit the wrong index.
constexpr TCommonOrderRecipient kCommonOrderRecipients[] = {
    {"QML", "7C3E3681-91F6-11D2-8F2C-444553540000", "GUID"},
    {"Sullivan and Nicolaides", "1964", "NATA"},
    {"Coastal Pathology", "38864", "AUSNATA"},
    {"Mater Pathology Online Results", "CC8E404E-44F0-4D52-8344-12186BC7F76A", "GUID"},
    {"Pathology Queensland", "2639", "AUSNATA"},
    {"Exact Radiology", "0E44A090-FC2B-489A-832F-A8713AB0A2CA", "GUID"},
    {"Noosa Radiology", "A5B87B80-CB01-4593-BE54-867A1430A8FC", "GUID"},
    {"Sunshine Coast Radiology", "84F8E474-F3D1-4876-BC6C-3AF43EEC079E", "GUID"},
    {"Pacific Radiology", "2AA1B44C-B7E5-4C92-ABD5-C3D20A052D63", "GUID"},
    {"X-RAY and Imaging", "B960B3FB-7D68-44F1-AFAC-9C64C7ED11D2", "GUID"},
    {"Hunter Radiology", "255C5E3D-BAA4-471C-A520-AE1F76BCD0B6", "GUID"},
    {"Red Radiology", "2064C3A4-56AE-45B8-8C16-A3AA84603418", "GUID"},
};

// The three components in a dialog of their own.
bool EditRecipientHDInDialog(QWidget* owner, const TRef<IHL7HD>& hd) {
  // The fields start from the current components, and hd is written only after OK, so Cancel
  // leaves it as it was. The line edits belong to the dialog, which lives until the return, so
  // their text can still be read once exec has ended.
  QDialog dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Identifier"));
  auto* form = new QFormLayout(&dialog);
  auto edit = [&](const char* label, const std::string& value) {
    auto* e = new QLineEdit(QString::fromStdString(value), &dialog);
    e->setMinimumWidth(280);
    form->addRow(AsPlainText(QString::fromLatin1(label)), e);
    return e;
  };
  QLineEdit* ns = edit("NameSpace ID", hd->GetNameSpaceID());
  QLineEdit* uid = edit("Universal ID", hd->GetUniversalID());
  QLineEdit* type = edit("Universal ID Type", hd->GetUniversalIDType());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  BelongToWindow(dialog, ShownOwnerWindow(owner));
  if (dialog.exec() != QDialog::Accepted) return false;
  hd->SetNameSpaceID(ns->text().toStdString());
  hd->SetUniversalID(uid->text().toStdString());
  hd->SetUniversalIDType(type->text().toStdString());
  return true;
}

// A null designator matches no name, so an unset default laboratory or radiologist can be passed
// in directly.
bool HasNamespaceID(const TRef<IHL7HD>& hd, const std::string& namespaceID) {
  return hd && hd->GetNameSpaceID() == namespaceID;
}

}  // namespace

TRef<IHL7HDList> CommonOrderRecipients() {
  TRef<IHL7HDList> list = NewHDList(IsValidHD);
  for (const auto& r : kCommonOrderRecipients)
    list->Add(MakeRef<TDefaultHD>(r.NamespaceID, r.UniversalID, r.Type));
  return list;
}

TOrderRecipientsConfig::TOrderRecipientsConfig(QWidget* parent) : TClientConfigFrame(parent) {
  auto* outer = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Order Recipients"), this);
  box->setObjectName(QStringLiteral("gbOrderRecipients"));
  outer->addWidget(box);
  auto* layout = new QGridLayout(box);
  lbCommonServers = new QListWidget(box);
  lbCommonServers->setObjectName(QStringLiteral("lbCommonServers"));
  lbChosenRecipients = new QListWidget(box);
  lbChosenRecipients->setObjectName(QStringLiteral("lbChosenRecipients"));

  actAdd = new QAction(QStringLiteral("Add"), this);
  actAdd->setObjectName(QStringLiteral("actAdd"));
  actHDLookup = new QAction(QStringLiteral("&Lookup"), this);
  actHDLookup->setObjectName(QStringLiteral("actHDLookup"));
  actRemove = new QAction(QStringLiteral("Remove"), this);
  actRemove->setObjectName(QStringLiteral("actRemove"));
  btnAdd = new QToolButton(box);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnAdd->setArrowType(Qt::RightArrow);
  btnAdd->setToolTip(QStringLiteral("Add"));
  RzButton1 = new QPushButton(actHDLookup->text(), box);
  RzButton1->setObjectName(QStringLiteral("RzButton1"));
  RzButton2 = new QPushButton(actRemove->text(), box);
  RzButton2->setObjectName(QStringLiteral("RzButton2"));

  layout->addWidget(NewPlainLabel(QStringLiteral("Common Recipients: "), box), 0, 0);
  layout->addWidget(NewPlainLabel(QStringLiteral("Chosen Recipients:"), box), 0, 2);
  layout->addWidget(lbCommonServers, 1, 0, 3, 1);
  layout->addWidget(btnAdd, 1, 1);
  layout->addWidget(lbChosenRecipients, 1, 2, 3, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(RzButton1);
  buttons->addWidget(RzButton2);
  buttons->addStretch(1);
  layout->addLayout(buttons, 4, 2);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(2, 1);
  layout->setRowStretch(3, 1);

  connect(btnAdd, &QToolButton::clicked, actAdd, &QAction::trigger);
  connect(RzButton1, &QPushButton::clicked, actHDLookup, &QAction::trigger);
  connect(RzButton2, &QPushButton::clicked, actRemove, &QAction::trigger);
  connect(actAdd, &QAction::triggered, this, [this] { actAddExecute(); });
  connect(actHDLookup, &QAction::triggered, this, [this] { actHDLookupExecute(); });
  connect(actRemove, &QAction::triggered, this, [this] { actRemoveExecute(); });
  // A click in one box drops the selection in the other, which in turn raises
  // itemSelectionChanged, so Add and Remove follow the box used last.
  connect(lbCommonServers, &QListWidget::itemClicked, this,
          [this] { lbChosenRecipients->clearSelection(); });
  connect(lbChosenRecipients, &QListWidget::itemClicked, this,
          [this] { lbCommonServers->clearSelection(); });
  connect(lbCommonServers, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lbChosenRecipients, &QListWidget::itemSelectionChanged, this,
          [this] { UpdateActions(); });
  // Empty lists serve until Load, since the action handlers call GetCount on them without a null
  // check.
  FChosenServers = NewHDList(IsValidHD);
  FCommonRecipients = NewHDList(IsValidHD);
  UpdateActions();
}

// The two buttons only trigger their actions and do not follow the enabled state by themselves, so
// each is set here. The lookup needs no selection and stays enabled.
void TOrderRecipientsConfig::UpdateActions() {
  actAdd->setEnabled(!lbCommonServers->selectedItems().isEmpty());
  btnAdd->setEnabled(actAdd->isEnabled());
  actRemove->setEnabled(!lbChosenRecipients->selectedItems().isEmpty());
  RzButton2->setEnabled(actRemove->isEnabled());
}

namespace {

// Row i shows entry i, the correspondence that actRemoveExecute depends on.
void ShowRecipientNames(QListWidget* box, const TRef<IHL7HDList>& list) {
  box->clear();
  for (int i = 0; i < list->GetCount(); ++i)
    box->addItem(QString::fromStdString(list->GetItem(i)->GetNameSpaceID()));
}

}  // namespace

void TOrderRecipientsConfig::UpdateChosenServerList() {
  ShowRecipientNames(lbChosenRecipients, FChosenServers);
}

// Both lists are made anew, so a second Load drops unsaved changes and starts from the stored
// recipients. The button that starts the lookup is created with the caption "&Lookup" and reads
// "Add" from here on.
void TOrderRecipientsConfig::Load() {
  SetEdited(false);
  FChosenServers = NewHDList(IsValidHD);
  FCommonRecipients = CommonOrderRecipients();
  RzButton1->setText(QStringLiteral("Add"));
  Config()->GeneralConfig()->RetrieveListOfRecipients(FChosenServers);
  UpdateChosenServerList();
  ShowRecipientNames(lbCommonServers, FCommonRecipients);
  UpdateActions();
}

void TOrderRecipientsConfig::Save() {
  if (!Edited()) return;
  Config()->GeneralConfig()->SaveListOfRecipients(FChosenServers);
  // Cleared only after the write, so an exception there leaves the page marked as edited.
  SetEdited(false);
}

void TOrderRecipientsConfig::actAddExecute() {
  const QList<QListWidgetItem*> selected = lbCommonServers->selectedItems();
  if (selected.isEmpty()) return;
  const std::string name = selected.front()->text().toStdString();
  // Duplicates are judged here by namespace ID alone. With a hand-entered "Lab A" of universal ID
  // 5 in the list, choosing a common "Lab A" of universal ID 7 shows the message and adds nothing.
  for (int i = 0; i < FChosenServers->GetCount(); ++i) {
    if (HasNamespaceID(FChosenServers->GetItem(i), name)) {
      ShowMessageBox(TMsgDlgType::mtInformation, kRecipientAlreadyAdded);
      return;
    }
  }
  // The row and the list entry are both appended at the end, which keeps their positions equal.
  lbChosenRecipients->addItem(selected.front()->text());
  for (int i = 0; i < FCommonRecipients->GetCount(); ++i)
    if (HasNamespaceID(FCommonRecipients->GetItem(i), name))
      FChosenServers->Add(FCommonRecipients->GetItem(i));
  SetEdited(true);
  lbCommonServers->clearSelection();
}

void TOrderRecipientsConfig::actHDLookupExecute() {
  // One designator serves all rounds of the loop, so after a duplicate the editor opens again with
  // the values just typed. It joins the list only once SameHD finds no equal among the chosen
  // entries; a cancel in any round leaves the list and the edited flag unchanged.
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
  for (;;) {
    const bool entered = EditHD ? EditHD(this, hd) : EditRecipientHDInDialog(this, hd);
    if (!entered) return;
    bool exists = false;
    for (int i = 0; i < FChosenServers->GetCount() && !exists; ++i)
      exists = SameHD(FChosenServers->GetItem(i), hd);
    if (!exists) break;
    ShowMessageBox(TMsgDlgType::mtError, kRecipientIdentifierExists);
  }
  FChosenServers->Add(hd);
  lbChosenRecipients->addItem(QString::fromStdString(hd->GetNameSpaceID()));
  SetEdited(true);
}

void TOrderRecipientsConfig::actRemoveExecute() {
  const int row = lbChosenRecipients->currentRow();
  // Clearing a selection leaves the current row in place, so a valid row number alone does not
  // prove that something is selected.
  if (row < 0 || lbChosenRecipients->selectedItems().isEmpty()) return;
  const std::string name = lbChosenRecipients->item(row)->text().toStdString();
  TRef<IOrderConfig> order = Config()->OrderConfig();
  // Both defaults are compared before the deletion, by namespace ID only. One recipient can be
  // both, and then both are cleared below.
  const bool laboratory = HasNamespaceID(order->GetDefaultPathologyLab(), name);
  const bool radiology = HasNamespaceID(order->GetDefaultRadiologist(), name);
  // The same index goes from the list and the box. takeItem hands the item over to the caller,
  // hence the delete.
  FChosenServers->Delete(row);
  delete lbChosenRecipients->takeItem(row);
  SetEdited(true);
  if (!laboratory && !radiology) return;
  // The cleared default and the list without the recipient are stored together, so no stored
  // default names a recipient that is gone and none is lost for a recipient that stays.
  TConfigBracket bracket(true);
  if (laboratory) order->SetDefaultPathologyLab(nullptr);
  if (radiology) order->SetDefaultRadiologist(nullptr);
  Config()->GeneralConfig()->SaveListOfRecipients(FChosenServers);
}

}  // namespace halyard
