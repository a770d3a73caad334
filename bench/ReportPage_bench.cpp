// The result report page through the shared result adapter: a result of 200 observation groups
// (a heading, twenty values with units, ranges and flags, and a comment each; about 1 MB of
// XHTML) rendered for the screen. Beside it the same-run reference: the result's text loaded
// into the result handler and every observation's value text read into a buffer.
#include <benchmark/benchmark.h>

#include <string>

#include "PKI/RegisterPKI.h"
#include "ResultPageBenchFramework.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7client/DORXHandler.h"
#include "html/ebHTMLORXAdapter.h"

namespace halyard {
namespace {

constexpr int kReportPageGroups = 200;
constexpr int kReportPageValuesPerGroup = 20;

std::string ReportPageResultText() {
  std::string text =
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||CITIZEN^JANE^MARY||19800101|F|||1 Main St^^Brisbane^QLD^4000\r"
      "OBR|1||F11^LAB^1.2.3^ISO|CHEM^Chemistry^L|||20260101|||||||Chest pain||||LABFILE||||"
      "20260102||CH|F|||||||049960CT&SMITH&JOHN\r"
      "NTE|1||Specimen received at the laboratory in good condition.\r";
  int setID = 1;
  for (int group = 0; group < kReportPageGroups; ++group) {
    const std::string g = std::to_string(group);
    text += "OBX|" + std::to_string(setID++) + "|ST|H" + g + "^Panel " + g + "^L||Panel " + g +
            " results\r";
    for (int value = 0; value < kReportPageValuesPerGroup; ++value) {
      const std::string v = std::to_string(value);
      text += "OBX|" + std::to_string(setID++) + "|NM|A" + g + "_" + v + "^Analyte " + g + "." +
              v + "^L||" + std::to_string(100 + (group + value) % 60) + "|mmol/L|110-140|" +
              ((group + value) % 7 == 0 ? "H" : "N") + "|||F|||20260101\r";
    }
    text += "OBX|" + std::to_string(setID++) + "|FT|C" + g +
            "^Comment^L||Results of panel " + g + " reviewed; \\H\\no action\\N\\ needed.\\.br\\"
            "Repeat in three months if clinically indicated.\r";
  }
  return text;
}

void StartReportPageBench() {
  static const bool started = [] {
    StartResultPageBenchFramework();
    RegisterPKI();
    return true;
  }();
  (void)started;
}

void BM_ReportPage_Result200Groups(benchmark::State& state) {
  StartReportPageBench();
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(ReportPageResultText());
  TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    TdmHTMLORXReportAdapter& adapter = AcquireORXReportAdapter(orx);
    bytes = adapter.RenderHTML(nullptr, TMediaType::mtScreen, true, false, false, "bench").size();
    ReleaseORXReportAdapter();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
  state.counters["obx"] = static_cast<double>(orx->GetOBXCount());
}
BENCHMARK(BM_ReportPage_Result200Groups)->Unit(benchmark::kMillisecond);

void BM_ReportPage_Result200Groups_ReferenceLoadAndRead(benchmark::State& state) {
  StartReportPageBench();
  const std::string text = ReportPageResultText();
  for (auto _ : state) {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(text);
    TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
    std::string buffer;
    for (std::int32_t index = 0; index < orx->GetOBXCount(); ++index) {
      orx->SetOBXIndex(index);
      buffer += orx->GetOBX()->ValueAsString();
    }
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ReportPage_Result200Groups_ReferenceLoadAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
