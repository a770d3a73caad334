// The two controls of the social history frame that the widget set lacks: a radio group whose
// items are texts, and the drug misuse grid (a table of misused drugs chosen from a pick list,
// with a navigator for first, prior, next, last, insert, delete, edit, post and cancel).
#pragma once

#include <QAbstractTableModel>
#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QTableView;
class QToolBar;

namespace halyard {

// Radio buttons laid out in columns, one per text item; ItemIndex -1 is none.
class THistoryRadioGroup : public QWidget {
 public:
  explicit THistoryRadioGroup(int columns, QWidget* parent = nullptr);

  void ClearItems();
  void AddItem(const std::string& text);
  int Count() const { return static_cast<int>(FItems.size()); }
  std::string Item(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The selected item's text; empty for none.
  std::string Text() const;
  // Chooses the item as a click would: selects it and tells OnClick.
  void ClickItem(int index);
  // A click on an item.
  std::function<void()> OnClick;

 private:
  int FColumns;
  QGridLayout* FLayout;
  QButtonGroup* FButtons;
  std::vector<std::string> FItems;
};

// The pick list: a SNOMED CT code and its description, in the order offered.
struct TDrugMisuseChoice {
  std::string SCT;
  std::string Description;
};
const std::vector<TDrugMisuseChoice>& DrugMisuseChoices();
// The description of a code in the pick list; empty for a code not in it.
std::string DrugMisuseDescription(const std::string& sct);

// The patient's misused drugs: one column, "Description", looked up from the row's code. Codes are
// kept as text, so a code outside the pick list (or too long for a 32-bit integer) survives.
class TDrugMisuseModel : public QAbstractTableModel {
 public:
  static constexpr int kCodeRole = Qt::UserRole + 1;

  explicit TDrugMisuseModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // With kCodeRole or the edit role: the row's code.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void Clear();
  // A row at `row` (clamped to the rows there are); empty code for none chosen yet.
  int InsertRow(int row, const std::string& sct = std::string());
  void RemoveRow(int row);
  const std::vector<std::string>& Codes() const { return FCodes; }

 private:
  std::vector<std::string> FCodes;
};

// The drop-down of the "Description" column: the pick list with 12 rows visible.
class TDrugMisuseDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kDropDownRows = 12;

  explicit TDrugMisuseDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  // The open drop-down, or null.
  QComboBox* Editor() const { return FEditor; }
  // The row the open drop-down edits (invalid without one).
  QModelIndex EditorIndex() const { return FEditorIndex; }
  // The code setModelData would give the row; empty when the drop-down holds no choice.
  std::string EditorCode() const;
  // Ends the open edit, keeping (post) or dropping (cancel) the choice.
  void CloseEditor(bool keep);

 private:
  mutable QPointer<QComboBox> FEditor;
  mutable QPersistentModelIndex FEditorIndex;
};

// The navigator over the drug misuse table, as the dataset navigator offers it.
class TDrugMisuseGrid : public QWidget {
 public:
  explicit TDrugMisuseGrid(QWidget* parent = nullptr);

  TDrugMisuseModel* Model() const { return FModel; }
  QTableView* View() const { return grdDrugMisuse; }
  TDrugMisuseDelegate* Delegate() const { return FDelegate; }
  int CurrentRow() const;
  void SetCurrentRow(int row);
  // True while a row is inserted and not posted, or a drop-down is open.
  bool Editing() const;

  void First();
  void Prior();
  void Next();
  void Last();
  // A new row before the current one (first when there is none), opened for editing.
  void Insert();
  void Delete();
  void Edit();
  // Keeps the open edit and the inserted row.
  void Post();
  // The rows' codes as Post would leave them, read without posting: the open drop-down's
  // choice in its row.
  std::vector<std::string> CodesAsPosted() const;
  // Drops the open edit; an inserted row not yet posted goes with it.
  void Cancel();
  // Loads the rows (the navigator's state reset).
  void SetCodes(const std::vector<std::string>& codes);

  QToolBar* RzDBNavigator1;
  QTableView* grdDrugMisuse;
  QAction* actFirst;
  QAction* actPrior;
  QAction* actNext;
  QAction* actLast;
  QAction* actInsert;
  QAction* actDelete;
  QAction* actEdit;
  QAction* actPost;
  QAction* actCancel;

 private:
  void UpdateActions();

  TDrugMisuseModel* FModel;
  TDrugMisuseDelegate* FDelegate;
  int FInsertedRow = -1;
};

}  // namespace halyard
