// The page "Data Repository": the status of the local data repository of server tables, its
// switch and update interval (written at once), its updates, and its tables' metadata with the
// actions on the selected tables. Unlike the other pages it mostly acts at once on the
// repository (`IDataRepositoryAdmin`) rather than through Save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config_ui/ClientConfigFrames.h"
#include "core/UserMessages.h"
#include "hl7client/datasets/DataRepositoryFiles.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;
class QTreeWidget;

namespace halyard {

inline constexpr const char* kDataRepositoryFrameClass = "TfraDataRepository";
inline constexpr const char* kDataRepositoryCaption = "Data Repository";
inline constexpr const char* kDataRepositoryFileName = "data_repository.db3";
inline constexpr const char* kNoDataRepository = "No local data repository";

// "1 millisecond", "1.5 seconds", "2 minutes, 0.5 seconds" for a count of milliseconds.
std::string DataRepositoryDurationText(std::int64_t milliseconds);
// "0 B", "1.5 KB", "2.33 MB": up to two decimals in the largest unit of 1024 that fits.
std::string DataRepositorySizeText(std::uint64_t bytes);

class TfraDataRepository : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TfraDataRepository(QWidget* parent = nullptr);

  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kDataRepositoryCaption; }

  // Asks for a text under `title` with `prompt`, starting from `text`; false when cancelled.
  // Unset, an input dialog. Main thread only.
  using TInputQuery =
      std::function<bool(const std::string& title, const std::string& prompt, std::string& text)>;
  static inline TInputQuery InputQuery;
  // Asks `text` with Yes and Cancel; true for Yes. Unset, a message box.
  using TConfirmation = std::function<bool(TMsgDlgType kind, const std::string& text)>;
  static inline TConfirmation Confirmation;
  // Shows `folder`, with `file` (a full path) selected unless empty. Unset, the desktop's file
  // manager opens the folder.
  using TFolderOpener = std::function<void(const std::string& folder, const std::string& file)>;
  static inline TFolderOpener OpenFolder;

  void RefreshStatus();
  // `configOnly`: the configuration's view, without record counts and database pointers.
  void FillTableMetaData(const std::vector<TDataRepositoryTableMetaData>& items, bool configOnly);
  void ClearTableMetaData();
  void LoadConfigOnly();
  void ResetSplitter();
  void ToggleEnabled();
  void ChangeUpdateInterval();
  void ResetUpdateInterval();
  void ShowUpdateIntervalHint();
  void SetLastUpdated();
  void ResetLastUpdated();
  void CopyLastUpdated();
  void UpdateAllTables();
  void UpdateSubscribed();
  void UpdateTable();
  // The pop-up actions on the selected rows.
  void UpdateSelectedTables();
  void ResetSelectedContinuationPointers();
  void SetSelectedFullTextSearch(bool enabled);
  void CopySelectedTableNames();
  // Comma-separated lines of the selected rows (all of them when none is selected).
  void CopyTableMetaData();
  void StatusImageDoubleClicked();

  // The tools of the "Utilities", "Database" and "User Codes" menus.
  void ResetContinuationPointer();
  void ResetAllContinuationPointers();
  void ResetEntireConfiguration();
  void FullReset();
  void TableExists();
  void RetrieveTableDefinition();
  void TestTableNameValidity();
  void CleanTableName();
  void ShowTableNameRules();
  void PrepareSearchString();
  void CopyDataTypes();
  void ShowMasterServerHD();
  void CreateDatabase();
  void CreateTable();
  void DeleteAllData();
  void DeleteTable();
  void DeleteDatabase();
  void ShowDatabaseSize();
  void AddUserCode();
  void SendUserCodesToMaster();
  // The search box and the status panel's pop-up.
  void Search();
  void CountSearchRows();
  void CopySearchResult();
  void OpenDataFolder();
  void CopyDatabasePath();

  QWidget* pnlMain = nullptr;
  QGroupBox* gbActions = nullptr;
  QToolButton* btnUtilities = nullptr;
  QToolButton* btnDatabase = nullptr;
  QToolButton* btnUserCodes = nullptr;
  QAction* actCreateTable = nullptr;
  QAction* actDeleteDatabase = nullptr;
  QGroupBox* gbStatus = nullptr;
  QLabel* imgStatus = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lnkRefresh = nullptr;
  QLabel* imgEnabled = nullptr;
  QLabel* lblEnabled = nullptr;
  QLabel* lnkEnable = nullptr;
  QWidget* pnlSpacer = nullptr;
  QLabel* pnlMaster = nullptr;
  QGroupBox* gbUpdate = nullptr;
  QLabel* lblLastUpdatedFull = nullptr;
  QLabel* lblLastUpdatedSubscribed = nullptr;
  QLabel* lblUpdateInterval = nullptr;
  QToolButton* btnUpdateNow = nullptr;
  QPushButton* btnUpdateTable = nullptr;
  QToolButton* btnUpdateActions = nullptr;
  QSpinBox* edtDaysUntilOrphanCheck = nullptr;
  QSplitter* splitter = nullptr;
  QGroupBox* gbTableMetaData = nullptr;
  QTreeWidget* lvTableMetaData = nullptr;
  QLabel* lnkLoadConfigOnly = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnCopy = nullptr;
  QMenu* pmTableMetaData = nullptr;
  QAction* actEnableFullTextSearch = nullptr;
  QAction* actDisableFullTextSearch = nullptr;
  QGroupBox* gbSearch = nullptr;
  QLineEdit* edtSearchTableName = nullptr;
  QLineEdit* edtSearchQuery = nullptr;
  QToolButton* btnSearch = nullptr;
  QPlainTextEdit* memoSearch = nullptr;
  QLabel* pnlUpdating = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TRef<IDataRepositoryAdmin> Repository();
  void ShowEnabled(bool enabled);
  void ShowStatusImage();
  void ResetColumnWidths();
  void RunUpdate(bool subscribedOnly);
  std::vector<std::string> SelectedTableNames() const;
  std::string FirstSelectedTableName() const;
  bool Ask(const std::string& title, const std::string& prompt, std::string& text);
  bool Confirm(TMsgDlgType kind, const std::string& text);
  // Checks the name with the repository; a refusal is shown as `refusal`.
  bool CheckTableName(const std::string& name, TMsgDlgType refusal = TMsgDlgType::mtError);
  // Asks for a table name (starting from the first selected row when `preFilled`) and checks it.
  bool AskTableName(const std::string& title, bool preFilled, std::string& name);
  void BuildToolMenus();
  void BuildSearchBox();

  int FSplitterPosition = 0;
  bool FEnableCheck = false;
  bool FDatabaseExists = false;
  int FStatusImageClicks = 0;
  // The last search result, as segments.
  std::vector<std::string> FSearchSegments;
};

}  // namespace halyard
