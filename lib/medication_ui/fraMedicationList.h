// A patient's current or past medications as a list of medication rows: adding, deleting or
// ceasing, sorting, reading and writing the message's pharmacy order groups, the owner's look-ups
// for a new prescription, the interaction bar kept current 50 ms after the last change, and the
// printed list.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "history_ui/editor/EHRMedicationsIntf.h"
#include "hl7/IPIDGen.h"
#include "medication_ui/MedicationListPresenter.h"
#include "prescribing/PrescribingEnumsGen.h"

class QAction;
class QMenu;
class QToolBar;

namespace halyard {

class IMESSAGE_REF;
class IQDAllergies;
class IQDMedicationItem;
class IQDMedicationItemList;
class IQDMedications;
class TebControlGrid;
class TebMedicationPanel;
class TfrMedication;
class TInteractionsDisplay;
class TRxPackList;
class TStringList;

inline constexpr const char* kMedicationInteractionsCaption = "MIMS Interactions";
// The Prescribe action's hint (the reason it gives when the user may not prescribe is
// kNoPrescribingRight).
inline constexpr const char* kWritePrescriptionHint =
    "Write a prescription for the checked medications.";
inline constexpr const char* kCurrentMedicationListTitle = "Current Medication List";
inline constexpr const char* kPastMedicationListTitle = "Past Medication List";
inline constexpr const char* kMedicationListAllergyCheckLocation =
    "TfrMedicationList.CheckAllergyInteractions";
inline constexpr const char* kMedicationListDrugCheckLocation =
    "TfrMedicationList.CheckDrugInteractions";
inline constexpr int kMedicationInteractionsDelayMs = 50;

enum class TSortType { stGeneric, stDate };

class TfrMedicationList : public QWidget {
  Q_OBJECT
 public:
  using TfrmEHREditHideCallBack = std::function<void()>;
  using TAllergyListCallBack = std::function<TRef<IQDAllergies>()>;
  // A new list of names to report as not checked.
  using TExcludedDrugAndAllergyListCallBack = std::function<std::unique_ptr<TStringList>()>;
  using TOnMoveToPastMedication = std::function<void(TfrMedication* frame)>;
  // The cease dialog: true on OK with the choice and the date.
  using TCeaseDialog = std::function<bool(const std::string& drugName, TDateTime startDate,
                                          bool& ceased, TDateTime& dateCeased)>;
  // Shows an interactions page in the help window.
  using TShowHTML = std::function<void(const std::string& caption, const std::string& html)>;
  // Previews and prints the list page; false when the preview was abandoned, else true with
  // the index of the printer chosen (-1 when unknown).
  using TPrintPage = std::function<bool(const std::string& html, int& chosenPrinter)>;
  // Makes the printed page of the medications for the patient under the title.
  using TPageMaker = std::function<std::string(const TRef<IQDMedications>& medications,
                                               const std::string& title,
                                               const TRef<IPID>& pid)>;

  explicit TfrMedicationList(QWidget* parent = nullptr);
  ~TfrMedicationList() override;

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool ContainsPastMedications() const { return FContainsPastMedications; }
  void SetContainsPastMedications(bool value);
  const TRef<IPID>& PID() const { return FPID; }
  void SetPID(const TRef<IPID>& value) { FPID = value; }
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType value) { FSortType = value; }
  bool CanPrescribe() const { return FCanPrescribe; }
  void SetCanPrescribe(bool value);
  // Takes the prescribing right of the user acting now (at creation, and after a log-in or a
  // log-out).
  void ReadUserRights();
  // "Today" for a new past medication; the system clock by default.
  void SetClock(std::function<TDateTime()> clock) { FClock = std::move(clock); }

  std::function<void(const std::string& MIMSProdCode)> MIMSDrugInfoCallback;
  TfrmEHREditHideCallBack frmEHREditHideCallBack;
  std::function<void(const TRef<IQDMedicationItem>& medicationItem,
                     TPrescriptionStatusType APrescriptionStatusType)>
      WritePrescriptionCallBack;
  TAllergyListCallBack AllergyListCallBack;
  TExcludedDrugAndAllergyListCallBack ExcludedDrugAndAllergyListCallBack;
  TOnMoveToPastMedication OnMoveToPastMedication;
  TCeaseDialog CeaseDialog;
  TShowHTML ShowHTML;
  TPageMaker MakePage;
  TPrintPage PrintPage;
  // The printer steps: the "EHRPrinter" setting, making a printer current (true: the session's
  // default), remembering the one picked; the printer manager's unless replaced.
  std::function<std::string()> EHRPrinterSetting;
  std::function<void(bool useDefault, const std::string& name)> SelectPrinter;
  std::function<void(int printerIndex)> RememberPrinter;

  void AddItem();
  TebMedicationPanel* AddPanel(const TRef<IQDMedicationItem>& medicationItem,
                               const std::string& AERXBarcode);
  TebMedicationPanel* AddPanel(const TRef<IMESSAGE_REF>& AMessage);
  void AddMedicationToPanel(const TRef<IQDMedicationItem>& medicationItem);
  TfrMedication* ExistingFrameWithSimilarMedication(const TRef<IQDMedicationItem>& newMedication);
  TfrMedication* ExistingFrameWithSameMedication(const TRef<IQDMedicationItem>& newMedication);
  int Count() const;
  TebMedicationPanel* Panel(int index) const;
  TRef<TRxPackList> DrugList();
  TRef<TRxPackList> ValidDrugs();
  TRef<IQDMedicationItemList> MedicationList();
  void GetExcludedDrugs(TStringList& customDrugs);
  void WriteToMedicationList(const TRef<IQDMedications>& medicationList);
  void WriteToMedicationListAll(const TRef<IQDMedications>& medicationList);
  void WriteMedToList(const TRef<IQDMedications>& medicationList, int index);
  // The rows WriteToMedicationList would write, into `written`, as it writes them but without a
  // send's stamps, and the list left as it is (no row removed); the rows it would drop as not
  // valid, written the same way, into `notWritten`. Either may be null.
  void WriteHeldMedications(const TRef<IQDMedications>& written,
                            const TRef<IQDMedications>& notWritten);
  bool IsValidated(std::vector<std::string>& ErrorMessage);
  // Each row's indication typed and not chosen, in row order (none for a row without one).
  std::vector<std::string> UnchosenIndications();
  void BeginUpdate();
  void EndUpdate();
  void RefreshInteractions();
  void PopulateSeverityList();
  void DoSort();
  void EnsureFocus();
  void MoveToPastMedication(TfrMedication* frame);
  void HideInteractionsPopUp();
  void DeletePanel(int index);
  // Restarts the 50 ms wait before the next check (never in a past list).
  void RestartInteractionTimer();
  void EnableInteractionTimer();

  TebControlGrid& ebControlGrid1() { return *FGrid; }
  TInteractionsDisplay& InteractionsDisplay() { return *FDisplay; }
  QTimer& tmInteractions() { return FTimer; }
  TMedicationSeverityChoice& SeverityChoice() { return FSeverity; }
  const std::string& DrugInteractionHTML() const { return FDrugInteractionHTML; }
  const std::string& AllergyInteractionHTML() const { return FAllergyInteractionHTML; }
  // How many checks ran (tests count them).
  int AllergyChecks() const { return FAllergyChecks; }
  int DrugChecks() const { return FDrugChecks; }

  QAction* actADD = nullptr;
  QAction* actDelete = nullptr;
  QAction* actInteractions = nullptr;
  QAction* actCollapseAll = nullptr;
  QAction* actExpandAll = nullptr;
  QAction* actMIMSLookup = nullptr;
  QAction* actWritePrescription = nullptr;
  QAction* actPrintMedicationList = nullptr;
  QAction* actReprescribe = nullptr;
  QAction* actSort = nullptr;
  QAction* actGenericSort = nullptr;
  QAction* actDateSort = nullptr;
  QAction* actCMI = nullptr;

  void actADDExecute();
  void actDeleteExecute();
  void actInteractionsExecute();
  void actCollapseAllExecute();
  void actExpandAllExecute();
  void actMIMSLookupExecute();
  void actWritePrescriptionExecute();
  void actReprescribeExecute();
  void actCMIExecute();
  // False with "PID not set." in `error` when no patient is set.
  bool actPrintMedicationListExecute(std::string& error);
  // The actions' enabled and visible states from the list's state.
  void UpdateActions();
  void cbSeverityChange();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TebMedicationPanel* AddNewPanel(bool IsNew);
  TfrMedication* SelectedFrame() const;
  TebMedicationPanel* SelectedPanel() const;
  TfrMedication* ExistingFrameWithIdenticalMedication(const TRef<IQDMedicationItem>& item);
  void ShowMIMSDrugInfo(const std::string& text);
  void CheckAllergyInteractions();
  void CheckDrugInteractions();
  bool CanCheck() const;
  void SetAllExpanded(bool expanded);
  void InteractionTimerTick();

  TebControlGrid* FGrid = nullptr;
  TInteractionsDisplay* FDisplay = nullptr;
  QToolBar* FToolbar = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* pmuMedicationList = nullptr;
  QTimer FTimer;
  TMedicationSeverityChoice FSeverity;
  TRef<IPID> FPID;
  bool FReadOnly = false;
  bool FContainsPastMedications = false;
  bool FCanPrescribe = false;
  TSortType FSortType = TSortType::stGeneric;
  std::function<TDateTime()> FClock;
  std::string FDrugInteractionHTML;
  std::string FAllergyInteractionHTML;
  int FAllergyChecks = 0;
  int FDrugChecks = 0;
  // A check came while the display was out of sight: made once the list shows.
  bool FCheckWhenShown = false;
};

}  // namespace halyard
