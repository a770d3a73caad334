// "Patient Details": one patient's PID on seven pages through the form's own editing model,
// opened modally for a document's patient or a free-standing PID, or modelessly (one editor per
// patient) saving straight to the server.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterface.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace halyard {

class IListMatcher;
class IPID;
class TEditXPN;
class TFraCXList;
class TFraXADList;
class TFraXPNList;
class TFraXTNList;
class TFrmClient;
class THL7ButtonEdit;
class THL7CheckBox;
class THL7DateEdit;
class THL7Edit;
class THL7EditingModel;
class THL7LookupComboBox;
class THL7STComboBox;
class THL7SpinEdit;
class TRzErrorHandler;
class TSigClient;
class TXPNEditButton;

inline constexpr const char* kPatientDetailsCaption = "Patient Details";
inline constexpr const char* kPatientDetailsDisplayName = "Edit Patient Details";
inline constexpr const char* kEditorAlreadyOpen =
    "A patient details editor is already open for patient %s, %s.";
inline constexpr const char* kSavePatientDetails = "Save patient %s details?";
inline constexpr const char* kDOBInFuture = "Date of Birth cannot be in the future";
inline constexpr const char* kInvalidEmail = "Please enter a valid email address.";
inline constexpr const char* kDeathBeforeBirth =
    "Date of Death cannot be before the date of birth.";
inline constexpr const char* kDeathInFuture = "Date of Death cannot be in the future.";
inline constexpr const char* kMedicareNumberInvalid = "Medicare Number \"%s\" is invalid";
inline constexpr const char* kDuplicateAddressesCaption = "Possible duplicate addresses";
inline constexpr const char* kDuplicateAddressesWarning =
    "Warning: Duplicate addresses may exist. Click <A href=\"viewDuplicates\">here</A> to review.";

// The editing model's patient editor: EditPID over the active window.
bool EditPIDOfModel(THL7EditingModel& model, bool newRecord, bool callReactivateOnDestroy);

enum class TPIDEditMode { emModal, emA28, emA31 };

class TFrmPIDEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPIDEdit(QWidget* parent = nullptr);
  ~TFrmPIDEdit() override;

  // The document's patient: the editor shows the model's PID and, on OK, gives the model the
  // edited one. True on OK.
  static bool EditPID(QWidget* owner, THL7EditingModel& model, bool newRecord,
                      bool callReactivateOnDestroy);
  // A free-standing PID, which receives the edited patient on OK.
  static bool EditPID(QWidget* owner, const TRef<IPID>& pid, bool newRecord,
                      bool callReactivateOnDestroy);
  // One modeless editor per patient: an editor already open for the same patient is brought to
  // the front instead. Returns the editor shown.
  static TFrmPIDEdit* EditPIDNonModal(const TRef<IPID>& pid);
  // The modeless editors open now.
  static int OpenEditorCount();

  // The edited PID into OriginalPID, then saved to the server (ADT^A28).
  void SaveCurrentPID();
  void AcceptModel(THL7EditingModel* model);

  // The alias follows the "Known As" name, the model's fix-ups run and the controls reload.
  void Apply();
  // The fields still being typed in (OK by F6 leaves the focus where it is) into the PID. The
  // lists write as they change; a whole save would put back what they showed at the last load.
  void SavePendingEdits();
  void RemoveInvalidEntries();
  void OKClick();
  // Every check, those of the whole PID too; the silent abort unless the user may go on.
  void ValidateForOK();
  void CancelClick();
  // The form manager asks the form to close (for example at shut-down).
  void CloseRequested();
  void AutoFix();
  // Validation, apply and save before the page changes; false keeps the current page.
  bool PageChanging();
  void PageChanged();
  void UpdateDuplicateAddresses();
  void ShowDuplicateAddresses();
  void UpdateAutoFixVisibility();
  void UpdateApply();
  void UpdateDVAColour();
  void UpdateCaption();
  void DOBExit();
  void MedicareExit();
  void MedicareChanged();
  void DeceasedClicked();
  void MultipleBirthClicked();
  void EditHealthFund();
  void EditDVACard();
  void EditLegalName();
  void EditDriversLicense();
  void ValidateIHI();
  std::string TestViewText();
  // The controls from the model, the edit count starting again from there (as the openers do).
  void LoadForOpener();
  // The edits made since the controls were last loaded by an opener.
  int EditCounter() const;

  THL7EditingModel& Model() const { return *HL7EditingModel1; }
  const TRef<IPID>& OriginalPID() const { return FOriginalPID; }
  TPIDEditMode EditMode = TPIDEditMode::emA28;
  bool ModelLoading = false;

  QTabWidget* PageControl1 = nullptr;
  THL7STComboBox* edTitle = nullptr;
  THL7Edit* FirstNameEdit = nullptr;
  THL7Edit* MiddleNameEdit = nullptr;
  THL7Edit* SurnameEdit = nullptr;
  THL7Edit* HL7Edit1 = nullptr;
  THL7LookupComboBox* SexLookupComboBox = nullptr;
  THL7LookupComboBox* MaritalStatLookup = nullptr;
  THL7DateEdit* edDOB = nullptr;
  THL7Edit* AddressEdit = nullptr;
  THL7Edit* CityEdit = nullptr;
  THL7Edit* StateComboBox = nullptr;
  THL7Edit* PostcodeEdit = nullptr;
  THL7Edit* HomePhoneAreaCodeDBEdit = nullptr;
  THL7Edit* HomePhoneDBEdit = nullptr;
  THL7Edit* WorkPhoneAreaCodeDBEdit = nullptr;
  THL7Edit* WorkPhoneDBEdit = nullptr;
  THL7Edit* MobilePhoneAreaCodeDBEdit = nullptr;
  THL7Edit* MobileDBEdit = nullptr;
  THL7Edit* EmailEdit = nullptr;
  THL7Edit* MedicareEdit = nullptr;
  QLabel* lblMedicareInvalid = nullptr;
  THL7ButtonEdit* edtDVACard = nullptr;
  QLabel* lblDVAColor = nullptr;
  QLabel* lblHealthFund = nullptr;
  THL7ButtonEdit* HealthFundEdit = nullptr;
  THL7Edit* edAU_IHI = nullptr;
  THL7ButtonEdit* LegalNameRzButtonEdit = nullptr;
  TFraXPNList* FraXPNList1 = nullptr;
  TEditXPN* edMother = nullptr;
  TXPNEditButton* XPNEditButton1 = nullptr;
  TFraXADList* FraXADList = nullptr;
  QLabel* pnlDuplicateAddresses = nullptr;
  TFraCXList* FraInternalCXList = nullptr;
  TFraXTNList* FraHomeXTNList = nullptr;
  TFraXTNList* FraBusinessXTNList = nullptr;
  THL7LookupComboBox* PrimaryLanguageHL7LookupComboBox = nullptr;
  THL7LookupComboBox* NationalityHL7LookupComboBox = nullptr;
  THL7LookupComboBox* ReligionHL7LookupComboBox = nullptr;
  THL7LookupComboBox* EthnicGroupHL7LookupComboBox = nullptr;
  THL7Edit* BirthPlaceRzDBButtonEdit = nullptr;
  THL7ButtonEdit* DriversLicenseButtonEdit = nullptr;
  THL7CheckBox* MultipleBirthRzDBCheckBox = nullptr;
  QLabel* lblBirthOrder = nullptr;
  THL7SpinEdit* BirthOrderRzSpinEdit = nullptr;
  THL7CheckBox* DeceasedRzDBCheckBox = nullptr;
  QLabel* lblDateOfDeath = nullptr;
  THL7DateEdit* hl7dfDateofDeath = nullptr;
  QWidget* frmeAlerts1 = nullptr;
  QPushButton* btnAutoFix = nullptr;
  QPushButton* btnTestView = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnApply = nullptr;
  TRzErrorHandler* ErrorHandler = nullptr;
  TFrmClient& FrmClient() const { return *FFrmClient; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildSummaryPage();
  void BuildNamesPage();
  void BuildOtherPages();
  void BuildButtons();
  void BindControls();
  void OnLeave(QWidget* control, std::function<void()> action);
  void CheckFirstName(TRzErrorHandler* handler, const std::string& text);
  void CheckSurname(TRzErrorHandler* handler, const std::string& text);
  void CheckDOB(TRzErrorHandler* handler);
  void CheckEmail(TRzErrorHandler* handler, const std::string& text);
  void CheckDeathDate(TRzErrorHandler* handler);
  void CleanPID();
  void ShowDeathDate(bool shown);
  void ShowBirthOrder(bool shown);

  std::unique_ptr<THL7EditingModel> HL7EditingModel1;
  std::unique_ptr<TFrmClient> FFrmClient;
  TRef<IPID> FOriginalPID;
  TRef<IListMatcher> FAddressMatcher;
  std::string FOrigFormCaption;
  std::unique_ptr<TSigClient> FDateChecks;
  bool FNewRecord = false;
  bool FModeless = false;
  // The date-of-birth, e-mail and date-of-death checks run only while OK validates.
  bool FChecksAttached = false;
  int FPreviousPage = 0;
  bool FRevertingPage = false;
  int FEditCounterBase = 0;
  std::vector<std::pair<QObject*, std::function<void()>>> FLeaveActions;
};

}  // namespace halyard
