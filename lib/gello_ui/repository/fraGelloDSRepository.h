// The repository's GELLO list frame ("DS Object Repository"): the index entries of one content
// type of the "DEFAULT" server's decision-support repository, opened in the development
// environment, made new from a template, uploaded, re-described or deleted.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "gello_ui/repository/DSGelloListPresenter.h"

class QAction;
class QComboBox;
class QFileDialog;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace halyard {

class TfraDSGelloList : public QWidget, public IDSGelloListView {
  Q_OBJECT
 public:
  explicit TfraDSGelloList(QWidget* parent = nullptr);
  ~TfraDSGelloList() override;

  TDSGelloListPresenter& Presenter() { return FPresenter; }
  void RefreshRepository();
  TRef<IGelloEditorContext> SelectedGello() { return FPresenter.SelectedGello(); }
  std::string SelectedContentType() const { return FPresenter.SelectedContentType(); }
  void SetSelectedContentType(const std::string& value);

  // IDSGelloListView
  void Refresh() override;
  void ShowMessage(const std::string& text, const std::string& caption, bool warning) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  std::vector<std::string> ChooseFiles(bool multiple) override;
  std::string DialogFileName() override { return FDialogFileName; }
  void EditMetadata(const std::string& fileName, const std::string& gelloCode,
                    const TRef<IDSIndexItem>& metadata) override;
  void UploadFiles(const std::vector<std::string>& fileNames) override;

  QToolBar* ToolBar1 = nullptr;
  QComboBox* cbGelloType = nullptr;
  QTreeWidget* vstGelloList = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actRefreshRepository = nullptr;
  QAction* actSelectItem = nullptr;
  QAction* actNewGello = nullptr;
  QAction* actEditMetadata = nullptr;
  QAction* actImportGello = nullptr;
  QAction* actLoadFile = nullptr;
  QAction* actDeleteRevision = nullptr;
  QAction* actExportGello = nullptr;

 protected:
  // Going to the type combo loads the server's content types (once).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs an action; a failure is shown and logged as the application's handler would.
  void Run(void (TDSGelloListPresenter::*action)());
  void UpdateActions();
  // The combo's items and text from the presenter.
  void ShowContentTypes();

  TDSGelloListPresenter FPresenter;
  std::string FDialogFileName;
  bool FRefreshing = false;
};

// Adds the frame to the registered development environment as its "DS Object Repository" panel.
void RegisterDSGelloListFrame();

}  // namespace halyard
