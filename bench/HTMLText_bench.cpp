// The page text layer's speed: TextToHTML over 1 MB of report text with links, beside a plain
// byte-by-byte copy of the same text; HTMLToXHTML of a 1 MB received page, beside the same
// clean-up in this process and the light XML reader parsing a well-formed page of the same size;
// what each page's child costs, a normal page's clean-up in its child beside the same clean-up in
// this process; and the clean-up's work and memory for pages at its 32 MiB bound, beside its
// ceilings, and the CPU time their children take, beside the children's limit.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "html/RegisterHTML.h"
#include "html/xhtml/HTMLLinkEvaluatorIntf.h"
#include "html/xhtml/UHTMLCleanUpWork.h"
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

// Reference: the same clean-up in this process, the work the child does for the page.
void BM_HTMLToXHTML_1MB_ReferenceInThisProcess(benchmark::State& state) {
  RegisterXML();
  RegisterHTML();
  const std::string page = ReceivedPage();
  for (auto _ : state)
    benchmark::DoNotOptimize(CleanUpHTMLHere(page, THTMLCleanUpForm::Strict).Output);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_HTMLToXHTML_1MB_ReferenceInThisProcess)->Unit(benchmark::kMillisecond);

// A normal received page (a letter with a table of results, 1.3 kB).
std::string NormalPage() {
  std::string page =
      "<html><head><title>Pathology report</title></head><body><h2>Full blood count</h2>"
      "<p>Dear Doctor,<br>Results for your patient are below.</p><table border=1>";
  for (int row = 0; row < 12; ++row)
    page += "<tr><td>Test " + std::to_string(row) + "<td><b>" + std::to_string(120 + row) +
            "</b> g/L<td>(115 - 165)";
  return page + "</table><p>Regards,<br>the laboratory</p></body></html>";
}

// What a page's child costs: its start, the page and the reply through pipes, and its end.
void BM_HTMLToXHTML_NormalPage(benchmark::State& state) {
  RegisterXML();
  RegisterHTML();
  const std::string page = NormalPage();
  for (auto _ : state) benchmark::DoNotOptimize(HTMLToXHTML(page));
}
BENCHMARK(BM_HTMLToXHTML_NormalPage)->Unit(benchmark::kMillisecond);

// Reference: the same page cleaned in this process.
void BM_HTMLToXHTML_NormalPage_ReferenceInThisProcess(benchmark::State& state) {
  RegisterXML();
  RegisterHTML();
  const std::string page = NormalPage();
  for (auto _ : state)
    benchmark::DoNotOptimize(CleanUpHTMLHere(page, THTMLCleanUpForm::Strict).Output);
}
BENCHMARK(BM_HTMLToXHTML_NormalPage_ReferenceInThisProcess)->Unit(benchmark::kMillisecond);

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

// The same pages in their children: the CPU time a child took, beside the children's limits.
// (The kernel's largest resident size of the children counts this process's own, which a child
// shares until it runs the helper, so it says nothing of the child.)
void ChildAtTheBound(benchmark::State& state, const std::string& page) {
  RegisterXML();
  RegisterHTML();
  rusage before{};
  ::getrusage(RUSAGE_CHILDREN, &before);
  for (auto _ : state) benchmark::DoNotOptimize(HTMLToXHTML(page));
  rusage after{};
  ::getrusage(RUSAGE_CHILDREN, &after);
  auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
  const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) -
                     seconds(before.ru_utime) - seconds(before.ru_stime);
  const THTMLCleanUpLimits limits = HTMLCleanUpLimits();
  state.counters["child_cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["cpu_limit_s"] = static_cast<double>(limits.CpuSeconds);
}

void BM_HTMLToXHTML_32MB_Plain_Child(benchmark::State& state) {
  ChildAtTheBound(state, PlainPage(kMaxHTMLDocumentBytes));
}
BENCHMARK(BM_HTMLToXHTML_32MB_Plain_Child)->Unit(benchmark::kSecond)->Iterations(1);

void BM_HTMLToXHTML_32MB_DenseReport_Child(benchmark::State& state) {
  ChildAtTheBound(state, ReceivedPage(kMaxHTMLDocumentBytes));
}
BENCHMARK(BM_HTMLToXHTML_32MB_DenseReport_Child)->Unit(benchmark::kSecond)->Iterations(1);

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
