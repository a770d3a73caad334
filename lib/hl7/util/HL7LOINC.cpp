// The index observations' LOINC codes.
#include "hl7/util/HL7LOINC.h"

#include <array>

#include "core/SysUtils.h"

namespace halyard {
namespace {

// Position n holds the code of index n + 1; index 40 and every index outside the list share the
// last one.
constexpr std::array<const char*, 40> kLOINCIndexCodes = {
    "8251-1",  "8262-8",  "8264-4",  "8265-1",  "8266-9",  "8267-7",  "8268-5",  "8269-3",
    "8270-1",  "8252-9",  "8253-7",  "8254-5",  "8255-2",  "8256-0",  "8257-8",  "8258-6",
    "8259-4",  "8260-2",  "8261-0",  "8263-6",  "15412-0", "15413-8", "15414-6", "15415-3",
    "15416-1", "15417-9", "15418-7", "15419-5", "15420-3", "15421-1", "15422-9", "15423-7",
    "15424-5", "15425-2", "15426-0", "15427-8", "15428-6", "15429-4", "15430-2", "15431-0"};

}  // namespace

std::string LOINCCodeByIndex(int index) {
  if (index < 1 || index >= static_cast<int>(kLOINCIndexCodes.size())) {
    return kLOINCIndexCodes.back();
  }
  return kLOINCIndexCodes[static_cast<std::size_t>(index - 1)];
}

bool IsLOINCIndexCode(const std::string& code) {
  int number = 0;
  if (!TryStrToInt(code.substr(0, code.find('-')), number)) return false;
  return (number >= 8251 && number <= 8270) || (number >= 15412 && number <= 15431);
}

}  // namespace halyard
