// "Lookup Provider": finds staff records on the messaging server by name, provider number,
// postcode, PKI key name, organisation name or specialty near a postcode, lists them, shows one
// record's details page and hands back the chosen records; in download mode it puts the
// address book of the routable results on the clipboard instead. Queries run on the threaded
// look-up while the dialog stays responsive; Cancel abandons a running one.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "dialogs_ui/lookups/StaffLookupQuery.h"

class QCheckBox;
class QComboBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStandardItemModel;
class QTreeView;

namespace halyard {

class IHTMLPage;
class ISTF;
class ISTFList;
class ISnomedFragmentChooser;
class TComponent;
class TMFQCreate;
class THTMLView;
class TQtFormGeometry;
class TRzErrorHandler;
class TThreadedExchange;
class TebButtons;

inline constexpr const char* kStaffLookupCaption = "Lookup Provider";
inline constexpr const char* kStaffDownloadCaption = "Download Provider XML";
inline constexpr const char* kStaffLookupFormName = "FrmStaffLookup";
inline constexpr const char* kGetXMLCaption = "Get XML";
inline constexpr int kDownloadHeight = 170;

// Adds a staff record through the staff record editor: the new record, or null when the user
// did not add one. The editor installs it; without one, Add is not offered.
using TAddStaffRecordHandler = std::function<TRef<ISTF>()>;
void SetAddStaffRecordHandler(TAddStaffRecordHandler handler);
const TAddStaffRecordHandler& AddStaffRecordHandler();

// Builds the address book for download mode; false with the failure's text. By default
// TryWriteSTFToXMLGenie; tests put a failing writer here (an empty one restores the default).
using TAddressBookWriter =
    std::function<bool(THL7MsgTranslator& translator, std::string& xml, std::string& error)>;
void SetAddressBookWriter(TAddressBookWriter writer);

// Appends to `model` (six columns) a row for every staff record of the reply from `first` on, as
// VisitStaffReply hands them over (null `cache`: the program's provider cache): the caption
// carries the segment index in the provider list's segment role and, for an online record,
// `onlineIcon`. True when an STF was seen; an ERR raises after the rows before it were appended.
bool AppendStaffRows(QStandardItemModel& model, THL7MsgTranslator& reply, std::int32_t first,
                     bool onlineOnly, const QIcon& onlineIcon,
                     const TRef<ISTFCache>& cache = nullptr);

class TFrmStaffLookup : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmStaffLookup(QWidget* parent = nullptr);
  ~TFrmStaffLookup() override;

  // A detached copy of the chosen record, or null.
  TRef<ISTF> SelectedSTF();
  // The records of every selected row (the reply's own segments), or null.
  TRef<ISTFList> SelectedSTFList();
  void SetupDisplay();
  bool UserOnline(const TRef<ISTF>& stf);
  void Clear();
  bool Execute() { return false; }

  bool DownloadData() const { return FDownloadData; }
  void SetDownloadData(bool value) { FDownloadData = value; }
  std::string ServerName() const;
  void SetServerName(const std::string& value);
  bool P1Visible() const;
  int HaveResults() const { return FHaveResults; }
  bool SocketActive() const { return FisSocketActive; }
  // What the status line says (the routing failure).
  std::string StatusText() const;

  // The actions, as buttons, keys and clicks run them. A failure is shown to the user.
  void LookupActionExecute();
  void AcceptFormActionExecute();
  void CancelActionExecute();
  void AddStaffActionExecute();
  void MoreDetailActionExecute();
  bool LookupActionEnabled() const;
  bool AcceptFormActionEnabled() const;
  bool AddStaffActionEnabled() const;
  bool MoreDetailActionEnabled() const { return FHaveResults == 1; }
  // Whether the right to add is there (a logged-in user's rights, and an installed editor).
  void SetAddStaffOffered(bool value);

  // The search the controls describe.
  TStaffSearch CurrentSearch() const;
  TMFQCreate& Query() { return *FMFQCreate; }

