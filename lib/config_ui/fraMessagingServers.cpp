/*
 * Lets the user edit a list of messaging servers in a table, together with a discovery key, and
 * stores both for the current user. Load fills the table through SetRow and marks kinds that
 * cannot be used. While the page is open the table itself holds the data, and Entries reads it
 * back as typed for Save and for the naming in AddServer. Save passes those entries to
 * StaticServerErrors and writes nothing unless the list is accepted. The Edited flag ties the
 * steps together: user changes set it, Load and a completed Save clear it, and Save does nothing
 * without it.
 */
#include "config_ui/fraMessagingServers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "config/NetworkSecretsConfigGen.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// The order must match the header labels set in the constructor. colCount is no column of its own
// but the number of columns the table is created with, so a new column goes before it.
enum TServerColumn { colName, colHost, colPort, colKind, colCount };

// A cell that was never given an item yields null and reads as empty text. Trimming here means a
// name of blanks alone counts as missing, and a blank typed after a host is gone before the host
// is checked.
std::string CellText(const QTableWidget& table, int row, int column) {
  const QTableWidgetItem* item = table.item(row, column);
  return item ? item->text().trimmed().toStdString() : std::string();
}

// The kind is chosen, never typed: the choice offers what the client sends by.
class TServerKindDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* choice = new QComboBox(parent);
    choice->setObjectName(QStringLiteral("cbxServerKind"));
    choice->setEditable(false);
    for (const char* kind : kStaticServerKinds) choice->addItem(QString::fromLatin1(kind));
    return choice;
  }
  // The match ignores case, so a stored kind in other capitals still finds its choice. A kind that
  // is not offered opens on the first choice, and committing the editor then replaces the stored
  // kind with that one.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* choice = static_cast<QComboBox*>(editor);
    const int found = choice->findText(index.data().toString(), Qt::MatchFixedString);
    choice->setCurrentIndex(found < 0 ? 0 : found);
  }
  // The cast holds because createEditor supplies the editors of this column and makes nothing but
  // combo boxes. Writing to the model raises itemChanged on the table, which marks the page edited
  // and checks the kinds again.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }
};

}  // namespace

std::vector<std::string> StaticServerErrors(const std::vector<TStaticServerEntry>& entries) {
  std::vector<std::string> errors;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const TStaticServerEntry& entry = entries[index];
    if (entry.Name.empty()) {
      errors.push_back(kStaticServerNameRequired);
      // The other messages name the server they are about, so a row without a name gets this one
      // error and its host, port and kind are checked once it has a name.
      continue;
    }
    // Each row is compared only with the rows above it and stops at the first match. Three rows of
    // the same name therefore give two errors, one for the second row and one for the third.
    for (std::size_t before = 0; before < index; ++before)
      if (SameText(entries[before].Name, entry.Name)) {
        errors.push_back(Format(kStaticServerNameTwice, {entry.Name}));
        break;
      }
    // The stored value is "<host>:<port>" cut at the first blank: such a host would not come back.
    if (entry.Host.empty())
      errors.push_back(Format(kStaticServerHostRequired, {entry.Name}));
    else if (entry.Host.find_first_of(" :\t") != std::string::npos)
      errors.push_back(Format(kStaticServerHostInvalid, {entry.Name}));
    // Entries turns a port that is no number into 0, so "abc" and an empty cell are refused here
    // as well as 70000.
    if (entry.Port < 1 || entry.Port > 65535)
      errors.push_back(Format(kStaticServerPortInvalid, {entry.Name}));
    if (!StaticServerKindSpoken(entry.Kind))
      errors.push_back(Format(kStaticServerKindNotSpoken,
                              {entry.Name, entry.Kind, std::string(kStaticServerKindHTTP)}));
  }
  return errors;
}

