/*
 * Runs the configuration pages as tabs, one panel for each item the user may see. FormShow fills
 * FTabVsItems, which leads from a panel to its item, and FCurrentTab holds the tab whose page is
 * on show. TabControlChange hides the old page before showing the new one and can refuse the
 * switch. Saving and cancelling go through the tabs in order.
 */
#include "config_ui/frmConfigEdit.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config_ui/ebconf.h"
#include "core/Exception.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

TConfigEditForm::TConfigEditForm(QWidget* parent) : TConfigEditorWindow(parent) {
  HelpKey = false;
  btnOK->setDefault(true);
  TabControl = new QTabWidget(this);
  TabControl->setObjectName("TabControl");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabControl, 1);
  layout->addLayout(ButtonRow());
  ResizeWithinScreen(*this, QSize(630, 767));
  connect(TabControl, &QTabWidget::currentChanged, this,
          [this](int tab) { TabControlChange(tab); });
}

TConfigEditForm::~TConfigEditForm() {
  // The frames are released here, while their host panels still exist; the panels go later, when
  // the base class deletes its child widgets.
  for (int tab = TabControl->count() - 1; tab >= 0; --tab)
    if (TConfigItem* item = ItemOfTab(tab)) item->ReleaseFrame();
  FTabVsItems.clear();
}

TConfigItem* TConfigEditForm::ItemOfTab(int tab) const {
  auto found = FTabVsItems.find(TabControl->widget(tab));
  return found == FTabVsItems.end() ? nullptr : found->second;
}

void TConfigEditForm::FormShow() {
  if (Shown()) return;
  SetShown();
  {
    // Adding the first tab to an empty QTabWidget emits currentChanged, which would show a page
    // before its Setup has run.
    const QSignalBlocker quiet(TabControl);
    TabControl->clear();
    FTabVsItems.clear();
    if (ConfigItemList) {
      for (int index = 0; index < ConfigItemList->Count(); ++index) {
        TConfigItem& item = ConfigItemList->GetItems(index);
        if (!UserMaySeeConfigItem(item, Framework)) continue;
        // Each tab's page sits in a panel of its own that fills the tab.
        auto* panel = new QWidget;
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        // A caption's "&" is shown as itself, not taken as a mnemonic.
        TabControl->addTab(panel, QString::fromStdString(item.TabName()).replace("&", "&&"));
        FTabVsItems[panel] = &item;
        item.Setup(panel, ConfigController.get());
      }
    }
  }
  if (TabControl->count() == 0) throw EQDException(kNoConfigurationTabs);
  // With -1 there is no old tab to hide, and the first page is shown by a direct call because the
  // signal is blocked.
  FCurrentTab = -1;
  {
    const QSignalBlocker quiet(TabControl);
    TabControl->setCurrentIndex(0);
  }
  TabControlChange(0);
}

void TConfigEditForm::TabControlChange(int tab) {
  if (tab == FCurrentTab) return;
  if (TConfigItem* leaving = FCurrentTab >= 0 ? ItemOfTab(FCurrentTab) : nullptr) {
    try {
      leaving->Hide();
    } catch (const std::exception& error) {
      // The page keeps the focus: the tab goes back.
      const QSignalBlocker quiet(TabControl);
      // FCurrentTab still holds the old tab, since it changes only after a successful Hide.
      TabControl->setCurrentIndex(FCurrentTab);
      ReportError(error);
      return;
    }
  }
  FCurrentTab = tab;
  // A page that fails to show is reported, but its tab stays current, so the next switch calls
  // Hide on it.
  if (TConfigItem* item = ItemOfTab(tab)) {
    try {
      item->Show();
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      ReportError(error);
    }
  }
  btnOK->setEnabled(true);
  btnCancel->setEnabled(true);
}

void TConfigEditForm::SavePages(bool) {
  // The selected page gets BeforeLoseFocus before any page is saved, provided its frame was made;
  // an exception from it stops the saving.
  if (TConfigItem* selected = ItemOfTab(TabControl->currentIndex()))
    if (selected->FrameCreated()) selected->ConfigIntf()->BeforeLoseFocus();
  for (int tab = 0; tab < TabControl->count(); ++tab)
    if (TConfigItem* item = ItemOfTab(tab)) item->SaveIfNeeded();
}

void TConfigEditForm::CancelPages() {
  for (int tab = 0; tab < TabControl->count(); ++tab)
    if (TConfigItem* item = ItemOfTab(tab)) CancelItem(*item);
}

void TConfigEditForm::btnHelpClick() {
  TConfigItem* item = ItemOfTab(TabControl->currentIndex());
  if (!item || !item->FrameCreated()) return;
  try {
    item->ConfigIntf()->Help();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ReportError(error);
  }
}

}  // namespace halyard
