// The patient's administrative alerts kept on the messaging server (master file
// "ADMIN_ALERTS", keyed by the patient's number): listed with a level icon, added, edited and
// deleted. The presenter holds the frame's state and talks to the server; the frame binds it.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hl7client/masterfiles/DMFQCreate.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QComboBox;

namespace halyard {

class IPID;
class TMFNCreate;
class TebValueSetCombo;

inline constexpr const char* kAdminAlertDeleteQuestion = "Delete this alert - are you sure?";
inline constexpr const char* kEnteredByValueSet = "ENTERED BY";
inline constexpr std::array<const char*, 6> kAdminAlertLevels = {
    "Document", "Billing", "Information", "Query", "Warning", "Critical"};

// The picture of the shared small image list for an alert level: 17, 90 to 93, and 94 for
// Critical and every level outside 0 to 4.
int AdminAlertLevelImageIndex(int level);
// The server's answer for a server without the master file: "not supported" or "table unknown"
// in any case.
bool IsAdminAlertsUnsupported(const std::string& message);
// The patient key of the server calls: PID-2's ID number as a whole decimal number; none when
// there is no patient or the number is not one.
std::optional<std::int32_t> AdminAlertPatientKey(const TRef<IPID>& pid);

class TAdminAlertsPresenter {
 public:
  // The entered-by codes at the items' positions, loaded on first need.
  using TEnteredByValues = std::function<std::vector<std::string>()>;

  TAdminAlertsPresenter();
  ~TAdminAlertsPresenter();

  TRef<IPID> PID() const { return fPID; }
  // Lists the patient's alerts (a server without them switches the frame off for good); other
  // server errors are raised after the list lines have been cleared. A patient whose number is
  // not a whole number is never asked for: the list stays empty and Add stays off.
  void SetPID(const TRef<IPID>& value);

  void SetEnteredByValues(TEnteredByValues values) { FEnteredByValues = std::move(values); }
  TMFQCreate& Query() { return *fMFQ; }
  TMFNCreate& Update() { return *fMFN; }

  // ---- What the frame shows
  bool AlertsSupported() const { return fAlertsSupported; }
  const std::string& PatientName() const { return FPatientName; }
  const std::vector<std::string>& Lines() const { return FLines; }
  // The level of line `index` (-1 outside the list).
  int LineLevel(int index) const;
  bool ListVisible() const { return FListVisible; }
  bool AddEnabled() const { return FAddEnabled; }
  bool EditEnabled() const { return FEditDeleteEnabled; }
  bool DeleteEnabled() const { return FEditDeleteEnabled; }
  int SelectedLine() const { return FSelected; }
  bool EditMode() const { return fEditMode; }

  // ---- The entry area
  const std::string& MemoText() const { return FMemo; }
  void SetMemoText(const std::string& value) { FMemo = value; }
  int LevelIndex() const { return FLevelIndex; }
  void SetLevelIndex(int value) { FLevelIndex = value; }
  int EnteredByIndex() const { return FEnteredByIndex; }
  void SetEnteredByIndex(int value) { FEnteredByIndex = value; }
  // The memo holds text (blanks count), a level and an entered-by item are chosen, and the
  // patient has a number the server can key by.
  bool SaveEnabled() const;

  // ---- Commands
  void SelectLine(int index);
  void Add();
  void Edit();
  void Save();
  void Cancel();
  // Asks `confirm` first; false (nothing sent) when it answers no or no line is chosen.
  bool Delete(const std::function<bool()>& confirm);

 private:
  bool LoadAlerts();
  void ShowAlertList(bool listing);

  std::unique_ptr<TMFQCreate> fMFQ;
  std::unique_ptr<TMFNCreate> fMFN;
  TRef<IPID> fPID;
  TebAdminAlertItems fAlerts;
  bool fEditMode = false;
  bool fAlertsSupported = true;
  std::optional<std::int32_t> FKey;
  std::string FPatientName;
  std::vector<std::string> FLines;
  int FSelected = -1;
  bool FListVisible = true;
  bool FAddEnabled = false;
  bool FEditDeleteEnabled = false;
  std::string FMemo;
  int FLevelIndex = -1;
  int FEnteredByIndex = -1;
  TEnteredByValues FEnteredByValues;
};

class TfrmeAlerts : public QWidget {
 public:
  explicit TfrmeAlerts(QWidget* parent = nullptr);
  ~TfrmeAlerts() override;

  TRef<IPID> PID() const { return FPresenter.PID(); }
  // Server errors other than a missing master file are shown in a message box.
  void SetPID(const TRef<IPID>& value);
  // Where the patient comes from each time the frame is shown (an editor's patient, loaded
  // after the frame was made).
  void SetPIDSource(std::function<TRef<IPID>()> source);
  // Null hides "Close".
  void SetOnBtnCloseClicked(std::function<void(TfrmeAlerts&)> handler);
  // The delete question; by default a Yes/Cancel message box.
  void SetConfirm(std::function<bool(const std::string& question)> confirm) {
    FConfirm = std::move(confirm);
  }

  TAdminAlertsPresenter& Presenter() { return FPresenter; }
  // Copies the presenter's state into the controls.
  void ShowState();

  QLabel* PatientNameLabel() const { return lblPatientName; }
  QListWidget* AlertList() const { return lbxAlerts; }
  QWidget* EntryArea() const { return pnlAddEdit; }
  QPlainTextEdit* AlertMemo() const { return memAlert; }
  QComboBox* LevelCombo() const { return cbxLevel; }
  TebValueSetCombo* EnteredByCombo() const { return cbxEnteredBy; }
  QPushButton* AddButton() const { return btnAdd; }
  QPushButton* EditButton() const { return btnEdit; }
  QPushButton* DeleteButton() const { return btnDelete; }
  QPushButton* SaveButton() const { return btnSave; }
  QPushButton* CancelButton() const { return btnCancel; }
  QPushButton* CloseButton() const { return btnClose; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Runs a command; a server error is shown and the controls follow the presenter either way.
  void Run(const std::function<void()>& command);
  void EntryChanged();

  TAdminAlertsPresenter FPresenter;
  std::function<void(TfrmeAlerts&)> fOnCloseClicked;
  std::function<bool(const std::string&)> FConfirm;
  std::function<TRef<IPID>()> FPIDSource;
  bool FShowing = false;
  QLabel* lblPatientName;
  QListWidget* lbxAlerts;
  QWidget* pnlAddEdit;
  QPlainTextEdit* memAlert;
  QComboBox* cbxLevel;
  TebValueSetCombo* cbxEnteredBy;
  QPushButton* btnAdd;
  QPushButton* btnEdit;
  QPushButton* btnDelete;
  QPushButton* btnClose;
  QPushButton* btnSave;
  QPushButton* btnCancel;
};

}  // namespace halyard
