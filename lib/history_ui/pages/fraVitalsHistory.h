// The vitals page of the health-record editor: the patient's vital signs as a two-column list
// (the measurement's marked-up summary and its date), newest first, with adding of six kinds,
// editing and deleting through the vitals editor. The frame works on the list it is given.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <vector>

#include "history/model/VitalsHistoryIntf.h"
#include "history_ui/grid/HistoryGridSupport.h"

class QAction;
class QMenu;
class QToolBar;
class QTreeView;

namespace halyard {

// One row of the list: a counted reference to the row's measurement.
struct TVitalsNode {
  TRef<IMeasuredValue> Vitals;
};

// The rows over the measurements: column 0 "<font-color=clBlack>" + AsHTML, column 1 the date
// in grey, both as DrawMarkupText markup.
class TVitalsHistoryModel : public QAbstractTableModel {
 public:
  enum TColumn { colVitals, colDate, colCount };

  using QAbstractTableModel::QAbstractTableModel;

  // All rows again from `vitals`, sorted by the header's column and direction; null empties.
  void Load(const TRef<IVitalsList>& vitals);
  // A row at the bottom, unsorted.
  void Append(const TRef<IMeasuredValue>& value);
  void RemoveVitalsRow(int row);
  TRef<IMeasuredValue> VitalsAt(int row) const;
  void RefreshAll();

  // A header click: the right button, or a column outside the list, changes nothing.
  bool HeaderClicked(int column, Qt::MouseButton button);
  const THistorySortState& SortState() const { return FSort; }
  void SortRows();
  // Ascending order for a column: kind then date (column 0), date then kind (column 1).
  static int CompareVitals(const TRef<IMeasuredValue>& first, const TRef<IMeasuredValue>& second,
                           int column);
  // The cells' plain texts: AsHTML and MeasurementDateString.
  static std::string CellText(const TRef<IMeasuredValue>& value, int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<TVitalsNode> FRows;
  THistorySortState FSort;
};

class TfrVitalsHistory : public QWidget {
 public:
  explicit TfrVitalsHistory(QWidget* parent = nullptr);
  ~TfrVitalsHistory() override;

  // Never null: a new empty list is made and kept on the first read without one.
  TRef<IVitalsList> Vitals();
  void SetVitals(const TRef<IVitalsList>& value);
  TRef<IMeasuredValue> SelectedVitalSign() const { return FSelectedVitalSign; }

  // The add commands, one per kind.
  void AddBloodPressure();
  void AddPulseRate();
  void AddTemperature();
  void AddO2Saturation();
  void AddRespiratoryRate();
  void AddHeightWeight();
  void EditSelectedVitalSign();
  void DeleteSelectedVitalSign();
  // Row `row` added to the selection (a click); a row without a measurement clears it.
  void SelectRow(int row);
  // The selection emptied (a click on an empty area): the remembered measurement stays.
  void ClearSelection();
  void UpdateActions();

  TVitalsHistoryModel* Model() const { return FModel; }
  QTreeView* Grid() const { return grdVitalsList; }
  QAction* EditAction() const { return actEdit; }
  QAction* DeleteAction() const { return actDelete; }

 private:
  // A new measurement of the kind through its editor; a confirmed one goes to the list and the
  // bottom row.
  template <typename TImpl, typename TValue>
  void AddOfKind(bool (*edit)(const TRef<TValue>&, TRef<TValue>&, bool));
  void AddVitalSign(const TRef<IMeasuredValue>& value);

  TRef<IVitalsList> FVitals;
  TRef<IMeasuredValue> FSelectedVitalSign;
  TVitalsHistoryModel* FModel;
  QToolBar* RzToolbar1;
  QTreeView* grdVitalsList;
  QMenu* pmuVitals;
  QAction* actAddBloodPressure;
  QAction* actAddPulseRate;
  QAction* actAddTemperature;
  QAction* actAddRespiratoryRate;
  QAction* actAddO2Saturation;
  QAction* actAddHeightWeight;
  QAction* actEdit;
  QAction* actDelete;
};

}  // namespace halyard
