// The "Report Details" form's entries for received and stored results and for message
// controllers: a result opened again for correction or approval (shown, or run without a window),
// rebuilt and signed where the practice signs; and the modal and non-modal entries a controller
// (ISimpleHL7Message) drives, whose non-modal accept hands the edit back to the controller to send.
// The entries work on the form through IOBRSetupFormHost only; what they ask of the rest of the
// program (rights, settings, the signer, printing) goes through TOBRSetupEntryServices.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "PKI/PKIObjects.h"
#include "core/ebInterface.h"
#include "dialogs_ui/orders/OBRSetupFormHost.h"

namespace halyard {

class IHL7CE;
class IHL7HD;
class IMESSAGE_ORX;
class IPKISignature;
class THL7ComboBase;

inline constexpr const char* kNoSendingPermissions = "You do not have sending permissions.";
inline constexpr const char* kCannotEditORF = "Cannot edit ORF Messages";
inline constexpr const char* kErrorNoOBX = "Error No OBX";
inline constexpr const char* kNilModelPassed = "Nil Model passed to ORUSetup";
inline constexpr const char* kNilControllerPassed = "Nil Controller passed to ORUSetup";
inline constexpr const char* kBlankResultStatus = "Blank result status";
inline constexpr const char* kOnlyNonModal = "Can only be called with non modal form";
inline constexpr const char* kControllerIsNil = "Controller is nil";
inline constexpr const char* kOBRSetupFormMissing =
    "The report editing form is not available (its library is not registered)";
inline constexpr const char* kUrgentPrefix = "URGENT: ";
inline constexpr const char* kSaveCaption = "&Save";
inline constexpr const char* kReportSendCaption = "Send";

// What the PKI configuration says about signing.
struct TOBRSetupSigning {
  bool SignMessages = false;
  bool SignReferrals = false;
  TSignatureType SignatureType = TSignatureType::sgNone;
};

// The author's output preferences: printed output wanted, and the printer set-up it names
// (empty: the current printer).
struct TAuthorOutput {
  bool Print = false;
  std::string PrinterSetup;
};

// What the entries ask of the program. DefaultOBRSetupEntryServices reads the real services;
// tests replace single members.
struct TOBRSetupEntryServices {
  // The sending-permission gate every entry starts with; false ends the entry without a form.
  std::function<bool()> SendingPermission;
  // "COMSERVER" / "NOT_FOR_RELEASE".
  std::function<bool()> ForceNotForRelease;
  // The logged-in user may send this report type (OBR-4).
  std::function<bool(const TRef<IHL7CE>& reportType)> MaySendReportType;
  // The configured product is the messaging server.
  std::function<bool()> TolvaneServer;
  std::function<TOBRSetupSigning()> Signing;
  // The installation's own assigning facility.
  std::function<TRef<IHL7HD>()> HomeFacility;
  // The registered signer (raises "PKI signer is nil" without one).
  std::function<TRef<IPKISignature>()> Signer;
  // The author's output preferences by provider ID number.
  std::function<TAuthorOutput(const std::string& authorID)> AuthorOutput;
  std::function<void(const std::string& printerSetup)> ApplyPrinterSetup;
  // Prints the report of the (saved) model without preview.
  std::function<void(THL7EditingModel& model)> PrintReport;
};

TOBRSetupEntryServices DefaultOBRSetupEntryServices();

// The sending-permission gate: on the messaging server the logged-in user must be allowed to
// send medical reports, else "You do not have sending permissions." is shown and the gate
// refuses; every other product passes.
bool OBRSetupSendingPermissionGate();

// ---- The decisions, as small functions.

// OBR-25 after a received result was edited with status update: "R" when the user may not send
// the report type or the approval box is checked; else from the status it had ("" gives "F",
// "F" gives "C", "R" stays, any other gives "F"), letter case ignored.
std::string ReceivedResultStatus(const std::string& status, bool maySendReportType,
                                 bool approvalChecked);

// How the approval box and the OK caption start for a received result of status `status`.
struct TReceivedApproval {
  bool ShowBox = false;      // shown (else left as the form has it)
  bool CheckBox = false;     // checked (else left unchecked)
  bool SaveCaption = false;  // the OK caption becomes "&Save"
  bool EnableBox = false;
};
TReceivedApproval ReceivedResultApproval(const std::string& status, bool forceNotForRelease,
                                         bool maySendReportType);

// OBR-25 of the controller's model after the modal complex entry was accepted; `forApproval`
// becomes true for "R" and is left alone otherwise.
std::string NewComplexMessageStatus(bool approvalChecked, bool forceNotForRelease,
                                    const std::string& statusWhenOpened, bool& forApproval);

// A non-modal accept holds the result for approval ("R").
bool NonModalGoesForApproval(bool approvalChecked, bool forceNotForRelease, bool maySendReportType);

// The rebuilt result is signed: messages are signed, or referrals are and the report title
// contains "referral" (any case); and the filler order number belongs to the home facility.
bool ReceivedResultIsSigned(const TOBRSetupSigning& signing, const std::string& reportTitle,
                            const TRef<IHL7HD>& fillerFacility, const TRef<IHL7HD>& home);

// The end (exclusive) of the OBX run copied from a result outside the simple scheme: before the
// RTF body and before the signature (`signatureStart`, the first signature OBX); the OBX just
// before the signature is left out too when it is itself a signature OBX (its header).
// -1 means absent for both indexes.
std::int32_t ReceivedOBXCopyEnd(const TRef<IMESSAGE_ORX>& orx, std::int32_t rtfIndex,
                                std::int32_t signatureStart);

// ---- The entries.
class TOBRSetupEntries {
 public:
  explicit TOBRSetupEntries(TOBRSetupEntryServices services = DefaultOBRSetupEntryServices());

