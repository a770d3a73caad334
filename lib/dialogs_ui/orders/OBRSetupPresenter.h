// The rules of the "Report Details" form without its widgets: approval and result status, the
// PDF and file attachments, the addressee's online state and the copies, the sender default,
// the My Health Record upload box and the patient's consent, the report title, the order-number
// button and the form's validation. The presenter works on the form's own editing model and
// reaches the widgets through IOBRSetupView and the program through TOBRSetupServices, so that
// tests drive it over fakes of both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ExtendedBoolean.h"
#include "core/ebInterface.h"
#include "dialogs_ui/orders/OBRSetupFormHost.h"
// The texts the received-result entries share with the form.
#include "dialogs_ui/orders/OBRSetupReceived.h"

namespace halyard {

class IHL7CE;
class IHL7XCN;
class IHL7XCNList;
class THL7EditingModel;
class TRzErrorHandler;

inline constexpr const char* kOBRSetupCaption = "Report Details";
inline constexpr const char* kOBRSetupWindowListName = "Editing Report";
inline constexpr const char* kNilModelPassedToOBRSetup = "Nil Model passed to OBRSetup";
inline constexpr const char* kNoValidDocument = "You have not selected a valid document to send";
inline constexpr const char* kValidationErrorCaption = "Validation Error";
inline constexpr const char* kNothingToSend = "Nothing to send!";
inline constexpr const char* kSupplyReportTitle = "You must supply a report title.";
inline constexpr const char* kInvalidOrderingProvider =
    "The ordering provider identifier is invalid: ";
inline constexpr const char* kNotAddressed = "The report is not addressed to anyone";
inline constexpr const char* kSpecifyReportDate = "You must specify the date of this report";
inline constexpr const char* kSpecifyRequestDate = "Ideally specify the request date";
inline constexpr const char* kSpecifyAuthor = "You should specify the actual author of this report";
inline constexpr const char* kReplacePDF =
    "Only a single PDF can be added. Replace the previous PDF?";
inline constexpr const char* kPDFTooLarge = "PDF attachment exceeds maximum allowed size.";
inline constexpr const char* kNotAPDF = "The file is not a PDF document";
inline constexpr const char* kEnterPatientFirst = "Enter Patient details first";
inline constexpr const char* kSaveThisReport = "Save this report?";
inline constexpr const char* kPDFFilter = "PDF Files (*.pdf)|*.pdf";
inline constexpr const char* kConsentNo = "Patient Does NOT Consent";
inline constexpr const char* kConsentYes = "Patient Consents To Upload";
inline constexpr const char* kConsentUnknown = "Patient Consent Unknown";
inline constexpr const char* kMyHealthRecordProviderID = "XM4558000H8";
inline constexpr const char* kUnknownProviderID = "0000000Y";
inline constexpr const char* kTolvaneNamespace = "TOLVANE";
inline constexpr const char* kOKCaption = "&OK";

// The online indicator's states (the image drawn).
inline constexpr int kOnlineNone = 0;
inline constexpr int kOnlineYes = 1;
inline constexpr int kOnlineUnknown = 3;

// What the form asks of the program: the product, the user's rights, the home server, the
// provider cache, the consent service and the settings. The default answers from the running
// framework; tests override what they steer.
class TOBRSetupServices {
 public:
  virtual ~TOBRSetupServices() = default;
  virtual bool IsTolvaneProduct();
  virtual bool IsPellionProduct();
  virtual bool CanSendMedicalReports();
  virtual bool MaySendReportType(const TRef<IHL7CE>& reportType);
  // The namespace of the home server's sending application; "" when it cannot be told.
  virtual std::string SendingApplicationNamespace();
  // The identifier of the home server's version; "" when it cannot be told.
  virtual std::string ServerVersion();
  virtual TRef<IHL7XCN> LoggedInUserXCN();
  // Failures of the provider cache are logged and answer not online / not found.
  virtual bool ProviderOnline(const std::string& idNumber);
  virtual TRef<IHL7XCN> CachedProvider(const std::string& idNumber);
  // The report shortcut `word` stands for: its stored RTF and whether it takes the surrounding
  // font. False for a word that is no shortcut (or when the shortcuts cannot be read).
  virtual bool ReportShortcut(const std::string& word, std::string& rtf, bool& inheritFont);
  virtual TExtendedBoolean ConsentByID(std::int32_t pidKey);
  virtual TExtendedBoolean ConsentByName(const std::string& given, const std::string& family,
                                         const std::string& dateOfBirth);
  // Settings ("COMSERVER" unless told).
  virtual bool ForceNotForRelease();
  virtual void SetForceNotForRelease(bool value);
  virtual int PDFMaximumSize();
  virtual bool AttachPDFEnabled();
  virtual bool ReportValidation();
  virtual bool UseLoggedInUserAsSender();
  virtual std::string CurrentSendingXCN();
  virtual std::string ReportCode();
  virtual std::string ReportCodeName();
  // "EHR", "ALLOW_EHR_EDIT"
  virtual bool AllowPastHistoryEditing();
  // "GENERAL", "SHOW_PROVIDER_ID_IN_XCN_IN_ORU_SETUP"
  virtual bool ShowProviderIDInXCN();
  // "ORDER_SETUP", "DEFAULT_DONOTSEND_MYHR"
  virtual bool DefaultDoNotSendMyHR();
  // "PID_CONFIG", "LOOKUP_BY_ID"
  virtual bool LookupByID();
};

// The services the forms use unless a test installs others; null restores the default.
TOBRSetupServices& OBRSetupServices();
void SetOBRSetupServices(TOBRSetupServices* services);

// The widgets as the presenter sees them.
class IOBRSetupView {
 public:
  virtual ~IOBRSetupView() = default;
  virtual bool ApprovalChecked() const = 0;
  virtual void SetApprovalChecked(bool value) = 0;
  virtual void SetOkCaption(const std::string& caption) = 0;
  // Messages: information and error with OK, a warning asked Yes or No.
  virtual void Inform(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  // A PDF file to attach; "" when none was chosen.
  virtual std::string ChoosePDFFile() = 0;
  // The attachment list.
  virtual std::vector<std::string> AttachmentCaptions() const = 0;
  virtual std::vector<int> SelectedAttachments() const = 0;
  virtual void AddAttachmentItem(const std::string& path, std::int64_t size) = 0;
  virtual void DeleteAttachmentItem(int index) = 0;
  // The addressee box (null when empty), the copies list and the author.
  virtual TRef<IHL7XCN> Addressee() = 0;
  virtual void SetAddressee(const TRef<IHL7XCN>& xcn) = 0;
  virtual TRef<IHL7XCNList> Copies() = 0;
  virtual void AppendCopy(const TRef<IHL7XCN>& xcn) = 0;
  // Removes the copy equal to `xcn` and refreshes; false when there was none.
  virtual bool RemoveCopy(const TRef<IHL7XCN>& xcn) = 0;
  virtual void RefreshCopies() = 0;
  virtual TRef<IHL7XCN> Author() = 0;
  virtual bool SelectAuthorByID(const std::string& idNumber) = 0;
  virtual void SetOnlineState(int state) = 0;
  // The My Health Record upload box and the consent label.
  virtual bool UploadBoxVisible() const = 0;
  virtual void SetUploadBoxVisible(bool value) = 0;
  virtual bool UploadBoxChecked() const = 0;
  virtual void SetUploadBoxChecked(bool value) = 0;
  virtual void ShowConsent(const std::string& text, bool consents) = 0;
  // The report title box.
  virtual bool TitleHasText() const = 0;
  // Null when no listed title is selected.
  virtual TRef<IHL7CE> SelectedTitle() const = 0;
  virtual std::string SelectedTitleType() const = 0;
  virtual void SetClinicalArea(const std::string& code) = 0;
  virtual void SetWindowListName(const std::string& name) = 0;
  // The body.
  virtual TORUViewControl CurrentView() const = 0;
  virtual void ReloadHTML() = 0;
  virtual bool EditorExists() const = 0;
  virtual std::string EditorRTF() = 0;
  virtual int HTMLImageCount() const = 0;
  // Makes the OK button the active control so that the control being edited hands over.
  virtual void ActivateOkButton() = 0;
};

// Where a result goes when the set-up form is accepted.
struct TSetupOutcome {
  std::string ResultStatus;
  bool ForApproval = false;
};

class TOBRSetupPresenter {
 public:
  TOBRSetupPresenter(THL7EditingModel& model, IOBRSetupView& view,
                     TOBRSetupServices& services = OBRSetupServices());