TfraMessagingServers::TfraMessagingServers(QWidget* parent) : TClientConfigFrame(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* servers = new QGroupBox(QStringLiteral(" &Messaging servers of the practice "), this);
  servers->setObjectName(QStringLiteral("gbStaticServers"));
  auto* serversLayout = new QVBoxLayout(servers);
  grdServers = new QTableWidget(0, colCount, servers);
  grdServers->setObjectName(QStringLiteral("grdServers"));
  grdServers->setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Host"), QStringLiteral("Port"),
       QStringLiteral("Kind")});
  // The host takes what the other columns leave: every title and name stays readable in a
  // narrow editor.
  QHeaderView* header = grdServers->horizontalHeader();
  header->setMinimumSectionSize(50);
  header->setSectionResizeMode(colName, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(colPort, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(colKind, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(colHost, QHeaderView::Stretch);
  grdServers->verticalHeader()->hide();
  grdServers->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdServers->setToolTip(QStringLiteral("The servers Halyard asks besides those it discovers"));
  grdServers->setItemDelegateForColumn(colKind, new TServerKindDelegate(grdServers));
  // itemChanged is raised by code as well as by typing, and also when only an item's colour or
  // tool tip changes. Methods that alter items themselves therefore block the table's signals
  // first.
  connect(grdServers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    SetEdited(true);
    if (item->column() == colKind) MarkUnusableKinds();
  });
  serversLayout->addWidget(grdServers, 1);
  auto* buttons = new QHBoxLayout;
  btnAdd = new QPushButton(QStringLiteral("&Add"), servers);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnRemove = new QPushButton(QStringLiteral("&Remove"), servers);
  btnRemove->setObjectName(QStringLiteral("btnRemove"));
  connect(btnAdd, &QPushButton::clicked, this, [this] { AddServer(); });
  connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveSelectedServer(); });
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnRemove);
  buttons->addStretch(1);
  serversLayout->addLayout(buttons);
  lblNotUsable = NewPlainLabel(servers);
  lblNotUsable->setObjectName(QStringLiteral("lblNotUsable"));
  lblNotUsable->setWordWrap(true);
  lblNotUsable->setStyleSheet(QStringLiteral("color: #b00000"));
  lblNotUsable->hide();
  serversLayout->addWidget(lblNotUsable);
  lblMachineServers = NewPlainLabel(servers);
  lblMachineServers->setObjectName(QStringLiteral("lblMachineServers"));
  lblMachineServers->setWordWrap(true);
  serversLayout->addWidget(lblMachineServers);
  layout->addWidget(servers, 1);

  auto* discovery = new QGroupBox(QStringLiteral(" &Discovery on the local network "), this);
  discovery->setObjectName(QStringLiteral("gbDiscovery"));
  auto* form = new QFormLayout(discovery);
  edDiscoveryKey = new QLineEdit(discovery);
  edDiscoveryKey->setObjectName(QStringLiteral("edDiscoveryKey"));
  edDiscoveryKey->setEchoMode(QLineEdit::Password);
  edDiscoveryKey->setToolTip(
      QStringLiteral("The key the practice's servers share; none: no server is discovered"));
  // textEdited is raised by typing and not by setText, so filling the field in Load does not count
  // as a change.
  connect(edDiscoveryKey, &QLineEdit::textEdited, this, [this] { SetEdited(true); });
  form->addRow(QStringLiteral("Discovery key"), edDiscoveryKey);
  layout->addWidget(discovery);

  RzErrorHandler = new TRzErrorHandler(this);
  RzErrorHandler->SetCaption(QStringLiteral("Validation Error"));
}

// Fills all four cells of a row that must already exist, since setItem does not add rows. The
// table owns the new items and deletes those they replace. With signals blocked nothing here marks
// the page edited; a caller that makes a real change has to do so itself.
void TfraMessagingServers::SetRow(int row, const TStaticServerEntry& entry) {
  const QSignalBlocker quiet(grdServers);
  grdServers->setItem(row, colName, new QTableWidgetItem(QString::fromStdString(entry.Name)));
  grdServers->setItem(row, colHost, new QTableWidgetItem(QString::fromStdString(entry.Host)));
  grdServers->setItem(row, colPort, new QTableWidgetItem(QString::number(entry.Port)));
  // A value without a remark is sent to as the one kind there is.
  grdServers->setItem(row, colKind,
                      new QTableWidgetItem(QString::fromStdString(
                          entry.Kind.empty() ? kStaticServerKindHTTP : entry.Kind)));
}

void TfraMessagingServers::MarkUnusableKinds() {
  // Without the blocker, the colour and tool tip set below would raise itemChanged for the kind
  // column, and its handler would set Edited and call this method again from within the loop.
  const QSignalBlocker quiet(grdServers);
  std::string unusable;
  for (int row = 0; row < grdServers->rowCount(); ++row) {
    QTableWidgetItem* kind = grdServers->item(row, colKind);
    if (!kind) continue;
    const bool spoken = StaticServerKindSpoken(kind->text().toStdString());
    // Both outcomes are set for each row, so a row whose kind has been corrected loses its red
    // text and its tool tip.
    kind->setForeground(spoken ? grdServers->palette().text() : QBrush(QColor(176, 0, 0)));
    kind->setToolTip(
        AsPlainText(spoken ? QString()
                           : QString::fromStdString(Format(
                                 kStaticServerKindNotSpoken,
                                 {CellText(*grdServers, row, colName), kind->text().toStdString(),
                                  std::string(kStaticServerKindHTTP)}))));
    // Builds one list for the label. Rows "North" and "South" with the unusable kinds "K1" and
    // "K2" give "North (K1), South (K2)".
    if (!spoken)
      unusable += (unusable.empty() ? "" : ", ") + CellText(*grdServers, row, colName) + " (" +
                  kind->text().toStdString() + ")";
  }
  lblNotUsable->setText(unusable.empty()
                            ? QString()
                            : QString::fromStdString(Format(kStaticServersNotUsable, {unusable})));
  lblNotUsable->setVisible(!unusable.empty());
}

