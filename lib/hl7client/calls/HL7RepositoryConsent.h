// The patient's consent to the upload of an order's resulting document to the national health
// record repository, carried in an order as a group of archetype OBX segments: writing the group
// and finding a withdrawal in an order read back.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IMESSAGE_ORM;
class IOBX;
class THL7ComboBase;

inline constexpr const char* kConsentWithdrawnCode = "728311000168103";
inline constexpr const char* kHasEHealthRecord = "Patient has eHealth record";
inline constexpr const char* kHasNoEHealthRecord = "Patient does not have eHealth record";

// Appends the consent group to the end of the container's message: the "RP" OBX naming the
// archetype (sub-ID N, the counter's value, which is then advanced), the consent OBX (N.1), the
// record-ownership OBX (N.2) when `eHealthRecordState` is not empty, and the repository OBX (N.3);
// Set IDs count up from `firstSetID`. Returns the Set ID of the last OBX appended.
std::int32_t AddRepositoryConsentOBXs(THL7ComboBase& combo, std::int32_t& counter,
                                      bool consentWithdrawn, std::int32_t firstSetID,
                                      const std::string& eHealthRecordState);

// True for the consent OBX of the first group (sub-ID exactly "1.1") whose first value is the
// withdrawal code (any case).
bool IsConsentWithdrawnOBX(const TRef<IOBX>& obx);

// True when some order's OBX (under its OBR or RXO) satisfies IsConsentWithdrawnOBX; a group of
// neither kind is passed over. Every order is selected in turn, so the last one stays selected.
bool ORMHasRepositoryConsent(const TRef<IMESSAGE_ORM>& orm);

}  // namespace halyard
