// The server chooser and the discovery dialogs installed for the discoverer.
#include "dialogs_ui/images/FServerDiscoveryChooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs_ui/images/FGetHost.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

// Asks the user which image server to use and hands the answer back as plain values. The factory
// at the end creates the prompts object, which builds a dialog on the stack for each question,
// runs it modally and reads the choice before the dialog goes out of scope. The server list gets
// one row per entry in the order given and isn't sorted, so a row's position is also its index in
// the caller's vector.
TfrmServerDiscoveryChooser::TfrmServerDiscoveryChooser(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Server Chooser");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  FServers = new QTreeWidget(this);
  FServers->setObjectName("lvwServers");
  FServers->setHeaderLabels({"Server Name", "IP", "Port"});
  FServers->setRootIsDecorated(false);
  FServers->setSelectionBehavior(QAbstractItemView::SelectRows);
  FServers->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(FServers);
  auto* bar = new QHBoxLayout;
  FRemember = new QCheckBox("Remember this setting?", this);
  FRemember->setObjectName("ChkRemember");
  FRemember->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FServers, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  bar->addWidget(FRemember);
  bar->addStretch(1);
  bar->addWidget(buttons);
  layout->addLayout(bar);
  resize(420, 240);
}

void TfrmServerDiscoveryChooser::Fill(const std::vector<TImageServerChoice>& rows) {
  FServers->clear();
  FServers->setColumnWidth(2, 50);
  FServers->setColumnWidth(1, 100);
  // The name column takes what the other two (50 + 100) and a margin of 10 leave: a list 400 wide
  // gives 240, while one 200 wide would give 40 and gets the minimum of 60.
  FServers->setColumnWidth(0, std::max(60, FServers->width() - 160));
  for (const TImageServerChoice& row : rows) {
    auto* item = new QTreeWidgetItem(FServers);
    item->setText(0, QString::fromStdString(row.Name));
    item->setText(1, QString::fromStdString(row.IP));
    item->setText(2, QString::fromStdString(row.Port));
  }
  // With a row preselected, pressing OK at once already names a server. An empty list has no
  // current item, and Index() then gives -1.
  if (FServers->topLevelItemCount() > 0) FServers->setCurrentItem(FServers->topLevelItem(0));
}

// Escape still rejects the dialog although it has no close button, so callers have to expect
// false.
bool TfrmServerDiscoveryChooser::Execute(const std::vector<TImageServerChoice>& rows) {
  Fill(rows);
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  return exec() == QDialog::Accepted;
}

int TfrmServerDiscoveryChooser::Index() const {
  QTreeWidgetItem* item = FServers->currentItem();
  return item ? FServers->indexOfTopLevelItem(item) : -1;
}

bool TfrmServerDiscoveryChooser::Remember() const {
  return FRemember->isChecked();
}

void TfrmServerDiscoveryChooser::SetRememberChoice(bool value) {
  if (FRemember->isChecked() != value) FRemember->setChecked(value);
}

namespace {

class TImageServerDiscoveryDialogs : public IImageServerDiscoveryPrompts {
 public:
  std::optional<int> ChooseServer(const std::vector<TImageServerChoice>& rows,
                                  bool& remember) override {
    TfrmServerDiscoveryChooser chooser(QApplication::activeWindow());
    if (!chooser.Execute(rows)) return std::nullopt;
    // Written after acceptance only, so a cancelled dialog leaves the caller's flag as it was.
    remember = chooser.RememberChoice();
    // Accepting an empty list puts -1 into the optional; nullopt stands for cancelling alone.
    return chooser.Index();
  }
  std::optional<std::pair<std::string, int>> AskForHost(const std::string& host,
                                                        int port) override {
    TfrmHostIP dialog(QApplication::activeWindow());
    if (!dialog.Execute(host, port)) return std::nullopt;
    return std::make_pair(dialog.Host(), dialog.Port());
  }
};

}  // namespace

std::unique_ptr<IImageServerDiscoveryPrompts> CreateImageServerDiscoveryDialogs() {
  return std::make_unique<TImageServerDiscoveryDialogs>();
}

}  // namespace halyard
