#include "dialogs_ui/spelling/ebSpellCheckConfigDialog.h"

#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace halyard {

namespace {

QString SpellText(int number) {
  return QString::fromStdString(SpellDialogString(number));
}

constexpr int kFileRole = Qt::UserRole;
constexpr int kTickRole = Qt::UserRole + 1;
constexpr int kOptionRole = Qt::UserRole + 2;

}  // namespace

TebSpellCheckConfigDialog::TebSpellCheckConfigDialog(TSpellEngine& engine, QWidget* parent,
                                                     TSpellOptions available,
                                                     TSpellCommands commands)
    : QDialog(parent), FEngine(engine), FAvailable(available), FCommands(commands) {
  setWindowTitle(SpellText(15));
  setObjectName("TebSpellCheckConfigDialog");

  FDictionariesGroup = new QGroupBox(SpellText(38), this);
  FMain = new QTreeWidget(FDictionariesGroup);
  FMain->setObjectName("MainDictionaries");
  FMain->setColumnCount(2);
  FMain->setHeaderLabels({SpellText(39), SpellText(40)});
  FMain->setRootIsDecorated(false);
  FMain->setSelectionMode(QAbstractItemView::NoSelection);
  FMain->setSelectionBehavior(QAbstractItemView::SelectRows);
  FMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FMain->setFocusPolicy(Qt::NoFocus);
  FMain->setColumnWidth(0, 140);
  // Room for a file name; a handful of rows before it scrolls.
  FMain->setMinimumWidth(460);
  FMain->setFixedHeight(FMain->fontMetrics().height() * 8);
  FDictionariesButton = new QPushButton(SpellText(42), FDictionariesGroup);
  FCustomLabel = NewPlainLabel(SpellText(41), FDictionariesGroup);
  FCustom = new QComboBox(FDictionariesGroup);
  FCustom->setObjectName("CustomCombo");
  FCustomLabel->setBuddy(FCustom);
  auto* dictionaries = new QGridLayout(FDictionariesGroup);
  dictionaries->addWidget(FMain, 0, 0, 1, 3);
  dictionaries->addWidget(FCustomLabel, 1, 0);
  dictionaries->addWidget(FCustom, 1, 1);
  dictionaries->addWidget(FDictionariesButton, 1, 2);
  dictionaries->setColumnStretch(1, 1);

  FOptionsGroup = new QGroupBox(SpellText(37), this);
  auto* options = new QVBoxLayout(FOptionsGroup);
  for (std::size_t index = 0; index < FOptions.size(); ++index) {
    FOptions[index] = new QCheckBox(FOptionsGroup);
    FOptions[index]->setObjectName(QString("Option%1").arg(index + 1));
    options->addWidget(FOptions[index]);
    connect(FOptions[index], &QCheckBox::toggled, this, [this, index](bool on) {
      if (FFilling) return;
      FEngine.SetOption(static_cast<TSpellOption>(FOptions[index]->property("option").toInt()), on);
    });
  }

  FOK = new QPushButton(SpellText(49), this);
  FOK->setDefault(true);
  FHelp = new QPushButton(SpellText(31), this);
  FReset = new QPushButton(SpellText(33), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FReset);
  buttons->addStretch(1);
  buttons->addWidget(FOK);
  buttons->addWidget(FHelp);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FDictionariesGroup);
  layout->addWidget(FOptionsGroup);
  layout->addLayout(buttons);
  // A dialog border: the size follows the boxes shown, so each hidden box takes its distance
  // off the height.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  using C = TSpellCommand;
  FDictionariesButton->setVisible(FCommands.Contains(C::scCustomDictionaries));
  FCustom->setVisible(FCommands.Contains(C::scCustomDictionary));
  FCustomLabel->setVisible(FCommands.Contains(C::scCustomDictionary));
  FReset->setVisible(FCommands.Contains(C::scResetDefaults));
  FOK->setVisible(FCommands.Contains(C::scConfigOK));
  // The program has no help file for the options.
  FHelp->setVisible(false);

  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FReset, &QPushButton::clicked, this, &TebSpellCheckConfigDialog::Reset);
  connect(FMain, &QTreeWidget::itemChanged, this, &TebSpellCheckConfigDialog::MainItemChanged);
  connect(FMain, &QTreeWidget::itemClicked, this, &TebSpellCheckConfigDialog::MainItemClicked);
  FViewportFilter.Install(FMain->viewport(), this);

  FillMain();
  FillCustom();
  FillOptions();
}

void TebSpellCheckConfigDialog::ShowOptions(TSpellEngine& engine, QWidget* owner) {
  TebSpellCheckConfigDialog dialog(engine, owner);
  BelongToWindow(dialog, ShownOwnerWindow(owner));
  dialog.exec();
}

void TebSpellCheckConfigDialog::FillMain() {
  FFilling = true;
  FPressedItem = nullptr;
  FMain->clear();
  const std::vector<std::string> active = FEngine.MainDictionaries();
  for (const TSpellDictionaryInfo& info : FEngine.AvailableMainDictionaries()) {
    const bool ticked = std::find(active.begin(), active.end(), info.FileName) != active.end();
    auto* item = new QTreeWidgetItem(
        FMain, {QString::fromStdString(info.Title), QString::fromStdString(info.FileName)});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, kFileRole, QString::fromStdString(info.FileName));
    item->setData(0, kTickRole, ticked);
    item->setToolTip(1, AsPlainText(item->text(1)));
  }
  FFilling = false;
  SizeColumns();
}

void TebSpellCheckConfigDialog::SizeColumns() {
  int width = FMain->viewport()->width() - FMain->columnWidth(0) - 4;
  if (FMain->topLevelItemCount() > 4)
    width -= FMain->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  FMain->setColumnWidth(1, std::max(width, 40));
}

void TebSpellCheckConfigDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SizeColumns();
}

void TebSpellCheckConfigDialog::MainItemChanged(QTreeWidgetItem* item) {
  if (FFilling || !item) return;
  const bool ticked = item->checkState(0) == Qt::Checked;
  if (ticked == item->data(0, kTickRole).toBool()) return;
  item->setData(0, kTickRole, ticked);
  FEngine.SetMainDictionaryActive(item->data(0, kFileRole).toString().toStdString(), ticked);
}

void TebSpellCheckConfigDialog::MainItemClicked(QTreeWidgetItem* item, int) {
  const bool handledByBox = item == FPressedItem && item->checkState(0) != FPressedState;
  FPressedItem = nullptr;
  if (!item || handledByBox) return;
  item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TebSpellCheckConfigDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && FViewportFilter.Watches(watched)) {
    FPressedItem = FMain->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    FPressedState = FPressedItem ? FPressedItem->checkState(0) : 0;
  }
  return QDialog::eventFilter(watched, event);
}

void TebSpellCheckConfigDialog::FillCustom() {
  FCustom->clear();
  const std::string file = FEngine.CustomDictionaryFile();
  FCustom->addItem(QString::fromStdString(std::filesystem::path(file).filename().string()),
                   QString::fromStdString(file));
  FCustom->setCurrentIndex(0);
}

void TebSpellCheckConfigDialog::FillOptions() {
  FFilling = true;
  const TSpellOptions current = FEngine.Options();
  std::size_t box = 0;
  for (std::size_t number = 0; number < kSpellOptionCount && box < FOptions.size(); ++number) {
    const auto option = static_cast<TSpellOption>(number);
    if (!FAvailable.Has(option)) continue;
    FOptions[box]->setText(QString::fromStdString(SpellOptionText(option)));
    FOptions[box]->setProperty("option", static_cast<int>(number));
    FOptions[box]->setChecked(current.Has(option));
    FOptions[box]->setVisible(true);
    ++box;
  }
  for (; box < FOptions.size(); ++box) FOptions[box]->setVisible(false);
  FFilling = false;
}

void TebSpellCheckConfigDialog::Reset() {
  FEngine.ResetDefaults();
  FillMain();
  FillCustom();
  FillOptions();
}

}  // namespace halyard
