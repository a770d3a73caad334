// Fuzzed ER7 order messages through EnsureArchetypeOBXGroup twice: no crash, and the second run
// leaves the message as the first left it.
#include <array>
#include <string>

#include "FuzzSupport.h"
#include "archetype/ArchetypeOBXGroups.h"
#include "archetype/RegisterArchetype.h"
#include "hl7/model/HL7ComboBase.h"

using namespace halyard;

namespace {

const TArchetypeDefinition kFuzzGroupDefinition{"CEN-OrderHubConsent.v1", "Order Hub Consent"};
const std::array<TArchetypeItemDefinition, 3> kFuzzGroupItems = {{
    {"1", "c1", "One", "SCT", "CE"},
    {"2", "c2", "Two", "SCT", "ST"},
    {"4", "c4", "Four", "SCT", "CE"},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterArchetype(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  THL7ComboBase combo;
  try {
    combo.LoadFromString(text);
  } catch (const Exception&) {
    return 0;
  }
  std::string once;
  try {
    EnsureArchetypeOBXGroup(combo, kFuzzGroupDefinition, kFuzzGroupItems);
    once = combo.AsString();
    EnsureArchetypeOBXGroup(combo, kFuzzGroupDefinition, kFuzzGroupItems);
  } catch (const Exception&) {
    return 0;
  }
  if (combo.AsString() != once) __builtin_trap();
  return 0;
}
