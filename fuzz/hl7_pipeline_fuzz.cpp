// Fuzzed ER7 texts and batches through the server's execution pipeline with a trivial processor
// for ORU^R01 and ADT^A08: the execution either raises from its outer steps or gives a reply
// with one MSA per received message.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/Exception.h"
#include "core/ebLogBase.h"
#include "core/ebSubNotify.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7db/ebErrorBase.h"
#include "hl7server/HL7Message.h"
#include "hl7server/HL7ParamObj.h"
#include "hl7server/HL7ProcessorBase.h"
#include "hl7server/RegisterHL7Server.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

class TTrivialProcessor : public THL7ProcessorBase {
 public:
  TTrivialProcessor(THL7DoIt* doIt, std::string type, std::string trigger)
      : THL7ProcessorBase(doIt), FType(std::move(type)), FTrigger(std::move(trigger)) {}

 protected:
  std::string ProcessorMessageType() override { return FType; }
  std::string ProcessorTriggerEvent() override { return FTrigger; }
  void ServerAction() override {}

 private:
  std::string FType;
  std::string FTrigger;
};

struct TPipeline {
  THL7ComboBase Input;
  THL7ComboBase Output;
  THL7Map Map;
  TSigServer Signals;
  TebServerError Errors;
  std::unique_ptr<THL7Security> Security = THL7Security::CreateForRootUser();
  THL7ParamObj Params;
  THL7DoIt DoIt;

  TPipeline() {
    TStringList lines;
    lines.SetText(MessageMapResource());
    Map.SetAllTemplates(lines);
    Params.SetHL7ErrorHandler(&Errors);
    Params.SetHL7SignalServerComp(&Signals);
    Params.SetSecurity(Security.get());
    DoIt.SetInTranslator(&Input.HL7Decoder());
    DoIt.SetOutTranslator(&Output.HL7Decoder());
    DoIt.SetHL7Map(&Map);
    DoIt.SetParameterObject(&Params);
    DoIt.SetOutHL7Message(&Output.HL7Message());
  }
};

// Keeps nothing: a long run must not fill memory or the terminal with the pipeline's records.
class TQuietLog : public TebConsoleLog {
 public:
  TQuietLog() : TebConsoleLog(0) {}

 protected:
  void WriteLine(int, const std::string&) override {}
};

TPipeline* gPipeline = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/hl7_pipeline_fuzz_XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  // Registrations come before the framework starts, as in the program.
  RegisterHL7();
  RegisterHL7Server();
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.Log = MakeRef<TQuietLog>();
  services.BaseDirectory = std::string(folder) + "/";
  StartTestFramework(services);
  RegisterHL7ProcessorClass("THL7ORU_R01", [](THL7DoIt* doIt) {
    return TRef<IProcessHL7>(MakeRef<TTrivialProcessor>(doIt, "ORU", "R01"));
  });
  RegisterHL7ProcessorClass("THL7ADT_A08", [](THL7DoIt* doIt) {
    return TRef<IProcessHL7>(MakeRef<TTrivialProcessor>(doIt, "ADT", "A08"));
  });
  gPipeline = new TPipeline();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TPipeline& pipeline = *gPipeline;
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