  TOBRSetupServices& Services() { return FServices; }

  // ---- Rights and approval
  // The gate every entry runs first: on the messaging server the user must be allowed to send
  // medical reports ("You do not have sending permissions." otherwise).
  static bool CheckSendingPermission(TOBRSetupServices& services, IOBRSetupView* view);
  bool HomeIsTolvane();
  bool MaySendReportType();
  bool ResultIsForEditing();
  // The approval box's starting state; with `tolvaneRule` the box is cleared and hidden when the
  // home server is the messaging server. Returns false when it is to be hidden.
  bool ApprovalDefault(bool tolvaneRule);
  // The set-up entry's box: checked unless the result is not held ("R"), nothing forces it and
  // the user may send the report type; enabled only when nothing forces it.
  bool SetupApprovalChecked(const std::string& resultStatus);
  bool SetupApprovalEnabled();
  TSetupOutcome SetupOutcome(bool approvalChecked, bool hadStatus, TORUSetupMode mode);
  // A click on the approval box: put back when it may not be cleared; the caption follows.
  void ApprovalClicked();
  std::string OkCaption();
  void UpdateOkCaption();

  // ---- Attachments
  void AddPDF(bool& pdfAdded);
  // Lists a file; raises the file error when it cannot be opened.
  void AddAttachment(const std::string& path);
  void RemoveSelectedAttachments();
  static bool IsImageFile(const std::string& path);

