// Print capture's figures: a 20 MB job through the capture pipe beside a plain write/read loop
// over a socket pair in the same run, the text of a page of 2,000 text records beside a walk
// over 2,000 records that carry no text, an order-form page classified against 50
// definitions beside one pass of the page's text alone, and a PDF page's text read and passed
// over beside poppler's plain text of the same page.
#include <benchmark/benchmark.h>
#include <poppler-document.h>
#include <poppler-page.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/EMFFontFaces.h"
#include "capture/EMFMetafile.h"
#include "capture/EMFPageText.h"
#include "capture/QDPrnProtocolServer.h"
#include "capture/CaptureFormFixtures.h"
#include "capture/CaptureTestPDF.h"
#include "capture/UEMFFormFieldProcessor.h"
#include "capture/UEMFProcessor.h"
#include "capture/CaptureFormFixtures.h"
#include "capture/CaptureOrderFakes.h"
#include "capture/CapturePDFPages.h"
#include "capture/CaptureQtApplication.h"
#include "capture/QdPrnHalyardServer.h"
#include "capture/RegisterCapture.h"
#include "capture/UPDFPageText.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/orders/MessageKey.h"
#include "images/PDFReadBack.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"
#include "support/EMFPageWriter.h"

namespace halyard {
namespace {

constexpr std::size_t kJobBytes = 20 << 20;
constexpr std::size_t kPiece = 65536;
constexpr int kTextRecords = 2000;

// The reference: the same bytes in the same pieces through a socket pair, no framing.
void BM_PlainSocketWriteRead(benchmark::State& state) {
  const std::string piece(kPiece, 'j');
  std::vector<char> buffer(kPiece);
  for (auto _ : state) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      state.SkipWithError("pair");
    std::thread writer([&] {
      for (std::size_t done = 0; done < kJobBytes; done += kPiece)
        if (::write(pair[0], piece.data(), kPiece) != static_cast<ssize_t>(kPiece)) break;
      ::close(pair[0]);
    });
    std::size_t received = 0;
    for (;;) {
      const ssize_t got = ::read(pair[1], buffer.data(), buffer.size());
      if (got <= 0) break;
      received += static_cast<std::size_t>(got);
    }
    writer.join();
    ::close(pair[1]);
    if (received != kJobBytes) state.SkipWithError("short");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kJobBytes));
}
BENCHMARK(BM_PlainSocketWriteRead)->UseRealTime()->Unit(benchmark::kMillisecond);

// A job of 20 MB from the printer's half to the program's half: HELLO, START_DOC, WRITE_DATA
// of 64 KiB pieces, END_DOC, each piece handed to the receiver's data event.
void BM_CaptureJobThroughPipe(benchmark::State& state) {
  const std::string target = "bench-" + std::to_string(::getpid());
  TQdPrnProtocolServer server(target, static_cast<int>(kPiece), 1000);
  server.Listen();
  const std::string job(kJobBytes, 'j');
  std::size_t received = 0;
  server.OnWriteData = [&](TQdPrnProtocolBase&, const std::uint8_t*, std::uint32_t count) {
    received += count;
  };
  for (auto _ : state) {
    received = 0;
    TQdPrnProtocolClient client(target, static_cast<int>(kPiece));
    std::thread printer([&] {
      client.Connect(2000, [](const TLocalPeer&) { return true; });
      client.SendJob(1, job, kPiece);
      client.Goodbye(false);
    });
    server.WaitForNewClient();
    while (server.ProcessNextMessage() != QDPRN_GOODBYE) {
    }
    server.Disconnect();
    printer.join();
    if (received != kJobBytes) state.SkipWithError("short");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kJobBytes));
}
BENCHMARK(BM_CaptureJobThroughPipe)->UseRealTime()->Unit(benchmark::kMillisecond);

std::string BenchPage(bool text) {
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.SelectObject(1);
  for (int record = 0; record < kTextRecords; ++record) {
    const std::int32_t x = 100 + (record % 10) * 230;
    const std::int32_t y = 100 + (record / 10) * 16;
    if (text)
      page.ExtTextOutW({x, y, x + 220, y + 40}, x, y + 30, u"Sample 123", 0,
                       std::vector<std::int32_t>(10, 22));
    else
      page.SelectObject(1);
  }
  return page.Finish();
}

void RunPass(benchmark::State& state, bool text) {
  const TMetafile page(BenchPage(text));
  TMeasuringDC dc;
  std::size_t pieces = 0;
  for (auto _ : state) {
    TEMFProcessor processor;
    processor.OnStringFound = [&](TEMFProcessor&, const std::string&, const TRect&,
                                  const std::string&, const TRect&, int, int) { ++pieces; };
    // A field's rectangle over a quarter of the page, as form recognition asks.
    processor.Process(page, dc, TRect{0, 0, 1240, 1754});
  }
  state.counters["pieces_per_pass"] = static_cast<double>(pieces) / state.iterations();
}

