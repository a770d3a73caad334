// The server's execution pipeline: a batch of 1,000 ORU^R01 messages through ExecuteSynch with a
// trivial processor (each message mapped, answered with MSH and MSA, its action run between the
// transaction signals, its security-log record written), beside the reference of loading the
// same batch into the input container alone. Both report messages per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "HL7BenchMessages.h"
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

namespace halyard {
namespace {

constexpr int kMessages = 1000;

class TBenchProcessor : public THL7ProcessorBase {
 public:
  using THL7ProcessorBase::THL7ProcessorBase;

 protected:
  std::string ProcessorMessageType() override { return "ORU"; }
  std::string ProcessorTriggerEvent() override { return "R01"; }
  void ServerAction() override {}
};

// Writes nothing: the figures are the pipeline's, not a sink's.
class TSilentLog : public TebConsoleLog {
 public:
  TSilentLog() : TebConsoleLog(0) {}

 protected:
  void WriteLine(int, const std::string&) override {}
};

struct TPipelineWorld {
  std::string Text;
  std::unique_ptr<THL7ComboBase> Input;
  std::unique_ptr<THL7ComboBase> Output;
  std::unique_ptr<THL7Map> Map;
  std::unique_ptr<TSigServer> Signals;
  std::unique_ptr<TebServerError> Errors;
  std::unique_ptr<THL7Security> Security;
  std::unique_ptr<THL7ParamObj> Params;
  std::unique_ptr<THL7DoIt> DoIt;

  TPipelineWorld() {
    char folder[] = "/tmp/halyard-pipeline-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    // Registrations come before the framework starts, as in the program.
    RegisterHL7();
    RegisterHL7Server();
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = MakeRef<TFakeStorage>();
    services.Log = MakeRef<TSilentLog>();
    services.BaseDirectory = std::string(folder) + "/";
    StartTestFramework(services);
    RegisterHL7ProcessorClass<TBenchProcessor>("THL7ORU_R01");
    Text = Batch(kMessages);
    Input = std::make_unique<THL7ComboBase>();
    Output = std::make_unique<THL7ComboBase>();
    Map = std::make_unique<THL7Map>();
    TStringList lines;
    lines.SetText(MessageMapResource());
    Map->SetAllTemplates(lines);
    Signals = std::make_unique<TSigServer>();
    Errors = std::make_unique<TebServerError>();
    Security = THL7Security::CreateForRootUser();
    Params = std::make_unique<THL7ParamObj>();
    Params->SetHL7ErrorHandler(Errors.get());
    Params->SetHL7SignalServerComp(Signals.get());
    Params->SetSecurity(Security.get());
    DoIt = std::make_unique<THL7DoIt>();
    DoIt->SetInTranslator(&Input->HL7Decoder());
    DoIt->SetOutTranslator(&Output->HL7Decoder());
    DoIt->SetHL7Map(Map.get());
    DoIt->SetParameterObject(Params.get());
    DoIt->SetOutHL7Message(&Output->HL7Message());
  }
};

TPipelineWorld& World() {
  static TPipelineWorld world;
  return world;
}

void BM_PipelineBatchOfOru(benchmark::State& state) {
  TPipelineWorld& world = World();
  for (auto _ : state) {
    world.Input->LoadFromString(world.Text);
    world.DoIt->StartBatchTimer();
    world.DoIt->ExecuteSynch(true);
    benchmark::DoNotOptimize(world.Output->HL7Decoder().GetCount());
  }
  if (world.Output->HL7Decoder().MessageCount() != kMessages) state.SkipWithError("short reply");
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetLabel("messages");
}
BENCHMARK(BM_PipelineBatchOfOru)->Unit(benchmark::kMillisecond);

// Reference: the same batch loaded into the input container, the first step of every execution.
void BM_PipelineReferenceLoadOnly(benchmark::State& state) {
  TPipelineWorld& world = World();
  for (auto _ : state) {
    world.Input->LoadFromString(world.Text);
    benchmark::DoNotOptimize(world.Input->HL7Decoder().MessageCount());
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetLabel("messages");
}
BENCHMARK(BM_PipelineReferenceLoadOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
