// The page text layer's speed: TextToHTML over 1 MB of report text with links, beside a plain
// byte-by-byte copy of the same text; HTMLToXHTML of a 1 MB received page, beside the light XML
// reader parsing a well-formed page of the same size; and the clean-up's work and memory for
// pages at its 32 MiB bound, beside its ceilings.
#include <benchmark/benchmark.h>

#include <string>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "html/RegisterHTML.h"
#include "html/xhtml/HTMLLinkEvaluatorIntf.h"
#include "html/xhtml/UHTMLText.h"
#include "html/xhtml/UHTMLToXHTML.h"

namespace halyard {
namespace {

constexpr std::size_t kHTMLTextBenchBytes = 1u << 20;

std::string ReportText() {
  std::string text;
  for (int line = 0; text.size() < kHTMLTextBenchBytes; ++line) {
    text += "Haemoglobin \x02" + std::to_string(120 + line % 40) +
            "\x03 g/L (115 - 165) <normal> & stable; see https://lab.example/r?id=" +
            std::to_string(line) + "&view=full for images.\r\n";
  }
  return text;
}

std::string ReceivedPage(std::size_t bytes = kHTMLTextBenchBytes) {
  std::string page = "<html><head><title>Report</title></head><body>";
  for (int row = 0; page.size() < bytes - 300; ++row) {
    page += "<table border=1><tr><td>Sodium<td><b>" + std::to_string(130 + row % 15) +
            "</b> mmol/L<td>(135 - 145)</table><p onclick='x()'>Comment&nbsp;" +
            std::to_string(row) + " caf\xC3\xA9<br><img src=\"data:image/png;base64,AAAA\">\n";
  }
  return page + "</body></html>";
}

std::string WellFormedPage() {
  std::string page = "<html><head><title>Report</title></head><body>";
  for (int row = 0; page.size() < kHTMLTextBenchBytes; ++row) {
    page += "<table border=\"1\"><tr><td>Sodium</td><td><b>" + std::to_string(130 + row % 15) +
            "</b> mmol/L</td><td>(135 - 145)</td></tr></table><p>Comment&#160;" +
            std::to_string(row) + " caf\xC3\xA9<br /><img src=\"data:image/png;base64,AAAA\" />"
            "</p>\n";
  }
  return page + "</body></html>";
}

class TBenchAcceptLinks : public TebInterfacedObject, public virtual IHTMLLinkEvaluator {
 public:
  bool IsLinkValid(const std::string& link, std::string&) override {
    return link.starts_with("https://");
  }
};

void BM_TextToHTML_1MB(benchmark::State& state) {
  const std::string text = ReportText();
  TRef<TBenchAcceptLinks> evaluator = MakeRef<TBenchAcceptLinks>();
  for (auto _ : state) benchmark::DoNotOptimize(TextToHTML(text, false, true, evaluator.get()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextToHTML_1MB)->Unit(benchmark::kMillisecond);

// Reference: a byte-by-byte copy of the same text into a pre-sized buffer.
void BM_TextToHTML_1MB_ReferenceCopy(benchmark::State& state) {
  const std::string text = ReportText();
  for (auto _ : state) {
    std::string copy;
    copy.reserve(4 * text.size() + 50);
    for (char ch : text) copy += ch;
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextToHTML_1MB_ReferenceCopy)->Unit(benchmark::kMillisecond);

void BM_HTMLToXHTML_1MB(benchmark::State& state) {
  RegisterXML();
  RegisterHTML();
  const std::string page = ReceivedPage();
  for (auto _ : state) benchmark::DoNotOptimize(HTMLToXHTML(page));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_HTMLToXHTML_1MB)->Unit(benchmark::kMillisecond);

// Pages at the clean-up's 32 MiB bound, with their work and their peak memory beside the
// ceilings: plain paragraphs of report text, and the dense received page above.
std::string PlainPage(std::size_t bytes) {
  std::string page = "<html><head><title>Report</title></head><body>";
  for (int line = 0; page.size() < bytes - 128; ++line)
    page += "<p>Haemoglobin " + std::to_string(120 + line % 40) +
            " g/L (115 - 165), stable since the last report; no further action needed.</p>\n";
  return page + "</body></html>";
}

void CleanUpAtTheBound(benchmark::State& state, const std::string& page) {
  RegisterXML();
  RegisterHTML();
  THTMLCleanUpCost cost;
  for (auto _ : state) cost = MeasureHTMLToXHTML(page);
  const THTMLCleanUpCost ceiling = HTMLCleanUpCeiling();
  state.counters["work"] = static_cast<double>(cost.Work);
  state.counters["work_of_ceiling"] = static_cast<double>(cost.Work) / ceiling.Work;
  state.counters["peak_MiB"] = static_cast<double>(cost.PeakBytes) / (1u << 20);
  state.counters["peak_of_ceiling"] = static_cast<double>(cost.PeakBytes) / ceiling.PeakBytes;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_HTMLToXHTML_32MB_Plain(benchmark::State& state) {
  CleanUpAtTheBound(state, PlainPage(kMaxHTMLDocumentBytes));
}
BENCHMARK(BM_HTMLToXHTML_32MB_Plain)->Unit(benchmark::kSecond)->Iterations(1);

void BM_HTMLToXHTML_32MB_DenseReport(benchmark::State& state) {
  CleanUpAtTheBound(state, ReceivedPage(kMaxHTMLDocumentBytes));
}
BENCHMARK(BM_HTMLToXHTML_32MB_DenseReport)->Unit(benchmark::kSecond)->Iterations(1);

// Reference: the light XML reader over a well-formed page of the same size.
void BM_HTMLToXHTML_1MB_ReferenceXMLParse(benchmark::State& state) {
  RegisterXML();
  const std::string page = WellFormedPage();
  for (auto _ : state) {
    TXMLDoc doc;
    doc.ReadFromString(page);
    benchmark::DoNotOptimize(doc.Root());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_HTMLToXHTML_1MB_ReferenceXMLParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
