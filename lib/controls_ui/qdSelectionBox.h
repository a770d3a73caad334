// Type to narrow a list, pick a row: a box holding only a filter and a row count (its owner finds
// the matching rows and gives each row's text when it is painted), an edit that drives a box
// placed elsewhere, and a combo that owns its box and drops it down under itself.
#pragma once

#include <QAbstractListModel>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QListView;

namespace halyard {

class TqdSelectionBox;
class TqdSelectionEdit;

using TNeedTextForDisplay =
    std::function<void(TqdSelectionBox* sender, int index, int column, std::string& cellText)>;
using TCustomItemSelected = std::function<void(const std::string& text)>;
using TSelectionNotifyEvent = std::function<void(QObject* sender)>;

// Rows without data: a count, and each row's text asked of the box when the view wants it.
class TSelectionRowsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TSelectionRowsModel(TqdSelectionBox& box);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void SetCount(int count);

 private:
  TqdSelectionBox& FBox;
  int FCount = 0;
};

class TqdSelectionBox : public QFrame {
  Q_OBJECT
 public:
  explicit TqdSelectionBox(QWidget* parent = nullptr, bool singleClickSelect = false);
  ~TqdSelectionBox() override;

  QListView* VST() const { return FVST; }
  bool ClearFilterOnSelect() const { return FClearFilterOnSelect; }
  void SetClearFilterOnSelect(bool value) { FClearFilterOnSelect = value; }
  const std::string& Filter() const { return FFilter; }
  // A different value runs ChangeFilterValue; an equal one does nothing.
  void SetFilter(const std::string& value);
  int LastSelectedIndex() const { return FLastSelectedIndex; }
  void SetLastSelectedIndex(int value) { FLastSelectedIndex = value; }
  // The first selected row; -1 when none.
  int ItemIndex() const;
  // Selects the row (a negative index the first); past the last row nothing is selected.
  void SetItemIndex(int value);
  int Count() const;
  // A non-zero count selects row 0.
  void SetCount(int value);

  TSelectionNotifyEvent OnFilterChanged;
  TNeedTextForDisplay OnNeedDisplayText;
  TSelectionNotifyEvent OnItemSelected;
  TCustomItemSelected OnCustomItemSelected;
  // Key presses the panel itself is handed (the combo passes Down here while it is open).
  std::function<void(QKeyEvent* event)> OnKeyDown;

  // The text of the selected row in column 0; empty when none is.
  std::string CurrentText();
  void RegisterSelectionEdit(TqdSelectionEdit* edit, bool unregister);
  const std::vector<TqdSelectionEdit*>& EditList() const { return FEditList; }
  void SelectCurrentItem();
  // Sets the filter, notifies, selects row 0.
  void ChangeFilterValue(const std::string& value);
  // Empties the filter without notifying anyone.
  void ClearFilter() { FFilter.clear(); }
  // Selects `target` and scrolls it into view; no event fires.
  void MoveSelection(int target);

  virtual void DoCustomItemSelected(const std::string& customString);
  virtual void DoFilterChanged();
  virtual void DoNeedDisplayText(int index, int column, std::string& cellText);
  virtual void DoItemSelected();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ListKeyPress(QKeyEvent* event);
  void ListChoice();

  bool FClearFilterOnSelect = true;
  QListView* FVST = nullptr;
  TSelectionRowsModel* FModel = nullptr;
  std::string FFilter;
  int FLastSelectedIndex = -1;
  std::vector<TqdSelectionEdit*> FEditList;
};

class TqdSelectionEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TqdSelectionEdit(QWidget* parent = nullptr);
  ~TqdSelectionEdit() override;

  TqdSelectionBox* SelectionBox() const { return FSelectionBox.data(); }
  void SetSelectionBox(TqdSelectionBox* value);
  bool Changing() const { return FChanging; }
  void SetChanging(bool value) { FChanging = value; }

  // The form's change event, after the filter has been passed on.
  std::function<void(TqdSelectionEdit* sender)> OnChange;

  virtual std::string GetStatusText(int index);
  virtual void ChangeFilter(const std::string& newFilter);
  virtual void SetStatusText(const std::string& value);
  // The box's filter emptied silently, then the edit's own text.
  void ClearFilter();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  virtual void TextChanged();
  // Handles Up, Down, Page Up and Page Down; true when the key was one of them.
  bool MoveKey(int key);
  // Keeps the box without entering the box's edit list.
  void AttachBoxDirectly(TqdSelectionBox* box) { FSelectionBox = box; }

 private:
  QPointer<TqdSelectionBox> FSelectionBox;
  bool FChanging = false;
};

class TqdSelectionComboBase : public TqdSelectionEdit {
  Q_OBJECT
 public:
  explicit TqdSelectionComboBase(QWidget* parent = nullptr, bool singleClickSelect = false);
  ~TqdSelectionComboBase() override;

  bool HaveValue() const { return FHaveValue; }
  void SetHaveValue(bool value) { FHaveValue = value; }
  const std::string& PopupWidthMaxExample() const { return FPopupWidthMaxExample; }
  void SetPopupWidthMaxExample(const std::string& value);
  const std::string& Filter() const { return Box()->Filter(); }
  void SetFilter(const std::string& value) { Box()->SetFilter(value); }
  int Count() const { return Box()->Count(); }
  // 0 closes the drop-down.
  void SetCount(int value);
  QListView* VST() const { return Box()->VST(); }
  TqdSelectionBox* Box() const { return FBox; }
  QWidget* Popup() const { return FPopup; }
  bool PopupShowing() const { return FPopupShowing; }
  bool Loading() const { return FLoading; }
  void SetLoading(bool value) { FLoading = value; }

  void ChangeFilter(const std::string& newFilter) override;
  std::string LookupText() { return Box()->CurrentText(); }
  void HidePopup();
  virtual void ShowPopup();
  virtual void ResetSelection();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void TextChanged() override;

 private:
  void DropDown();
  int ExampleWidth() const;

  TqdSelectionBox* FBox = nullptr;
  bool FHaveValue = false;
  QWidget* FPopup = nullptr;
  bool FPopupShowing = false;
  std::string FLastValue;
  std::string FPopupWidthMaxExample;
  bool FHidePopupOnBlankFilter = true;
  bool FLoading = false;
};

}  // namespace halyard
