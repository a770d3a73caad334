// Replies to an enciphered HTTP exchange: any status, content type and body given back by a
// transport that plays the server, through the HTTP server kind's posting and reply reading.
// Nothing may crash; failures are the program's own exceptions; a reply whose media type is
// "application/error" never passes as a deciphered answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPClient.h"
#include "connection/HTTPServers.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"
#include "wlt/WltExceptions.h"

namespace {

using namespace halyard;

// Opens base64 text whose bytes begin "SIGNED:" as the reply of signer "Fuzz Server".
class TFuzzEngine : public TNullEncryptionEngine {
 public:
  TEncryptionType EncryptionType() override { return etPKI; }
  std::string Password() override { return ""; }
  std::string EncryptString(const std::string& input, const std::string&,
                            const std::string&) override {
    return Base64EncodeAnsi(input);
  }
  std::string DecryptToRawByteString(const std::string& input, std::string& signer, std::string&,
                                     bool) override {
    const std::string bytes = Base64DecodeAnsi(input);
    if (bytes.rfind("SIGNED:", 0) != 0) throw EHL7EncryptionError("Message is not encrypted");
    signer = "Fuzz Server";
    return bytes.substr(7);
  }
};

// Plays the server's reply as the pooled transport does: the body and the response properties
// first, then an error status raises when told to.
class TExchangeReplyComs : public TBaseComsObject {
 public:
  int Status = 200;
  std::string ContentType;
  std::string Body;
  void Initialise() override {}
  void Disconnect() override {}
  void Finalise() override {}
  std::string Get(const std::string&) override { return Body; }
  std::int32_t Get(const std::string&, TStream&, std::int32_t) override { return 0; }
  TRef<IConnectionProperties> ResponseProperties() override { return FProps; }
  std::string GetURLPrefix() override { return "http://"; }
  void Pop(const std::string&) override {}
  void Post(const std::string&, TStream&, TStream& out, std::int32_t) override {
    out.Write(Body.data(), static_cast<std::int64_t>(Body.size()));
    UpdateResponseProperties();
    if (Status / 100 != 2 && FExceptOnError)
      throw EwltHTTPProtocolException(Status, "status", "HTTP/1.1 " + std::to_string(Status));
  }
  void Push(const std::string&) override {}
  void SetConnectionProperties(const TRef<IConnectionProperties>&) override {}
  void SetExceptOnError(bool value) override { FExceptOnError = value; }

 protected:
  void UpdateResponseProperties() override {
    FProps->SetErrorCode(Status);
    FProps->SetContentType(ContentType);
  }

 private:
  TRef<IConnectionProperties> FProps = MakeRef<TConnectionProperties>();
};

class TFuzzServer : public THTTPServer {
 public:
  TFuzzServer() : THTTPServer("", nullptr) {
    FEncryption = MakeRef<TFuzzEngine>();
    FHost = "server.example";
    FPort = 443;
    FServerEncryptionKey = "Fuzz Server";
  }
  TRef<IHttpComs> Http() override { return Comms; }
  TRef<TExchangeReplyComs> Comms = MakeRef<TExchangeReplyComs>();
};

TRef<TLinesLog>& FuzzLog() {
  static TRef<TLinesLog> log = MakeRef<TLinesLog>();
  return log;
}

bool Started() {
  TTestServices services;
  services.Log = FuzzLog();
  StartTestFramework(services);
  StartEncryptionManager();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = Started();
  (void)started;
  // What the exchange logs is not kept from one input to the next.
  FuzzLog()->Clear();
  RunningTestFramework().ClearSecurityMessages();
  FuzzedDataProvider input(data, size);
  TRef<TFuzzServer> server = MakeRef<TFuzzServer>();
  server->Comms->Status = input.ConsumeBool() ? 200 : input.ConsumeIntegralInRange<int>(100, 999);
  server->Comms->ContentType = fuzz::TakeText(input, 64);
  const int shape = input.ConsumeIntegralInRange<int>(0, 2);
  if (shape == 1) server->Comms->ContentType = "application/error" + server->Comms->ContentType;
  std::string body = input.ConsumeRemainingBytesAsString();
  if (shape == 2) body = Base64EncodeAnsi("SIGNED:" + body);
  server->Comms->Body = body;
  std::string reply;
  bool answered = false;
  fuzz::Guarded([&] {
    reply = server->SendEncryptedString("MSH|^~\\&|Fuzz\r");
    answered = true;
  });
  if (answered && server->ConnectionProperties()->ContentTypeMediaType() == "application/error")
    __builtin_trap();
  return 0;
}
