// The main configuration editor: a search box above the sorted list of page captions on the left
// (the list narrowed to the pages whose words the search finds), the chosen page on the right.
#pragma once

#include <QColor>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config_ui/ConfigEditorWindow.h"
#include "config_ui/OskelConfigEditPresenter.h"

class QLineEdit;
class QListWidget;
class QSplitter;

namespace halyard {

class IFramework;
class TConfigItem;
class TConfigItemList;

// The search box's frame colours.
inline const QColor kSearchShortColour{255, 128, 64};
inline const QColor kSearchNoMatchColour{255, 128, 128};
inline const QColor kSearchPromptColour{192, 192, 192};

class TOskelConfigEditForm : public TConfigEditorWindow {
  Q_OBJECT

 public:
  explicit TOskelConfigEditForm(QWidget* parent = nullptr);
  ~TOskelConfigEditForm() override;

  TRef<IFramework> Framework;
  TConfigItemList* ConfigItemList = nullptr;
  // The page shown when the editor opens (its frame class); none chosen when empty or unlisted.
  std::string OpenAtClass;

  QLineEdit* edtSearch = nullptr;
  QListWidget* ListBox1 = nullptr;
  QWidget* pnlFrame = nullptr;
  QSplitter* splitter = nullptr;

  // "Configuration Editor - <display name> (<framework type> <application>)".
  void SetCaptionDetails(const std::string& application, const std::string& displayName,
                         const std::string& frameworkType);

  // The captions the user may see, the search and the page shown.
  const TOskelConfigEditPresenter& Presenter() const { return FPresenter; }
  int LastConfigIndex() const { return FPresenter.LastIndex(); }
  bool ConfigurationListAddedAll() const { return FPresenter.AddedAll(); }
  // The search box's frame colour now.
  QColor SearchFrameColour() const { return FSearchFrameColour; }
  // The standard frame colour (the palette's button shadow).
  QColor StandardFrameColour() const;

  void FormShow() override;
  void edtSearchChange();
  void edtSearchDblClick();
  void edtSearchEnter();
  void edtSearchExit();
  void ListBox1Click();
  void btnHelpClick() override;

 protected:
  // Also has the global and the shared stores write their files, for Apply too.
  void SavePages(bool closing) override;
  void AfterApplyPages() override;
  void CancelPages() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetSearchFrame(const QColor& colour);
  void SetSearchText(const QString& text, const QColor& textColour);
  // The list box shows `rows` of the presenter's entries, the selected entry kept when listed.
  void FillListBox(const std::vector<int>& rows);

  TOskelConfigEditPresenter FPresenter;
  QColor FSearchFrameColour;
};

}  // namespace halyard
