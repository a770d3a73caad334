// The archetype group the OBX-group fuzz targets write, and the property they share: a second
// EnsureArchetypeOBXGroup run leaves the message as the first left it.
#pragma once

#include <array>
#include <string>

#include "archetype/ArchetypeOBXGroups.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard::fuzz {

inline const TArchetypeDefinition kFuzzGroupDefinition{"CEN-OrderHubConsent.v1",
                                                       "Order Hub Consent"};
inline const std::array<TArchetypeItemDefinition, 3> kFuzzGroupItems = {{
    {"1", "c1", "One", "SCT", "CE"},
    {"2", "c2", "Two", "SCT", "ST"},
    {"4", "c4", "Four", "SCT", "CE"},
}};

// Runs EnsureArchetypeOBXGroup twice and traps when the second run changed the message. False
// when a run raised (the message may then be half written).
inline bool EnsureGroupTwiceUnchanged(THL7ComboBase& combo) {
  std::string once;
  try {
    EnsureArchetypeOBXGroup(combo, kFuzzGroupDefinition, kFuzzGroupItems);
    once = combo.AsString();
    EnsureArchetypeOBXGroup(combo, kFuzzGroupDefinition, kFuzzGroupItems);
  } catch (const Exception&) {
    return false;
  }
  if (combo.AsString() != once) __builtin_trap();
  return true;
}

}  // namespace halyard::fuzz
