// Identifier validators on outside text: none raises, an identifier the lenient rule accepts
// expands to one the strict rule accepts, and the classifier agrees with its verdicts.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "collections/HDValue.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/types/Luhn.h"
#include "util/ebBase32.h"
#include "util/ebError.h"

using namespace halyard;

// Cuts three short texts and a flag off the input, then gives all the remaining bytes as one text
// to each validator in turn. The calls whose result is dropped only have to return: no guard
// catches here, so an exception ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string ns = input.ConsumeRandomLengthString(64);
  const std::string uid = input.ConsumeRandomLengthString(128);
  const std::string uidType = input.ConsumeRandomLengthString(8);
  const bool flag = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();

  int sum = 0;
  LuhnSum(text, flag, sum);
  IsValidIHI(text);
  IsValidHPII(text);
  IsValidHPIO(text);
  IsValidHPIIAtHPIO(text);
  IsValidHPIOOID(text);
  IsValidMedicareNumber(text);
  IsValidProviderNumber(text);
  IsValidDVANumber(text);
  IsValidAHPRANumber(text);
  IsValidNZHPIOrgOrFacility(text);
  IsValidNZHPICPN(text);
  IsValidNZCPNAtFacility(text);
  IsValidGUIDText(text);
  IsValidOID(text);
  IsValidDNSName(text);
  IsProviderNumberOrQuandrelID(text);
  // The expansion is tried only on a text the lenient form (true) accepted; the strict form
  // (false) must then take the result.
  if (IsValidQuandrelID(text, true) && !IsValidQuandrelID(ExpandQuandrelID(text), false))
    __builtin_trap();
  std::uint8_t kind = 0;
  const bool provider = ClassifyProviderIdentifier(text, kind);
  if (provider != IsProviderIdentifier(text)) __builtin_trap();
  for (int type = 0; type < kEnumCount<TCXType>; ++type) {
    // Fresh for each type, so a message left by an earlier refusal cannot hide a refusal that
    // gives none.
    std::string message;
    if (!ValidateCXTypeIdentifier(static_cast<TCXType>(type), text, message) && message.empty())
      __builtin_trap();
  }
  TebErrorList errors;
  ValidateDateOfBirth(text, &errors, flag);
  std::string message;
  ValidateHD(MakeRef<TDefaultHD>(ns, uid, uidType), message);
  // The copy reads 16 bytes, so shorter texts skip it. At 5 bits a character, 128 bits fill 25
  // characters and leave 3 bits for a 26th.
  if (text.size() >= 16) {
    TGUID guid;
    std::memcpy(&guid, text.data(), 16);
    if (GUIDToBase32ID(guid).size() != 26) __builtin_trap();
  }
  return 0;
}
