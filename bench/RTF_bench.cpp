// RTF speed: tokenizing 10 MB, the 1 MB letter into formatted text beside its tokens, a 5 MB
// letter with binary pictures rewritten as hexadecimal beside its tokens, importing
// the 1 MB, 50-page letter beside QTextDocument::setHtml of its HTML, exporting it beside toHtml,
// and the height of a two-page letter at 700 pixels beside the same from its HTML.
#include <benchmark/benchmark.h>

#include <QTextDocument>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "convert/RTF2QD.h"
#include "rtf/RTFTokenizer.h"
#include "rtf/ebRTFParser.h"
#include "rtf_ui/RTFLayout.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "QtBenchMain.h"

namespace halyard {
namespace {

// The body of the test letter (between its header and its last brace), repeated with a page
// break after each copy until the document reaches `bytes` or has `copies` copies.
std::string RTFBenchLetter(std::size_t bytes, int copies = 1 << 30) {
  std::ifstream file(std::string(HALYARD_RTF_DATA) + "/letter.rtf", std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  const std::string letter = content.str();
  const std::size_t bodyStart = letter.find("\\pard");
  const std::size_t bodyEnd = letter.rfind('}');
  const std::string header = letter.substr(0, bodyStart);
  const std::string body = letter.substr(bodyStart, bodyEnd - bodyStart);
  std::string document = header;
  for (int copy = 0; copy < copies && document.size() < bytes; ++copy) {
    document += body + "\\page\r\n";
  }
  return document + "}";
}

const std::string& RTFBenchText(std::size_t bytes) {
  static std::string tenMegabytes = RTFBenchLetter(10 << 20);
  static std::string oneMegabyte = RTFBenchLetter(1 << 20);
  static std::string twoPages = RTFBenchLetter(std::string::npos, 2);
  return bytes >= (10 << 20) ? tenMegabytes : bytes >= (1 << 20) ? oneMegabyte : twoPages;
}

// Tokenizes the text once per iteration.
void RunRTFTokenizer(benchmark::State& state, const std::string& rtf) {
  for (auto _ : state) {
    TRTFTokenizer tokenizer(rtf);
    TRTFToken token;
    std::size_t count = 0;
    while (tokenizer.Next(token)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}

void BM_RTFTokenize10MB(benchmark::State& state) {
  RunRTFTokenizer(state, RTFBenchText(10 << 20));
}
BENCHMARK(BM_RTFTokenize10MB)->Unit(benchmark::kMillisecond);

// Reference: one pass over the same bytes counting backslashes.
void BM_RTFTokenize10MB_ReferenceCountBackslashes(benchmark::State& state) {
  const std::string& rtf = RTFBenchText(10 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(std::count(rtf.begin(), rtf.end(), '\\'));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_RTFTokenize10MB_ReferenceCountBackslashes)->Unit(benchmark::kMillisecond);

// RTF letters into formatted text: the 1 MB letter, its tables included, beside the tokenizer
// alone over the same bytes.
void BM_RTFToHL7FT1MB(benchmark::State& state) {
  const std::string& rtf = RTFBenchText(1 << 20);
  for (auto _ : state) {
    rtf2hl7::TRTF2QD converter({}, 85);
    converter.SetWordWrapParagraphs(true);
    benchmark::DoNotOptimize(converter.Convert(rtf).size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_RTFToHL7FT1MB)->Unit(benchmark::kMillisecond);

void BM_RTFToHL7FT1MB_ReferenceTokenize(benchmark::State& state) {
  RunRTFTokenizer(state, RTFBenchText(1 << 20));
}
BENCHMARK(BM_RTFToHL7FT1MB_ReferenceTokenize)->Unit(benchmark::kMillisecond);

const QString& RTFBenchHtml() {
  static const QString html = [] {
    QTextDocument document;
    RTFToTextDocument(RTFBenchText(1 << 20), document);
    return document.toHtml();
  }();
  return html;
}

void BM_RTFImport1MB(benchmark::State& state) {
  const std::string& rtf = RTFBenchText(1 << 20);
  for (auto _ : state) {
    QTextDocument document;
    RTFToTextDocument(rtf, document);
    benchmark::DoNotOptimize(document.blockCount());
  }
  QTextDocument pages;
  RTFToTextDocument(rtf, pages);
  pages.setPageSize(QSizeF(794, 1123));  // A4 at 96 pixels an inch
  state.counters["pages"] = pages.pageCount();
  state.counters["bytes"] = static_cast<double>(rtf.size());
}
BENCHMARK(BM_RTFImport1MB)->Unit(benchmark::kMillisecond);

void BM_RTFImport1MB_ReferenceSetHtml(benchmark::State& state) {
  const QString& html = RTFBenchHtml();
  for (auto _ : state) {
    QTextDocument document;
    document.setHtml(html);
    benchmark::DoNotOptimize(document.blockCount());
  }
}
BENCHMARK(BM_RTFImport1MB_ReferenceSetHtml)->Unit(benchmark::kMillisecond);

void BM_RTFExport1MB(benchmark::State& state) {
  QTextDocument document;
  RTFToTextDocument(RTFBenchText(1 << 20), document);
  for (auto _ : state) benchmark::DoNotOptimize(TextDocumentToRTF(document).size());
}
BENCHMARK(BM_RTFExport1MB)->Unit(benchmark::kMillisecond);

void BM_RTFExport1MB_ReferenceToHtml(benchmark::State& state) {
  QTextDocument document;
  RTFToTextDocument(RTFBenchText(1 << 20), document);
  for (auto _ : state) benchmark::DoNotOptimize(document.toHtml().size());
}
BENCHMARK(BM_RTFExport1MB_ReferenceToHtml)->Unit(benchmark::kMillisecond);

void BM_RTFHeightTwoPages700(benchmark::State& state) {
  const std::string& rtf = RTFBenchText(1);
  for (auto _ : state) benchmark::DoNotOptimize(RTFHeightForWidth(rtf, 700));
  state.counters["height"] = RTFHeightForWidth(rtf, 700);
}
BENCHMARK(BM_RTFHeightTwoPages700)->Unit(benchmark::kMillisecond);

void BM_RTFHeightTwoPages700_ReferenceHtml(benchmark::State& state) {
  QTextDocument source;
  RTFToTextDocument(RTFBenchText(1), source);
  const QString html = source.toHtml();
  for (auto _ : state) {
    QTextDocument document;
    document.setHtml(html);
    document.setTextWidth(700);
    benchmark::DoNotOptimize(document.size().height());
  }
}
BENCHMARK(BM_RTFHeightTwoPages700_ReferenceHtml)->Unit(benchmark::kMillisecond);

// The letter with a 64 KB binary picture after each copy of its body, to about 5 MB.
const std::string& RTFBenchLetterWithPictures() {
  static const std::string document = [] {
    const std::string letter = RTFBenchLetter(std::string::npos, 1);
    const std::size_t bodyStart = letter.find("\\pard");
    const std::string header = letter.substr(0, bodyStart);
    const std::string body = letter.substr(bodyStart, letter.rfind('}') - bodyStart);
    std::string picture = "{\\pict\\pngblip\\picw2000\\pich2000 \\bin65536 ";
    for (int byte = 0; byte < 65536; ++byte) picture.push_back(static_cast<char>(byte * 7));
    picture += "}";
    std::string text = header;
    while (text.size() < (5u << 20)) text += body + picture + "\\par\r\n";
    return text + "}";
  }();
  return document;
}

// Binary pictures of the 5 MB letter rewritten as hexadecimal, beside the tokenizer alone over
// the same bytes.
void BM_RTFBinaryToHex5MB(benchmark::State& state) {
  const std::string& rtf = RTFBenchLetterWithPictures();
  for (auto _ : state) {
    rtfevents::TebRTF_Bin2Ascii converter;
    benchmark::DoNotOptimize(converter.Convert(rtf).size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_RTFBinaryToHex5MB)->Unit(benchmark::kMillisecond);

void BM_RTFBinaryToHex5MB_ReferenceTokenize(benchmark::State& state) {
  RunRTFTokenizer(state, RTFBenchLetterWithPictures());
}
BENCHMARK(BM_RTFBinaryToHex5MB_ReferenceTokenize)->Unit(benchmark::kMillisecond);

// The floor the tokenizer does not see (it steps over binary data whole): every byte of the
// letter written as two hexadecimal digits into a buffer made once.
void BM_RTFBinaryToHex5MB_ReferenceHexDigitsOnly(benchmark::State& state) {
  const std::string& rtf = RTFBenchLetterWithPictures();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(rtf.size() * 2, '\0');
  for (auto _ : state) {
    char* out = hex.data();
    for (unsigned char byte : rtf) {
      *out++ = kDigits[byte >> 4];
      *out++ = kDigits[byte & 15];
    }
    benchmark::DoNotOptimize(hex.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_RTFBinaryToHex5MB_ReferenceHexDigitsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

// Layout needs the application object; the offscreen platform needs no display.
int main(int argc, char** argv) { return halyard::RunQtBenchmarks(argc, argv); }
