// The server's execution pipeline: a batch of 1,000 ORU^R01 messages through ExecuteSynch with a
// trivial processor (each message mapped, answered with MSH and MSA, its action run between the
// transaction signals, its security-log record written), beside the reference of loading the
// same batch into the input container alone. Both report messages per second. And single ORU^R01
// messages through the processing module's root-level entry point (a module made, the message
// run and answered through a pass-through modifier, the module freed, per message), beside the
// same message through the pipeline alone.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "BenchFramework.h"
#include "HL7BenchMessages.h"
#include "hl7/RegisterHL7.h"
#include "hl7server/HL7DM.h"
#include "hl7server/HL7PipelineWorld.h"
#include "hl7server/RegisterHL7Server.h"

namespace halyard {
namespace {

constexpr int kMessages = 1000;

struct TBenchWorld {
  std::string Text = Batch(kMessages);
  std::string Single = Single1();
  std::unique_ptr<TPipelineWorld> Pipeline;

  TBenchWorld() {
    // Registrations come before the framework starts, as in the program: a framework an earlier
    // file started ends first.
    EndEarlierBenchFramework();
    RegisterHL7();
    RegisterHL7Server();
    StartPipelineFramework();
    RegisterFixedProcessor("THL7ORU_R01", "ORU", "R01");
    Pipeline = std::make_unique<TPipelineWorld>();
    SetMessageModifierFactory(MakeRef<TFakeModifierFactory>());
  }
  static std::string Single1() {
    std::mt19937 random(7);
    return TypicalORU(random, 10);
  }
};

TBenchWorld& World() {
  static TBenchWorld world;
  return world;
}

void BM_PipelineBatchOfOru(benchmark::State& state) {
  TBenchWorld& world = World();
  TPipelineWorld& pipeline = *world.Pipeline;
  for (auto _ : state) {
    pipeline.Input.LoadFromString(world.Text);
    pipeline.DoIt.StartBatchTimer();
    pipeline.DoIt.ExecuteSynch(true);
    benchmark::DoNotOptimize(pipeline.Output.HL7Decoder().GetCount());
  }
  if (pipeline.Output.HL7Decoder().MessageCount() != kMessages) state.SkipWithError("short reply");
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetLabel("messages");
}
BENCHMARK(BM_PipelineBatchOfOru)->Unit(benchmark::kMillisecond);

// Reference: the same batch loaded into the input container, the first step of every execution.
void BM_PipelineReferenceLoadOnly(benchmark::State& state) {
  TBenchWorld& world = World();
  TPipelineWorld& pipeline = *world.Pipeline;
  for (auto _ : state) {
    pipeline.Input.LoadFromString(world.Text);
    benchmark::DoNotOptimize(pipeline.Input.HL7Decoder().MessageCount());
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetLabel("messages");
}
BENCHMARK(BM_PipelineReferenceLoadOnly)->Unit(benchmark::kMillisecond);

// One message per call through the module's entry point, module made and freed each time.
void BM_ModuleRootLevelSingleOru(benchmark::State& state) {
  TBenchWorld& world = World();
  for (auto _ : state) {
    std::string reply = THL7Module::RootLevelProcessMessage(world.Single);
    if (reply.find("MSA|AA") == std::string::npos) state.SkipWithError("no acknowledgement");
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("messages");
}
BENCHMARK(BM_ModuleRootLevelSingleOru)->Unit(benchmark::kMicrosecond);

// Reference: the same message through the pipeline alone (loaded, executed, no module).
void BM_PipelineSingleOru(benchmark::State& state) {
  TBenchWorld& world = World();
  TPipelineWorld& pipeline = *world.Pipeline;
  for (auto _ : state) {
    pipeline.Input.LoadFromString(world.Single);
    pipeline.DoIt.StartBatchTimer();
    pipeline.DoIt.ExecuteSynch(false);
    benchmark::DoNotOptimize(pipeline.Output.HL7Decoder().GetCount());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("messages");
}
BENCHMARK(BM_PipelineSingleOru)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard
