// Loading a 5 MB Base64 PDF from OBX-5 of a parsed message through the encapsulated-data type,
// beside two references over the same Base64 text: util/ebBase64 decoding it directly into a new
// byte array, and a memcpy of the text. The counter large_allocs_per_load counts allocations of
// 1 MB or more made by each load.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "util/ebBase64.h"

namespace {
std::atomic<long> gLargeAllocations{0};
constexpr std::size_t kLargeAllocation = 1 << 20;
}  // namespace

// Counts the large allocations of the whole program; everything else passes through.
void* operator new(std::size_t size) {
  if (size >= kLargeAllocation) gLargeAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// The blocks come from malloc above: free is their match, which GCC cannot see through the
// replaced operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace halyard {
namespace {

constexpr std::size_t kDocumentBytes = 5u << 20;

// A PDF-like document of 5 MB of random bytes, as Base64.
const std::string& PayloadText() {
  static const std::string text = [] {
    std::vector<std::uint8_t> document(kDocumentBytes);
    std::mt19937 random(5);
    for (auto& byte : document) byte = static_cast<std::uint8_t>(random());
    std::memcpy(document.data(), "%PDF-1.4\n", 9);
    return Base64EncodeBytes(document);
  }();
  return text;
}

TRef<THL7_Message> PayloadMessage() {
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(
      "MSH|^~\\&|PATHLAB|PATHLAB|HALYARD|CLINIC|20240601120000+1000||ORU^R01|1|P|2.3.1\r"
      "PID|1||123^^^PATHLAB^MR||CITIZEN^JANE\r"
      "OBR|1||456^PATHLAB|11502-2^Report^LN\r"
      "OBX|1|ED|PDF^Report^L||^application^pdf^Base64^" +
      PayloadText() + "||||||F\r");
  return message;
}

// Times `load` (which decodes the ED in OBX-5 and returns the decoded size) and counts its large
// allocations.
template <class Load>
void RunLoad(benchmark::State& state, Load&& load) {
  auto message = PayloadMessage();
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7OBX", TRef<IHL7Message>(message));
  segment->SetSegmentIndex(message->GetSegmentCount() - 1);
  THL7ED document(segment.get());
  document.SetFieldNumber(5);
  long allocations = 0;
  for (auto _ : state) {
    const long before = gLargeAllocations.load();
    const std::size_t size = load(document);
    allocations += gLargeAllocations.load() - before;
    if (size != kDocumentBytes) state.SkipWithError("wrong size");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PayloadText().size()));
  state.counters["large_allocs_per_load"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_EDLoadDataStream(benchmark::State& state) {
  RunLoad(state, [](THL7ED& document) {
    TMemoryStream stream;
    document.LoadDataStream(stream);
    benchmark::DoNotOptimize(stream.Memory());
    return static_cast<std::size_t>(stream.Size());
  });
}
BENCHMARK(BM_EDLoadDataStream)->Unit(benchmark::kMillisecond);

void BM_EDLoadDataTBytes(benchmark::State& state) {
  RunLoad(state, [](THL7ED& document) {
    std::vector<std::uint8_t> bytes = document.LoadDataTBytes();
    benchmark::DoNotOptimize(bytes.data());
    return bytes.size();
  });
}
BENCHMARK(BM_EDLoadDataTBytes)->Unit(benchmark::kMillisecond);

// Reference: the same Base64 text decoded by util/ebBase64 into a new byte array.
void BM_EDReferenceBase64Decode(benchmark::State& state) {
  const std::string& text = PayloadText();
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = Base64DecodeBytes(text);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EDReferenceBase64Decode)->Unit(benchmark::kMillisecond);

// Reference: a copy of the Base64 text into a new buffer.
void BM_EDReferenceMemcpy(benchmark::State& state) {
  const std::string& text = PayloadText();
  for (auto _ : state) {
    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EDReferenceMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
