// "Spelling Options": the main dictionaries ticked in or out, the custom dictionary and the
// options a user may change. Every change goes into the checker's configuration at once, so
// there is nothing to cancel.
#pragma once

#include <QDialog>
#include <array>

#include "dialogs_ui/spelling/ebSpellStrings.h"
#include "spelling/SpellEngine.h"
#include "ui/ScopedEventFilter.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace halyard {

class TebSpellCheckConfigDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kOptionBoxes = 10;

  explicit TebSpellCheckConfigDialog(TSpellEngine& engine, QWidget* parent = nullptr,
                                     TSpellOptions available = AvailableSpellOptions(),
                                     TSpellCommands commands = ProgramSpellCommands());

  // Modal; freed by the caller.
  static void ShowOptions(TSpellEngine& engine, QWidget* owner);

  QTreeWidget* MainDictionaries() const { return FMain; }
  QComboBox* CustomCombo() const { return FCustom; }
  QCheckBox* OptionBox(int index) const { return FOptions[static_cast<std::size_t>(index)]; }
  QPushButton* ResetButton() const { return FReset; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* HelpButton() const { return FHelp; }
  QPushButton* DictionariesButton() const { return FDictionariesButton; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillMain();
  void FillCustom();
  void FillOptions();
  void SizeColumns();
  void MainItemChanged(QTreeWidgetItem* item);
  void MainItemClicked(QTreeWidgetItem* item, int column);
  void Reset();

  TSpellEngine& FEngine;
  TSpellOptions FAvailable;
  TSpellCommands FCommands;
  QGroupBox* FDictionariesGroup = nullptr;
  QTreeWidget* FMain = nullptr;
  QPushButton* FDictionariesButton = nullptr;
  QLabel* FCustomLabel = nullptr;
  QComboBox* FCustom = nullptr;
  QGroupBox* FOptionsGroup = nullptr;
  std::array<QCheckBox*, kOptionBoxes> FOptions{};
  QPushButton* FOK = nullptr;
  QPushButton* FHelp = nullptr;
  QPushButton* FReset = nullptr;
  bool FFilling = false;
  // The row under the last press and its tick then: a click the check box itself handled must
  // not toggle the row again.
  QTreeWidgetItem* FPressedItem = nullptr;
  int FPressedState = 0;
  // The filter on the list's viewport, removed as the dialog's own destructor ends, before the
  // list goes; `watched` is compared with it, never with the list's own class.
  TScopedEventFilter FViewportFilter;
};

}  // namespace halyard
