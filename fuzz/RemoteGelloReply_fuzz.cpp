// Fuzz target: run reply bodies of remote GELLO from an untrusted server, through the reply
// handling of a run with a small caller model. The first byte picks the body: the rest as plain
// JSON, compressed with gzip or zlib (so the JSON paths are reached through inflation), or taken
// as gzip or zlib data itself. Nothing may escape the run, its last status must be one of the
// run's outcomes, and inflation never goes past the bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cds/runners/ebGelloRemote.h"
#include "core/Exception.h"
#include "json/RegisterJSON.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackage.h"
#include "../tests/support/ZlibStream.h"

using namespace halyard;

namespace {

constexpr std::int64_t kFuzzReplyBound = 1024 * 1024;

// The server: a fixed models list, and the fuzzed body for the run.
class TFuzzTransport : public TebInterfacedObject, public virtual IGelloRemoteTransport {
 public:
  TFuzzTransport(const std::string& body, const std::string& encoding)
      : FBody(body), FEncoding(encoding) {}
  int ResponseNo() override { return 200; }
  std::string ResponseText() override { return "OK"; }
  void Post(const std::string& url, const std::string&, std::string& reply) override {
    if (url.size() >= 15 && url.compare(url.size() - 15, 15, "installedmodels") == 0) {
      reply = R"({"wasSuccessful":true,"names":["Lab"],"hashes":["h"]})";
      return;
    }
    reply = DecodeRemoteGelloReply(FBody, FEncoding, kFuzzReplyBound);
    if (static_cast<std::int64_t>(reply.size()) > kFuzzReplyBound) std::abort();
  }
  void PostRequest() override {}
  std::string PostReply() override { return {}; }

 private:
  std::string FBody, FEncoding;
};

class TFuzzRemote : public TGellov2Remote {
 public:
  TRef<IGelloRemoteTransport> CreateTransport() override {
    return MakeRef<TFuzzTransport>(Body, Encoding);
  }
  std::string Body, Encoding;
};

// The caller's model: package "Lab" (as the server has it) with the class "Reading".
TRef<IRTTIGlobals> FuzzCallerModel() {
  static bool started = [] {
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
    return true;
  }();
  (void)started;
  TRef<TRTTIGlobals> globals = TRTTIGlobals::Create("Caller");
  auto lab = MakeRef<TRTTIPackage>("Lab");
  lab->SetSourceHash("h");
  auto reading = MakeRef<TRTTIClass>("Reading", OCLRegistry().Globals()->Get_Any());
  reading->SetResolved(true);
  lab->AddMember(TRef<IRTTIElement>(static_cast<IRTTIClass*>(reading.get())));
  globals->AddMember(TRef<IRTTIElement>(static_cast<IRTTIPackage*>(lab.get())));
  return TRef<IRTTIGlobals>(static_cast<IRTTIGlobals*>(globals.get()));
}

bool FuzzOutcomeAllowed(const std::string& status) {
  return status == kRemoteStatusSuccess || status == kRemoteStatusErrors ||
         status == kRemoteStatusNoResponse || status.rfind(kRemoteStatusFailed, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto remote = MakeRef<TFuzzRemote>();
  switch (data[0] % 5) {
    case 0:
      remote->Body = rest;
      break;
    case 1:
      remote->Body = DeflateForTest(rest, true);
      remote->Encoding = "gzip";
      break;
    case 2:
      remote->Body = DeflateForTest(rest, false);
      remote->Encoding = "deflate";
      break;
    case 3:
      remote->Body = rest;
      remote->Encoding = "gzip";
      break;
    default:
      remote->Body = rest;
      remote->Encoding = "deflate";
      break;
  }
  std::string last;
  remote->SetOnDoStatus([&last](const std::string& status) { last = status; });
  remote->SetRemoteURL("fuzz://server");
  remote->SetGlobals(FuzzCallerModel());
  remote->ExecuteGello("1", nullptr, nullptr, gello_version_unspecified);
  if (!FuzzOutcomeAllowed(last)) std::abort();
  return 0;
}
