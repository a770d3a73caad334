// The CDA rendering road's speed and memory: a 2 MB package with ten images rendered as a page
// with the built-in style sheet (package read, transform, Tidy, images inlined, post-transform),
// beside the floor of the same work in the same run: reading every entry of the package and
// encoding its images in Base64. Peak memory is the resident set's high-water mark of one
// rendering beyond what was resident before it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "core/ebLogBase.h"
#include "hl7/HL7RegistrarFake.h"
#include "html/RegisterHTML.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/cda/UCDAPackage.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

constexpr int kCDABenchImages = 10;
constexpr std::size_t kCDABenchImageBytes = 200u * 1024u;

std::string CDABenchDocument() {
  std::string sections;
  std::string media;
  for (int image = 0; image < kCDABenchImages; ++image) {
    const std::string id = "M" + std::to_string(image);
    sections += "<component><section><title>Image " + std::to_string(image) +
                "</title><text><paragraph>Finding text for the image.</paragraph>"
                "<renderMultiMedia referencedObject=\"" + id + "\"/></text></section></component>";
    media += "<observationMedia ID=\"" + id + "\"><value><reference value=\"image" +
             std::to_string(image) + ".png\"/></value></observationMedia>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClinicalDocument xmlns=\"urn:hl7-org:v3\">"
         "<title>Imaging report</title><component><structuredBody>" + sections +
         "<component><section><title>Media</title><entry>" + media +
         "</entry></section></component></structuredBody></component></ClinicalDocument>";
}

// Random bytes do not compress, so the package is as large as its images.
std::vector<std::uint8_t> CDABenchPackage() {
  TRef<TCDAPackage> package = TCDAPackage::CreatePackageRoot(CDABenchDocument());
  std::mt19937 random(104);
  for (int image = 0; image < kCDABenchImages; ++image) {
    std::string bytes(kCDABenchImageBytes, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    TMemoryStream content;
    content.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    content.SetPosition(0);
    package->AddFileAttachment("image" + std::to_string(image) + ".png", content, true);
  }
  TMemoryStream zip;
  package->Generate(nullptr, zip);
  return std::vector<std::uint8_t>(zip.Memory(), zip.Memory() + zip.Size());
}

struct TCDABenchWorld {
  TCDABenchWorld() {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = MakeRef<TebConsoleLog>(llNone);
    StartTestFramework(services);
    RegisterXML();
    RegisterHTML();
    Package = CDABenchPackage();
  }
  std::vector<std::uint8_t> Package;
};

TCDABenchWorld& World() {
  static TCDABenchWorld world;
  return world;
}

std::size_t CDABenchStatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
  return 0;
}

std::string CDABenchRender() {
  return CDABytesToHTML(World().Package, true, [](X509*) { return std::string(); });
}

void BM_CDARender_2MB_TenImages(benchmark::State& state) {
  const std::vector<std::uint8_t>& package = World().Package;
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::size_t before = CDABenchStatusKilobytes("VmRSS:");
  const std::size_t pageBytes = CDABenchRender().size();
  state.counters["peak_extra_MB"] =
      static_cast<double>(CDABenchStatusKilobytes("VmHWM:") - before) / 1024.0;
  state.counters["package_MB"] = static_cast<double>(package.size()) / 1048576.0;
  state.counters["page_MB"] = static_cast<double>(pageBytes) / 1048576.0;
  for (auto _ : state) benchmark::DoNotOptimize(CDABenchRender());
}
BENCHMARK(BM_CDARender_2MB_TenImages)->Unit(benchmark::kMillisecond);

// Reference: every entry read out of the same package and the images encoded in Base64.
void BM_CDARender_2MB_ReferenceUnzipAndBase64(benchmark::State& state) {
  const std::vector<std::uint8_t>& package = World().Package;
  for (auto _ : state) {
    TBytesStream stream(package);
    std::size_t encoded = 0;
    for (const TCDAZipEntry& entry : ReadZipEntries(stream))
      encoded += Base64Encode(entry.Bytes.data(), static_cast<std::int64_t>(entry.Bytes.size()))
                     .size();
    benchmark::DoNotOptimize(encoded);
  }
}
BENCHMARK(BM_CDARender_2MB_ReferenceUnzipAndBase64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
