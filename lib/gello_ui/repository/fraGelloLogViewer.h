// The GELLO log frame: the entries of an execution log over the tree of the data the server
// recorded for the selected run.
#pragma once

#include <QWidget>

#include "gello_ui/repository/GelloLogViewPresenter.h"

class QSplitter;
class QTreeView;
class QTreeWidget;

namespace halyard {

class TfraGelloLogView : public QWidget {
  Q_OBJECT
 public:
  explicit TfraGelloLogView(QWidget* parent = nullptr,
                            TGelloLogViewPresenter::TRetriever retriever = nullptr);
  ~TfraGelloLogView() override;

  TGelloLogViewPresenter& Presenter() { return FPresenter; }
  TRef<IGelloLog> GelloLog() const { return FPresenter.GelloLog(); }
  void SetGelloLog(const TRef<IGelloLog>& value);
  TRef<IRTTIClassInstance> DataExplorerRoot() const { return FPresenter.DataExplorerRoot(); }
  // Replaces the data tree's top level with the root's properties.
  void SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value);

  // The list follows the log's entries.
  void PollGelloLog();
  // The click on a list row: the run's data into the tree. A failing query is shown and logged as
  // the application's handler would and the entry keeps no data.
  void vstGelloLogClick(int row);

  QTreeWidget* vstGelloLog = nullptr;
  QSplitter* Splitter1 = nullptr;
  // The data tree over the value-tree model; children are made when a node is first expanded.
  QTreeView* vstDataExplorer = nullptr;
  TGelloValueTreeModel* DataModel() const { return FDataModel; }

 private:
  void RebuildDataTree();

  TGelloLogViewPresenter FPresenter;
  TGelloValueTreeModel* FDataModel = nullptr;
};

}  // namespace halyard
