// The patient look-up dialog ("Lookup Patient"): a search on the messaging server (QRY^A19) by
// name, identifier or laboratory number, the patients of the reply in a list, an optional
// details pane, and the chosen PID. Every search runs on the request thread's worker; while it
// runs the dialog shows the busy state and offers "Stop Current Transfer".
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "ebobj/ebTransportServices.h"
#include "hl7client/lookups/HL7InThreadIntf.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QToolButton;
class QPushButton;
class QTreeWidget;

namespace halyard {

class IPID;
class THL7ComboBase;
class THL7EditingModel;
class TPatientDetailsHTMLViewer;
class TProducePatientLookup;
class TQtFormGeometry;
class TebButtons;

inline constexpr const char* kPatLKUCaption = "Lookup Patient";
inline constexpr const char* kPatLKUSection = "frmPatLKU";
inline constexpr const char* kPatLKUMatchesKey = "edMatches";
inline constexpr const char* kPatLKUHotTrackKey = "lookupPatientHotTrack";
inline constexpr const char* kInvalidSearchType = "Invalid search type";
inline constexpr const char* kNoMatches = "No matches";
inline constexpr const char* kNotFoundSuffix = " Not Found";
inline constexpr const char* kNameInstructions = "&Surname <space> Firstname <Return>";
inline constexpr const char* kNameSearchHint =
    "Type in 'Surname' , a space and 'Firstname' then press Enter to lookup patient";
inline constexpr const char* kNumberInstructions = "&Enter Numbers <Return>";
inline constexpr const char* kNumberSearchHint =
    "Enter the appropriate numeric value then press Enter to lookup patient";
inline constexpr const char* kStopTransferHint = "Stop Current Transfer";
inline constexpr int kPatientLookupMaxMatches = 50;

// The request tokens: a search shown without choosing, and the look-up after adding a patient,
// whose single match is chosen at once.
inline constexpr std::int32_t kPatientSearchToken = 1;
inline constexpr std::int32_t kAddedPatientToken = 2;

// One search kind of the look-up dialog.
struct TPatientSearchKind {
  const char* Text;
  bool ApplicationServerOnly;
  TLookupMatchType Match;
  enum TUse : std::uint8_t { Names, NamesOrDigits, PatientID, LabNumber } Use;
};

// The seven kinds in list order.
const std::vector<TPatientSearchKind>& PatientSearchKinds();
// The kinds offered by the running installation.
std::vector<const TPatientSearchKind*> OfferedPatientSearchKinds();

// Surname and first name of a search text: the trimmed text split at its first blank, both
// parts trimmed.
void SplitPatientSearchText(const std::string& text, std::string& surname, std::string& firstname);
// Fills the request's names, identifier and laboratory number from the search text for the
// kind named `kindText`; "Invalid search type" for a text that names none of the seven.
void FillPatientSearch(TProducePatientLookup& request, const std::string& kindText,
                       const std::string& searchText);

class TfrmPatLKU : public QDialog {
  Q_OBJECT
 public:
  enum THaveResults : std::uint8_t { hrNone = 0, hrResults = 1, hrPatientAdded = 2 };

  explicit TfrmPatLKU(QWidget* parent = nullptr);
  ~TfrmPatLKU() override;

  const TRef<IHL7Connect>& Connection() const { return FConnection; }
  void SetConnection(const TRef<IHL7Connect>& value) { FConnection = value; }
  // The selected kind's text; writing selects the kind of that text, or the first.
  std::string MatchString() const;
  void SetMatchString(const std::string& value);
  void SetSearchText(const std::string& value);

  // The chosen PID of the reply; null when none is chosen.
  TRef<IPID> SelectedPID();
  // The PID of a row of the list; null outside the rows of patients.
  TRef<IPID> PIDAt(int row);
  void Clear();
  void Acceptform();
  // Shows the patients of the reply; ERR stops with its text in an error box.
  void ProcessQuery(const std::string& reply, bool autoSelectSinglePIDResult);
  // Searches and waits for the answer (user input held back meanwhile); the number of patients.
  int SilentExecute();
  // Starts a search with the search text and kind.
  void Search();
  // Runs the advanced search dialog and, on OK, its search.
  void AdvancedSearch();
  // Forgets the searches under way; their answers are not shown.
  void StopTransfer();
  // "&Add...": a new patient through the patient details editor, saved to the server and then
  // looked up, so that the dialog closes on it.
  void AddPatient();
  void ToggleDetails();

  THaveResults HaveResults() const { return FHaveResults; }
  int PIDIndex() const { return FPIDIndex; }
  // True while a search started here has not answered.
  bool Busy() const;
  // The request of the last search (for the advanced dialog's callers and tests).
  const TRef<TProducePatientLookup>& LastRequest() const { return FLastRequest; }

  QLabel* lblInstructions = nullptr;
  QLineEdit* edSearch = nullptr;
  QComboBox* cbxMatch = nullptr;
  QLineEdit* edMatches = nullptr;
  QToolButton* btnSearch = nullptr;
  QToolButton* btnAdvanced = nullptr;
  QToolButton* btnStop = nullptr;
  QToolButton* btnMoreDetail = nullptr;
  QPushButton* btnAdd = nullptr;
  QTreeWidget* lvPatients = nullptr;
  TPatientDetailsHTMLViewer* Viewer = nullptr;
  TebButtons* ebButtons = nullptr;

 signals:
  // A search has answered and its reply is shown.
  void SearchDone();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int MaxMatches() const;
  void StartRequest(std::int32_t token, const TRef<TProducePatientLookup>& request);
  void RequestEnded(bool success, std::int32_t token, const std::string& response);
  void UpdateInstructions();
  void UpdateActions();
  void ClearList();
  void SelectKind(const std::string& text, bool byUser);
  bool HandleSearchKey(QKeyEvent& key);
  void ShowSelectedDetails();
  void SavePlacement();

  TRef<IHL7Connect> FConnection;
  std::unique_ptr<THL7ComboBase> FReply;
  std::unique_ptr<THL7EditingModel> FModel;
  TRef<IHL7RequestThread> FRequestThread;
  TRef<TProducePatientLookup> FLastRequest;
  std::unique_ptr<TQtFormGeometry> FGeometry;
  int FPIDIndex = -1;
  THaveResults FHaveResults = hrNone;
  bool FMatchChanged = false;
  bool FSettingKind = false;
  bool FShownOnce = false;
  bool FPlacementSaved = false;
  // The height before the details pane opened, which closing it gives back and the placement keeps.
  int FHeightWithoutDetails = 0;
  int FOutstanding = 0;
};

}  // namespace halyard
