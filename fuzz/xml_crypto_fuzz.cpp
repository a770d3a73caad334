// Random XML through the checks of XML signatures and encryption: Verify and Decrypt answer or
// raise the program's own errors. "$SKI$" and "$CERT$" in the input become the base64 of the
// fuzzing certificate's key identifier and DER, so the checks behind them are reached.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PKI/RegisterPKI.h"
#include "PKI/libxmlCrypto.h"
#include "XML/LibxmlDocument.h"
#include "XML/LibxmlNode.h"
#include "XML/RegisterXML.h"
#include "support/net/TestPKI.h"
#include "util/ebBase64.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

using namespace halyard;

namespace {

TRef<IwltX509Certificate> gCertificate;
std::string gSKI;
std::string gDER;

void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  RegisterPKI();
  static auto cert = testnet::TTestPKI::Shared().IssueRsaServer("xmlfuzz", 1024);
  TX509Cert plain(cert->Cert.get(), cert->Key.get());
  gCertificate = MakeRef<TwltInternalX509Certificate>(&plain);
  gSKI = Base64EncodeAnsi(gCertificate->SKI());
  gDER = Base64EncodeAnsi(gCertificate->asX509Certificate().DER());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ReplaceAll(text, "$SKI$", gSKI);
  ReplaceAll(text, "$CERT$", gDER);
  auto document = MakeRef<TLibXMLDoc>();
  try {
    document->LoadFromString(text);
  } catch (const Exception&) {
    return 0;
  }
  TRef<ILibxmlNode> root = document->Getroot();
  if (!root) return 0;
  std::vector<TRef<ILibxmlNode>> payloads;
  for (int index = 0; index < 4; ++index)
    if (TRef<ILibxmlNode> node = root->GetNodeByLocalName("Payload", index)) payloads.push_back(node);
  if (TRef<ILibxmlNode> signature = root->GetNodeByLocalName("Signature", 0)) {
    TRef<IwltX509Certificate> found;
    fuzz::Guarded([&] { TlibxmlCrypto::Verify(found, payloads, signature); });
    if (!found) __builtin_trap();
  }
  TRef<ILibxmlNode> key = root->GetNodeByLocalName("EncryptedKey", 0);
  TRef<ILibxmlNode> encrypted = root->GetNodeByLocalName("EncryptedData", 0);
  if (key && encrypted)
    fuzz::Guarded([&] { TlibxmlCrypto::Decrypt(gCertificate, key, encrypted); });
  return 0;
}
