// The LOINC and coded-element search dialog: the search text (and, for a coded element, what it
// is: code, text or coding system) goes to the messaging server as a virtual-table query, the
// tabular reply fills the list, and OK takes the selected row.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "core/ebInterface.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace halyard {

class IHL7CE;
class TebButtons;
class TTBRViewer;
class TTermFormPlacement;

enum class TCESearchMode { ceSeLOINC, ceseHL7CE };

inline constexpr const char* kLOINCSearchCaption = "Search for a LOINC Code";
inline constexpr const char* kCESearchCaption = "Search for code";
inline constexpr std::int32_t kLOINCSearchMaxMatches = 500;
// The settings section of the dialog's place and size.
inline constexpr const char* kLOINCSearchFormName = "frmLOINCSearch";

class TfrmLOINCSearch : public QDialog {
 public:
  TfrmLOINCSearch(TCESearchMode mode, QWidget* parent = nullptr);
  ~TfrmLOINCSearch() override;

  // True when closed with OK on a row: its columns 1, 2 and 6. Otherwise all three empty.
  static bool SearchForLOINC(std::string& loincCode, std::string& description,
                             std::string& scalarType, const std::string& serverName);
  // True when closed with OK on a row: the element's identifier, text, coding system and the
  // alternate three from columns 1 to 6. Otherwise the element is left as it was.
  static bool SearchForCE(const TRef<IHL7CE>& ce, const std::string& serverName);

  const std::string& ServerName() const { return FServerName; }
  void SetServerName(const std::string& value) { FServerName = value; }
  TCESearchMode SearchMode() const { return FSearchMode; }
  void Search();
  // Column `column` (1-based) of the selected row; "" when none is selected.
  std::string SelectedColumn(int column) const;
  void UpdateActions();

  QLineEdit* edSearch = nullptr;
  QLabel* lbSearchBy = nullptr;
  QComboBox* cbxSearchBy = nullptr;
  QTreeWidget* lvLOINC = nullptr;
  TebButtons* ebButtons1 = nullptr;
  TTBRViewer* TBRViewer = nullptr;
  QAction* actSearch = nullptr;
  QAction* actOK = nullptr;
  QAction* actCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Showing restores the saved place and size; closing saves them.
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  TCESearchMode FSearchMode;
  std::string FServerName;
  std::unique_ptr<TTermFormPlacement> FPlacement;
};

}  // namespace halyard
