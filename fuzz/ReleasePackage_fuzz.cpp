// Fuzz target: release-package verification with a package PKI made at start. Inputs are raw
// archives, a genuine package with bytes changed, or archives whose entries come from the input
// beside a genuine signature. Bad input may only raise; an accepted package must hand back
// exactly the manifest the genuine signature covers, since nothing else can carry a valid one.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/QDSecureReleasePackage.h"
#include "upgrade/ReleasePackages.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

using namespace halyard;

namespace {

struct TWorld {
  std::string Manifest;
  std::string Signature;
  std::string Package;
  TRef<IwltCertStorage> Trusted;
};

const TWorld& World() {
  static const TWorld* world = [] {
    auto* made = new TWorld;
    const testnet::TPackagePKI& pki = testnet::TPackagePKI::Shared();
    const testnet::TPackageContent content =
        testnet::PackageWithFile("bin\\client", "payload", "Name=client\r\n");
    made->Manifest = content.Manifest;
    testnet::TSignatureRequest request;
    request.Signer = pki.Signer.get();
    request.Carried.push_back(pki.Intermediate.get());
    made->Signature = testnet::SignDetached(content.Manifest, request);
    made->Package = testnet::ZipOf({{"META", content.Manifest},
                                    {"FILES\\bin\\client", "payload"},
                                    {"SIG\\a.p7s", made->Signature},
                                    {"CRL\\root.crl", pki.RootCrl},
                                    {"CRL\\ca.crl", pki.IntermediateCrl}});
    made->Trusted = CreatePackageTrustStorage();
    TX509Cert root;
    root.LoadFromBuffer(pki.Root->Der());
    made->Trusted->Add(root, false);
    SetPackageTrustSources({[] { return std::vector<std::string>{}; },
                            [] { return std::vector<std::string>{}; }});
    return made;
  }();
  return *world;
}

std::string PackageFromInput(FuzzedDataProvider& input, const TWorld& world) {
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      return input.ConsumeRemainingBytesAsString();
    case 1: {
      std::string package = world.Package;
      const int edits = input.ConsumeIntegralInRange<int>(1, 8);
      for (int edit = 0; edit < edits && input.remaining_bytes() > 0; ++edit)
        package[input.ConsumeIntegralInRange<std::size_t>(0, package.size() - 1)] =
            static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
      return package;
    }
    default: {
      std::vector<std::pair<std::string, std::string>> entries;
      const int count = input.ConsumeIntegralInRange<int>(0, 6);
      for (int entry = 0; entry < count; ++entry) {
        static const char* kNames[] = {"META", "SIG\\x", "sig\\y", "FILES\\bin\\client",
                                       "CRL\\z", "FILES\\..\\up"};
        std::string name = input.ConsumeBool() ? kNames[input.ConsumeIntegralInRange<int>(0, 5)]
                                               : fuzz::TakeText(input, 40);
        entries.emplace_back(std::move(name), fuzz::TakeText(input, 2048));
      }
      entries.emplace_back("SIG\\genuine", world.Signature);
      try {
        return testnet::ZipOf(entries);
      } catch (...) {
        return {};
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TWorld& world = World();
  FuzzedDataProvider input(data, size);
  const bool checkFiles = input.ConsumeBool();
  const std::string package = PackageFromInput(input, world);
  TMemoryStream stream;
  stream.Write(package.data(), static_cast<std::int64_t>(package.size()));
  TMemoryStream meta;
  bool accepted = false;
  fuzz::Guarded([&] {
    VerifyPackage(stream, *world.Trusted, checkFiles, &meta,
                  [](const std::string&, const Exception&) {}, false);
    accepted = true;
  });
  if (accepted && std::string(meta.Memory(), static_cast<std::size_t>(meta.Size())) !=
                      world.Manifest)
    std::abort();
  return 0;
}