void BM_PageTextOf2000Records(benchmark::State& state) {
  RunPass(state, true);
}
BENCHMARK(BM_PageTextOf2000Records)->Unit(benchmark::kMillisecond);

void BM_PageWalkOf2000PlainRecords(benchmark::State& state) {
  RunPass(state, false);
}
BENCHMARK(BM_PageWalkOf2000PlainRecords)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Classification

constexpr int kFormDefinitions = 50;

// The reference: one pass of the page's text over the whole page.
void BM_FormPageTextOnePass(benchmark::State& state) {
  TEMFPageText page{TMetafile(CaptureFormPathologyPage())};
  std::size_t pieces = 0;
  for (auto _ : state) {
    page.Process({0, 0, 5000, 5000}, [&](const TCapturedTextPiece&) { ++pieces; });
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_FormPageTextOnePass)->Unit(benchmark::kMillisecond);

// 49 forms of six fields whose title does not match, tried before the one the page is: each
// costs a pass per field for its field values and one for its title.
void BM_ClassifyFormPageAgainst50Definitions(benchmark::State& state) {
  TEMFFormClassifier classifier;
  std::string pathology = CaptureFormPathologyDefinition();
  for (int form = 0; form + 1 < kFormDefinitions; ++form) {
    std::string other = pathology;
    other.replace(other.find("PATHOLOGY"), 9, "FORM " + std::to_string(form));
    auto processor = std::make_unique<TEMFFormProcessor>();
    auto definition = std::make_unique<TFormFieldsDefinition>();
    definition->LoadFormDefinitionFromText(other);
    processor->SetFormFieldDefs(std::move(definition));
    classifier.Add(std::move(processor));
  }
  auto last = std::make_unique<TEMFFormProcessor>();
  auto definition = std::make_unique<TFormFieldsDefinition>();
  definition->LoadFormDefinitionFromText(pathology);
  last->SetFormFieldDefs(std::move(definition));
  TEMFFormProcessor* expected = last.get();
  classifier.Add(std::move(last));
  TEMFPageText page{TMetafile(CaptureFormPathologyPage())};
  for (auto _ : state) {
    TEMFFormProcessor* found = nullptr;
    if (!classifier.TryFindFormDefinitionForMetafile(page, found) || found != expected)
      state.SkipWithError("wrong form");
  }
}
BENCHMARK(BM_ClassifyFormPageAgainst50Definitions)->Unit(benchmark::kMillisecond);

// An A4 page of 60 lines of six words in Helvetica.
std::string BenchPDFPage() {
  std::string content;
  for (int line = 0; line < 60; ++line)
    content += "BT /F1 9 Tf 40 " + std::to_string(800 - 12 * line) +
               " Td (Sample 123 Patient Smith 0412 555) Tj ET\n";
  return CaptureTestPDFPage(content, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}

// A PDF page read and classified against 50 definitions: 49 whose title pattern the page does
// not hold, each with five fields over the page, then the one it is.
void BM_ClassifyPDFPageAgainst50Definitions(benchmark::State& state) {
  TEMFFormClassifier classifier;
  const auto definitionOf = [](const std::string& title) {
    std::string text = "FFD=1\r\nTitle,0,0,21000,3000,0,-1," + title + "\r\n";
    for (int field = 0; field < 5; ++field)
      text += "F" + std::to_string(field) + ",0," + std::to_string(3000 + 4000 * field) +
              ",21000," + std::to_string(7000 + 4000 * field) + ",0,0,,1\r\n";
    auto processor = std::make_unique<TEMFFormProcessor>();
    auto definition = std::make_unique<TFormFieldsDefinition>();
    definition->LoadFormDefinitionFromText(text);
    processor->SetFormFieldDefs(std::move(definition));
    return processor;
  };
  for (int form = 0; form + 1 < kFormDefinitions; ++form)
    classifier.Add(definitionOf("^FORM " + std::to_string(form)));
  auto last = definitionOf("^Sample 123");
  TEMFFormProcessor* expected = last.get();
  classifier.Add(std::move(last));
  const std::string pdf = BenchPDFPage();
  for (auto _ : state) {
    TPDFPageText page(pdf);
    TEMFFormProcessor* found = nullptr;
    if (!classifier.TryFindFormDefinitionForMetafile(page, found) || found != expected)
      state.SkipWithError("wrong form");
  }
}
BENCHMARK(BM_ClassifyPDFPageAgainst50Definitions)->Unit(benchmark::kMillisecond);

// The reference: poppler reads the same page's plain text.
void BM_PDFPagePlainText(benchmark::State& state) {
  const std::string pdf = BenchPDFPage();
  std::size_t characters = 0;
  for (auto _ : state) {
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    std::unique_ptr<poppler::page> page(document->create_page(0));
    characters += page->text().size();
  }
  state.counters["characters_per_read"] = static_cast<double>(characters) / state.iterations();
}
BENCHMARK(BM_PDFPagePlainText)->Unit(benchmark::kMillisecond);

// The page read into runs (word boxes, fonts and fields) and one pass over the whole page.
void BM_PDFPageTextReadAndPass(benchmark::State& state) {
  const std::string pdf = BenchPDFPage();
  std::size_t pieces = 0;
  for (auto _ : state) {
    TPDFPageText page(pdf);
    page.Process(TRect{0, 0, 21000, 29700}, [&](const TCapturedTextPiece&) { ++pieces; });
  }
  state.counters["pieces_per_pass"] = static_cast<double>(pieces) / state.iterations();
}
BENCHMARK(BM_PDFPageTextReadAndPass)->Unit(benchmark::kMillisecond);

// One more pass over a page already read, with a field's rectangle over a quarter of the page.
void BM_PDFPageTextPass(benchmark::State& state) {
  TPDFPageText page(BenchPDFPage());
  std::size_t pieces = 0;
  for (auto _ : state)
    page.Process(TRect{0, 0, 10500, 14850}, [&](const TCapturedTextPiece&) { ++pieces; });
  state.counters["pieces_per_pass"] = static_cast<double>(pieces) / state.iterations();
}
BENCHMARK(BM_PDFPageTextPass)->Unit(benchmark::kMicrosecond);

// The page pipeline of a received one-page PDF order form against 20 definitions (19 whose
// title does not match first): the page's text, recognition, the fields, the page as a PDF, the
// order (fake mapper), its retrieval key, the send (faked) and the stamp over the page.
constexpr int kPipelineDefinitions = 20;

class TCapturePipelineBenchWorld {
 public:
  TCapturePipelineBenchWorld() {
    CaptureEnsureQtApplication();
    RegisterHL7();
    RegisterCapture();
    InstallMessageKeyHash();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    auto definitions = std::make_unique<TCaptureFakeDefinitions>();
    for (int form = 0; form + 1 < kPipelineDefinitions; ++form) {
      std::string other = kCaptureFakePDFFormDefinition;
      other.replace(other.find("PATHOLOGY"), 9, "FORM " + std::to_string(form));
      definitions->TableRows.push_back({"Other", Base64EncodeString(other)});
    }
    definitions->TableRows.push_back(
        {"Pathology", Base64EncodeString(kCaptureFakePDFFormDefinition)});
    Server = MakeRef<TQdPrnTargetServer>(
        [this] { return std::make_unique<TCaptureFakeOrderMapper>(MapperLog, true); },
        std::move(definitions),
        [](const std::string& pdf) { return std::make_unique<TCaptureFakePDFFormText>(pdf); });
    TPrintTargetEvents events;
    events.OnSendOrderMessage = [this](THL7ComboBase&) { return ++Sent > 0; };
    Server->SetEvents(events);
    Page = CaptureFirstPDFPage(testing::HandMadePDF("PATHOLOGY REQUEST", 1));
  }
  ~TCapturePipelineBenchWorld() {
    Server = nullptr;
    StopTestFramework();
  }

  TCaptureFakeMapperLog MapperLog;
  TRef<TQdPrnTargetServer> Server;
  std::string Page;
  int Sent = 0;
};

void BM_CapturedPDFOrderPagePipeline(benchmark::State& state) {
  TCapturePipelineBenchWorld world;
  for (auto _ : state) {
    std::string page = world.Page;
    world.Server->ReceivedPDFPageEvent(page);
    benchmark::DoNotOptimize(page);
  }
  if (world.Sent != static_cast<int>(state.iterations())) state.SkipWithError("not sent");
}
BENCHMARK(BM_CapturedPDFOrderPagePipeline)->Unit(benchmark::kMillisecond);

// The reference: what the receiver does with any PDF job anyway, page 1 split off and put back.
void BM_CapturedPDFPageSplitAndReplace(benchmark::State& state) {
  const std::string job = testing::HandMadePDF("PATHOLOGY REQUEST", 1);
  for (auto _ : state) {
    std::string reply = CaptureReplaceFirstPDFPage(job, CaptureFirstPDFPage(job));
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_CapturedPDFPageSplitAndReplace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
