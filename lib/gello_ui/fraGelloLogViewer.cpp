// The GELLO log frame's widgets over its presenter.
#include "gello_ui/fraGelloLogViewer.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"

namespace halyard {
namespace {

// A data-tree row: its node, and whether its children were made.
class TGelloDataItem : public QTreeWidgetItem {
 public:
  explicit TGelloDataItem(TGelloDataNode node) : Node(std::move(node)) {
    for (int column = 0; column < 3; ++column)
      setText(column, QString::fromStdString(GelloDataCellText(&Node, column)));
    setChildIndicatorPolicy(Node.HasChildren ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicator);
  }
  TGelloDataNode Node;
  bool ChildrenMade = false;
};

QStringList GelloColumnTitles(const char* const* titles, int count) {
  QStringList list;
  for (int index = 0; index < count; ++index) list << QString::fromLatin1(titles[index]);
  return list;
}

}  // namespace

TfraGelloLogView::TfraGelloLogView(QWidget* parent, TGelloLogViewPresenter::TRetriever retriever)
    : QWidget(parent), FPresenter(std::move(retriever)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Vertical, this);
  vstGelloLog = new QTreeWidget(Splitter1);
  vstGelloLog->setRootIsDecorated(false);
  vstGelloLog->setUniformRowHeights(true);
  vstGelloLog->setSelectionBehavior(QAbstractItemView::SelectRows);
  vstGelloLog->setHeaderLabels(GelloColumnTitles(kGelloLogColumns, 3));
  vstDataExplorer = new QTreeWidget(Splitter1);
  vstDataExplorer->setHeaderLabels(GelloColumnTitles(kGelloDataColumns, 3));
  Splitter1->addWidget(vstGelloLog);
  Splitter1->addWidget(vstDataExplorer);
  layout->addWidget(Splitter1);

  connect(vstGelloLog, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { vstGelloLogClick(vstGelloLog->indexOfTopLevelItem(item)); });
  connect(vstDataExplorer, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { InitChildren(item); });
}

TfraGelloLogView::~TfraGelloLogView() {
  // The tree's nodes hold values of the root: they go first.
  vstDataExplorer->clear();
  FPresenter.SetDataExplorerRoot(nullptr);
}

void TfraGelloLogView::SetGelloLog(const TRef<IGelloLog>& value) {
  FPresenter.SetGelloLog(value);
  PollGelloLog();
}

void TfraGelloLogView::PollGelloLog() {
  const bool grown = FPresenter.PollGelloLog();
  const int rows = FPresenter.RowCount();
  while (vstGelloLog->topLevelItemCount() > rows)
    delete vstGelloLog->takeTopLevelItem(vstGelloLog->topLevelItemCount() - 1);
  while (vstGelloLog->topLevelItemCount() < rows) vstGelloLog->addTopLevelItem(new QTreeWidgetItem());
  // A full ring moves its entries along: every row is written again.
  for (int row = 0; row < rows; ++row) {
    QTreeWidgetItem* item = vstGelloLog->topLevelItem(row);
    for (int column = 0; column < 3; ++column) {
      const QString text = QString::fromStdString(FPresenter.RowText(row, column));
      if (item->text(column) != text) item->setText(column, text);
    }
  }
  if (grown)
    for (int column = 0; column < 3; ++column) vstGelloLog->resizeColumnToContents(column);
}

void TfraGelloLogView::vstGelloLogClick(int row) {
  try {
    if (FPresenter.Click(row)) RebuildDataTree();
  } catch (const Exception& e) {
    // Qt's event loop carries no exception: shown and logged as the application's handler would.
    if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, "TfraGelloLogView", false);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

void TfraGelloLogView::SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value) {
  FPresenter.SetDataExplorerRoot(value);
  RebuildDataTree();
}

void TfraGelloLogView::RebuildDataTree() {
  vstDataExplorer->clear();
  TRef<IRTTIClassInstance> root = FPresenter.DataExplorerRoot();
  const int count = FPresenter.TopLevelCount();
  for (int index = 0; index < count; ++index)
    vstDataExplorer->addTopLevelItem(new TGelloDataItem(GelloDataNode(root, index)));
  for (int column = 0; column < 2; ++column) vstDataExplorer->resizeColumnToContents(column);
}

void TfraGelloLogView::InitChildren(QTreeWidgetItem* item) {
  auto* data = dynamic_cast<TGelloDataItem*>(item);
  if (!data || data->ChildrenMade) return;
  data->ChildrenMade = true;
  const TRef<IRTTIClassInstance> parent = data->Node.Value ? data->Node.Value : FPresenter.DataExplorerRoot();
  const int count = GelloDataChildCount(data->Node.Value);
  for (int index = 0; index < count; ++index) data->addChild(new TGelloDataItem(GelloDataNode(parent, index)));
}

}  // namespace halyard
