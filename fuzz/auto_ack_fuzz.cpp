// Fuzzed deliveries through the acknowledgements made for routes that give none: any kind, the
// reflected sender on or off, any error text. Only the program's exceptions may come out, and a
// result that is not empty must load again as HL7 and hold one MSA per MSH.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "RoutingFuzzSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "routing/DORUPusher.h"

using namespace halyard;

namespace {

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartRoutingFuzzFramework();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto kind = static_cast<TACKType>(input.ConsumeIntegralInRange<int>(0, 2));
  const bool reflect = input.ConsumeBool();
  const std::string error = fuzz::TakeText(input, 64);
  const std::string date = fuzz::TakeText(input, 24);
  const std::string message = input.ConsumeRemainingBytesAsString();
  std::string ack;
  fuzz::Guarded([&] {
    TdmORUPusher pusher;
    pusher.SetReflectReceiverAsSender(reflect);
    pusher.Generate_ACK(message, date, ack, kind, error);
  });
  if (ack.empty()) return 0;
  if (Count("\r" + ack, "\rMSA|") != Count("\r" + ack, "\rMSH|")) {
    std::fprintf(stderr, "MSH and MSA do not pair:\n%s\n", ack.c_str());
    std::abort();
  }
  try {
    THL7ComboBase again;
    again.LoadFromString(ack);
  } catch (const Exception& e) {
    std::fprintf(stderr, "the acknowledgement does not load: %s\n%s\n", e.Message().c_str(),
                 ack.c_str());
    std::abort();
  }
  return 0;
}
