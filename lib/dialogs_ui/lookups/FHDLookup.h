// The HD look-up dialog: searches the server's HD master file by namespace ID, universal ID or
// universal ID type (or shows a given list of HDs) and returns the chosen HD. The search runs on
// a worker of the global thread pool; its reply is shown when it comes back, if the dialog is
// still there and no later search was started.
#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace halyard {

class IHL7HD;
class IHL7HDList;
class TebButtons;
class TTBRViewer;

inline constexpr const char* kHDLookupCaption = "Select identifier - press enter for all";
inline constexpr const char* kDefaultHDLookupServer = "DEFAULT";
inline constexpr std::int32_t kHDLookupMaxMatches = 1000;
inline constexpr const char* kHDLookupGuidPattern =
    "(^\\{?[A-Z0-9]{8}-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{12}\\}?)$";
inline constexpr const char* kHDLookupLocation = "TfrmHDLookup.actLookup";
inline constexpr const char* kHDLookupTask = "Lookup HD Values";

// What one search asks of the server.
struct THDLookupQuery {
  int Field = 0;  // 0 namespace ID, 1 universal ID, 2 universal ID type
  std::string SearchText;
  bool RoutableOnly = false;
  bool ActiveOnly = false;
  std::string ServerName;
};

class TfrmHDLookup : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHDLookup(QWidget* parent = nullptr);
  ~TfrmHDLookup() override;

  // Shows the dialog modally; true when it was closed with OK.
  bool Execute();

  bool ActiveOnly() const;
  void SetActiveOnly(bool value);
  bool ActiveOnlyVisible() const { return FActiveOnlyVisible; }
  void SetActiveOnlyVisible(bool value);
  bool RoutableOnly() const { return FRoutableOnly; }
  void SetRoutableOnly(bool value);
  bool UseLookupList() const { return FUseLookupList; }
  // Set: a given list is shown, the search controls are hidden.
  void SetUseLookupList(bool value);
  const std::string& ServerName() const { return FServerName; }
  void SetServerName(const std::string& value) { FServerName = value; }
  std::string NamespaceID();
  std::string UniversalID();
  std::string UniversalIDType();
  const TRef<IHL7HD>& HD() const { return FHD; }
  bool HaveResults() const { return FHaveResults; }
  // True while a search started here has not answered.
  bool Searching() const { return FSearching; }

  // Fills the list from the HDs (list mode).
  void ShowHDList(const TRef<IHL7HDList>& hdList);
  // Starts a search with the current search text and field.
  void Lookup();
  // OK: takes the selected row, when OK is enabled.
  void AcceptForm();

  QLabel* lblSearchBy = nullptr;
  QLineEdit* edSearch = nullptr;
  QComboBox* cbxLookupType = nullptr;
  QPushButton* btnLookup = nullptr;
  QCheckBox* cbActiveOnly = nullptr;
  QTreeWidget* ListView = nullptr;
  TebButtons* ebButtons = nullptr;
  QAction* actLookup = nullptr;
  QAction* actAcceptForm = nullptr;

 signals:
  // A search has answered and its rows are shown.
  void SearchDone();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SearchArrived(std::uint64_t generation, const std::string& reply, bool haveTable);
  void ClearResults();
  void UpdateActions();
  void UpdateActiveOnlyVisible();

  QWidget* FTopPanel = nullptr;
  TTBRViewer* FViewer = nullptr;
  bool FActiveOnlyVisible = false;
  QRegularExpression FGuidRegex;
  TRef<IHL7HD> FHD;
  bool FHaveResults = false;
  bool FRoutableOnly = false;
  bool FUseLookupList = false;
  bool FSearching = false;
  std::string FServerName = kDefaultHDLookupServer;
  // Each search takes the next number; a reply of an earlier one is dropped.
  std::uint64_t FSearchGeneration = 0;
};

}  // namespace halyard
