// Fuzzed HTTP replies of a routing connection: the Content-Type's charset, the Content-Encoding
// and the body through the reply handling (server errors and mementos raised, enciphered replies
// opened and read back honouring their MSH-18), and the memento check alone. Only the program's
// exceptions may come out.
#include <string>

#include "FuzzSupport.h"
#include "RoutingFuzzSupport.h"
#include "connection/ConnectionProperties.h"
#include "connection/ScriptEngine.h"
#include "encrypt/ebEncrypt.h"
#include "routing/HTTPConnections.h"

using namespace halyard;

namespace {

class TReplyProbe : public THTTPSConnection {
 public:
  explicit TReplyProbe(const TTCPConnectionArgs& args) : THTTPSConnection(args) {}
  using THTTPConnection::HandleRoutingResponse;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartRoutingFuzzFramework();
  StartEncryptionManager();
  GetEncryptionManager()->RegisterEngine(etPKI, "PKI", EncryptionEngineClass<TScriptEngine>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string contentType = fuzz::TakeText(input, 64);
  const std::string contentEncoding = fuzz::TakeText(input, 32);
  const std::string body = input.ConsumeRemainingBytesAsString();
  (void)IsExceptionMemento(body);
  TTCPConnectionArgs args;
  args.IPAddress = "127.0.0.1";
  args.Port = 1;
  args.EncryptionType = "PKI";
  args.ServerKeyName = "Dest Key";
  TRef<TReplyProbe> probe = MakeRef<TReplyProbe>(args);
  auto response = MakeRef<TConnectionProperties>();
  response->SetContentType(contentType);
  response->SetContentEncoding(contentEncoding);
  fuzz::Guarded([&] {
    const std::optional<TTextEncoding> encoding = ResponseEncoding(contentType);
    const std::string text = encoding ? DecodeText(body, *encoding) : body;
    (void)probe->HandleRoutingResponse(text, "http://127.0.0.1:1/hl7/", response.get());
  });
  return 0;
}
