// A fuzzed ER7 text loaded into the result-message handler, every count and read walked over
// every cursor of every message. Only the program's exceptions may come out, and a read within
// the counts must find its segment.
#include <string>

#include "HandlerFuzzSupport.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7client/DORXHandler.h"

using namespace halyard;

namespace {

using fuzz::Bounded;

void WalkMessage(TdmORXHandler& handler) {
  for (std::int32_t pid = 0; pid < Bounded(handler.GetPIDCount()); ++pid) {
    handler.SetPIDIndex(pid);
    if (!handler.GetPID()) __builtin_trap();
    handler.GetPV1();
    handler.GetPV2();
    handler.GetPV1Count();
    handler.GetPV2Count();
    for (std::int32_t obr = 0; obr < Bounded(handler.GetOBRCount()); ++obr) {
      handler.SetOBRIndex(obr);
      if (!handler.GetOBR()) __builtin_trap();
      handler.GetORC();
      handler.GetORCCount();
      for (std::int32_t note = 0; note < Bounded(handler.GetOBR_NTECount()); ++note)
        if (!handler.GetOBR_NTE(note)) __builtin_trap();
      for (std::int32_t obx = 0; obx < Bounded(handler.GetOBXCount()); ++obx) {
        handler.SetOBXIndex(obx);
        if (!handler.GetOBX()) __builtin_trap();
        for (std::int32_t note = 0; note < Bounded(handler.GetOBX_NTECount()); ++note)
          if (!handler.GetOBX_NTE(note)) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The handler loads even a text it finds in error, so the whole-text reads run first.
  static bool started = (fuzz::StartSecurityFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRemainingBytesAsString();
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  fuzz::Guarded([&] { handler->ProcessMessage(text); });
  fuzz::Guarded([&] { handler->GetMessageID(); });
  fuzz::Guarded([&] { handler->FHS(); });
  const std::int32_t messages = Bounded(handler->MessageCount());
  for (std::int32_t message = 0; message < messages; ++message)
    fuzz::Guarded([&] {
      handler->SetMessageIndex(message);
      WalkMessage(*handler);
    });
  return 0;
}
