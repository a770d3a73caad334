// The PIT conversion of a batch of 10,000 typical results (bench/HL7BenchMessages.h, no
// cumulative specification) beside, in the same run, the reads it cannot avoid on the same text:
// the result reader's load, each message selected and every OBX of it read (value, units, range,
// flag and identifier).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSmoke.h"
#include "HL7BenchMessages.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7client/handlers/DORUProcess.h"
#include "pit/HL72PIT.h"
#include "support/PITFramework.h"

namespace halyard {
namespace {

constexpr int kBatchMessages = 10000;

const std::string& BenchBatch() {
  static const std::string batch = Batch(kBatchMessages);
  return batch;
}

void StartPITBenchFramework() {
  static const bool started = [] {
    StartPITFramework();
    return true;
  }();
  (void)started;
}

void BM_ConvertHL72PIT_Batch(benchmark::State& state) {
  StartPITBenchFramework();
  const std::string& batch = BenchBatch();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string fileName;
    const std::string listing =
        MakeRef<THL72PIT>("Quandrel", -1)->ConvertHL72PIT(batch, fileName, nullptr);
    bytes = listing.size();
    benchmark::DoNotOptimize(listing.data());
  }
  state.counters["listing_bytes"] = static_cast<double>(bytes);
  state.counters["messages"] = kBatchMessages;
}

// The reference: what every conversion reads of the batch.
void BM_ReadsAlone_Batch(benchmark::State& state) {
  StartPITBenchFramework();
  const std::string& batch = BenchBatch();
  std::size_t read = 0;
  for (auto _ : state) {
    TRef<TdmORUProcess> reader = MakeRef<TdmORUProcess>();
    reader->LoadMessage(batch);
    read = 0;
    const std::int32_t count = reader->Count();
    for (std::int32_t index = 0; index < count; ++index) {
      reader->GetORU_Message(index);
      const std::int32_t observations = reader->GetOBXCount();
      for (std::int32_t obx = 0; obx < observations; ++obx) {
        reader->SetOBXIndex(obx);
        const TRef<IOBX> segment = reader->GetOBX();
        const TRef<IHL7SimpleTypes> value =
            Supports<IHL7SimpleTypes>(segment->GetObservation_Value(0));
        read += value ? value->GetSimpleTypeValue(false).size() : 0;
        read += segment->GetUnits()->GetIdentifier().size();
        read += segment->GetReferences_Range().size();
        read += segment->GetAbnormal_Flags_Count();
        read += segment->GetObservation_Identifier()->GetText().size();
      }
    }
    benchmark::DoNotOptimize(read);
  }
  state.counters["messages"] = kBatchMessages;
}

BENCHMARK(BM_ConvertHL72PIT_Batch)->Unit(benchmark::kMillisecond)->Iterations(FigureIterations(3));
BENCHMARK(BM_ReadsAlone_Batch)->Unit(benchmark::kMillisecond)->Iterations(FigureIterations(3));

}  // namespace
}  // namespace halyard
