// The JSON form of a prescription record (`TQDPrescriptionData::GetAsJSONObject`,
// `TQDPrescriptionData::FromJSON` and `AddPossiblePrescriptionActions`, defined in this unit)
// and the status changes still open to a prescription.
#pragma once

#include <vector>

#include "prescribing/PrescribingEnumsGen.h"

namespace halyard {

class IQDPrescriptionData;

// The message raised when "HospitalProvider" is present but no object.
inline constexpr const char* kHospitalProviderNotObject =
    "JSON Decode Error: \"HospitalProvider\" should be an object";

// The status changes a prescription still allows, in ordinal order. A new or edited paper one
// may be edited or cancelled; a new or edited electronic one also ceased, and reissued unless it
// went to a pharmacy or as an emergency supply; a reissued one allows all four; a cancelled or
// ceased one none. Nothing either once its first item has left the states unknown, active,
// pending and reissued.
std::vector<TPrescriptionStatusType> PossiblePrescriptionActions(IQDPrescriptionData& record);

}  // namespace halyard
