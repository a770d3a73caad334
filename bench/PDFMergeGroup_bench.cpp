// A 2-page report merged with five 1 MB PDF attachments through a merge group (files written,
// merged, group removed), beside the same merge joined in memory as the reference.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "images/PDFDocuments.h"
#include "images/PDFReadBack.h"
#include "images/ResultPDFOutput.h"
#include "print/RegisterPrint.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

// A one-page PDF of about `bytes` bytes: its content stream carries a long comment.
std::string PDFMergeBenchAttachment(std::size_t bytes, int n) {
  std::string pdf = testing::HandMadePDF("Attachment " + std::to_string(n), 1);
  const std::string marker = "ET";
  const std::size_t at = pdf.find(marker);
  // Bytes that do not compress, so the attachment stays about `bytes` long in the output.
  std::string padding = "\n%";
  std::uint32_t seed = 2463534242u + static_cast<std::uint32_t>(n);
  for (std::size_t i = 0; i < bytes; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    const char c = static_cast<char>(seed & 0xFF);
    padding += (c == '\n' || c == '\r') ? ' ' : c;
  }
  padding += "\n";
  pdf.insert(at + marker.size(), padding);
  // Fix the stream's length and re-make the cross references through a sound copy.
  const std::size_t lengthAt = pdf.find("/Length ");
  const std::size_t lengthEnd = pdf.find(" >>", lengthAt);
  const std::size_t start = pdf.find("stream\n", lengthEnd) + 7;
  const std::size_t end = pdf.find("\nendstream", start);
  pdf.replace(lengthAt + 8, lengthEnd - lengthAt - 8, std::to_string(end - start));
  return SoundPDFCopy(pdf, "attachment");
}

struct TPDFMergeBenchWorld {
  std::string Report = testing::HandMadePDF("Report", 2);
  std::vector<TPDFAttachment> Attachments;
  TPDFMergeBenchWorld() {
    for (int i = 1; i <= 5; ++i) {
      Attachments.push_back(
          {"a" + std::to_string(i) + ".pdf", PDFMergeBenchAttachment(1024 * 1024, i)});
      if (Attachments.back().Bytes.size() < 1000 * 1000) std::abort();  // not 1 MB: no figure
    }
  }
};

TPDFMergeBenchWorld& World() {
  static TPDFMergeBenchWorld world;
  return world;
}

void BM_PDFMergeInMemory(benchmark::State& state) {
  SetPDFMergeRoute(nullptr);
  for (auto _ : state) {
    TMemoryStream out;
    MergePDFAttachments(World().Report, World().Attachments, out);
    benchmark::DoNotOptimize(out.Size());
  }
}
BENCHMARK(BM_PDFMergeInMemory)->Unit(benchmark::kMillisecond);

void BM_PDFMergeThroughGroup(benchmark::State& state) {
  const std::string base = "/tmp/halyard_pdfmerge_bench_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(base);
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.BaseDirectory = base;
  RegisterPrint();
  StartTestFramework(services);
  for (auto _ : state) {
    TMemoryStream out;
    MergePDFAttachments(World().Report, World().Attachments, out);
    benchmark::DoNotOptimize(out.Size());
  }
  StopTestFramework();
  SetPDFMergeRoute(nullptr);
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_PDFMergeThroughGroup)->Unit(benchmark::kMillisecond);

}  // namespace
