// Fuzzed ER7 order messages through EnsureArchetypeOBXGroup twice: no crash, and the second run
// leaves the message as the first left it.
#include <string>

#include "ArchetypeGroupFuzzSupport.h"
#include "FuzzSupport.h"
#include "archetype/RegisterArchetype.h"
#include "hl7/model/HL7ComboBase.h"

using namespace halyard;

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
  fuzz::EnsureGroupTwiceUnchanged(combo);
  return 0;
}
