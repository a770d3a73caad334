// Data-type text conversions beside the memchr reference over the same text: one provider to
// text and back, a provider list of 100 round-tripped through its text, and a coded-element
// decoder given new text and read back.
#include <benchmark/benchmark.h>

#include <string>

#include "HL7BenchMessages.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

// Ten components, the eighth empty and the ninth split into three subcomponents, so a conversion
// meets both an empty part and a nested one.
constexpr const char* kProvider = "0471234A^DOCTOR^JOHN^A^JR^DR^MBBS^^AUSHICPR&1.2.36.1&ISO^L";

// Joins the repeats with '~' and puts none after the last: a count of 2 gives one '~', and 0 gives
// an empty string. The first entry begins 100000A^FAMILY0.
std::string Providers(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '~';
    text += std::to_string(100000 + i) + "A^FAMILY" + std::to_string(i) + "^GIVEN^^^DR^^^AUSHICPR";
  }
  return text;
}

// kProvider holds neither CR nor '|', so the count is 0 and both memchr passes run the full length
// of the text.
void BM_ReferenceScanProvider(benchmark::State& state) {
  const std::string text = kProvider;
  for (auto _ : state) benchmark::DoNotOptimize(CountCRAndPipe(text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceScanProvider);

void BM_TextToXCN(benchmark::State& state) {
  RegisterHL7();
  for (auto _ : state) benchmark::DoNotOptimize(TextToXCN(kProvider));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToXCN);

void BM_XCNToText(benchmark::State& state) {
  RegisterHL7();
  // Parsing and cloning happen once, before the loop, which leaves only the way back to text in
  // the timing.
  TRef<IHL7XCN> xcn = TDefaultXCN::CloneXCN(TextToXCN(kProvider));
  for (auto _ : state) benchmark::DoNotOptimize(XCNToText(xcn));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XCNToText);

// One converter serves all iterations and does both directions, so compare this with the sum of
// the two benchmarks above.
void BM_KeptConverterTextToXCNToText(benchmark::State& state) {
  RegisterHL7();
  TXCNToText converter;
  for (auto _ : state) benchmark::DoNotOptimize(converter.XCNToText(converter.TextToXCN(kProvider)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeptConverterTextToXCNToText);

void BM_ReferenceScanProviderList100(benchmark::State& state) {
  const std::string text = Providers(100);
  for (auto _ : state) benchmark::DoNotOptimize(CountCRAndPipe(text));
  // Uses the same text and byte count as the list round trip below, so their bytes per second
  // compare directly.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReferenceScanProviderList100)->Unit(benchmark::kMicrosecond);

void BM_DefaultXCNListRoundTrip100(benchmark::State& state) {
  RegisterHL7();
  const std::string text = Providers(100);
  for (auto _ : state) {
    // A new list is built and released in each iteration, so both costs are part of the figure.
    auto list = MakeRef<TDefaultXCNList>(text);
    benchmark::DoNotOptimize(list->GetasText());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DefaultXCNListRoundTrip100)->Unit(benchmark::kMicrosecond);

void BM_CEDecoderTextChange(benchmark::State& state) {
  RegisterHL7();
  auto decoder = MakeRef<TCEDecoder>();
  // The texts differ in size, two repeats against one, so the time per item is an average over
  // both.
  const std::string texts[2] = {"E11^Diabetes^I10~R51^Headache^I10", "J45^Asthma^I10"};
  int which = 0;
  for (auto _ : state) {
    decoder->SetasText(texts[which]);
    benchmark::DoNotOptimize(decoder->GetasText());
    // Flips between 0 and 1, so each SetasText brings a text other than the one the decoder holds;
    // with a single text, later calls would no longer be changes.
    which ^= 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CEDecoderTextChange);

// Times construction from text and release only; nothing is read back, unlike in the benchmark
// above.
void BM_NewCEDecoder(benchmark::State& state) {
  RegisterHL7();
  for (auto _ : state) benchmark::DoNotOptimize(MakeRef<TCEDecoder>("E11^Diabetes^I10"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewCEDecoder);

}  // namespace
}  // namespace halyard
