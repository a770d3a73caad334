// What the order preview does, without widgets: the order rendered as the request form, the
// patient's notification consent and contact details written into the order, the consent checks,
// and Send: consent written, order signed, request printed and the order handed to the sending
// thread; the outcome turns Send into Reprint. The form (FOrderPreview) shows the state and
// passes the user's actions in.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PKI/PKIObjects.h"
#include "config/ConfigEnumsGen.h"
#include "dialogs_ui/orders/OrderPreviewEntry.h"
#include "dialogs_ui/orders/OrderSending.h"
#include "html/style/URequestFormStyleSheets.h"

namespace halyard {

class THL7ComboBase;

inline constexpr const char* kOrderPreviewCaption = "Order Preview";
inline constexpr const char* kDefaultOrdersPrinter = "Default Windows Printer";
inline constexpr const char* kConfirmEmailConsent =
    "Please confirm consent to send the patient an email.";
inline constexpr const char* kEnterValidEmailAddress = "Please enter a valid email address.";
inline constexpr const char* kConfirmSMSConsent =
    "Please confirm consent to send the patient an SMS.";
inline constexpr const char* kEnterValidMobile = "Please enter a valid mobile number.";
inline constexpr const char* kUnableToSendMessage = "Unable to send message: ";
inline constexpr const char* kOrderNotSigned = "The order could not be signed: %s";
inline constexpr const char* kNoOrderToSend = "There is no order to send.";
inline constexpr const char* kSendCaption = "Send";
inline constexpr const char* kSendingCaption = "Sending...";
inline constexpr const char* kReprintCaption = "Reprint";
inline constexpr const char* kPrintCaption = "Print";
inline constexpr const char* kCancelCaption = "Cancel";
inline constexpr const char* kCloseCaption = "Close";

// The key codes the mobile edit is told of.
inline constexpr int kOrderPreviewBackspace = 8;
inline constexpr int kOrderPreviewCtrlV = 22;
inline constexpr int kOrderPreviewCtrlKey = 17;

enum class TConsentChoice { None, Yes, No };

// The request is printed with these margins (inches), every page.
struct TOrderPrintMargins {
  double Left = 0.1;
  double Right = 0.1;
  double Top = 0.1;
  double Bottom = 1.5;
};

// The print road the preview uses: the printer manager's choice of printer, then the pages.
class IOrderPreviewPrinter {
 public:
  virtual ~IOrderPreviewPrinter() = default;
  virtual void ResetCurrentPrinterToSessionDefault() = 0;
  virtual void ApplyPrinterSetup(const std::string& printerName) = 0;
  // The current printer's position among the installed printers.
  virtual int CurrentPrinterIndex() = 0;
  virtual void SetLastSelectedPrinter(int index) = 0;
  // Prints pages `fromPage` to `toPage` (from 1; beyond the last page means to the end) of the
  // document with its backgrounds.
  virtual void PrintHTML(const std::string& html, const TOrderPrintMargins& margins, int fromPage,
                         int toPage) = 0;
};

struct TOrderPreviewSettings {
  TConsentDefault EmailDefault =
      TConsentDefault::cdUndefined;                           // "ORDER_SETUP" "DEFAULT_SEND_EMAIL"
  TConsentDefault SMSDefault = TConsentDefault::cdUndefined;  // "ORDER_SETUP" "DEFAULT_SEND_SMS"
  std::string OrdersPrinter = kDefaultOrdersPrinter;          // "VIRTUALPRINTER" "OrdersPrinter"
  bool SignMessages = false;                                  // "PKI_SignMessages"
  TSignatureType SignatureType = TSignatureType::sgETAV1;
  bool MaySendMedicalReports = false;  // the user's right to send medical reports
};
// The settings as the framework's configuration, the PKI configuration and the user's rights
// hold them.
TOrderPreviewSettings ReadOrderPreviewSettings();

// Signs the order in `combo` with the configured kind: the signed text, `wasSigned` false (and
// the text unsigned) when it could not.
using TOrderSigner =
    std::function<std::string(THL7ComboBase& combo, bool& wasSigned, TSignatureType type)>;

struct TOrderPreviewServices {
  std::function<TOrderPreviewSettings()> ReadSettings;  // empty: ReadOrderPreviewSettings
  std::function<void(const std::string& printerName)> StoreOrdersPrinter;  // empty: the setting
  std::shared_ptr<IOrderPreviewPrinter> Printer;  // empty: nothing is printed
  TOrderSendStart Send;                           // empty: OrderSendingEntry()
  TOrderSigner Sign;                              // empty: the process's PKI signer
};

// What the presenter asks of its form.
class IOrderPreviewView {
 public:
  virtual ~IOrderPreviewView() = default;
  virtual void ShowHTML(const std::string& html) = 0;
  // The presenter's state changed: edits, choices, captions and enabled states are read again.
  virtual void StateChanged() = 0;
  // The validation errors listed; true when the user may go on (none, or warnings passed).
  virtual bool CanProceed(const std::vector<std::string>& errors) = 0;
  virtual void ShowError(const std::string& text) = 0;
};

class TOrderPreviewPresenter {
 public:
  TOrderPreviewPresenter(const TOrderPreviewRequest& request, TOrderPreviewServices services);
  // The preview-only form over a given HTML text.
  explicit TOrderPreviewPresenter(const std::string& html, TOrderPreviewServices services = {});
  ~TOrderPreviewPresenter();

  void SetView(IOrderPreviewView* view) { FView = view; }

