// HTML engine speed on a generated 1 MB cumulative report: parse (the gate and litehtml's
// parse), layout at 1280 pixels, re-layout at another width, recording the display list, one
// 1280 × 1024 viewport painted and 100 viewports scrolled; beside each, Qt's own rich-text
// document on the same page (setHtml, layout, drawContents) as the same-run reference.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <string>

#include "QtBenchMain.h"
#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLEngineGate.h"

namespace halyard {
namespace {

constexpr int kBenchViewWidth = 1280;
constexpr int kBenchViewHeight = 1024;

// A result report as the pages write them: a header, a patient block, and tables of results
// with abnormal values, comments and links, until the page reaches `bytes`.
std::string HTMLBenchReport(std::size_t bytes) {
  std::string page =
      "<html><head><title>Cumulative report</title><style>"
      "body { font-family: Arial; font-size: 13px; margin: 8px }"
      ".header { background: #1f4e79; color: white; padding: 6px; font-size: 16px }"
      "table.obx { border-collapse: collapse; width: 100%; margin-bottom: 12px }"
      "table.obx td, table.obx th { border: 1px solid #b0b0b0; padding: 2px 6px }"
      "table.obx th { background: #dde6ef; text-align: left }"
      ".abnormal { color: red; font-weight: bold } .IN1 { padding-left: 16px }"
      ".comment { font-family: 'Courier New'; white-space: pre; color: #333 }"
      "a.Action { color: #0645ad }</style></head><body>"
      "<div class=header>Cumulative results &mdash; SMITH, Jane (F, 42) MRN 0012345</div>";
  int group = 0;
  while (page.size() < bytes) {
    ++group;
    page += "<h3>Request " + std::to_string(group) +
            " &mdash; Full blood count, biochemistry</h3>"
            "<p><a class=Action href='action=CHANGE_DISPLAY_TYPE&amp;Type=PDF&amp;Index=" +
            std::to_string(group) +
            "'>Show as PDF</a> | <a class=Action href='action=PRINT'>Print</a></p>"
            "<table class=obx><tr><th>Test</th><th>Result</th><th>Units</th><th>Range</th>"
            "<th>Flag</th></tr>";
    for (int row = 0; row < 24; ++row) {
      const bool abnormal = (row + group) % 7 == 0;
      page += std::string("<tr><td class=IN1>Analyte ") + std::to_string(row) + "</td><td" +
              (abnormal ? " class=abnormal" : "") + ">" + std::to_string(3.5 + row * 0.25) +
              "</td><td>mmol/L</td><td>3.5&ndash;5.2</td><td>" + (abnormal ? "H" : "") +
              "</td></tr>";
    }
    page +=
        "</table><div class=comment>Comment: specimen received 08:12, analysed 09:40.\n"
        "Repeat if clinically indicated.</div>";
  }
  return page + "</body></html>";
}

const std::string& HTMLBenchPage() {
  static const std::string page = HTMLBenchReport(1 << 20);
  return page;
}

THTMLEngineDocument& HTMLBenchLaidOut() {
  static THTMLEngineDocument* document = [] {
    auto* made = new THTMLEngineDocument;
    made->Load(HTMLBenchPage());
    made->Layout(kBenchViewWidth);
    made->Record();
    return made;
  }();
  return *document;
}

// The document's tear-down is not part of the parse: it is freed outside the timing.
void BM_HTMLEngineParse1MB(benchmark::State& state) {
  for (auto _ : state) {
    auto document = std::make_unique<THTMLEngineDocument>();
    document->Load(HTMLBenchPage());
    benchmark::DoNotOptimize(document->Refusal());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * HTMLBenchPage().size()));
}
BENCHMARK(BM_HTMLEngineParse1MB)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_HTMLEngineGateOnly1MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GateHTMLDocument(HTMLBenchPage()).Html.size());
}
BENCHMARK(BM_HTMLEngineGateOnly1MB)->Unit(benchmark::kMillisecond);

