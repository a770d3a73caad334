// The server's execution pipeline: a batch of 1,000 ORU^R01 messages through ExecuteSynch with a
// trivial processor (each message mapped, answered with MSH and MSA, its action run between the
// transaction signals, its security-log record written), beside the reference of loading the
// same batch into the input container alone. Both report messages per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "HL7BenchMessages.h"
#include "hl7/RegisterHL7.h"
#include "hl7server/HL7PipelineWorld.h"
#include "hl7server/RegisterHL7Server.h"

namespace halyard {
namespace {

constexpr int kMessages = 1000;

struct TBenchWorld {
  std::string Text = Batch(kMessages);
  std::unique_ptr<TPipelineWorld> Pipeline;

  TBenchWorld() {
    // Registrations come before the framework starts, as in the program.
    RegisterHL7();
    RegisterHL7Server();
    StartPipelineFramework("halyard-pipeline-bench");
    RegisterFixedProcessor("THL7ORU_R01", "ORU", "R01");
    Pipeline = std::make_unique<TPipelineWorld>();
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

}  // namespace
}  // namespace halyard
