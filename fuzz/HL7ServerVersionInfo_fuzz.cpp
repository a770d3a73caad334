// Server version values on outside universal identifiers: every text gives a value or the
// default, and a value found lies inside the identifier's brace block. The same text as a
// provider identifier: the fix-ups give a result for anything, a valid number in eight characters.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "collections/HDValue.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7ServerVersionInfo.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string name = fuzz::TakeText(input, 16);
  const std::string universalID = input.ConsumeRemainingBytesAsString();
  const std::string defaultValue = "\x01no value";
  const std::string value =
      GetServerVersionInfoValue(MakeRef<TDefaultHD>("NS", universalID, "L"), name, defaultValue);
  if (value != defaultValue) {
    const std::size_t open = universalID.find('{');
    if (open == std::string::npos || universalID.back() != '}') __builtin_trap();
    if (universalID.find(value, open) == std::string::npos) __builtin_trap();
  }

  bool valid = false;
  const std::string number = FixProviderNumber(universalID, valid, name.empty());
  if (valid && number.size() != 8) __builtin_trap();
  FixProviderID(universalID);
  return 0;
}