void TfraMessagingServers::Load() {
  const std::vector<TStaticServerEntry> entries = ReadStaticServers(krCurrentUser);
  // Sets the row count before SetRow runs, and drops surplus rows left from an earlier load.
  grdServers->setRowCount(static_cast<int>(entries.size()));
  for (std::size_t row = 0; row < entries.size(); ++row) SetRow(static_cast<int>(row), entries[row]);
  MarkUnusableKinds();
  std::string machine;
  // The servers set for the machine appear only as text under the table. They are not among the
  // rows, so Entries does not return them and Save does not write them to the user's list.
  for (const TStaticServerEntry& entry : ReadStaticServers(krLocalMachine))
    machine += (machine.empty() ? "" : ", ") + entry.Name + " (" + entry.Host + ":" +
               std::to_string(entry.Port) + ")";
  lblMachineServers->setText(
      machine.empty() ? QString()
                      : QStringLiteral("Also asked, as set for this machine: %1")
                            .arg(QString::fromStdString(machine)));
  lblMachineServers->setVisible(!machine.empty());
  edDiscoveryKey->setText(
      QString::fromStdString(MakeRef<TNetworkSecretsConfigGen>(Framework())->GetDiscoveryKey()));
  SetEdited(false);
}

// Returns the rows in table order and unchecked, which is why the errors in Save follow the order
// the user sees. The kind is the displayed text, so an entry stored without one comes back with
// the kind SetRow filled in.
std::vector<TStaticServerEntry> TfraMessagingServers::Entries() const {
  std::vector<TStaticServerEntry> entries;
  for (int row = 0; row < grdServers->rowCount(); ++row) {
    TStaticServerEntry entry;
    entry.Name = CellText(*grdServers, row, colName);
    entry.Host = CellText(*grdServers, row, colHost);
    entry.Port = StrToIntDef(CellText(*grdServers, row, colPort), 0);
    entry.Kind = CellText(*grdServers, row, colKind);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void TfraMessagingServers::AddServer() {
  const std::vector<TStaticServerEntry> entries = Entries();
  TStaticServerEntry entry;
  // Takes the lowest number not in use: with "Server 1" and "Server 3" in the table the new row
  // becomes "Server 2". The loop ends because the table holds finitely many names.
  for (int number = 1;; ++number) {
    entry.Name = "Server " + std::to_string(number);
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const TStaticServerEntry& e) { return SameText(e.Name, entry.Name); }))
      break;
  }
  entry.Port = 80;
  const int row = grdServers->rowCount();
  grdServers->setRowCount(row + 1);
  SetRow(row, entry);
  // The new row has a name, a port and a kind but no host, and Save refuses it until one is typed,
  // so the cursor goes to that cell.
  grdServers->setCurrentCell(row, colHost);
  SetEdited(true);
}

void TfraMessagingServers::RemoveSelectedServer() {
  const int row = grdServers->currentRow();
  // currentRow is -1 when no cell is current, for instance in an empty table.
  if (row < 0) return;
  grdServers->removeRow(row);
  SetEdited(true);
}

void TfraMessagingServers::Save() {
  if (!Edited()) return;
  const std::vector<TStaticServerEntry> entries = Entries();
  // Errors from an earlier refused save have to go first, or they would be counted against the
  // corrected list.
  RzErrorHandler->Clear();
  for (const std::string& error : StaticServerErrors(entries))
    RzErrorHandler->Add(error, etValidation);
  // Comes before both writes, so a faulty server row also holds back a changed discovery key.
  // Edited stays set after the exception, and the next Save checks the rows again.
  if (!RzErrorHandler->CanProceed()) throw EAbort("");
  WriteStaticServers(krCurrentUser, entries);
  MakeRef<TNetworkSecretsConfigGen>(Framework())
      ->SetDiscoveryKey(edDiscoveryKey->text().trimmed().toStdString());
  SetEdited(false);
}

}  // namespace halyard
