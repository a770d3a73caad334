// The key ring's look-ups on a ring of 1,000 certificates, each beside a reference of the same run:
// FindCertificate by name beside a plain search of a sorted vector of the same names;
// KeyList(ktAll) beside the same names read straight from the certificates; opening the ring's
// file beside the same bytes read with OpenSSL's own PKCS#12 calls.
#include <benchmark/benchmark.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "PKI/PKIKeyRingFile.h"
#include "PKI/PKIService.h"
#include "PKI/PKIX509Certificate.h"
#include "core/StringList.h"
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
  std::string FileBytes;
  std::vector<X509*> Certificates;  // held by the ring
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
    made.FileBytes = bytes;
    FILE* out = std::fopen(made.File.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::atexit([] { std::filesystem::remove(Bench().File); });
    made.Service = MakeRef<TPKIService>();
    made.Service->OpenKeyRing(made.File, kPassword);
    for (int i = 0; i < made.Service->x509CertCount(); ++i)
      made.Certificates.push_back(made.Service->x509Cert(i));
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

// The reference: the same two walks over the ring's certificates, names read straight from the
// X509 subjects into the list, with no certificate objects.
void BM_PKIKeyListReference(benchmark::State& state) {
  TRingBench& bench = Bench();
  for (auto _ : state) {
    TStringList list;
    std::unordered_set<std::string> held;
    for (TCertificateType type : {TCertificateType::ctEncryption, TCertificateType::ctSigning}) {
      for (X509* certificate : bench.Certificates) {
        if (!CertificateMatchesType(certificate, type)) continue;
        char name[256];
        if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name,
                                      sizeof name) < 0)
          continue;
        std::string text(name);
        std::string key = text;
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (held.insert(key).second) list.Add(text);
      }
    }
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_PKIKeyListReference)->Unit(benchmark::kMillisecond);

void BM_PKIOpenKeyRing(benchmark::State& state) {
  TRingBench& bench = Bench();
  for (auto _ : state) {
    auto service = MakeRef<TPKIService>();
    service->OpenKeyRing(bench.File, kPassword);
    benchmark::DoNotOptimize(service->x509CertCount());
  }
}
BENCHMARK(BM_PKIOpenKeyRing)->Unit(benchmark::kMillisecond);

// The reference: the same bytes read with OpenSSL's own calls alone: the MAC checked, every safe
// and every certificate and key bag deciphered and decoded, nothing paired or indexed.
void BM_PKIOpenReferenceOpenSSL(benchmark::State& state) {
  TRingBench& bench = Bench();
  for (auto _ : state) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(bench.FileBytes.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bench.FileBytes.size()));
    int objects = p12 ? PKCS12_verify_mac(p12, kPassword, -1) : 0;
    STACK_OF(PKCS7)* safes = p12 ? PKCS12_unpack_authsafes(p12) : nullptr;
    for (int i = 0; i < sk_PKCS7_num(safes); ++i) {
      PKCS7* safe = sk_PKCS7_value(safes, i);
      STACK_OF(PKCS12_SAFEBAG)* bags = OBJ_obj2nid(safe->type) == NID_pkcs7_encrypted
                                           ? PKCS12_unpack_p7encdata(safe, kPassword, -1)
                                           : PKCS12_unpack_p7data(safe);
      for (int j = 0; j < sk_PKCS12_SAFEBAG_num(bags); ++j) {
        const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, j);
        if (PKCS12_SAFEBAG_get_nid(bag) == NID_certBag) {
          X509* certificate = PKCS12_SAFEBAG_get1_cert(bag);
          objects += certificate != nullptr;
          X509_free(certificate);
        } else if (PKCS12_SAFEBAG_get_nid(bag) == NID_pkcs8ShroudedKeyBag) {
          PKCS8_PRIV_KEY_INFO* info = PKCS12_decrypt_skey(bag, kPassword, -1);
          EVP_PKEY* key = info ? EVP_PKCS82PKEY(info) : nullptr;
          objects += key != nullptr;
          EVP_PKEY_free(key);
          PKCS8_PRIV_KEY_INFO_free(info);
        }
      }
      sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
    }
    sk_PKCS7_pop_free(safes, PKCS7_free);
    PKCS12_free(p12);
    benchmark::DoNotOptimize(objects);
  }
}
BENCHMARK(BM_PKIOpenReferenceOpenSSL)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