  // ---- Providers
  int AddresseeOnlineState();
  void CheckTargetXCNOnlineStatus();
  void CheckCCDoctorAlreadyExist();
  void AddresseeChanged();
  // A copy dropped on the addressee box: the two change places.
  void DropCopyOnAddressee(int copyIndex);
  void CheckSender();

  // ---- My Health Record
  void SetupMyHealthRecordCheckbox(ISimpleHL7Message* controller);
  void ApplyConsent(TExtendedBoolean consent);
  TExtendedBoolean RetrieveExistingPCEHRConsent();
  void OnPatientAssigned();
  void UploadBoxClicked();

  // ---- Title, patient, orders
  void TitleChosen();
  bool OrderNumberEnabled();
  void DefaultStartDate();

  // ---- Validation. Visible: raises the silent abort when the user may not go on.
  bool ValidateForm(bool silent, TRzErrorHandler& handler);
  bool ReportIsEmpty();

  // The checks of the bound controls, each adding to `handler`.
  static void ValidateAddressee(TRzErrorHandler& handler, const TRef<IHL7XCN>& addressee,
                                bool tolvane);
  static void ValidateCopies(TRzErrorHandler& handler, const TRef<IHL7XCNList>& copies);
  static void ValidateReportDate(TRzErrorHandler& handler, const std::string& text);
  static void ValidateRequestDate(TRzErrorHandler& handler, const std::string& text);
  static void ValidateAuthor(TRzErrorHandler& handler, const TRef<IHL7XCN>& author);

 private:
  bool HasCopyWithID(const std::string& idNumber);
  THL7EditingModel& FModel;
  IOBRSetupView& FView;
  TOBRSetupServices& FServices;
};

// True when a provider's ID number is neither a valid provider number (other than "0000000Y")
// nor a valid maker identifier.
bool OBRSetupProviderIDInvalid(const TRef<IHL7XCN>& xcn);

}  // namespace halyard
