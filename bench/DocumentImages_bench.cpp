// A report's pages as pictures and documents: 200 A4 pages replayed into images and into a PDF,
// and a 20-page fax TIFF; beside each, Qt's own rich-text document doing the like work on the
// same report in the same run (page-sized rectangles drawn, the document printed to PDF). Then
// the image builder on a received result of 20 pages: its PDF, fax TIFF and JPEG, each beside
// the engine doing the drawing alone on the builder's own page.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "QtBenchMain.h"
#include "core/Streams.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/PageTestFramework.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "images/HL7ORUImageBuilder.h"
#include "images/HL7ViewBuilder.h"
#include "htmlview_ui/HTMLPDFWriter.h"
#include "htmlview_ui/HTMLPagination.h"
#include "images/ResultImageOutput.h"
#include "images/ResultPDFOutput.h"

namespace halyard {
namespace {

constexpr int kBenchPages = 200;
constexpr int kBenchFaxPages = 20;
constexpr int kBenchFaxWidth = 1654;  // A4 at 200 dots per inch

// A result report of `groups` requests of 24 rows each.
std::string DocumentBenchReport(int groups) {
  std::string page =
      "<html><head><style>body { font-family: Arial; font-size: 13px }"
      "table { border-collapse: collapse; width: 100% } td, th { border: 1px solid #b0b0b0;"
      " padding: 2px 6px } .abnormal { color: red; font-weight: bold }</style></head><body>"
      "<h2>Cumulative results &mdash; SMITH, Jane (F, 42) MRN 0012345</h2>";
  for (int group = 1; group <= groups; ++group) {
    page += "<h3>Request " + std::to_string(group) +
            " &mdash; Full blood count</h3>"
            "<p><a href='https://lab.example/report/" +
            std::to_string(group) +
            "'>Report online</a></p><table><tr><th>Test</th><th>Result</th><th>Units</th>"
            "<th>Range</th></tr>";
    for (int row = 0; row < 24; ++row)
      page += std::string("<tr><td>Analyte ") + std::to_string(row) + "</td><td" +
              ((row + group) % 7 == 0 ? " class=abnormal" : "") + ">" +
              std::to_string(3.5 + row * 0.25) + "</td><td>mmol/L</td><td>3.5&ndash;5.2</td></tr>";
    page += "</table>";
  }
  return page + "</body></html>";
}

// A report of 200 pages (or just over, where a request's rows do not split evenly), laid out and
// recorded once: the request count scaled from a first try until the pages reach 200.
THTMLPagedDocument& DocumentBenchPaged() {
  static THTMLPagedDocument* document = [] {
    int groups = 100;
    for (;;) {
      auto* made = new THTMLPagedDocument(DocumentBenchReport(groups), {}, true);
      const int pages = made->PageCount();
      if (pages >= kBenchPages) return made;
      delete made;
      groups = std::max(groups + 1, groups * kBenchPages / std::max(pages, 1));
    }
  }();
  return *document;
}

QTextDocument& DocumentBenchQtReference() {
  static QTextDocument* document = [] {
    auto* made = new QTextDocument;
    made->setHtml(QString::fromStdString(DocumentBenchReport(400)));
    made->setTextWidth(kHTMLPrintWidth);
    return made;
  }();
  return *document;
}

void BM_Replay200PagesIntoImages(benchmark::State& state) {
  THTMLPagedDocument& document = DocumentBenchPaged();
  for (auto _ : state)
    for (int page = 0; page < kBenchPages; ++page)
      benchmark::DoNotOptimize(document.RenderPage(page, document.Setup().PageWidth));
  state.counters["pages"] = kBenchPages;
}
BENCHMARK(BM_Replay200PagesIntoImages)->Unit(benchmark::kMillisecond);

void BM_Replay200PagesIntoImages_ReferenceQTextDocument(benchmark::State& state) {
  QTextDocument& document = DocumentBenchQtReference();
  const int width = kHTMLPrintWidth;
  const int height = width * kHTMLPageProportionLong / kHTMLPageProportionShort;
  for (auto _ : state)
    for (int page = 0; page < kBenchPages; ++page) {
      QImage image(width, height, QImage::Format_ARGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      const qreal top = static_cast<qreal>(page % 20) * height;
      painter.translate(0, -top);
      document.drawContents(&painter, QRectF(0, top, width, height));
      painter.end();
      benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Replay200PagesIntoImages_ReferenceQTextDocument)->Unit(benchmark::kMillisecond);

void BM_Write200PagesAsPDF(benchmark::State& state) {
  THTMLPagedDocument& document = DocumentBenchPaged();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The engine's pages, then the link areas and document information put in.
    const THTMLPDFPages pages = WriteHTMLPagesAsPDF(document);
    const std::vector<TPDFLinkArea>& links = pages.Links;
    bytes = FinishResultPDF(pages.Pdf, links, {}).size();
  }
  state.counters["pages"] = document.PageCount();
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Write200PagesAsPDF)->Unit(benchmark::kMillisecond);

void BM_Write200PagesAsPDF_ReferenceQTextDocumentPrint(benchmark::State& state) {
  QTextDocument& document = DocumentBenchQtReference();
  for (auto _ : state) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    document.print(&writer);
    benchmark::DoNotOptimize(bytes.size());
  }
}
BENCHMARK(BM_Write200PagesAsPDF_ReferenceQTextDocumentPrint)->Unit(benchmark::kMillisecond);

void BM_FaxTIFF20Pages(benchmark::State& state) {
  THTMLPagedDocument& document = DocumentBenchPaged();
  THTMLBitmap page;
  for (auto _ : state) {
    TMemoryStream stream;
    BuildFaxTIFFStream(
        kBenchFaxPages,
        [&](std::int32_t index) {
          page = document.RenderPage(index, kBenchFaxWidth);
          return TImagePixels{page.Width, page.Height, page.Pixels.data()};
        },
        stream);
    benchmark::DoNotOptimize(stream.Size());
  }
}
BENCHMARK(BM_FaxTIFF20Pages)->Unit(benchmark::kMillisecond);

// The same 20 pages drawn at the fax width without any encoding: what the TIFF adds is the
// difference.
void BM_FaxTIFF20Pages_ReferenceDrawingOnly(benchmark::State& state) {
  THTMLPagedDocument& document = DocumentBenchPaged();
  for (auto _ : state)
    for (int index = 0; index < kBenchFaxPages; ++index)
      benchmark::DoNotOptimize(document.RenderPage(index, kBenchFaxWidth));
}
BENCHMARK(BM_FaxTIFF20Pages_ReferenceDrawingOnly)->Unit(benchmark::kMillisecond);

// ---- the image builder on a received result

constexpr int kBuilderBenchRows = 800;  // about 20 A4 pages of result rows

struct TBuilderBenchWorld {
  TRef<IORXAccess> Access;
  TRef<IMESSAGE_ORX> Result;
  std::string ReportHTML;  // the result page the builder draws, rendered once
};

TBuilderBenchWorld& BuilderBench() {
  static TBuilderBenchWorld* world = [] {
    StartPageTestFramework();
    RegisterPKI();
    RegisterHTMLView();
    auto* made = new TBuilderBenchWorld;
    std::string text =
        "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
        "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
        "OBR|1||F11^LAB^1.2.3^ISO|CHEM^Chemistry^L|||20260101\r";
    for (int row = 1; row <= kBuilderBenchRows; ++row)
      text += "OBX|" + std::to_string(row) + "|NM|A" + std::to_string(row) + "^Analyte " +
              std::to_string(row) + "||" + std::to_string(3 + row % 5) + "|mmol/L|3-6||||F\r";
    made->Access = MakeRef<TdmORXHandler>();
    made->Access->ProcessMessage(text);
    made->Result = made->Access->ORX(0, 0, 0);
    TStringList images;
    TImageListGuard freeImages(images);
    made->ReportHTML = RenderResultReport(made->Result, images, {-1, -1, true, true});
    return made;
  }();
  return *world;
}

void BM_BuilderResultPDF(benchmark::State& state) {
  TBuilderBenchWorld& world = BuilderBench();
  const TRef<TORUImageBuilder> builder = MakeRef<TORUImageBuilder>();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    builder->BuildPDFStream(world.Result, stream, TPDFConformanceProfile::pcpNone, -1, -1);
    bytes = stream.Size();
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_BuilderResultPDF)->Unit(benchmark::kMillisecond);

// The same page put on A4 pages and written as PDF by the engine alone: no report rendering,
// no display scan, no link areas or document information.
void BM_BuilderResultPDF_ReferenceEnginePagesOnly(benchmark::State& state) {
  TBuilderBenchWorld& world = BuilderBench();
  for (auto _ : state) benchmark::DoNotOptimize(WriteHTMLAsPDF(world.ReportHTML, {}).Pdf.size());
  THTMLPagedDocument pages(world.ReportHTML, {}, false);
  state.counters["pages"] = pages.PageCount();
}
BENCHMARK(BM_BuilderResultPDF_ReferenceEnginePagesOnly)->Unit(benchmark::kMillisecond);

void BM_BuilderFaxTIFF(benchmark::State& state) {
  TBuilderBenchWorld& world = BuilderBench();
  const TRef<TORUImageBuilder> builder = MakeRef<TORUImageBuilder>();
  for (auto _ : state) {
    TMemoryStream stream;
    builder->BuildFaxTIFFStream(world.Result, stream);
    benchmark::DoNotOptimize(stream.Size());
  }
}
BENCHMARK(BM_BuilderFaxTIFF)->Unit(benchmark::kMillisecond);

// The builder's page laid out once and drawn at the fax width, without the report rendering or
// the TIFF encoding.
void BM_BuilderFaxTIFF_ReferenceDrawingOnly(benchmark::State& state) {
  TBuilderBenchWorld& world = BuilderBench();
  for (auto _ : state) {
    THTMLPagedDocument pages(world.ReportHTML, {}, true);
    for (int index = 0; index < pages.PageCount(); ++index)
      benchmark::DoNotOptimize(pages.RenderPage(index, kBenchFaxWidth));
  }
}
BENCHMARK(BM_BuilderFaxTIFF_ReferenceDrawingOnly)->Unit(benchmark::kMillisecond);

void BM_BuilderJPEGWithin100KB(benchmark::State& state) {
  TBuilderBenchWorld& world = BuilderBench();
  const TRef<TORUImageBuilder> builder = MakeRef<TORUImageBuilder>();
  for (auto _ : state) {
    TMemoryStream stream;
    builder->BuildJPEGStream(world.Result, stream, 100);
    benchmark::DoNotOptimize(stream.Size());
  }
}
BENCHMARK(BM_BuilderJPEGWithin100KB)->Unit(benchmark::kMillisecond);

// The builder's page drawn 600 wide (at most 4000 tall) and encoded once at quality 100.
void BM_BuilderJPEGWithin100KB_ReferenceOneDrawingOneEncoding(benchmark::State& state) {
  TBuilderBenchWorld& world = BuilderBench();
  for (auto _ : state) {
    const THTMLBitmap bitmap = THTMLPageRenderer().RenderAsBitmap(world.ReportHTML, 600, 4000);
    benchmark::DoNotOptimize(
        EncodeJPEG({bitmap.Width, bitmap.Height, bitmap.Pixels.data()}, 100, {}).size());
  }
}
BENCHMARK(BM_BuilderJPEGWithin100KB_ReferenceOneDrawingOneEncoding)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  return halyard::RunQtBenchmarks(argc, argv);
}
