// An HTTP server kind whose transport step records each request and plays a scripted reply, for
// tests of what the kinds hand to the transport.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FakeServerKind.h"
#include "ScriptEngine.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionProperties.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/Streams.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "wlt/wltPKISource.h"

namespace halyard {

// What one exchange handed to the transport.
struct TSent {
  std::string Url;
  std::string Body;
  std::string Username;
  std::string Password;
  bool Basic = false;
  std::string ContentType;
  std::string ContentEncoding;
  std::string Accept;
  std::vector<std::string> RawHeaders;
  bool ClearTextAllowance = false;
};

// A kind whose transport step records the request and plays a scripted reply.
template <class TKind>
class TRecorded : public TKind {
 public:
  using TKind::TKind;
  std::vector<TSent> Sent;
  std::string Reply = "SIGNED[Server Key]MSA|AA";
  std::string ReplyType = "application/x-pki";

  // Replaces the definition's engine.
  void UseEngine(const TRef<IEncryptionEngine>& engine) { this->FEncryption = engine; }
  void InternalSendMessage(const std::string& url, TStream& request, TStream& reply) override {
    IConnectionProperties& p = *this->ConnectionProperties();
    TSent sent{url, ReadAll(request), p.Username(), p.Password(), p.BasicAuthentication(),
               p.ContentType(), p.ContentEncoding(), p.Accept(), {},
               static_cast<bool>(p.ClearTextAllowance())};
    for (int i = 0; i < p.RawHeadersList().Count(); ++i)
      sent.RawHeaders.push_back(p.RawHeadersList()[i]);
    Sent.push_back(sent);
    reply.WriteBuffer(Reply.data(), static_cast<std::int64_t>(Reply.size()));
    p.SetContentType(ReplyType);
  }
  static std::string ReadAll(TStream& stream) {
    stream.SetPosition(0);
    std::string text(static_cast<std::size_t>(stream.Size()), '\0');
    if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return text;
  }
};

// A running test framework with the configuration, the HTTPS client pool and the script engine
// as the PKI engine, which the HTTP kinds need.
class THTTPKindTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    RegisterConfig();
    TServerStoreTest::SetUp();
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI", EncryptionEngineClass<TScriptEngine>());
  }
  void TearDown() override {
    FreeHTTPSClientPool();
    SetPKICertificateSourceAccessor(nullptr);
    ReleaseFrameworkConfig();
    TServerStoreTest::TearDown();
  }
};

}  // namespace halyard
