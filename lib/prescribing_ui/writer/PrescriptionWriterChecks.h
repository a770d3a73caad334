// The checks the prescription writer runs before it previews or saves: patient, prescriber and
// the one item, every problem collected at once, errors blocking and warnings offering to go on.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IQDMedicationItem;
class IQDPrescriptionData;
class TebErrorHandler;

inline constexpr const char* kCheckDeceasedPatient =
    "You cannot write a prescription for a deceased patient.";
inline constexpr const char* kCheckInteractionsNotReviewed =
    "Drug-drug and allergy interactions must be reviewed.";
inline constexpr const char* kCheckNoMedication = "A medication must be set.";
inline constexpr const char* kCheckNoPack = "A medication pack must be selected.";
inline constexpr const char* kCheckInstructionsTooLong =
    "Please note that Instructions contains more than %d characters, which may cause the script "
    "to render incorrectly.";
inline constexpr int kCheckInstructionsLimit = 180;
inline constexpr const char* kCheckIndicationForEmergencySupply =
    "A clinical indication is required for emergency supply.";
inline constexpr const char* kCheckIndicationRecommended =
    "A clinical indication is highly recommended.";
inline constexpr const char* kCheckMedicareForAuthority =
    "A medicare number is required for Authority Script";
inline constexpr const char* kCheckMedicareForControlledDrug =
    "A medicare number is required for Controlled Drug";
inline constexpr const char* kCheckARNRequiredSuffix = " is required.";

// What the check reads of the writer besides the prescription and its item.
// The dose box's label, as the refusal of a dose names it.
inline constexpr const char* kWriterDoseFieldLabel = "Dose";

struct TPrescriptionWriterCheckInput {
  TRef<IQDPrescriptionData> Prescription;
  // Null: no medication set.
  TRef<IQDMedicationItem> Medication;
  // The interaction display is visible and asks for an acknowledgement.
  bool InteractionsNeedAcknowledgement = false;
  bool AcknowledgeReceived = false;
  bool IsCustomDrug = false;
  bool HasSelectedPrescribable = false;
  bool IsSchedule8Medicine = false;
  bool IsMinIntervalRequired = false;
  // The text of the instructions memo.
  std::string InstructionsText;
  // The caption of the authorisation reference label.
  std::string ARNCaption;
  bool SendToPharmacyChecked = false;
  bool EmergencySupplyChecked = false;
  bool DoNotUploadChecked = false;
};

// Clears `errors` and collects the problems of `input` into it, in the writer's order. The
// patient, interaction, medication and pack gates stop at the first failure; past them every
// rule runs and the prescription's UploadToMyHealthRecord is set from the "do not upload" box.
// Returns false when a gate stopped the check.
bool CollectPrescriptionWriterProblems(const TPrescriptionWriterCheckInput& input,
                                       TebErrorHandler& errors);

}  // namespace halyard
