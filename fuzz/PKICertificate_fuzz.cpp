// Certificate import (PEM or DER, as the key ring takes them) and every display text of what
// loads, the field list included: random bytes, and certificates made at start with many fields
// (alternative names, policies with notices and CPS lines, key usages) with bytes flipped and cut.
#include <string>

#include "FuzzSupport.h"
#include "PKIFuzzInput.h"
#include "PKI/PKIX509Certificate.h"
#include "core/StringList.h"
#include "support/net/TestPKICertFields.h"
#include "wlt/wltX509.h"

using namespace halyard;

namespace {

struct TSamples {
  std::string Der;
  std::string Pem;
};

TSamples MakeSamples() {
  testnet::TFieldsCertRequest rich;
  rich.Subject = {{"C", "AU"}, {"ST", "Victoria"}, {"O", "Halyard Fuzz"},
                  {"CN", "Fuzz Person/PKI-0042"}, {"emailAddress", "fuzz@example.org"}};
  rich.Extensions =
      "keyUsage = digitalSignature, nonRepudiation, keyEncipherment, decipherOnly\n"
      "extendedKeyUsage = clientAuth, emailProtection\n"
      "subjectAltName = DNS:host.example, email:jo@example.org, IP:192.0.2.7, IP:2001:db8::5, "
      "URI:http://uri.example/a\n"
      "certificatePolicies = @first, @second";
  rich.ExtraSections =
      "[first]\npolicyIdentifier = 1.2.3.4\nuserNotice.1 = @notice\n"
      "[notice]\nexplicitText = \"Read this first\"\n"
      "[second]\npolicyIdentifier = 1.2.3.5\nCPS.1 = \"http://cps.example/b\"\n";
  testnet::TFieldsCertRequest ec;
  ec.Key = testnet::TFieldsKey::EC;
  ec.Digest = "SHA1";
  ec.NotBefore = "491231235959Z";
  ec.NotAfter = "20500101000000Z";
  ec.Extensions = "basicConstraints = critical, CA:TRUE\nkeyUsage = keyCertSign, cRLSign";
  return {testnet::MakeFieldsCert(rich).Der(), testnet::MakeFieldsCert(ec).Pem()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TSamples* samples = new TSamples(MakeSamples());
  FuzzedDataProvider input(data, size);
  const bool token = input.ConsumeBool();
  std::string bytes = fuzz::RawOrMutatedSample(input, samples->Der, samples->Pem);
  fuzz::Guarded([&] {
    TX509Cert loaded;
    if (!loaded.LoadFromBuffer(bytes)) return;
    auto certificate = MakeRef<TPKIX509Certificate>(loaded.Handle(), false, token);
    TStringList lines;
    certificate->ValueList(lines);
    for (const std::string& line : lines) {
      if (line.find('=') == std::string::npos) __builtin_trap();
    }
    const std::string serial = certificate->SerialNumber();
    if (serial.size() % 2 != 0) __builtin_trap();
    const std::string hex = certificate->Key_Usage_Hex();
    if (hex.size() != 2 && hex.size() != 4) __builtin_trap();
    certificate->Policy();
    certificate->PersonName();
    certificate->PKIKeyID();
    certificate->State();
    certificate->Organisation();
    certificate->EMail_Address();
    certificate->IssuerName();
    certificate->NotBefore();
    certificate->NotAfter();
    certificate->EncodedBytes();
    for (int type = 0; type <= static_cast<int>(TCertificateType::ctRoot); ++type)
      CertificateMatchesType(loaded.Handle(), static_cast<TCertificateType>(type));
  });
  return 0;
}
