// Document output speed on a generated 1 MB result report: A4 pagination through the page
// renderer (layout at the print width, the break finder, one recording) beside the plain parse,
// layout and recording of the same page in the same run; the cuts alone beside a re-layout; and
// every page drawn from the recording beside the same number of viewports replayed.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "QtBenchMain.h"
#include "html/seams/HTMLPageRendererIntf.h"
#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/HTMLPagination.h"
#include "htmlview_ui/HTMLReportSample.h"

namespace halyard {
namespace {

// The report text is generated on the first call and kept, so the benchmarks in this file all work
// on the same page.
const std::string& DocumentOutputPage() {
  static const std::string page = HTMLReportSample();
  return page;
}

// One engine document shared by the page cuts, relayout and viewport replay benchmarks. Load,
// Layout and Record run once, in that order, on the first call; callers fetch the document before
// their timing loops, so this work is not measured. It is handed out mutable and never deleted, so
// a benchmark that changes it must leave it laid out and recorded for the next.
THTMLEngineDocument& DocumentOutputLaidOut() {
  static THTMLEngineDocument* document = [] {
    auto* made = new THTMLEngineDocument(THTMLMedia::Print);
    made->Load(DocumentOutputPage());
    made->Layout(kHTMLPrintWidth);
    made->Record();
    return made;
  }();
  return *document;
}

// The paged form of the same report, built once and shared by the two page drawing benchmarks,
// which both take their page count and page size from it.
THTMLPagedDocument& DocumentOutputPaged() {
  static const TRef<THTMLPagedDocument> document =
      MakeRef<THTMLPagedDocument>(DocumentOutputPage(), THTMLPageOptions{}, true);
  return *document;
}

void BM_DocumentOutput_PaginateA4_1MB(benchmark::State& state) {
  THTMLPageRenderer renderer;
  std::int32_t pages = 0;
  for (auto _ : state) {
    TRef<IHTMLPagedDocument> document = renderer.Paginate(DocumentOutputPage(), {});
    pages = document->PageCount();
    // Dropping the reference while the clock is stopped keeps the release out of the result; left
    // to the end of the loop body, it would be timed.
    state.PauseTiming();
    document = nullptr;
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_DocumentOutput_PaginateA4_1MB)->Unit(benchmark::kMillisecond)->MinTime(5);

// The steps of DocumentOutputLaidOut on a fresh document each time, so the gap to the pagination
// row is what paging adds.
void BM_DocumentOutput_PaginateA4_1MB_ReferenceParseLayoutRecord(benchmark::State& state) {
  for (auto _ : state) {
    auto document = std::make_unique<THTMLEngineDocument>(THTMLMedia::Print);
    document->Load(DocumentOutputPage());
    document->Layout(kHTMLPrintWidth);
    document->Record();
    benchmark::DoNotOptimize(document->Height());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DocumentOutput_PaginateA4_1MB_ReferenceParseLayoutRecord)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5);

void BM_DocumentOutput_PageCuts1MB(benchmark::State& state) {
  const THTMLEngineDocument& document = DocumentOutputLaidOut();
  const THTMLPageSetup setup = HTMLPageSetupFor(document.Width(), document.Height(), false);
  std::size_t pages = 0;
  for (auto _ : state) {
    // Collecting the break boxes is timed along with the cutting; the number of cuts serves as the
    // page count.
    pages = HTMLPageCuts(document.BreakBoxes(), document.Height(), setup.PageHeight).size();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_DocumentOutput_PageCuts1MB)->Unit(benchmark::kMillisecond);

void BM_DocumentOutput_PageCuts1MB_ReferenceRelayout(benchmark::State& state) {
  THTMLEngineDocument& document = DocumentOutputLaidOut();
  for (auto _ : state) {
    document.Layout(kHTMLPrintWidth);
    benchmark::DoNotOptimize(document.Height());
  }
  // The viewport replay reads this shared document's display list, so it is recorded again after
  // the last layout, outside the timing.
  document.Record();
}
BENCHMARK(BM_DocumentOutput_PageCuts1MB_ReferenceRelayout)->Unit(benchmark::kMillisecond);

// Every page drawn at the page's own width, as the image and PDF builders ask for them.
void BM_DocumentOutput_RenderAllPages1MB(benchmark::State& state) {
  THTMLPagedDocument& document = DocumentOutputPaged();
  const std::int32_t width = document.Setup().PageWidth;
  for (auto _ : state)
    for (std::int32_t page = 0; page < document.PageCount(); ++page)
      benchmark::DoNotOptimize(document.RenderPage(page, width).Pixels.data());
  state.counters["pages"] = document.PageCount();
}
BENCHMARK(BM_DocumentOutput_RenderAllPages1MB)->Unit(benchmark::kMillisecond);

void BM_DocumentOutput_RenderAllPages1MB_ReferenceViewportReplay(benchmark::State& state) {
  THTMLPagedDocument& paged = DocumentOutputPaged();
  const THTMLEngineDocument& document = DocumentOutputLaidOut();
  const THTMLPageSetup setup = paged.Setup();
  QImage image(setup.PageWidth, setup.PageHeight, QImage::Format_ARGB32);
  for (auto _ : state)
    for (std::int32_t page = 0; page < paged.PageCount(); ++page) {
      image.fill(Qt::white);
      QPainter painter(&image);
      // Strips of equal height that ignore the page cuts: with a page height of 1000, page 3
      // covers 3000 to 3999 and is shifted up by 3000. The painter is new for each page, so shifts
      // do not add up.
      const QRect area(0, page * setup.PageHeight, setup.PageWidth, setup.PageHeight);
      painter.translate(0, -area.top());
      document.DisplayList().Replay(painter, area, {});
      // Painting has to end before the pixels are read; the one image is reused, which is why each
      // page starts with a white fill.
      painter.end();
      benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DocumentOutput_RenderAllPages1MB_ReferenceViewportReplay)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  return halyard::RunQtBenchmarks(argc, argv);
}
