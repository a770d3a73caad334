// "STF Editor": one provider record (an STF segment) edited through its own editing model,
// checked as it is typed (Medicare provider number, HPI-I, HPI-O, NZ HPI), warned when an
// identifier already belongs to another record on the server (offering to take that one over),
// sent to the messaging server as MFN^M02 and reloaded from it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/UserMessages.h"
#include "core/ebInterface.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "ebobj/HL7MessageType.h"
#include "hl7/HL7EnumsGen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace halyard {

class ISTF;
class ISnomedFragmentChooser;
class TebButtons;
class TFraCXList;
class TFraXTNList;
class TfrmLookupHPIIFromHI;
class THL7ButtonEdit;
class THL7CheckBox;
class THL7DateEdit;
class THL7Edit;
class THL7EditingModel;
class THL7HDButtonEdit;
class THL7LookupComboBox;
class THL7STComboBox;
class THL7StaffLookup;
class THL7StaffPreview;
class TRzErrorHandler;

inline constexpr const char* kSTFEditorCaption = "STF Editor";
inline constexpr const char* kStaffConflictCaption = "Staff Identifier Conflict";
inline constexpr const char* kEnterDifferentIdentifier =
    "Please enter a different Staff Identifier.";
inline constexpr const char* kNoProviderNumber = "No Provider number specified";
inline constexpr const char* kProviderNumberInvalid = "Provider number is invalid";
inline constexpr const char* kMustEnterPostcode = "You must enter a postcode";
inline constexpr const char* kFirstNameTooLong = "Firstname is longer than 48 characters";
inline constexpr const char* kSurnameTooLong = "Surname is longer than 48 characters";
inline constexpr const char* kMiddleNameTooLong = "Middle name is longer than 48 characters";
inline constexpr const char* kMustEnterPhone = "You must enter a Phone number";
inline constexpr const char* kEntryInactive = "Entry is marked as inactive";
inline constexpr const char* kNoCountry = "No Country specified";
inline constexpr const char* kNoHPII = "No HPI-I number specified";
inline constexpr const char* kHPIIInvalid = "HPI-I number is invalid";
inline constexpr const char* kNoHPIO = "No HPI-O number specified";
inline constexpr const char* kHPIOInvalid = "HPI-O number is invalid";
inline constexpr const char* kNoNZCPN = "No NZ HPI CPN number specified";
inline constexpr const char* kNZCPNInvalid = "New Zealand HPI CPN number is invalid";
inline constexpr const char* kNoNZFacility = "No New Zealand HPI Facility ID number specified";
inline constexpr const char* kNZFacilityInvalid = "New Zealand HPI Facility ID is invalid";
inline constexpr const char* kNoNZOrganisation = "No NZ HPI Organisation number specified";
inline constexpr const char* kNZOrganisationInvalid = "NZ HPI Organisation number is invalid";
inline constexpr const char* kGeocodeTooLong =
    "Geocode can't be more than %d characters in length.";
inline constexpr const char* kGeocodeNotValid = "Geocode does not appear to be valid.";
inline constexpr const char* kGeocodeHint =
    "Should be: \"latitude,longitude\" (no quotes) and no more than 25 characters in total; eg. "
    "-26.671773,153.084908.";
inline constexpr const char* kZDLActivationWithoutHD =
    "ZDL Activation date set without corresponding HD.";
inline constexpr const char* kZDLInactivationWithoutHD =
    "ZDL Inactivation date set without corresponding HD.";
inline constexpr const char* kAUHPIIInvalidFmt = "AU HPI-I \"%s\" is invalid";
inline constexpr const char* kAUHPIOInvalidFmt = "AU HPI-O \"%s\" is invalid";
inline constexpr const char* kHPIINotValidAtHPIO = "The HPI-I is not valid at this HPI-O";
inline constexpr const char* kNZCPNInvalidFmt = "NZ Common Person Number \"%s\" is invalid";
inline constexpr const char* kNZFacilityInvalidFmt = "NZ HPI Facility ID \"%s\" is invalid";
inline constexpr const char* kNoKeyReturned =
    "Failed to retrieve updated STF record - no key returned";
inline constexpr const char* kUnableToValidateHPII = "Unable to validate the provider's HPI-I: %s";
inline constexpr const char* kHPIIRetiredQuestion =
    "HPI-I \"%s\" has been marked as \"retired\" in the HI service. Do you want to continue?";
inline constexpr const char* kHPIIDeactivatedQuestion =
    "HPI-I \"%s\" has been marked as \"deactivated\" in the HI service. Do you want to continue?";
