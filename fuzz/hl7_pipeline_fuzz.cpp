// Fuzzed ER7 texts and batches through the server's execution pipeline with a trivial processor
// for ORU^R01 and ADT^A08: the execution either raises from its outer steps or gives a reply
// with one MSA per received message.
#include <string>

#include "FuzzSupport.h"
#include "core/Exception.h"
#include "hl7/RegisterHL7.h"
#include "hl7server/HL7PipelineWorld.h"
#include "hl7server/RegisterHL7Server.h"

using namespace halyard;

namespace {

TPipelineWorld* gPipeline = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Registrations come before the framework starts, as in the program.
  RegisterHL7();
  RegisterHL7Server();
  StartPipelineFramework();
  RegisterFixedProcessor("THL7ORU_R01", "ORU", "R01");
  RegisterFixedProcessor("THL7ADT_A08", "ADT", "A08");
  gPipeline = new TPipelineWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TPipelineWorld& pipeline = *gPipeline;
  bool loaded = false;
  fuzz::Guarded([&] {
    pipeline.Input.LoadFromString(text);
    loaded = true;
  });
  if (!loaded) return 0;
  try {
    pipeline.DoIt.StartBatchTimer();
    pipeline.DoIt.ExecuteSynch(text.rfind("FHS", 0) == 0);
  } catch (const Exception&) {
    return 0;
  }
  THL7MsgTranslator& input = pipeline.Input.HL7Decoder();
  input.SetIndividualMessages(false);
  const std::int32_t messages = input.MessageCount();
  THL7MsgTranslator& output = pipeline.Output.HL7Decoder();
  std::int32_t acknowledgements = 0;
  for (std::int32_t index = 0; index < output.GetCount(); ++index)
    if (output.GetSegmentName(index) == "MSA") ++acknowledgements;
  if (acknowledgements != messages) __builtin_trap();
  if (messages > 0 && !pipeline.DoIt.ProduceHL7Response()) __builtin_trap();
  return 0;
}
