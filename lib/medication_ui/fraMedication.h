// One medication of a patient's current or past list as an entry row: the medicine from the
// medication search box, unit dose, frequency, start and end, route, indication, notes and the
// e-prescription token. It loads from a medication item or a referral's current pharmacy order,
// writes pharmacy order groups (archiving the loaded details when a current medication's dose,
// frequency, route or indication changed), builds a medication item and validates itself. The
// control-grid row "TebMedicationPanel" hosts one frame.
#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include "controls_ui/ebFramePanel.h"
#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "prescribing/PrescribingEnumsGen.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace halyard {

class IHL7CE;
class IMESSAGE_REF;
class IORC;
class IQDMedicationItem;
class IQDMedications;
class IRxPackList;
class THL7DateEdit;
class THL7LookupComboBox;
class TMedicationSelectionCombo;
class TRxPack;
class TSnomedControl;
class TTypedTermGuard;

inline constexpr const char* kMedicationPanelClass = "TebMedicationPanel";
inline constexpr const char* kSelectedConceptError = "Selected concept error: check text.";
// The dose box's label, as the refusal of a dose names it.
inline constexpr const char* kDoseFieldLabel = "Unit Dose";
inline constexpr const char* kPastMedicationNeedsEndDate =
    "Past medication (%s) requires an End Date.";
inline constexpr const char* kPastMedicationEndDateError =
    "Past medication (%s) End Date (%s) error.";
inline constexpr const char* kMedicationDying = "Medication dying";
// OK names an indication typed and not chosen: a text alone is not written.
inline constexpr const char* kIndicationNotChosen =
    "Medication (%s): no indication was chosen for \"%s\"; choose one from the list or clear it.";

using TMIMSDrugInfoCallback = std::function<void(const std::string& MIMSProdCode)>;
using TWritePrescriptionCallBack =
    std::function<void(const TRef<IQDMedicationItem>& medicationItem,
                       TPrescriptionStatusType APrescriptionStatusType)>;

// The frame's values without its widgets: what was loaded, what the controls now show, and how
// they become pharmacy order groups. The frame binds its controls to it; tests drive it alone.
struct TMedicationEntryValues {
  // The medicine: the concept picked or loaded, the text the box shows, the pack behind it.
  TRef<IHL7CE> Concept;
  std::string MedicationText;
  TRef<TRxPack> Pack;
  // The controls.
  std::string Dose;
  std::string Repeats;
  std::string StartDate;  // HL7 date text
  std::string EndDate;
  // The end date as typed when the edit cannot read it (validation names it; it is never written).
  std::string EndDateTyped;
  std::string RouteCode;
  std::string RouteText;
  TRef<IHL7CE> Indication;
  // The indication as typed when no concept was chosen for it (validation names it; it is never
  // written).
  std::string IndicationTyped;
  std::string Notes;
  std::string ERXBarcode;
};

class TMedicationEntryPresenter {
 public:
  // "Today" for archiving and restarting a changed medication; the system clock by default.
  using TClock = std::function<TDateTime()>;
  // The ordering provider written into ORC-12; by default the logged-in user's.
  using TOrderingProvider = std::function<void(const TRef<IORC>& orc)>;

  TMedicationEntryPresenter();

  TMedicationEntryValues Current;

  // The loaded values (setting one also puts it into Current).
  void LoadDose(const std::string& value);
  void LoadRepeats(const std::string& value);
  void LoadNotes(const std::string& value);
  void LoadStartDate(const std::string& value);
  void LoadEndDate(const std::string& value);
  void LoadRoute(const std::string& code, const std::string& text);
  void LoadIndication(const TRef<IHL7CE>& value);
  void LoadERXBarcode(const std::string& value);

  bool IsNew() const { return FIsNew; }
  void SetIsNew(bool value) { FIsNew = value; }
  TPrescriptionType PrescriptionType() const { return FPrescriptionType; }
  void SetPrescriptionType(TPrescriptionType value) { FPrescriptionType = value; }
  TPrescriptionSelectionType PrescriptionSelection() const { return FPrescriptionSelection; }
  void SetPrescriptionSelection(TPrescriptionSelectionType value) {
    FPrescriptionSelection = value;
  }
  TPrescriptionTokenType PrescriptionToken() const { return FPrescriptionToken; }
  void SetPrescriptionToken(TPrescriptionTokenType value) { FPrescriptionToken = value; }
  const std::string& ErrorString() const { return FErrorString; }
  void SetErrorString(const std::string& value) { FErrorString = value; }

  // Made on first read and kept.
  std::string OrderNumber();
  void SetOrderNumber(const std::string& value) { FOrderNumber = value; }
  std::string TransactionDate();
  void SetTransactionDate(const std::string& value) { FTransactionDate = value; }

  void SetClock(TClock clock) { FClock = std::move(clock); }
  void SetOrderingProvider(TOrderingProvider provider) { FOrderingProvider = std::move(provider); }
  // Today as "yyyymmdd".
  std::string Today() const;

