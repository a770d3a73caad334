// Fuzz target: the client metadata of a package description. The input's manifest is signed by
// the test signer, so the verification passes and the metadata reader sees the text as it is;
// it may only raise the program's exceptions.
#include <string>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "support/TestFramework.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/ReleasePackages.h"
#include "upgrade/UUpgradeableClients.h"
#include "util/ebBase64.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    StartTestFramework();
    const testnet::TPackagePKI& pki = testnet::TPackagePKI::Shared();
    SetPackageRootCertificate(pki.Root->Der());
    SetPackageTrustSources({[] { return std::vector<std::string>{}; }, [] {
                              const testnet::TPackagePKI& shared = testnet::TPackagePKI::Shared();
                              return std::vector<std::string>{shared.RootCrl,
                                                              shared.IntermediateCrl};
                            }});
    return true;
  }();
  (void)ready;
  FuzzedDataProvider input(data, size);
  const bool merge = input.ConsumeBool();
  const std::string clientName = fuzz::TakeText(input, 80);
  const std::string manifest = input.ConsumeRemainingBytesAsString();
  const testnet::TPackagePKI& pki = testnet::TPackagePKI::Shared();
  testnet::TSignatureRequest request;
  request.Signer = pki.Signer.get();
  request.Carried.push_back(pki.Intermediate.get());
  const std::string package =
      testnet::ZipOf({{"META", manifest}, {"SIG\\a", testnet::SignDetached(manifest, request)}});
  fuzz::Guarded([&] {
    TUpgradeableClient client;
    client.LoadFromPackageDescription(clientName, Base64EncodeAnsi(package), merge);
  });
  fuzz::Guarded([&] {
    TMemoryStream stream;
    stream.Write(package.data(), static_cast<std::int64_t>(package.size()));
    TUpgradeableClient::CreateFromPackageDesc(clientName, "/tmp/p", stream, nullptr);
  });
  return 0;
}
