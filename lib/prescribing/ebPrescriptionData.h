// The prescription record's shared building blocks: its error class and the Closing the Gap
// annotation the prescription writer gives an item marked for it.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/Exception.h"

namespace halyard {

// A prescription or item that cannot be built, read or written.
HALYARD_EXCEPTION_CLASS(EQDPrescriptionSerialisationException, EQDException);

// The 19 check letters of the annotation, indexed 0 to 18.
inline constexpr char kCTGCheckLetters[] = "BCDEFGHJKLMNPQRTWXY";

// "CTG", the sequence number in two digits and the check letter picked by the remainder after
// division by 19 of those two digits followed by the date as "ddmmyy". A sequence number outside
// 1 to 99 raises EQDPrescriptionSerialisationException.
std::string CTGAnnotation(std::int32_t sequenceNumber, TDateTime prescriptionDate);

}  // namespace halyard
