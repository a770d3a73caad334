// The prescription writer's checks.
#include "prescribing_ui/writer/PrescriptionWriterChecks.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/UPrescriptionDose.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

namespace {

// Text made up solely of whitespace counts as missing, so a field holding "  " fails just as an
// empty one does.
bool CheckBlank(const std::string& value) { return Trim(value).empty(); }

// Either sign is enough: a "Y" indicator without a date, or a death date without the indicator. A
// null PID counts as not deceased, so the gate lets it through.
bool CheckPatientDeceased(const TRef<IPID>& pid) {
  if (!pid) return false;
  return SameText(pid->GetPatient_Death_Indicator(), "Y") ||
         !pid->GetPatient_Death_Date().empty();
}

// Authority scripts that go to Medicare and so need the patient's number.
bool CheckNeedsMedicareNumber(TAuthorityType type) {
  // Types not listed fall to the default and need no number, so a type added to the enum is exempt
  // until it gets a case here.
  switch (type) {
    case TAuthorityType::authTelephone:
    case TAuthorityType::authStreamlined:
    case TAuthorityType::authIncreaseMaximumQuantity:
    case TAuthorityType::authIncreaseNumberRepeats:
    case TAuthorityType::authSec100:
      return true;
    default:
      return false;
  }
}

// The text is parsed as a coded element and its text part must be filled too, so a route that is
// not blank as a whole can still count as missing.
bool CheckRouteMissing(const std::string& route) {
  if (CheckBlank(route)) return true;
  TRef<IHL7CE> ce = TextToCE(route);
  return !ce || CheckBlank(ce->GetText());
}

// Table-driven: each rule pairs a getter with its message, and the table's order is the order of
// the reported errors.
void CheckPrescriber(const TRef<IPrescriber>& prescriber, TebErrorHandler& errors) {
  struct TRule {
    std::string (IPrescriber::*Read)();
    const char* Error;
  };
  static const TRule kRules[] = {
      {&IPrescriber::GetPrescriberNumber, "The prescriber requires a prescriber number."},
      {&IPrescriber::GetDegree, "The prescriber requires a degree."},
      {&IPrescriber::GetGivenName, "The prescriber requires a given name."},
      {&IPrescriber::GetFamilyName, "The prescriber requires a family name."},
      {&IPrescriber::GetPhoneNumber, "The prescriber requires a phone number."},
      {&IPrescriber::GetState, "The prescriber requires a state."},
      {&IPrescriber::GetAddress, "The prescriber requires an address."},
  };
  // The null test comes first so that the getter is never called through a null prescriber.
  // Without a prescriber all seven rules fail and seven errors are added.
  for (const TRule& rule : kRules)
    if (!prescriber || CheckBlank(((*prescriber).*rule.Read)())) errors.Add(rule.Error, etValidation);
}

void CheckPatient(IQDPrescriptionData& prescription, TebErrorHandler& errors) {
  if (CheckBlank(prescription.GetPatientName()))
    errors.Add("The patient requires a name.", etValidation);
  if (CheckBlank(prescription.GetPatientState()))
    errors.Add("The patient requires a state.", etValidation);
  if (CheckBlank(prescription.GetPatientAddress()))
    errors.Add("The patient requires an address.", etValidation);
}

// The rules don't stop at a failure, so one item can add several errors. They read the stored item
// and prescription, plus the flags in `input` for what depends on the writer's state.
void CheckItem(const TPrescriptionWriterCheckInput& input, IQDMedicationItem& item,
               TebErrorHandler& errors) {
  IQDPrescriptionData& prescription = *input.Prescription;
  auto error = [&](const std::string& text) { errors.Add(text, etValidation); };
  if (CheckBlank(item.GetFrequency())) error("Frequency is required.");
  if (CheckBlank(item.GetInstructions())) error("Instructions are required.");
  if (CheckBlank(item.GetName())) error("Medication name is required.");
  if (CheckBlank(item.GetQuantity())) error("Quantity is required.");
  if (CheckRouteMissing(item.GetRoute())) error("Route is required.");
  // A blank dose gets the "required" error alone; DoseProblem judges just a dose that was entered,
  // and its empty result means the dose is accepted.
  if (CheckBlank(item.GetStrength())) {
    error("Dose is required.");
  } else if (const std::string problem = DoseProblem(kWriterDoseFieldLabel, item.GetStrength());
             !problem.empty()) {
    error(problem);
  }
  if (item.GetRepeats() < 0) error("Repeats must be at least 0.");
  const TAuthorityType authority = item.GetAuthorityType();
  if (AuthorityCarriesApprovalNumbers(authority)) {
    if (CheckBlank(item.GetAuthorityApprovalNumber()))
      error("An authority approval number is required.");
    if (CheckBlank(item.GetAuthorityFormNumber())) error("An authority form number is required.");
  }
  // Tested apart from the approval numbers above, as the streamlined code and the indication are
  // separate fields with their own errors.
  if (authority == TAuthorityType::authStreamlined) {
    if (CheckBlank(item.GetStreamlinedAuthorityCode()))
      error("A streamlined authority code is required.");
    if (CheckBlank(item.GetAuthorityIndication())) error("An authority indication is required.");
  }
  if (input.IsSchedule8Medicine) {
    if (CheckBlank(item.GetAuthorisationReferenceNumber()))
      error(input.ARNCaption + kCheckARNRequiredSuffix);
    // Only an empty number counts as missing here.
    if (prescription.GetPatientMedicareNumber().empty()) error(kCheckMedicareForControlledDrug);
  }
  // The interval matters only when there are repeats: 2 repeats with interval 0 is an error, while
  // 0 repeats with interval 0 passes.
  if (input.IsMinIntervalRequired && item.GetRepeats() > 0 && item.GetRepeatsInterval() < 1)
    error("A minimum interval between repeats is required.");
  if (input.SendToPharmacyChecked && CheckBlank(prescription.GetSendToPharmacyString()))
    error("Send to pharmacy method needs to be selected.");
}

}  // namespace

