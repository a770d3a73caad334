// The alerts page of the health-record editor: the patient's clinical alerts in a grid (active
// check box, type, alert, date recorded, reporter) with add, edit and delete through the alert
// editor. The frame works on the list it is given, in place.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <vector>

#include "history/model/AlertsIntf.h"
#include "history_ui/grid/HistoryGridSupport.h"

class QAction;
class QMenu;
class QToolBar;
class QTreeView;

namespace halyard {

// The grid's rows over the alerts; column 0 is the alert's active flag as a check box.
class TEHRAlertsModel : public QAbstractTableModel {
 public:
  enum TColumn { colActive, colType, colDescription, colDate, colReportedBy, colCount };

  using QAbstractTableModel::QAbstractTableModel;

  // One row per item of `alerts`, in list order; null empties the grid.
  void Rebuild(const TRef<IAlerts>& alerts);
  void AppendAlert(const TRef<IAlert>& alert);
  void RemoveAlertRow(int row);
  // Null outside the rows.
  TRef<IAlert> AlertAt(int row) const;
  int RowOf(const TRef<IAlert>& alert) const;
  // Every cell changed (a refresh after an edit).
  void RefreshAll();

  // A header click on `column` with `button`: only the left and middle buttons on "Type" or
  // "Date Recorded" sort, by the rule of THistorySortState.
  bool HeaderClicked(int column, Qt::MouseButton button);
  const THistorySortState& SortState() const { return FSort; }
  void SortRows();
  // Ascending order of two alerts for a column: type texts (ordinal) then dates, or dates then
  // type texts; 0 for any other column.
  static int CompareAlerts(const TRef<IAlert>& first, const TRef<IAlert>& second, int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<TRef<IAlert>> FRows;
  THistorySortState FSort;
};

class TfrEHRAlerts : public QWidget {
 public:
  explicit TfrEHRAlerts(QWidget* parent = nullptr);
  ~TfrEHRAlerts() override;

  // Never null: a new empty list is made and kept on the first read without one.
  TRef<IAlerts> Alerts();
  void SetAlerts(const TRef<IAlerts>& value);
  TRef<IAlert> SelectedAlert() const { return FSelectedAlert; }

  // The commands of the toolbar, the menu and a double click.
  void AddAlert();
  void EditSelectedAlert();
  void DeleteSelectedAlert();
  // Row `row` added to the selection (what a click does).
  void SelectRow(int row);
  void UpdateActions();

  TEHRAlertsModel* Model() const { return FModel; }
  QTreeView* Grid() const { return grdAlertList; }
  QAction* AddAction() const { return actAdd; }
  QAction* EditAction() const { return actEdit; }
  QAction* DeleteAction() const { return actDelete; }

 private:
  TRef<IAlerts> FAlerts;
  TRef<IAlert> FSelectedAlert;
  TEHRAlertsModel* FModel;
  QToolBar* RzToolbar1;
  QTreeView* grdAlertList;
  QMenu* pmuAlerts;
  QAction* actAdd;
  QAction* actEdit;
  QAction* actDelete;
};

}  // namespace halyard
