// The tabbed configuration editor: one tab a page, in list order.
#pragma once

#include <map>

#include "config_ui/ConfigEditorWindow.h"

class QTabWidget;

namespace halyard {

class IFramework;
class TConfigItem;
class TConfigItemList;

inline constexpr const char* kNoConfigurationTabs = "No configuration tabs available";

class TConfigEditForm : public TConfigEditorWindow {
  Q_OBJECT

 public:
  explicit TConfigEditForm(QWidget* parent = nullptr);
  ~TConfigEditForm() override;

  TRef<IFramework> Framework;
  TConfigItemList* ConfigItemList = nullptr;

  QTabWidget* TabControl = nullptr;

  // The item each tab shows.
  TConfigItem* ItemOfTab(int tab) const;

  // Makes a tab for every page the user may see and shows the first; raises "No configuration
  // tabs available" when there is none. Runs once.
  void FormShow() override;
  void btnHelpClick() override;

 protected:
  void SavePages(bool closing) override;
  void CancelPages() override;

 private:
  void TabControlChange(int tab);

  std::map<QWidget*, TConfigItem*> FTabVsItems;
  int FCurrentTab = -1;
};

}  // namespace halyard
