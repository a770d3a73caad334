// The modal dialog "HIC Directory Lookup": the user searches the certificate directory by name
// or by PKI number and picks one entry. Searches run on the global thread pool and report back
// on the main thread, so the dialog stays responsive while the directory answers.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace halyard {

class THicLdap;
class TQtFormGeometry;
class ldapEntry;

inline constexpr const char* kLdapLookupCaption = "HIC Directory Lookup";
inline constexpr const char* kNoMatches = "No matches";
inline constexpr const char* kNameSearchLabel = "Surname <space> Firstname <Return>";
inline constexpr const char* kPkiSearchLabel = "PKI Number <Return>";

// Makes the directory session of a dialog's first search; by default the configured directory
// (THicLdap()). Tests put another directory here; an empty factory restores the default.
using THicLdapFactory = std::function<std::unique_ptr<THicLdap>()>;
void SetHicLdapFactory(THicLdapFactory factory);

class TFrmHicLdapLookup : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmHicLdapLookup(QWidget* parent = nullptr);
  ~TFrmHicLdapLookup() override;

  // Empties the search text and the list.
  void Clear();
  // The entry of the selected row; asserts that a row with an entry is selected.
  ldapEntry* SelectedEntry() const;

  // The search and accept actions, as the buttons, keys and clicks run them.
  void LookupActionExecute();
  void AcceptFormActionExecute();
  bool LookupActionEnabled() const;
  bool AcceptFormActionEnabled() const;
  bool HaveResults() const { return FHaveResults; }
  bool SearchRunning() const { return FisSocketActive; }

  QLineEdit* Edit1() const { return FEdit1; }
  QComboBox* cbxIdentifier() const { return FcbxIdentifier; }
  QLabel* lbSearchType() const { return FlbSearchType; }
  QTreeView* PkiDirectoryView() const { return FPkiDirectoryView; }
  QToolButton* sbELookup() const { return FsbELookup; }
  QDialogButtonBox* Buttons() const { return FButtons; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  struct TSearchState;
  class TSearchJob;

  void Edit1Change();
  void cbxIdentifierChange();
  void ClearList();
  void UpdateActions();
  void SearchFinished(std::unique_ptr<THicLdap> hicLdap, const std::string& error);
  void FitColumns();
  void SavePlacement();

  QLabel* FlbSearchType = nullptr;
  QLineEdit* FEdit1 = nullptr;
  QToolButton* FsbELookup = nullptr;
  QComboBox* FcbxIdentifier = nullptr;
  QTreeView* FPkiDirectoryView = nullptr;
  QStandardItemModel* FModel = nullptr;
  QDialogButtonBox* FButtons = nullptr;

  std::unique_ptr<THicLdap> FHicLdap;
  bool FHaveResults = false;
  bool FisSocketActive = false;
  bool FPlacementSaved = false;
  TRef<IInterface> FWaitCursor;
  std::shared_ptr<TSearchState> FSearchState;
  std::unique_ptr<TQtFormGeometry> FGeometry;
};

}  // namespace halyard
