// The GELLO log frame's widgets over its presenter.
#include "gello_ui/repository/fraGelloLogViewer.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"

namespace halyard {
namespace {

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
  vstDataExplorer = MakeValueTreeView("vstDataExplorer", nullptr, Splitter1);
  FDataModel = ValueTreeModel(vstDataExplorer);
  Splitter1->addWidget(vstGelloLog);
  Splitter1->addWidget(vstDataExplorer);
  layout->addWidget(Splitter1);

  connect(vstGelloLog, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { vstGelloLogClick(vstGelloLog->indexOfTopLevelItem(item)); });
}

TfraGelloLogView::~TfraGelloLogView() {
  // The tree's nodes hold values of the root: they go first.
  FDataModel->SetRoot(nullptr);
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
  FDataModel->SetRoot(FPresenter.DataExplorerRoot());
  for (int column = 0; column < 2; ++column) vstDataExplorer->resizeColumnToContents(column);
}

}  // namespace halyard