  // A received or stored result opened for editing. `newMessage` receives the rebuilt message
  // (signed where signing applies) and `resultStatus` its OBR-25; both stay empty unless the
  // form is accepted. `automateForm` validates silently instead of showing the form.
  bool ShowComplexMessageForEditing(THL7ComboBase& combo, bool updateOBRStatus,
                                    TORUSetupMode showMode, std::string& newMessage,
                                    std::string& resultStatus, bool automateForm);
  bool ShowComplexMessageForEditing(const TRef<IMESSAGE_ORX>& orx, bool updateOBRStatus,
                                    TORUSetupMode showMode, std::string& newMessage,
                                    std::string& resultStatus, bool automateForm);
  bool ShowComplexMessageForEditing(const std::string& hl7Message, bool updateOBRStatus,
                                    TORUSetupMode showMode, std::string& newMessage,
                                    std::string& resultStatus, bool automateForm);

  // The controller entries.
  bool ShowORUNewComplexMessageModal(ISimpleHL7Message* controller, bool& forApproval);
  void ShowORUNewComplexMessageNonModal(ISimpleHL7Message* controller);
  void EditSimpleORUMessageNonModal(ISimpleHL7Message* controller);
  void ShowORUFromClipboardNonModal(ISimpleHL7Message* controller);

  // Run by a non-modal form's accept after its validation passed.
  void AcceptNonModal(IOBRSetupFormHost& form);
  // Prints the form's report where its author's output preferences ask for a printout.
  void PrintForAuthor(IOBRSetupFormHost& form);

 private:
  IOBRSetupFormHost& MakeForm();
  bool MaySend(THL7EditingModel& model);
  void PrepareReceivedBody(IOBRSetupFormHost& form, const TRef<IMESSAGE_ORX>& orx);
  std::string RebuildMessage(THL7EditingModel& model);
  // The segments and observations of the controller's model in, the body as HTML, send mode.
  void PrepareNewComplexMessage(IOBRSetupFormHost& form, THL7EditingModel& source, bool modal);
  // Runs `prepare` on a new form and shows it non-modally; a failure frees the form and is
  // logged, not passed on.
  void OpenNonModal(ISimpleHL7Message* controller,
                    const std::function<void(IOBRSetupFormHost&)>& prepare);

  TOBRSetupEntryServices FServices;
};

// Installs the non-modal accept in the form's seam (the library's registration).
void RegisterOBRSetupEntries();
void UnregisterOBRSetupEntries();

}  // namespace halyard
