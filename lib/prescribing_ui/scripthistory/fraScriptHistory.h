// The script history frame: a patient's past prescriptions, one row per medication item, with the
// actions that start from one (prescribe anew, re-prescribe, edit, cancel, cease, re-issue,
// reprint, drug information, consumer medicine information) through its owner's callbacks.
#pragma once

#include <QAbstractTableModel>
#include <QFrame>
#include <QStyledItemDelegate>

#include <memory>

#include "prescribing_ui/scripthistory/ScriptHistoryPresenter.h"

class QAction;
class QComboBox;
class QMenu;
class QTableView;
class QToolButton;

namespace halyard {

// The rows of the presenter as a table: display text, hint, alignment, band and captions.
class TScriptHistoryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TScriptHistoryModel(TScriptHistoryPresenter& presenter, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // Around a change of the presenter's rows.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  // Every cell again (the same rows, other looks).
  void Repaint();

 private:
  TScriptHistoryPresenter& FPresenter;
};

// Draws a cell as the presenter's look says: the first line (plain or markup) in the upper half
// at level 2, the markup below it, wrapped text over the whole cell, and its picture.
class TScriptHistoryDelegate : public QStyledItemDelegate {
 public:
  TScriptHistoryDelegate(TScriptHistoryPresenter& presenter, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  TScriptHistoryPresenter& FPresenter;
};

class TfrScriptHistory : public QFrame {
  Q_OBJECT
 public:
  // Sorted by the script date, latest first. `services` left empty are the program's own (the
  // rights, the catalogue, the e-prescribing state, the message boxes and the CMI window).
  explicit TfrScriptHistory(QWidget* parent = nullptr, TScriptHistoryServices services = {});
  ~TfrScriptHistory() override;

  // Stores the list, loads it at level 1, sorts by the date (latest first) and repaints.
  void SetMedications(const TRef<IQDMedicationItemList>& value);
  const TRef<IQDMedicationItemList>& Medications() const { return FPresenter.Medications(); }
  void Load();
  void PopulateGrid();
  int Level() const { return FPresenter.Level(); }
  void SetLevel(int value);
  TDateRangeFilter DateRangeFilter() const { return FPresenter.DateRangeFilter(); }
  void SetDateRangeFilter(TDateRangeFilter value);
  const TRef<IQDMedicationItem>& SelectedMedication() const {
    return FPresenter.SelectedMedication();
  }
  void SetSelectedMedication(const TRef<IQDMedicationItem>& value);

  void SetWritePrescriptionCallBack(TScriptHistoryWriteCallBack value);
  void SetReprintPrescriptionCallBack(TReprintPrescriptionCallBack value);
  void SetPrescriptionDateRangeCallBack(TPrescriptionDateRangeCallBack value);
  void SetMIMSDrugInfoCallback(TScriptHistoryDrugInfoCallback value);
  void SetfrmEHREditHideCallBack(TfrmEHREditHideCallBack value);

  // Enables the actions by the presenter's rules.
  void UpdateActions();
  TScriptHistoryPresenter& Presenter() { return FPresenter; }
  TScriptHistoryModel& Model() { return *FModel; }

  QAction* acNewPrescription = nullptr;
  QAction* acReprescribe = nullptr;
  QAction* acEditPrescription = nullptr;
  QAction* acCancelPrescription = nullptr;
  QAction* acCeasePrescription = nullptr;
  QAction* acReissuePrescription = nullptr;
  QAction* actInformation = nullptr;
  QAction* actCMI = nullptr;
  QAction* actReprint = nullptr;
  QToolButton* btnDetails = nullptr;
  QComboBox* cbxDateRange = nullptr;
  QTableView* grdScriptHistory = nullptr;
  QMenu* pmuScriptHistory = nullptr;

 private:
  void BuildActions();
  void BuildGrid();
  // Applies the level's row height and repaints.
  void ApplyLevel();
  void ShowSort();
  // Runs an action; a failure that reaches here is shown, never passed to the event loop.
  void RunAction(void (TScriptHistoryPresenter::*action)());

  TScriptHistoryPresenter FPresenter;
  TScriptHistoryModel* FModel = nullptr;
};

}  // namespace halyard