  // Dose, frequency, route or indication differs from what was loaded (never for a new one).
  bool DetailsChanged() const;
  // Appends one group: the loaded details ended today, or the controls' values.
  void SaveDetailsToMedicationList(const TRef<IQDMedications>& list, bool savingOriginalToPast);
  // A changed current medication is archived first and restarts today.
  void FormToMedication(const TRef<IQDMedications>& list, bool isPastMedication);
  // What FormToMedication would append, without the stamps of a send (the order number, the
  // transaction date, the ordering provider) and leaving the entry as it was: what the entry
  // holds, to compare.
  void WriteHeldMedication(const TRef<IQDMedications>& list, bool isPastMedication);
  void ReadCurrentMedication(const TRef<IQDMedicationItem>& item);
  // Everything but the medicine itself (the frame loads that into its box first).
  void ReadReferralDetails(const TRef<IMESSAGE_REF>& message);
  TRef<IQDMedicationItem> GetMedicationItem();
  bool IsValid() const;
  // The medicine must be chosen, the dose one the message can carry (kDoseNotCarriedFormat, named
  // by its label) and a past medication's end date readable.
  bool IsValidated(bool isPastMedication, std::string& errorMessage) const;
  // A "1,000" amount becomes "1000" in Current.Dose; true when the dose changed.
  bool NormaliseDose();
  std::string SelectedDrug() const;
  std::string SelectMedicationName() const;

 private:
  std::string FDose, FRepeats, FNotes, FStartDate, FEndDate, FRoute, FRouteText, FIndication,
      FERXBarcode;
  bool FIsNew = false;
  TPrescriptionType FPrescriptionType = TPrescriptionType::ptPBS;
  TPrescriptionSelectionType FPrescriptionSelection = TPrescriptionSelectionType::psltPaper;
  TPrescriptionTokenType FPrescriptionToken = TPrescriptionTokenType::pttPaper;
  std::string FErrorString;
  std::string FOrderNumber, FTransactionDate;
  TClock FClock;
  TOrderingProvider FOrderingProvider;
  bool FWithoutStamps = false;  // while WriteHeldMedication writes
};


class TfrMedication : public QFrame {
 public:
  static constexpr int kHeightSmall = 41;
  static constexpr int kHeightLarge = 79;

  explicit TfrMedication(QWidget* parent = nullptr);
  ~TfrMedication() override;

  TMedicationEntryPresenter& Presenter() { return FPresenter; }

  void ReadCurrentMedication(const TRef<IQDMedicationItem>& medicationItem);
  void ReadCurrentMedication(const TRef<IMESSAGE_REF>& AMessage);
  void SaveDetailsToMedicationList(const TRef<IQDMedications>& MedicationList,
                                   bool SavingOriginalToPast);
  void FormToMedication(const TRef<IQDMedications>& MedicationList, bool IsPastMedication);
  // The controls' values as FormToMedication writes them, without a send's stamps: read as
  // they stand into a copy, the controls, the pack and the presenter left as they are (no pack
  // is looked up; one not yet held is left out).
  void WriteHeldMedication(const TRef<IQDMedications>& MedicationList, bool IsPastMedication) const;
  bool IsValid();
  // The same judgement read as WriteHeldMedication reads.
  bool IsValidAsShown() const;
  bool IsValidated(bool IsPastMedication, std::string& ErrorMessage);
  // The indication typed with no concept chosen behind it; empty when one is chosen or none typed.
  std::string UnchosenIndication() const;
  // Whether `shown`, a text with no term behind it, is the indication the row was given.
  bool ShowsGivenIndication(const std::string& shown) const;
  TRef<IQDMedicationItem> GetMedicationItem();
  void WriteToQDDrugList(const TRef<IRxPackList>& AList);
  void DisplayCMI();
  bool CanDisplayCMI();
  std::string SelectedDrug();
  std::string SelectMedicationName();
  TRef<TRxPack> SelectedPack();
  void ResizeDisplay(bool Collapsed);

