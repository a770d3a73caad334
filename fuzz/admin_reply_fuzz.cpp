// Replies of a messaging server to the administration requests: any status, content type and
// body (error mementos among them), given back by a transport that plays the server. Nothing may
// crash; a failure reaches the caller only as EHL7ServerNotAccessible (or, for the database
// check, as a false result); an "application/error" reply never passes as a result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "connection/HL7HTTPAdmin.h"
#include "util/ebCommon.h"

namespace {

using namespace halyard;

class TReplyComs : public TBaseComsObject {
 public:
  TReplyComs(int status, std::string contentType, std::string body)
      : FStatus(status), FContentType(std::move(contentType)), FBody(std::move(body)) {}
  void Initialise() override {}
  void Disconnect() override {}
  void Finalise() override {}
  std::string Get(const std::string&) override { return FBody; }
  std::int32_t Get(const std::string&, TStream& out, std::int32_t) override {
    out.Write(FBody.data(), static_cast<std::int64_t>(FBody.size()));
    UpdateResponseProperties();
    return static_cast<std::int32_t>(out.Size());
  }
  TRef<IConnectionProperties> ResponseProperties() override { return FProps; }
  std::string GetURLPrefix() override { return "http://"; }
  void Pop(const std::string&) override {}
  void Post(const std::string&, TStream&, TStream& out, std::int32_t) override {
    out.Write(FBody.data(), static_cast<std::int64_t>(FBody.size()));
    UpdateResponseProperties();
  }
  void Push(const std::string&) override {}
  void SetConnectionProperties(const TRef<IConnectionProperties>&) override {}
  void SetExceptOnError(bool value) override { FExceptOnError = value; }

 protected:
  void UpdateResponseProperties() override {
    FProps->SetErrorCode(FStatus);
    FProps->SetContentType(FContentType);
  }

 private:
  int FStatus;
  std::string FContentType;
  std::string FBody;
  TRef<IConnectionProperties> FProps = MakeRef<TConnectionProperties>();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int status = input.ConsumeIntegralInRange<int>(100, 999);
  const int method = input.ConsumeIntegralInRange<int>(0, 3);
  std::string contentType = fuzz::TakeText(input, 96);
  if (input.ConsumeBool()) contentType = "application/error" + contentType;
  const std::string body = input.ConsumeRemainingBytesAsString();
  TRef<IHttpComs> http = MakeRef<TReplyComs>(status, contentType, body);
  (void)ContentTypeCharset(contentType);
  try {
    switch (method) {
      case 0: {
        const std::string result =
            THL7HTTPAdminClient::GenericAdminMethod("h", 1, "", "METHOD=X", "", http);
        (void)result;
        break;
      }
      case 1: {
        std::string key;
        THL7HTTPAdminClient::RetrieveHTTPServerGNUPGKeyname("h", 1, "", key, http);
        break;
      }
      case 2: {
        bool unicode = false;
        THL7HTTPAdminClient::RetrieveHTTPServerZDLMessage("h", 1, "", http, unicode, 0);
        break;
      }
      default: {
        std::string message;
        if (THL7HTTPAdminClient::HTTPServerDBAlive("S", "h", 1, "", message, http) &&
            !message.empty()) {
          __builtin_trap();
        }
        break;
      }
    }
    // A reply whose media type is "application/error" never passes as a result.
    if (http->ResponseProperties()->ContentTypeMediaType() == kAdminErrorMediaType &&
        method != 3 && status != 999) {
      __builtin_trap();
    }
  } catch (const EHL7ServerNotAccessible&) {
  }
  return 0;
}
