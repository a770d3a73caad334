// How the patient receives an electronic prescription's token: the rules of the token dialog
// (when OK may be pressed, what OK keeps, what typing into the mobile number does), and the
// writer's step that fills the dialog from the prescription and stores its answers.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "prescribing/PrescribingEnumsGen.h"

namespace halyard {

class IQDPrescriptionData;

inline constexpr const char* kTokenSelectionCaption = "Prescription Token Selection";
inline constexpr const char* kTokenSelectionPrompt =
    "Select means to provide the patient with the prescription token.";
inline constexpr const char* kTokenSelectionSMS = "SMS";
inline constexpr const char* kTokenSelectionEmail = "Email";
inline constexpr const char* kTokenSelectionPaper = "Paper (Printed Evidence Of Prescription)";
// The writer's save button after the question.
inline constexpr const char* kTokenSaveCaptionSend = "Send";
inline constexpr const char* kTokenSaveCaptionSendAndPrint = "Send and Print";

// The dialog's state and rules, without widgets. The three choices are independent.
class TPrescriptionTokenSelectionPresenter {
 public:
  bool SMS() const { return FSMS; }
  bool Email() const { return FEmail; }
  bool Paper() const { return FPaper; }
  bool PaperEnabled() const { return FPaperEnabled; }
  const std::string& MobileNumber() const { return FMobileNumber; }
  const std::string& EmailAddress() const { return FEmailAddress; }

  void SetSMS(bool value) { FSMS = value; }
  void SetEmail(bool value) { FEmail = value; }
  void SetPaper(bool value) { FPaper = value; }
  // A reissued prescription is never delivered on paper: false also unticks "Paper".
  void SetPaperAllowed(bool allowed);
  void SetMobileNumber(const std::string& value) { FMobileNumber = value; }
  void SetEmailAddress(const std::string& value) { FEmailAddress = value; }

  // "Paper", or "SMS" with a number, or "Email" with an address.
  bool OKEnabled() const;
  // Empties the edits of the channels left unticked, so only the chosen ones are read back.
  void AcceptOK();
  // A character typed into an edit ticks its channel.
  void MobileNumberKeyPress() { FSMS = true; }
  void EmailAddressKeyPress() { FEmail = true; }

  // After a key is released in the mobile number edit whose text is now `text`: a paste
  // (`pasted`: V with Ctrl alone) leaves the normalised number; a subscriber part of more than
  // eight digits leaves only that part. Returns true when the edit's text is to be replaced by
  // MobileNumber(), with the caret after its last character.
  bool MobileNumberKeyUp(const std::string& text, bool pasted);

 private:
  bool FSMS = false;
  bool FEmail = false;
  bool FPaper = true;
  bool FPaperEnabled = true;
  std::string FMobileNumber;
  std::string FEmailAddress;
};

// What the writer's token step hands the dialog, and what it gets back.
struct TTokenSelectionRequest {
  std::string MobileNumber;
  std::string EmailAddress;
  bool PaperAllowed = true;
};
struct TTokenSelectionAnswer {
  bool Accepted = false;
  std::string MobileNumber;
  std::string EmailAddress;
  bool Paper = false;
};
// Shows the dialog modally; the Qt form provides it, tests answer in place of a user.
using TTokenSelectionRunner = std::function<TTokenSelectionAnswer(const TTokenSelectionRequest&)>;

// The outcome of the token step for the writer.
struct TTokenDeliveryOutcome {
  // The save may go on.
  bool Proceed = true;
  // The dialog was shown and confirmed: the writer takes PrintPrescription and SaveCaption.
  bool Answered = false;
  bool PrintPrescription = true;
  std::string SaveCaption;
};

// The token step on `prescription`: an emergency supply or a prescription sent to a pharmacy
// goes on without asking; otherwise the token's empty mobile number and e-mail address take the
// patient's home mobile and e-mail entries, the dialog asks (without "Paper" for a reissue), and
// its answers are written into the token. A cancelled dialog stops the save.
TTokenDeliveryOutcome ConfirmPrescriptionTokenDelivery(const TRef<IQDPrescriptionData>& prescription,
                                                       const TTokenSelectionRunner& runner);

// Whether the writer's token button is enabled.
bool TokenCommunicationEnabled(TPrescriptionStatusType status, bool electronicDown,
                               bool ePrescribingEnabled);

}  // namespace halyard
