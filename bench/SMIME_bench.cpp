// Message encipherment on the key ring service: encipher-and-sign and verify-and-decipher of a
// typical 3 KB HL7 message and of a 5 MB one, each beside OpenSSL's own cms command doing the same
// (same key, certificates and algorithms: AES-256-CBC inside a SHA-1 signature carrying the
// issuer) on the same data in the same run. The command's figure includes starting the two
// processes and their file reads and writes (in a folder under /tmp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "PKI/PKIService.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {
namespace {

constexpr const char* kSMimePassword = "bench-pass";

struct TSMimeBench {
  std::string Folder;
  std::unique_ptr<testnet::TTestCert> Root;
  std::unique_ptr<testnet::TTestCert> Issuer;
  std::unique_ptr<testnet::TTestCert> Practice;
  TRef<TPKIService> Service;
  TRef<IPKICertificate> Cert;
  std::string Small;
  std::string Large;
  TPKIBytes SentSmall;
  TPKIBytes SentLarge;
};

void WriteFile(const std::string& name, const std::string& data) {
  std::ofstream(name, std::ios::binary) << data;
}

TPKIBytes Bytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

TSMimeBench& SMimeBench() {
  static TSMimeBench bench = [] {
    TSMimeBench made;
    made.Folder = (std::filesystem::temp_directory_path() /
                   ("halyard-smime-bench-" + std::to_string(::getpid())))
                      .string();
    std::filesystem::create_directories(made.Folder);
    std::atexit([] { std::filesystem::remove_all(SMimeBench().Folder); });
    made.Root = testnet::IssueKeyringCert(
        {.CommonName = "Bench Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
    made.Issuer = testnet::IssueKeyringCert(
        {.CommonName = "Bench Issuer", .NotAfterDays = 3000, .IsCA = true}, made.Root.get());
    made.Practice =
        testnet::IssueKeyringCert({.CommonName = "Bench Practice"}, made.Issuer.get());
    made.Service = MakeRef<TPKIService>();
    made.Service->CreateKeyRing(made.Folder + "/ring.pfx", kSMimePassword);
    made.Service->ImportCertificateintoStore(Bytes(made.Root->Der()), 1);
    made.Service->ImportCertificateintoStore(Bytes(made.Issuer->Der()), 0);
    made.Service->ImportP12IntoStore(
        Bytes(testnet::KeyringPkcs12({made.Practice.get()}, "p", false)), "p", 0);
    made.Service->FindCertificate("Bench Practice", TCertificateType::ctAll, made.Cert);

    const std::string segment =
        "OBX|1|FT|11526-1^Pathology report^LN||Full blood count within normal limits. "
        "Haemoglobin 145 g/L, white cells 6.2 x10^9/L, platelets 250 x10^9/L.||||||F\r";
    made.Small = "MSH|^~\\&|Halyard|Clinic|Lab|Lab|20240102||ORU^R01|1|P|2.3.1\r";
    while (made.Small.size() < 3 * 1024) made.Small += segment;
    made.Large.reserve(5 * 1024 * 1024);
    unsigned state = 12345;
    while (made.Large.size() < 5u * 1024 * 1024) {
      state = state * 1103515245u + 12345u;
      made.Large += static_cast<char>(state >> 16);
    }
    made.SentSmall = made.Service->EncryptMessage(Bytes(made.Small), made.Cert, made.Cert);
    made.SentLarge = made.Service->EncryptMessage(Bytes(made.Large), made.Cert, made.Cert);

    const std::string f = made.Folder + "/";
    WriteFile(f + "root.pem", made.Root->Pem());
    WriteFile(f + "issuer.pem", made.Issuer->Pem());
    WriteFile(f + "practice.pem", made.Practice->Pem());
    WriteFile(f + "practice.key", made.Practice->KeyPem());
    WriteFile(f + "small.txt", made.Small);
    WriteFile(f + "large.txt", made.Large);
    WriteFile(f + "small.der", std::string(made.SentSmall.begin(), made.SentSmall.end()));
    WriteFile(f + "large.der", std::string(made.SentLarge.begin(), made.SentLarge.end()));
    return made;
  }();
  return bench;
}

void RunCommand(benchmark::State& state, const std::string& command) {
  const std::string line = "cd '" + SMimeBench().Folder + "' && " + command + " 2>/dev/null";
  if (std::system(line.c_str()) != 0) state.SkipWithError("openssl cms failed");
}

std::string CommandEncipherAndSign(const std::string& input) {
  return "/usr/bin/openssl cms -encrypt -binary -aes256 -outform DER -in " + input +
         " -out env.der practice.pem && /usr/bin/openssl cms -sign -binary -nodetach -md sha1 "
         "-signer practice.pem -inkey practice.key -certfile issuer.pem -inform DER -outform DER "
         "-in env.der -out signed.der";
}

std::string CommandVerifyAndDecipher(const std::string& input) {
  return "/usr/bin/openssl cms -verify -binary -inform DER -in " + input +
         " -CAfile root.pem -purpose any -out env2.der && /usr/bin/openssl cms -decrypt -binary "
         "-inform DER -in env2.der -recip practice.pem -inkey practice.key -out clear.txt";
}

void BM_EncipherAndSign(benchmark::State& state, bool large) {
  const TPKIBytes input = Bytes(large ? SMimeBench().Large : SMimeBench().Small);
  for (auto _ : state)
    benchmark::DoNotOptimize(SMimeBench().Service->EncryptMessage(input, SMimeBench().Cert, SMimeBench().Cert));
}

void BM_EncipherAndSignCommand(benchmark::State& state, bool large) {
  SMimeBench();
  for (auto _ : state) RunCommand(state, CommandEncipherAndSign(large ? "large.txt" : "small.txt"));
}

void BM_VerifyAndDecipher(benchmark::State& state, bool large) {
  const TPKIBytes& input = large ? SMimeBench().SentLarge : SMimeBench().SentSmall;
  for (auto _ : state) {
    TRef<IPKIName> signer;
    benchmark::DoNotOptimize(SMimeBench().Service->DecryptString(input, signer, true, 0));
  }
}

void BM_VerifyAndDecipherCommand(benchmark::State& state, bool large) {
  SMimeBench();
  for (auto _ : state)
    RunCommand(state, CommandVerifyAndDecipher(large ? "large.der" : "small.der"));
}

void Configure(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_EncipherAndSign, 3KB, false)->Apply(Configure);
BENCHMARK_CAPTURE(BM_EncipherAndSignCommand, 3KB, false)->Apply(Configure);
BENCHMARK_CAPTURE(BM_VerifyAndDecipher, 3KB, false)->Apply(Configure);
BENCHMARK_CAPTURE(BM_VerifyAndDecipherCommand, 3KB, false)->Apply(Configure);
BENCHMARK_CAPTURE(BM_EncipherAndSign, 5MB, true)->Apply(Configure);
BENCHMARK_CAPTURE(BM_EncipherAndSignCommand, 5MB, true)->Apply(Configure);
BENCHMARK_CAPTURE(BM_VerifyAndDecipher, 5MB, true)->Apply(Configure);
BENCHMARK_CAPTURE(BM_VerifyAndDecipherCommand, 5MB, true)->Apply(Configure);

}  // namespace
}  // namespace halyard
