// The one-page configuration editor.
#pragma once

#include "config_ui/ConfigEditorWindow.h"

namespace halyard {

class TConfigItem;

class TSingleConfigEditForm : public TConfigEditorWindow {
  Q_OBJECT

 public:
  explicit TSingleConfigEditForm(QWidget* parent = nullptr);
  ~TSingleConfigEditForm() override;

  TConfigItem* ConfigItem() const { return FConfigItem; }
  // Also captions the window with the item's tab name.
  void SetConfigItem(TConfigItem* item);

  QWidget* pnlFrame = nullptr;

  void FormShow() override;
  void btnHelpClick() override;

 protected:
  // OK also has the global store write its file.
  void SavePages(bool closing) override;
  void CancelPages() override;

 private:
  TConfigItem* FConfigItem = nullptr;
};

}  // namespace halyard