void BM_HTMLEngineParse1MB_ReferenceQTextDocument(benchmark::State& state) {
  const QString html = QString::fromStdString(HTMLBenchPage());
  for (auto _ : state) {
    QTextDocument document;
    document.setHtml(html);
    benchmark::DoNotOptimize(document.blockCount());
  }
}
BENCHMARK(BM_HTMLEngineParse1MB_ReferenceQTextDocument)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_HTMLEngineLayout1MB(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::make_unique<THTMLEngineDocument>();
    document->Load(HTMLBenchPage());
    state.ResumeTiming();
    document->Layout(kBenchViewWidth);
    benchmark::DoNotOptimize(document->Height());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["height"] = HTMLBenchLaidOut().Height();
}
BENCHMARK(BM_HTMLEngineLayout1MB)->Unit(benchmark::kMillisecond);

void BM_HTMLEngineRelayout1MB(benchmark::State& state) {
  THTMLEngineDocument& document = HTMLBenchLaidOut();
  int width = kBenchViewWidth;
  for (auto _ : state) {
    width = width == kBenchViewWidth ? kBenchViewWidth - 200 : kBenchViewWidth;
    document.Layout(width);
    benchmark::DoNotOptimize(document.Height());
  }
  document.Layout(kBenchViewWidth);
  document.Record();
}
BENCHMARK(BM_HTMLEngineRelayout1MB)->Unit(benchmark::kMillisecond);

void BM_HTMLEngineLayout1MB_ReferenceQTextDocument(benchmark::State& state) {
  QTextDocument document;
  document.setHtml(QString::fromStdString(HTMLBenchPage()));
  int width = kBenchViewWidth;
  for (auto _ : state) {
    width = width == kBenchViewWidth ? kBenchViewWidth - 200 : kBenchViewWidth;
    document.setTextWidth(width);
    benchmark::DoNotOptimize(document.size().height());
  }
}
BENCHMARK(BM_HTMLEngineLayout1MB_ReferenceQTextDocument)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_HTMLEngineRecord1MB(benchmark::State& state) {
  THTMLEngineDocument& document = HTMLBenchLaidOut();
  for (auto _ : state) {
    document.Record();
    benchmark::DoNotOptimize(document.DisplayList().OperationCount());
  }
  state.counters["operations"] = static_cast<double>(document.DisplayList().OperationCount());
  state.counters["bands"] = static_cast<double>(document.DisplayList().BandCount());
}
BENCHMARK(BM_HTMLEngineRecord1MB)->Unit(benchmark::kMillisecond);

void PaintHTMLBenchViewport(QImage& image, const THTMLEngineDocument& document, int top) {
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(0, -top);
  const QRect area(0, top, kBenchViewWidth, kBenchViewHeight);
  painter.setClipRect(area);
  document.DisplayList().Replay(painter, area, {});
}

void BM_HTMLEngineViewportPaint(benchmark::State& state) {
  THTMLEngineDocument& document = HTMLBenchLaidOut();
  QImage image(kBenchViewWidth, kBenchViewHeight, QImage::Format_ARGB32_Premultiplied);
  const int top = document.Height() / 2;
  for (auto _ : state) PaintHTMLBenchViewport(image, document, top);
}
BENCHMARK(BM_HTMLEngineViewportPaint)->Unit(benchmark::kMillisecond);

// 100 viewports, each 40 pixels below the one before, as a scroll paints them.
void BM_HTMLEngineScroll100Viewports(benchmark::State& state) {
  THTMLEngineDocument& document = HTMLBenchLaidOut();
  QImage image(kBenchViewWidth, kBenchViewHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state)
    for (int step = 0; step < 100; ++step)
      PaintHTMLBenchViewport(image, document, 4000 + step * 40);
}
BENCHMARK(BM_HTMLEngineScroll100Viewports)->Unit(benchmark::kMillisecond);

void BM_HTMLEngineViewportPaint_ReferenceQTextDocument(benchmark::State& state) {
  QTextDocument document;
  document.setHtml(QString::fromStdString(HTMLBenchPage()));
  document.setTextWidth(kBenchViewWidth);
  QImage image(kBenchViewWidth, kBenchViewHeight, QImage::Format_ARGB32_Premultiplied);
  const qreal top = document.size().height() / 2;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, -top);
    document.drawContents(&painter, QRectF(0, top, kBenchViewWidth, kBenchViewHeight));
  }
}
BENCHMARK(BM_HTMLEngineViewportPaint_ReferenceQTextDocument)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

// Layout needs the application object; the offscreen platform needs no display.
int main(int argc, char** argv) {
  return halyard::RunQtBenchmarks(argc, argv);
}
