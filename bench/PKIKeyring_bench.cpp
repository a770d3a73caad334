// The key ring's look-ups on a ring of 1,000 certificates: FindCertificate by name beside a plain
// search of a sorted vector of the same names (the reference, same run), KeyList(ktAll), and
// opening the ring's file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PKI/PKIKeyRingFile.h"
#include "PKI/PKIService.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {
namespace {

constexpr int kRingSize = 1000;
constexpr const char* kPassword = "bench-pass";

struct TRingBench {
  std::string File;
  std::vector<std::string> Names;
  TRef<TPKIService> Service;
  std::vector<std::string> Sorted;
};

TRingBench& Bench() {
  static TRingBench bench = [] {
    TRingBench made;
    made.File = (std::filesystem::temp_directory_path() /
                 ("halyard-pki-bench-" + std::to_string(::getpid()) + ".pfx"))
                    .string();
    auto root = testnet::IssueKeyringCert({.CommonName = "Bench Root", .IsCA = true}, nullptr);
    std::vector<std::unique_ptr<testnet::TTestCert>> certs;
    std::vector<TKeyRingCertRef> ring{std::make_shared<TKeyRingCert>(root->Cert.get(), nullptr)};
    for (int i = 0; i < kRingSize - 1; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Bench Person %04d", (i * 7919) % kRingSize);
      made.Names.push_back(name);
      certs.push_back(testnet::IssueKeyringCert({.CommonName = name}, root.get()));
      // One in ten with its private key.
      ring.push_back(std::make_shared<TKeyRingCert>(certs.back()->Cert.get(),
                                                    i % 10 == 0 ? certs.back()->Key.get()
                                                                : nullptr));
    }
    std::string bytes = WritePKCS12(ring, kPassword, TPKCS12Protection::Current);
    FILE* out = std::fopen(made.File.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::atexit([] { std::filesystem::remove(Bench().File); });
    made.Service = MakeRef<TPKIService>();
    made.Service->OpenKeyRing(made.File, kPassword);
    made.Sorted = made.Names;
    std::sort(made.Sorted.begin(), made.Sorted.end(),
              [](const std::string& a, const std::string& b) {
                return CompareNamesNoCase(a, b) < 0;
              });
    return made;
  }();
  return bench;
}

void BM_PKIFindCertificate(benchmark::State& state) {
  TRingBench& bench = Bench();
  std::size_t next = 0;
  TRef<IPKICertificate> found;
  for (auto _ : state) {
    const std::string& name = bench.Names[next++ % bench.Names.size()];
    benchmark::DoNotOptimize(bench.Service->FindCertificate(name, TCertificateType::ctAll, found));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PKIFindCertificate);

// The reference: the same names searched in a sorted vector with the same comparison.
void BM_PKISortedVectorReference(benchmark::State& state) {
  TRingBench& bench = Bench();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& name = bench.Names[next++ % bench.Names.size()];
    auto at = std::lower_bound(bench.Sorted.begin(), bench.Sorted.end(), name,
                               [](const std::string& a, const std::string& b) {
                                 return CompareNamesNoCase(a, b) < 0;
                               });
    benchmark::DoNotOptimize(at != bench.Sorted.end() && *at == name);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PKISortedVectorReference);

void BM_PKIKeyListAll(benchmark::State& state) {
  TRingBench& bench = Bench();
  for (auto _ : state) {
    TStringList list;
    bench.Service->KeyList(TKeyType::ktAll, list);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_PKIKeyListAll)->Unit(benchmark::kMillisecond);

void BM_PKIOpenKeyRing(benchmark::State& state) {
  TRingBench& bench = Bench();
  for (auto _ : state) {
    auto service = MakeRef<TPKIService>();
    service->OpenKeyRing(bench.File, kPassword);
    benchmark::DoNotOptimize(service->x509CertCount());
  }
}
BENCHMARK(BM_PKIOpenKeyRing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