  QLineEdit* Edit1() const { return FEdit1; }
  QComboBox* cbxIdentifier() const { return FcbxIdentifier; }
  QLabel* lbSearchType() const { return FlbSearchType; }
  QLineEdit* edMatches() const { return FedMatches; }
  QLineEdit* edtPostCode() const { return FedtPostCode; }
  QLineEdit* edtDistance() const { return FedtDistance; }
  ISnomedFragmentChooser& edJobTitle() const { return *FedJobTitle; }
  QComboBox* comboCountry() const { return FcomboCountry; }
  QRadioButton* UseLocalRadio() const { return FUseLocalRadio; }
  QRadioButton* UseCentralRadio() const { return FUseCentralRadio; }
  QCheckBox* cbxInactive() const { return FcbxInactive; }
  QCheckBox* cbOnlineOnly() const { return FcbOnlineOnly; }
  QCheckBox* cbxSiteOnly() const { return FcbxSiteOnly; }
  QWidget* pnlRegularSearches() const { return FpnlRegularSearches; }
  QWidget* pnlSpecialtyLookup() const { return FpnlSpecialtyLookup; }
  QWidget* pnlAdd() const { return FpnlAdd; }
  QWidget* pnlMoreDetail() const { return FpnlMoreDetail; }
  QWidget* pnlLegend() const { return FpnlLegend; }
  QPushButton* btnLookup() const { return FbtnLookup; }
  QPushButton* btnMoreDetail() const { return FbtnMoreDetail; }
  QTreeView* StaffListView() const { return FStaffListView; }
  QStandardItemModel* StaffListModel() const { return FModel; }
  THTMLView* HTMLViewer() const { return FHTMLViewer; }
  TebButtons* Buttons() const { return FButtons; }
  TRzErrorHandler& ErrorHandler() const { return *FErrorHandler; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void BuildControls();
  void Edit1Change();
  void ClearList();
  void UpdateActions();
  void RunSearch();
  void FillList(std::int32_t first);
  void DownloadResults(std::int32_t first);
  TRef<ISTF> RowSTF(int row);
  void ShowSTF(const TRef<ISTF>& stf);
  void ShowSelectedRow();
  void StaffListViewColumnClick(int column);
  void SavePlacement();
  bool HandleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers);
  void SetStatus(const std::string& text);
  void UpdateAddPanel();

  std::unique_ptr<TMFQCreate> FMFQCreate;
  std::unique_ptr<TThreadedExchange> FExchange;
  std::unique_ptr<TRzErrorHandler> FErrorHandler;
  std::unique_ptr<TQtFormGeometry> FGeometry;
  std::unique_ptr<TComponent> FSettingsForm;
  TComponent* FMatchesSetting = nullptr;
  TRef<IHTMLPage> FSTFPage;
  TRef<ISTF> FAddedSTF;
  int FHaveResults = 0;
  bool FisSocketActive = false;
  int FPRAIndex = -1;
  int FOldHeight = 0;
  int FSortedColumn = 0;
  bool FDescending = false;
  bool FDownloadData = false;
  bool FAddOffered = true;
  bool FPlacementSaved = false;

  QWidget* FpnlRegularSearches = nullptr;
  QWidget* FpnlSpecialtyLookup = nullptr;
  QWidget* FpnlAdd = nullptr;
  QWidget* FpnlMoreDetail = nullptr;
  QWidget* FpnlLegend = nullptr;
  QWidget* FUpperPane = nullptr;
  QLabel* FlbSearchType = nullptr;
  QLabel* FlbStatus = nullptr;
  QLineEdit* FEdit1 = nullptr;
  std::unique_ptr<ISnomedFragmentChooser> FedJobTitle;
  QLineEdit* FedtPostCode = nullptr;
  QLineEdit* FedtDistance = nullptr;
  QLineEdit* FedMatches = nullptr;
  QPushButton* FbtnLookup = nullptr;
  QPushButton* FbtnAdd = nullptr;
  QPushButton* FbtnMoreDetail = nullptr;
  QComboBox* FcbxIdentifier = nullptr;
  QComboBox* FcomboCountry = nullptr;
  QRadioButton* FUseLocalRadio = nullptr;
  QRadioButton* FUseCentralRadio = nullptr;
  QCheckBox* FcbxInactive = nullptr;
  QCheckBox* FcbOnlineOnly = nullptr;
  QCheckBox* FcbxSiteOnly = nullptr;
  QSplitter* FHtmlSplitter = nullptr;
  QTreeView* FStaffListView = nullptr;
  QStandardItemModel* FModel = nullptr;
  THTMLView* FHTMLViewer = nullptr;
  TebButtons* FButtons = nullptr;
};

}  // namespace halyard