  // ---- Actions
  // The first rendering (plain paper); nothing in preview-only mode.
  void Show();
  // Plain or pre-printed paper: rendered again.
  void SetPlainPaper(bool plain);
  void EmailKeyUp(const std::string& editText);
  // Whether the key may reach the mobile edit: digits, Backspace and Ctrl+V.
  static bool MobileKeyAccepted(int character);
  void MobileKeyUp(const std::string& editText, int key);
  void EmailChoiceClicked(TConsentChoice choice);
  void SMSChoiceClicked(TConsentChoice choice);
  void ChoosePrinter(const std::string& printerName) { FChosenPrinter = printerName; }
  // OK ("Send", "Reprint" or, in preview-only mode, "Print"); true when the form closes with OK.
  bool OK();
  // The sending thread's outcome, on the main thread.
  void DoSendComplete(bool success, const std::string& errorMessage);

  // The consent check's errors, in order.
  std::vector<std::string> ConsentErrors() const;

  // ---- State
  const std::string& OrderHL7String() const { return FOrderHL7String; }
  const std::string& OrderHTMLString() const { return FOrderHTMLString; }
  // The text last handed to the sending thread (signed when signing is on).
  const std::string& SentMessage() const { return FSentMessage; }
  const std::string& ConsentEmailAddress() const { return FConsentEmailAddress; }
  const std::string& ConsentMobileNumber() const { return FConsentMobileNumber; }
  const std::string& EmailEditText() const { return FEmailEdit; }
  const std::string& MobileEditText() const { return FMobileEdit; }
  // The caret goes to the end of the mobile edit once after a refused number.
  bool TakeMobileCaretToEnd();
  TConsentChoice EmailChoice() const { return FEmailChoice; }
  TConsentChoice SMSChoice() const { return FSMSChoice; }
  bool EmailEditReadOnly() const { return FEmailChoice != TConsentChoice::Yes; }
  bool SMSEditReadOnly() const { return FSMSChoice != TConsentChoice::Yes; }
  bool EmailControlsEnabled() const {
    return FConsentEnabled && FEmailChoice != TConsentChoice::No;
  }
  bool SMSControlsEnabled() const { return FConsentEnabled && FSMSChoice != TConsentChoice::No; }
  bool ConsentGroupsEnabled() const { return FConsentEnabled; }
  bool ConsentVisible() const { return !FOrderHubUploadConsentWithdrawn; }
  bool ConsentEmailNotification() const;
  bool ConsentSMSNotification() const;
  bool IsConsentChanged() const { return FIsConsentChanged; }
  bool IsPreviewOnly() const { return FIsPreviewOnly; }
  bool SendComplete() const { return FSendComplete; }
  bool Sending() const { return FSending; }
  bool PlainPaper() const { return FPlainPaper; }
  TPathStylesheetType OrderSSType() const { return FPlainPaper ? QDPrintFullPage : PrePrinted; }
  const std::string& OKCaption() const { return FOKCaption; }
  const std::string& CancelCaption() const { return FCancelCaption; }
  bool OKEnabled() const { return !FSending; }
  bool CancelIsDefault() const { return FSendComplete; }
  // The printers the list offers: the placeholder, then the installed ones, and which is chosen.
  static std::vector<std::string> PrinterList(const std::vector<std::string>& installed);
  const std::string& ChosenPrinter() const { return FChosenPrinter; }
  const TOrderPreviewSettings& Settings() const { return FSettings; }

  TOrderPreviewOutcome Outcome(bool accepted) const;

 private:
  bool RenderOrderHTML(TPathStylesheetType type, bool firstRendering);
  void ShowRendering(TPathStylesheetType type);
  void SetConsentEmailAddress(const std::string& value);
  void SetConsentMobileNumber(const std::string& value);
  void ApplyEmailChange(const std::string& address);
  void ApplyMobileChange(const std::string& subscriberPart);
  // Runs `edit` on the order's first PID and stores the message; false when it has no PID.
  bool EditOrderPID(const std::function<void(THL7ComboBase& combo)>& edit);
  void AfterContactChange(bool pidFound);
  void WriteConsent();
  bool SignForSending();
  void StoreOrdersPrinter();
  void Print();
  void StartSending();
  void Changed();

  IOrderPreviewView* FView = nullptr;
  TOrderPreviewServices FServices;
  TOrderPreviewSettings FSettings;
  TRef<IHL7Connect> FConnection;
  TRef<IPID> FPreviewPID;
  std::string FOrderHL7String;
  std::string FOrderHTMLString;
  std::string FSentMessage;
  std::string FConsentEmailAddress;
  std::string FOrigConsentEmailAddress;
  std::string FConsentMobileNumber;
  std::string FOrigConsentMobileNumber;
  std::string FEmailEdit;
  std::string FMobileEdit;
  bool FMobileCaretToEnd = false;
  TConsentChoice FEmailChoice = TConsentChoice::None;
  TConsentChoice FSMSChoice = TConsentChoice::None;
  bool FConsentEnabled = true;
  bool FIsConsentChanged = false;
  bool FIsPreviewOnly = false;
  bool FSendComplete = false;
  bool FSending = false;
  bool FPlainPaper = true;
  bool FOrderHubUploadConsentWithdrawn = false;
  int FOrderCountRequested = 0;
  std::string FChosenPrinter;
  std::string FOKCaption = kSendCaption;
  std::string FCancelCaption = kCancelCaption;
  // Outcomes of sends still under way are dropped once the presenter is gone.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

}  // namespace halyard