inline constexpr const char* kHPIIResolvedQuestion =
    "HPI-I \"%s\" has been been \"resolved\" to a new identifier. Do you want to continue?";
inline constexpr int kMaxGeocodeLength = 25;

// The answers of the editor's own questions; Closed when the box was shut without one.
enum class TSTFEditAnswer { Yes, No, OK, Ignore, Closed };
using TSTFEditQuestion = std::function<TSTFEditAnswer(TMsgDlgType kind, const std::string& text,
                                                      const std::vector<TSTFEditAnswer>& buttons)>;
// Tests answer in place of a user (an empty function restores the message box).
void SetSTFEditQuestionHook(TSTFEditQuestion hook);

// Installs the editor as the editing model's "editSTF" and "viewSTF" entries and as the provider
// look-up's "Add"; the unregistration takes the look-up's back (the entries are emptied there).
void RegisterSTFEditor();
void UnregisterSTFEditor();

class TFrmSTFEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSTFEdit(QWidget* parent = nullptr);
  ~TFrmSTFEdit() override;

  // The model's STF edited in a copy; written back (and into the provider cache) only on OK.
  static bool EditSTF(QWidget* owner, THL7EditingModel& model, bool newRecord,
                      THL7MessageType saveConnectionType);
  static bool ViewSTF(QWidget* owner, THL7EditingModel& model);
  // Runs the prepared editor and returns its result (modal by default); tests drive it here.
  using TDialogRunner = std::function<int(TFrmSTFEdit& editor)>;
  static void SetDialogRunner(TDialogRunner runner);

  void AcceptModel(THL7EditingModel& model);
  THL7EditingModel& Model() const { return *HL7EditingModel1; }
  TRef<ISTF> STF() const;
  // The edits since the record was loaded; OK needs at least one.
  int EditCounter() const;
  void SetEditCounter(int value);

  bool NewRecord() const { return FNewRecord; }
  void SetNewRecord(bool value) { FNewRecord = value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  THL7MessageType SaveConnectionType() const { return FSaveConnectionType; }
  void SetSaveConnectionType(THL7MessageType value) { FSaveConnectionType = value; }

  // What showing the form does: defaults of a new record, read-only, first page, focus.
  void FormShow();
  bool OKEnabled() const;
  // OK: validation, identifier checks, the update, the reload; ends with the silent abort when
  // the user is to stay on the form.
  void actOKExecute();
  // The identifier checks run on leaving their edits (also from OK); silent abort to stay.
  void ProviderNumberExit();
  void AUIdentifiersExit();
  void NZIdentifiersExit();
  void NameCheck();
  void CityExit();
  void StateExit();
  void StreetExit();
  void CountryChanged();
  void SiteChanged();
  void LookupHPIIClick();
  void LoadDemographicsClick();
  void BackupPersonClick();
  void InactivationDateChanged();
  // The record with the HI service: false when it could not be validated or the user stops
  // at a retired, deactivated or resolved HPI-I.
  bool ValidateHPIIWithHI();
  // The record's STF as text, in a message.
  void OKButtonClick();

  // Called with the HPI-I dialog before it runs; its result decides like Execute's.
  std::function<bool(TfrmLookupHPIIFromHI& dialog)> OnRunHPIILookup;

  std::unique_ptr<THL7EditingModel> HL7EditingModel1;
  TRzErrorHandler* RzErrorHandler = nullptr;
  THL7StaffPreview* HL7StaffPreview = nullptr;
  THL7StaffLookup* HL7StaffLookup = nullptr;

  QTabWidget* pcMain = nullptr;
  THL7CheckBox* cbActive = nullptr;
  THL7STComboBox* edTitle = nullptr;
  THL7Edit* edFirstName = nullptr;
  THL7Edit* edMiddleName = nullptr;
  THL7Edit* edFamilyName = nullptr;
  THL7Edit* edDegree = nullptr;
  THL7DateEdit* DateOfBirthHL7DateEdit = nullptr;
  THL7LookupComboBox* edSex = nullptr;
  THL7LookupComboBox* edmaritalStatus = nullptr;
  std::unique_ptr<ISnomedFragmentChooser> edJobTitle;
  THL7LookupComboBox* edJobClass = nullptr;
  THL7LookupComboBox* edJobCode = nullptr;
  THL7LookupComboBox* edEmployStatus = nullptr;
  THL7LookupComboBox* edContactMethod = nullptr;
  THL7Edit* edWorkPhoneCountryCode = nullptr;
  THL7Edit* edAreaCode = nullptr;
  THL7Edit* edWorkPhone = nullptr;
  THL7Edit* HL7Edit2 = nullptr;
  THL7Edit* edMobile = nullptr;
  THL7Edit* HL7Edit3 = nullptr;
  THL7Edit* edFaxAreaCode = nullptr;
  THL7Edit* edFax = nullptr;
  THL7Edit* edEMail = nullptr;
  THL7Edit* edPracticename = nullptr;
  THL7Edit* edStreet = nullptr;
  THL7ButtonEdit* edCity = nullptr;
  THL7STComboBox* edState = nullptr;
  THL7STComboBox* edPostCode = nullptr;
  THL7LookupComboBox* edCountry = nullptr;
  QWidget* pnlGeocode = nullptr;
  QLabel* lblGeocode = nullptr;
  THL7Edit* edtGeocode = nullptr;
  THL7CheckBox* HL7CheckBox1 = nullptr;
  THL7CheckBox* chkSite = nullptr;
  THL7STComboBox* edPriority = nullptr;
  QGroupBox* pnlAusIdentifiers = nullptr;
  THL7Edit* edProviderNumber = nullptr;
  THL7Edit* edAUHPII = nullptr;
  THL7Edit* edAUHPIO = nullptr;
  QGroupBox* pnlQDIdentifiers = nullptr;
  THL7Edit* edQDNumber = nullptr;
  THL7Edit* edPrimaryKey = nullptr;
  QGroupBox* pnlNZIdentifiers = nullptr;
  THL7Edit* edNZ_CPN = nullptr;
  THL7Edit* edNZ_FacilityId = nullptr;
  THL7Edit* edNZ_OrgId = nullptr;
  QLabel* lblState = nullptr;
  TFraXTNList* FraXTNList1 = nullptr;
  TFraCXList* FraCXList1 = nullptr;
  THL7ButtonEdit* DriversLicenseButtonEdit = nullptr;
  THL7CheckBox* cbCopyOfAutoInsuranceHeldOnFile = nullptr;
  THL7CheckBox* cbPracticeNamedAsAdditionalInsuredOnStaffMembersInsurance = nullptr;
  THL7ButtonEdit* edBackupPerson = nullptr;
  THL7DateEdit* edNextLicenseReview = nullptr;
  THL7DateEdit* edActivationDate = nullptr;
  THL7DateEdit* edInactivationDate = nullptr;
  THL7CheckBox* cbActiveLifetime = nullptr;
  THL7DateEdit* edZDLActivationDate = nullptr;
  THL7HDButtonEdit* edZDLActivationHD = nullptr;
  THL7DateEdit* edZDLInactivationDate = nullptr;
  THL7HDButtonEdit* edZDLInactivationHD = nullptr;
  THL7DateEdit* edRelationshipStart = nullptr;
  THL7DateEdit* edRelationshipEnd = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QPushButton* btnLoadDemographics = nullptr;
  QPushButton* btnLookupHPII = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildSummaryPage(QWidget* page);
  void BuildOtherPages();
  void BindValidations();
  void BeforeLoad();
  void AfterLoad();
  void AfterSave();
  void LoadModel();
  void UpdateCountryPanels();
  void UpdateSiteFields();
  void UpdateOKEnabled();
  std::string CountryCode() const;
  // The record found on the server for `value`, offered to take over; false when the user is to
  // enter another value (the group's edits then emptied and focused).
  void DuplicateCheck(const std::string& value, const std::vector<QLineEdit*>& group);
  void TakeOver(const TRef<ISTF>& stf, bool newRecord);
  void RewriteCombined(TCXType kind, const std::string& combined, bool valid);
  bool FocusGoesToCancel() const;
  void FixUpForSending(const TRef<ISTF>& stf);
  void SendUpdate();

  bool FAllowFreeSTFEditing = false;
  bool FNewRecord = false;
  bool FReadOnly = false;
  THL7MessageType FSaveConnectionType = THL7MessageType::mtORU_W;
  bool FWasActive = false;
  bool FCityChanged = false;
  bool FProviderNumberChecked = false;
  bool FProviderNameChecked = false;
  bool FAU_NPIOChecked = false;
  bool FNZRoutingIDChecked = false;
  std::string FOriginalProviderNumber;
  std::string FAUOriginalHPII;
  std::string FAUOriginalHPIO;
  std::string FNZOriginalCPN;
  std::string FNZOriginalFacilityID;
  std::int32_t FEditBaseline = 0;
  std::int32_t FJobTitleEdits = 0;
  bool FInCheck = false;
};

}  // namespace halyard
