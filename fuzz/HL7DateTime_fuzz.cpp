// HL7 dates and times read from outside text: the TS reader in every zone mode, the validator,
// display through a fuzzed format, the part routines, arithmetic, ISO 8601 and date-entry
// completion. The validator and the "Safe" display never raise, and a TS the validator accepts
// reads as a date.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "hl7/types/HL7DateTime.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The display separator and formats come from the global settings.
  TTestServices services;
  TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
  storage->Set("HTML", "DateSeparator", "/");
  storage->Set("HTML", "SHOW_TIMEZONE", "1");
  services.GlobalStorage = storage;
  RegisterHL7DateTime();
  StartTestFramework(services);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int amount = input.ConsumeIntegral<int>();
  const bool withTime = input.ConsumeBool();
  const std::string format = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const bool valid = IsValidHL7TS(text);
  for (int mode = 0; mode <= 2; ++mode) {
    bool raised = true;
    TDateTime value = kHL7NullDate;
    fuzz::Guarded([&] {
      value = HL7TSToDateTime(text, mode);
      raised = false;
    });
    if (valid && !text.empty() && (raised || value == kHL7NullDate)) __builtin_trap();
  }
  IsParsableHL7TS(text);
  HL7TSToDateTimeDef(text, 0);
  HL7DTToDateTime(text);
  HL7TMToTime(text);
  HL7TMToSeconds(text);
  HL7TSToISO8601(text);
  TruncateHL7TS(text, amount % 9);
  AddLocalTimeZone(text);
  RemoveTrailingHL7TimeZone(text);
  TrailingHL7TimeZone(text);
  HL7TSTimePart(text);
  HL7TSToDateText(text);
  FormatHL7TSSafe(text, format);
  CompleteDateEntry(text, withTime);

  TTSRec record;
  fuzz::Guarded([&] { DecodeHL7TS(text, record); });
  fuzz::Guarded([&] { SplitDateFormat(format); });
  fuzz::Guarded([&] { FormatHL7Date(text, format); });
  fuzz::Guarded([&] { FormatHL7TM(text, format); });
  fuzz::Guarded([&] { HL7TMToDurationText(text); });
  fuzz::Guarded([&] { IncHL7TSDays(text, amount); });
  fuzz::Guarded([&] { IncHL7TSMonths(text, amount); });
  fuzz::Guarded([&] { IncHL7DTDays(text, amount % 100000); });
  fuzz::Guarded([&] { DayMonthYearToHL7Date(text); });
  fuzz::Guarded([&] { HL7TSIsBefore(text, format); });
  fuzz::Guarded([&] { HL7DTFromParts(amount % 12000, (amount >> 8) % 14, (amount >> 16) % 33); });
  return 0;
}
