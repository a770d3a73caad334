// The Known Packages panel.
#include "gello_ui/models/KnownPackages.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/StringList.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

// Names compare without regard to case, locations exactly.
class TKnownPackageItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // The tree calls this when it sorts. By name, "alpha" comes before "Beta", which an exact
  // comparison would reverse. An item outside a tree compares by name.
  bool operator<(const QTreeWidgetItem& other) const override {
    int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == 0) return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    return text(column).compare(other.text(column), Qt::CaseSensitive) < 0;
  }
};

}  // namespace

TKnownPackagesPanel::TKnownPackagesPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toolBar = new QToolBar;
  toolBar->setObjectName("KnownPackagesToolBar");
  FRefresh = toolBar->addAction(kRefreshKnownPackagesCaption);
  FRefresh->setObjectName("actRefreshKnownPackages");
  layout->addWidget(toolBar);
  FSearch = new QLineEdit;
  FSearch->setObjectName("edtSearchPackages");
  FSearch->setToolTip("search for packages");
  layout->addWidget(FSearch);
  FList = new QTreeWidget;
  FList->setObjectName("vstKnownPackages");
  FList->setColumnCount(2);
  FList->setHeaderLabels({"Package", "Location"});
  FList->setRootIsDecorated(false);
  FList->setSortingEnabled(true);
  // Column -1 means no sorting, so rows keep the manager's order until the user clicks a header.
  FList->sortByColumn(-1, Qt::AscendingOrder);
  layout->addWidget(FList);

  connect(FSearch, &QLineEdit::textChanged, this, [this](const QString& text) { FilterKnownPackages(text.toStdString()); });
  connect(FRefresh, &QAction::triggered, this, [this] { RefreshKnownPackages(); });
  // The signal carries column 1, the location, not the package name.
  connect(FList, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { emit openPackageRequested(item->text(1)); });
}

void TKnownPackagesPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FFilled keeps later shows from listing again; a search or refresh made before the first show
  // counts as the filling.
  if (!FFilled) FilterKnownPackages(FSearch->text().toStdString());
}

void TKnownPackagesPanel::FilterKnownPackages(const std::string& text) {
  FFilled = true;
  // Both the rows and the names are emptied before the manager is looked up, so without a manager
  // the panel is blank rather than stale.
  FList->clear();
  FKnownPackages.clear();
  TRef<IRTTIPackageManager> manager = FPackageManager ? FPackageManager() : nullptr;
  if (!manager) return;
  TStringList names;
  manager->ListPackages(names);
  // Lowered once for the whole loop; "dat" finds "DataTypes".
  std::string needle = LowerCase(text);
  for (int index = 0; index < names.Count(); ++index) {
    const std::string& name = names[index];
    if (needle.empty() || LowerCase(name).find(needle) != std::string::npos) FKnownPackages.push_back(name);
  }
  for (const std::string& name : FKnownPackages) {
    // Constructing the item with FList as parent inserts it and gives the tree ownership, so
    // clear() deletes it.
    auto* item = new TKnownPackageItem(FList);
    item->setText(0, QString::fromStdString(name));
    item->setText(1, QString::fromStdString(manager->FindPackageFile(name)));
  }
  FList->resizeColumnToContents(0);
}

void TKnownPackagesPanel::RefreshKnownPackages() {
  // The search edit's change handler lists again; the list made below replaces it.
  FSearch->clear();
  if (TRef<IRTTIPackageManager> manager = FPackageManager ? FPackageManager() : nullptr) {
    manager->ResetRegistry();
    // Starts as an empty list that CollectManagers fills, so that attached managers drop their
    // registries too and not just the main one.
    auto managers = MakeRef<TRTTPackageManagerList>();
    TRef<IRTTIPackageManagerList> list(static_cast<IRTTIPackageManagerList*>(managers.get()));
    manager->CollectManagers(list);
    for (int index = 0; index < list->GetCount(); ++index) {
      if (TRef<IRTTIPackageManager> attached = list->GetItems(index)) attached->ResetRegistry();
    }
  }
  // Needed even after the search was cleared: an already empty edit emits no change, and a listing
  // it did trigger ran before the registries were reset.
  FilterKnownPackages(std::string());
}

}  // namespace halyard
