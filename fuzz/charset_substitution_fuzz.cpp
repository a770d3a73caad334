// Fuzzed ER7 through the character-set substitution, alone or after a decorator that edits the
// message first, whole and single-message, reading its blocks 16 or 32 bytes at a time: the
// reply (or the exception raised) is the one the substitution worked out over each message's
// text as a whole and parsed again gives.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "hl7/RegisterHL7.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/FormattedTextDecorators.h"
#include "hl7/HL7RegistrarFake.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/WholeTextSubstitution.h"

using namespace halyard;

namespace {

// Decorators that leave segments edited (trees and edited lines) for the substitution to read.
const char* const kBefore[] = {"", "TLineWrapFTFields", "TSetMSHIDToQuandrel", "TConvertAnd"};
// The MSH-18 a header put in front of the input names, or no header.
const char* const kCharsets[] = {nullptr, "", "ASCII", "8859/1", "Windows-1252", "UNICODE UTF-8"};

// The reply of the chain, or the text of the exception it raised.
std::string Reply(const std::vector<std::string>& chain, const std::string& text, bool single) {
  try {
    std::vector<std::string> names = chain;
    return TDecoratedMessage::CreateFromMessagewithDecorators(&names, text)->HL7Response(single);
  } catch (const Exception& e) {
    return std::string("raised: ") + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  RegisterModifiers();
  RegisterDecoratorClass<TWholeTextSubstitution>("TWholeTextSubstitution");
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeGlobalStorage>();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  // A log that keeps nothing: the runs' lines would pile up over the session.
  services.Log = MakeRef<TLinesLog>(llNone);
  StartTestFramework(services);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string before = kBefore[input.ConsumeIntegralInRange<int>(0, 3)];
  const char* charset = kCharsets[input.ConsumeIntegralInRange<int>(0, 5)];
  const bool single = input.ConsumeBool();
  // The block scan 32 bytes at a time (where the processor has the instructions) or 16.
  SetSubstitutionWideBlocks(input.ConsumeBool());
  std::string text = input.ConsumeRemainingBytesAsString();
  if (charset)
    text = std::string("MSH|^~\\&|Lab|Fac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1||||||") +
           charset + "\r" + text;
  std::vector<std::string> lines;
  std::vector<std::string> whole;
  if (!before.empty()) {
    lines.push_back(before);
    whole.push_back(before);
  }
  lines.push_back("TSubstituteCharactersIncompatibleWithMSH18Charset");
  whole.push_back("TWholeTextSubstitution");
  if (Reply(lines, text, single) != Reply(whole, text, single)) __builtin_trap();
  return 0;
}
