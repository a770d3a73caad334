// The result-message handler over a batch of 1,000 results: every message selected, every
// patient, order and observation walked through the cursors and each OBX's identifier read;
// beside it the translator's own read of the same OBX segments (each message selected, its
// segments scanned by name), and the selection alone (each message's structure read).
#include <benchmark/benchmark.h>

#include <string>

#include "HL7BenchMessages.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/handlers/DORXHandler.h"

namespace halyard {
namespace {

std::size_t IdentifierBytes(const TRef<IOBX>& obx) {
  return obx->GetObservation_Identifier()->GetIdentifier().size();
}

void BM_ORXAccessWalkEveryOBX(benchmark::State& state) {
  RegisterHL7();
  const std::string text = Batch(static_cast<int>(state.range(0)));
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  handler->ProcessMessage(text);
  std::int64_t observations = 0;
  for (auto _ : state) {
    std::size_t bytes = 0;
    const std::int32_t messages = handler->MessageCount();
    for (std::int32_t message = 0; message < messages; ++message) {
      handler->SetMessageIndex(message);
      for (std::int32_t pid = 0; pid < handler->GetPIDCount(); ++pid) {
        handler->SetPIDIndex(pid);
        for (std::int32_t obr = 0; obr < handler->GetOBRCount(); ++obr) {
          handler->SetOBRIndex(obr);
          const std::int32_t count = handler->GetOBXCount();
          for (std::int32_t obx = 0; obx < count; ++obx) {
            handler->SetOBXIndex(obx);
            bytes += IdentifierBytes(handler->GetOBX());
            ++observations;
          }
        }
      }
    }
    // The next round starts at message 0, so every selection reads its message's structure.
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["obx/s"] =
      benchmark::Counter(static_cast<double>(observations), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ORXAccessWalkEveryOBX)->Arg(1000)->Unit(benchmark::kMillisecond);

// The reference: the same OBX read straight from the translator, message by message.
void BM_TranslatorReadEveryOBX(benchmark::State& state) {
  RegisterHL7();
  const std::string text = Batch(static_cast<int>(state.range(0)));
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  handler->ProcessMessage(text);
  THL7MsgTranslator& translator = handler->HL7MsgTranslator();
  std::int64_t observations = 0;
  for (auto _ : state) {
    std::size_t bytes = 0;
    const std::int32_t messages = translator.MessageCount();
    for (std::int32_t message = 0; message < messages; ++message) {
      translator.SetMessageIndex(message);
      std::int32_t count = 0;
      const std::string* names = translator.SegmentNames(count);
      for (std::int32_t index = 0; index < count; ++index) {
        if (names[index] != "OBX") continue;
        bytes += IdentifierBytes(Supports<IOBX>(translator.GetSegment(index)));
        ++observations;
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["obx/s"] =
      benchmark::Counter(static_cast<double>(observations), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TranslatorReadEveryOBX)->Arg(1000)->Unit(benchmark::kMillisecond);

// The selection alone: each message's structure read, nothing else.
void BM_ORXAccessSelectEveryMessage(benchmark::State& state) {
  RegisterHL7();
  const std::string text = Batch(static_cast<int>(state.range(0)));
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  handler->ProcessMessage(text);
  for (auto _ : state) {
    const std::int32_t messages = handler->MessageCount();
    for (std::int32_t message = 0; message < messages; ++message) handler->SetMessageIndex(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ORXAccessSelectEveryMessage)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