  bool AuthorityVisible() const { return FAuthorityVisible; }
  void SetAuthorityVisible(bool value);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool value);
  std::string OrderNumber() { return FPresenter.OrderNumber(); }
  void SetOrderNumber(const std::string& value) { FPresenter.SetOrderNumber(value); }
  std::string TransactionDate() { return FPresenter.TransactionDate(); }
  void SetTransactionDate(const std::string& value) { FPresenter.SetTransactionDate(value); }
  const std::string& ErrorString() const { return FPresenter.ErrorString(); }
  void SetMIMSDrugInfoCallback(TMIMSDrugInfoCallback callback) {
    FMIMSDrugInfoCallback = std::move(callback);
  }
  std::function<void(TfrMedication* sender)> OnMedicationChanged;
  TWritePrescriptionCallBack WritePrescriptionCallBack;
  // Told whenever the frame takes a new height.
  std::function<void()> OnHeightChanged;

  void SetDose(const std::string& value);
  void SetEndDate(const std::string& value);
  void SetIndication(const TRef<IHL7CE>& value);
  void SetNotes(const std::string& value);
  void SetRepeats(const std::string& value);
  void SetRoute(const std::string& code);
  void SetStartDate(const std::string& value);
  bool IsNew() const { return FPresenter.IsNew(); }
  void SetIsNew(bool value);
  std::string ERXBarcode() const { return FPresenter.Current.ERXBarcode; }
  void SetERXBarcode(const std::string& value);
  TPrescriptionSelectionType PrescriptionSelection() const {
    return FPresenter.PrescriptionSelection();
  }
  void SetPrescriptionSelection(TPrescriptionSelectionType value) {
    FPresenter.SetPrescriptionSelection(value);
  }
  TPrescriptionTokenType PrescriptionToken() const { return FPresenter.PrescriptionToken(); }
  void SetPrescriptionToken(TPrescriptionTokenType value) {
    FPresenter.SetPrescriptionToken(value);
  }

  // Event handlers.
  void edMedicationNewSelected();
  void FrameEnter();
  void imgExpandedClick();
  void imgCollapsedClick();
  void PopupMenu1Popup();
  void WritePrescription1Click();
  void OpenMIMSmedinfo1Click();
  void mniDisplayCMIClick();
  void PrescriptionTypedevmode1Click();

  QLabel* lbMedication;
  TMedicationSelectionCombo* edMedication;
  QLabel* lbDose;
  QLineEdit* edDose;
  QLabel* lbRepeatPattern;
  QComboBox* edRepeatPattern;
  QLabel* lbStartdate;
  THL7DateEdit* edStartdate;
  QLabel* lbEnddate;
  THL7DateEdit* edEnddate;
  QLabel* lbRoute;
  THL7LookupComboBox* edRoute;
  QLabel* lbIndication;
  TSnomedControl* edIndication;
  QLabel* lbNotes;
  QLineEdit* edNotes;
  QLabel* lbERXBarcode;
  QLineEdit* edERXBarcode;
  QToolButton* imgCollapsed;
  QToolButton* imgExpanded;
  QMenu* PopupMenu1;
  QAction* WritePrescription1;
  QAction* OpenMIMSmedinfo1;
  QAction* mniDisplayCMI;
  QAction* PrescriptionTypedevmode1;

 private:
  // Copies the controls into the presenter's current values.
  void CollectControls();
  // The controls' values with the medicine's concept, its pack and the indication given.
  TMedicationEntryValues ControlValues(TRef<IHL7CE> medicine, TRef<TRxPack> pack,
                                       TRef<IHL7CE> indication) const;
  // The presenter with the controls' values as they stand, none of them changed.
  TMedicationEntryPresenter PresenterAsShown() const;
  void FocusMoved(QWidget* from, QWidget* to);

  TMedicationEntryPresenter FPresenter;
  TTypedTermGuard* FTypedIndication = nullptr;
  // The indication the row was given, written as given while the box shows it unchanged.
  TRef<IHL7CE> FGivenIndication;
  TMIMSDrugInfoCallback FMIMSDrugInfoCallback;
  bool FAuthorityVisible = false;
  bool FExpanded = false;
  bool FHasFocus = false;
  QMetaObject::Connection FFocusConnection;
};

// The control-grid row of one medication, registered as "TebMedicationPanel".
class TebMedicationPanel : public TebFramePanel {
 public:
  explicit TebMedicationPanel(QWidget* parent = nullptr);

  TfrMedication* Frame() const { return FFrame; }
  void Initialise() override;
  bool isValid() override;
  // The same judgement read from the controls as they stand.
  bool IsValidAsShown() const;
  void ManualFocus() override;
  bool IsValidated(std::string& ErrorMessage);
  std::string UnchosenIndication() const;
  void MedicationHasChanged();

  bool IsNew() const;
  void SetIsNew(bool value);
  bool IsPastMedication() const { return FIsPastMedication; }
  void SetIsPastMedication(bool value) { FIsPastMedication = value; }
  TRef<TRxPack> SelectedMedication();
  std::string SelectedMedicationName();
  bool CanDisplayCMI();
  void DisplayCMI();
  void WriteToMedicationList(const TRef<IQDMedications>& MedicationList);
  void WriteHeldMedication(const TRef<IQDMedications>& MedicationList) const;
  void WriteToQDDrugList(const TRef<IRxPackList>& AList);
  // Raised when another medicine is picked; the sender is the panel.
  std::function<void(TebMedicationPanel* sender)> OnMedicationChanged;

 private:
  TfrMedication* FFrame = nullptr;
  bool FIsPastMedication = false;
};

// Registers TebMedicationPanel with the control grid under its class name.
void RegisterMedicationPanel();

}  // namespace halyard
