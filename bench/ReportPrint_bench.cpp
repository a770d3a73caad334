// The letter-style report print of a result of about 20 pages: header and footer laid out per
// page, the pages written as the PDF a printer is sent, beside the image builder's PDF of the same
// message in the same run; and preview page turns (one page drawn at 100% zoom) beside the
// engine's own page pictures of the same result page.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "PKI/RegisterPKI.h"
#include "QtBenchMain.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/PageTestFramework.h"
#include "htmlview_ui/HTMLPagination.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "images/HL7ORUImageBuilder.h"
#include "images/HL7ViewBuilder.h"
#include "print/ebPrinterManager.h"
#include "print_ui/DHTMLProfessionalPrint.h"

namespace halyard {
namespace {

constexpr int kReportBenchRows = 1200;
constexpr int kReportBenchPreviewWidth = 794;  // A4 at 100% on a 96 dots-per-inch screen

struct TReportBenchWorld {
  TRef<IORXAccess> Access;
  TRef<IMESSAGE_ORX> Result;
  std::unique_ptr<TdmProfessionalPrint> Print;
  std::unique_ptr<TReportPages> Pages;
  std::string ReportHTML;
};

TReportBenchWorld& ReportBench() {
  static TReportBenchWorld* world = [] {
    StartPageTestFramework();
    RegisterPKI();
    RegisterHTMLView();
    // The copies go nowhere: the PDF of each is written, as for a printer, and left.
    SetReportPrintOutput([](const std::string&, const std::string&) {});
    auto* made = new TReportBenchWorld;
    std::string text =
        "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
        "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
        "OBR|1||F11^LAB^1.2.3^ISO|CHEM^Chemistry^L|||20260101||||||||"
        "|2540617F^ORDERING^OLIVE^^^DR\r";
    for (int row = 1; row <= kReportBenchRows; ++row)
      text += "OBX|" + std::to_string(row) + "|NM|A" + std::to_string(row) + "^Analyte " +
              std::to_string(row) + "||" + std::to_string(3 + row % 5) + "|mmol/L|3-6||||F\r";
    made->Access = MakeRef<TdmORXHandler>();
    made->Access->ProcessMessage(text);
    made->Result = made->Access->ORX(0, 0, 0);
    made->Print = std::make_unique<TdmProfessionalPrint>();
    made->Print->SetORX(made->Result);
    made->Pages = made->Print->BuildPages();
    TStringList images;
    TImageListGuard freeImages(images);
    made->ReportHTML = RenderResultReport(made->Result, images, {-1, -1, true, true});
    return made;
  }();
  return *world;
}

void BM_ReportPrintToPDF(benchmark::State& state) {
  TReportBenchWorld& world = ReportBench();
  TReportSetup setup("Bench");
  setup.MarginTopA4 = 7.6;
  setup.MarginLeft = setup.MarginRight = 1.0;
  setup.MarginBottom = 1.7;
  for (auto _ : state) world.Print->PrintForSelectedXCN(setup, nullptr, true, false);
  state.counters["pages"] = world.Pages->PageCount();
}
BENCHMARK(BM_ReportPrintToPDF)->Unit(benchmark::kMillisecond);

void BM_ReportPrintToPDF_ReferenceBuildPDFStream(benchmark::State& state) {
  TReportBenchWorld& world = ReportBench();
  const TRef<TORUImageBuilder> builder = MakeRef<TORUImageBuilder>();
  for (auto _ : state) {
    TMemoryStream stream;
    builder->BuildPDFStream(world.Result, stream, TPDFConformanceProfile::pcpNone, -1, -1);
    benchmark::DoNotOptimize(stream.Size());
  }
}
BENCHMARK(BM_ReportPrintToPDF_ReferenceBuildPDFStream)->Unit(benchmark::kMillisecond);

void BM_ReportPreviewPageTurn(benchmark::State& state) {
  TReportBenchWorld& world = ReportBench();
  int page = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.Pages->RenderPage(page, kReportBenchPreviewWidth).width());
    page = (page + 1) % world.Pages->PageCount();
  }
}
BENCHMARK(BM_ReportPreviewPageTurn)->Unit(benchmark::kMillisecond);

// The engine's own page picture of the result page, no header or footer bands.
void BM_ReportPreviewPageTurn_ReferenceEnginePage(benchmark::State& state) {
  TReportBenchWorld& world = ReportBench();
  static THTMLPagedDocument pages(world.ReportHTML, {}, true);
  int page = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pages.RenderPage(page, kReportBenchPreviewWidth).Width);
    page = (page + 1) % pages.PageCount();
  }
}
BENCHMARK(BM_ReportPreviewPageTurn_ReferenceEnginePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  return halyard::RunQtBenchmarks(argc, argv);
}