// `input.Prescription` must not be null, as it is dereferenced before any gate. A true result
// means that the rules ran, not that they passed: the caller has to look in `errors` for that.
bool CollectPrescriptionWriterProblems(const TPrescriptionWriterCheckInput& input,
                                       TebErrorHandler& errors) {
  errors.Clear();
  IQDPrescriptionData& prescription = *input.Prescription;
  if (CheckPatientDeceased(prescription.GetPID())) {
    errors.Add(kCheckDeceasedPatient, etValidation);
    return false;
  }
  if (input.InteractionsNeedAcknowledgement && !input.AcknowledgeReceived) {
    errors.Add(kCheckInteractionsNotReviewed, etValidation);
    return false;
  }
  // This gate must stay ahead of the reference taken below, which the pack test and the item rules
  // use without a null check.
  if (!input.Medication) {
    errors.Add(kCheckNoMedication, etValidation);
    return false;
  }
  IQDMedicationItem& item = *input.Medication;
  // A custom drug skips this gate. Any other needs both a selected prescribable and a pack on the
  // item; one without the other still stops the check.
  if (!input.IsCustomDrug && (!input.HasSelectedPrescribable || !item.GetPack())) {
    errors.Add(kCheckNoPack, etValidation);
    return false;
  }

  // Length is counted in characters rather than bytes, so accented letters don't use up the limit
  // faster. 180 characters pass; 181 add the warning, which carries the limit in its text.
  if (Utf8Length(input.InstructionsText) > static_cast<std::size_t>(kCheckInstructionsLimit))
    errors.AddFmt(kCheckInstructionsTooLong, {TVarRec(kCheckInstructionsLimit)}, etWarning);

  CheckPrescriber(prescription.GetPrescriber(), errors);
  CheckPatient(prescription, errors);
  CheckItem(input, item, errors);

  // An item without an indication gets one message: an error for emergency supply, otherwise a
  // warning. In edit status neither is added, even with emergency supply ticked.
  if (CheckBlank(item.GetIndication()) &&
      prescription.GetPrescriptionStatusType() != TPrescriptionStatusType::pstEdit) {
    if (input.EmergencySupplyChecked)
      errors.Add(kCheckIndicationForEmergencySupply, etValidation);
    else
      errors.Add(kCheckIndicationRecommended, etWarning);
  }
  // Separate from the Schedule 8 rule in CheckItem, so an item that meets both conditions without
  // a number collects both Medicare errors.
  if (CheckNeedsMedicareNumber(item.GetAuthorityType()) &&
      prescription.GetPatientMedicareNumber().empty())
    errors.Add(kCheckMedicareForAuthority, etValidation);

  // The flag is the inverse of the box and goes to the item's own prescription data, which may be
  // null. It is set even when the rules above added errors.
  if (IQDPrescriptionData* owner = item.GetPrescriptionData())
    owner->SetUploadToMyHealthRecord(!input.DoNotUploadChecked);
  return true;
}

}  // namespace halyard
