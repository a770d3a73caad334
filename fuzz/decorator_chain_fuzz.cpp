// Fuzzed ER7 through chains of the three header decorators, whole and single-message: only the
// program's exceptions; a single-message reply is one message; a reply whose outermost change is
// the Quandrel facility carries it in the first MSH-4.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "hl7/RegisterHL7.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"

using namespace halyard;

namespace {

const char* const kHeaderDecorators[] = {"TRemoveBatchNumbers", "TSetMSHIDToQuandrel",
                                         "TSetMSHSendingFacilityToOBRValue"};

// The fourth field of the reply's first segment, split at its own field separator.
std::string FirstFacility(const std::string& reply) {
  if (reply.size() < 4) return {};
  const char separator = reply[3];
  std::size_t start = 0;
  for (int field = 0; field < 3; ++field) {
    start = reply.find(separator, start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t end = reply.find_first_of(std::string(1, separator) + "\r", start);
  return reply.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The container reads and writes every line with the standard separators whatever MSH-2 says
// (it does not read delimiters from the header), so the facility is checked where the header
// names those too; a header naming others is written with the standard ones all the same.
bool StandardSeparators(const std::string& reply) { return reply.compare(3, 5, "|^~\\&") == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  RegisterModifiers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> chain;
  const int length = input.ConsumeIntegralInRange<int>(0, 4);
  for (int index = 0; index < length; ++index)
    chain.push_back(kHeaderDecorators[input.ConsumeIntegralInRange<int>(0, 2)]);
  const bool singleMessageOnly = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] {
    TRef<TDecoratedMessage> decorated =
        TDecoratedMessage::CreateFromMessagewithDecorators(&chain, text);
    const std::string reply = decorated->HL7Response(singleMessageOnly);
    if (decorated->HL7Response(singleMessageOnly) != reply) __builtin_trap();
    if (singleMessageOnly && reply.compare(0, 3, "MSH") != 0) __builtin_trap();
    if (singleMessageOnly && !chain.empty() && chain.front() == "TSetMSHIDToQuandrel" &&
        StandardSeparators(reply)) {
      if (FirstFacility(reply) != "Quandrel^Quandrel^L") __builtin_trap();
    }
  });
  return 0;
}
