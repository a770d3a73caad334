// Escaping plain text as formatted text (FT), beside a plain copy of the same text: the Base64 of
// a 12 MiB PDF (16 MiB, nothing to escape: what a PDF referral puts in OBX-5), and a letter of
// about 1 MiB whose lines end in CR LF and hold a separator or a tab now and then.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hl7/er7/HL7FTConverter.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

const std::string& FTEncodeBase64Text() {
  static const std::string text = [] {
    std::vector<std::uint8_t> document(12u << 20);
    std::mt19937 random(11);
    for (auto& byte : document) byte = static_cast<std::uint8_t>(random());
    return Base64EncodeBytes(document);
  }();
  return text;
}

const std::string& FTEncodeLetterText() {
  static const std::string text = [] {
    const std::string lines[] = {
        "Dear Dr Citizen, thank you for seeing Mrs Example, aged 64, for review.\r\n",
        "Results:\tHb 132 g/L\tWCC 6.1\tPlt 250 | all within range\r\n",
        "She reports mild dyspnoea on exertion; ECG & echo are attached.\r\n",
        "Medications: metoprolol 25 mg bd, aspirin 100 mg daily ~ since 2019.\r\n",
    };
    std::string letter;
    for (std::size_t i = 0; letter.size() < (1u << 20); ++i) letter += lines[i % 4];
    return letter;
  }();
  return text;
}

void FTEncodeRun(benchmark::State& state, const std::string& text, bool encode) {
  TFTConverter converter("|^~\\&", true, 85);
  for (auto _ : state) {
    std::string out = encode ? converter.encodeFT(text) : std::string(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FTEncode_Base64PDF(benchmark::State& state) {
  FTEncodeRun(state, FTEncodeBase64Text(), true);
}
void BM_FTEncode_Base64PDF_PlainCopy(benchmark::State& state) {
  FTEncodeRun(state, FTEncodeBase64Text(), false);
}
void BM_FTEncode_Letter(benchmark::State& state) {
  FTEncodeRun(state, FTEncodeLetterText(), true);
}
void BM_FTEncode_Letter_PlainCopy(benchmark::State& state) {
  FTEncodeRun(state, FTEncodeLetterText(), false);
}
BENCHMARK(BM_FTEncode_Base64PDF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FTEncode_Base64PDF_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FTEncode_Letter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FTEncode_Letter_PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
