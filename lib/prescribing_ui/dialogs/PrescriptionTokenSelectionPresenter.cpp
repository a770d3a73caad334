// The token dialog's rules and the writer's token step.
#include "prescribing_ui/dialogs/PrescriptionTokenSelectionPresenter.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/util/HL7MobileNumbers.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

namespace {

// A subscriber part longer than this was typed past the end of the number.
constexpr std::size_t kTokenSubscriberDigits = 8;

// The patient's home telecom entry of the kind, looked up without adding an empty one to the
// prescription's PID.
TRef<IHL7XTN> TokenPatientHomeEntry(const TRef<IPID>& pid, TXTNType kind) {
  if (!pid) return nullptr;
  for (std::int32_t index = 0; index < pid->GetPhone_Number_Home_Count(); ++index) {
    TRef<IHL7XTN> entry = pid->GetPhone_Number_Home(index);
    if (XTNFillsSlot(entry, kind)) return entry;
  }
  return nullptr;
}

}  // namespace

void TPrescriptionTokenSelectionPresenter::SetPaperAllowed(bool allowed) {
  FPaperEnabled = allowed;
  if (!allowed) FPaper = false;
}

bool TPrescriptionTokenSelectionPresenter::OKEnabled() const {
  return FPaper || (FSMS && !FMobileNumber.empty()) || (FEmail && !FEmailAddress.empty());
}

void TPrescriptionTokenSelectionPresenter::AcceptOK() {
  if (!FEmail) FEmailAddress.clear();
  if (!FSMS) FMobileNumber.clear();
}

bool TPrescriptionTokenSelectionPresenter::MobileNumberKeyUp(const std::string& text, bool pasted) {
  FMobileNumber = text;
  const std::string normalised = NormaliseMobileNumber(text);
  bool replaced = false;
  if (pasted) {
    FMobileNumber = normalised;
    replaced = true;
  }
  const std::string subscriber = MobileNumberSubscriberPart(normalised);
  if (subscriber.size() > kTokenSubscriberDigits) {
    FMobileNumber = subscriber;
    replaced = true;
  }
  return replaced;
}

TTokenDeliveryOutcome ConfirmPrescriptionTokenDelivery(const TRef<IQDPrescriptionData>& prescription,
                                                       const TTokenSelectionRunner& runner) {
  TTokenDeliveryOutcome outcome;
  if (prescription->GetEmergencySupply()) return outcome;
  if (!prescription->GetSendToPharmacyString().empty()) return outcome;

  TRef<IPrescriptionToken> token = prescription->GetPrescriptionToken();
  const TRef<IPID> pid = prescription->GetPID();
  if (token->GetEmailAddress().empty())
    if (TRef<IHL7XTN> email = TokenPatientHomeEntry(pid, TXTNType::xtEMail))
      token->SetEmailAddress(email->GetEmailAddress());
  if (token->GetMobileNumber().empty())
    if (TRef<IHL7XTN> mobile = TokenPatientHomeEntry(pid, TXTNType::xtHomeMobile))
      token->SetMobileNumber(mobile->GetFullNumber());

  TTokenSelectionRequest request;
  request.MobileNumber = token->GetMobileNumber();
  request.EmailAddress = token->GetEmailAddress();
  request.PaperAllowed =
      prescription->GetPrescriptionStatusType() != TPrescriptionStatusType::pstReissue;
  const TTokenSelectionAnswer answer = runner(request);
  if (!answer.Accepted) {
    outcome.Proceed = false;
    return outcome;
  }
  token->SetMobileNumber(answer.MobileNumber);
  token->SetEmailAddress(answer.EmailAddress);
  outcome.Answered = true;
  outcome.PrintPrescription = answer.Paper;
  outcome.SaveCaption = answer.Paper ? kTokenSaveCaptionSendAndPrint : kTokenSaveCaptionSend;
  return outcome;
}

bool TokenCommunicationEnabled(TPrescriptionStatusType status, bool electronicDown,
                               bool ePrescribingEnabled) {
  switch (status) {
    case TPrescriptionStatusType::pstCancel:
    case TPrescriptionStatusType::pstCease:
      return false;
    case TPrescriptionStatusType::pstReissue:
      return true;
    default:
      return electronicDown && ePrescribingEnabled;
  }
}

}  // namespace halyard
