// Server kinds for the tests of server definitions and the connection manager: a kind whose
// sends answer fixed texts and whose contact attempts are counted, an "HTTP" kind to tell the
// default kind apart, a TLS kind; and the fixture of both: a test framework over fake global and
// shared stores with the encryption manager running.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "connection/ServerBase.h"
#include "core/Streams.h"
#include "encrypt/AdminIntf.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {

class TFakeServerKind : public TCommonServer {
 public:
  using TCommonServer::SendAdminMessage;
  using TCommonServer::SendPITMessage;
  using TCommonServer::TCommonServer;

  // Contact attempts of every object of the kind, and their answer.
  static inline std::atomic<int> ContactAttempts{0};
  static inline std::atomic<bool> Contactable{true};

  TRef<IAdminInterface> AdminInterface() override { return nullptr; }
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType) override {
    return "reply to " + inMessage;
  }
  std::string SendHL7MessageByteString(const std::string& inMessage, THL7MessageType) override {
    return "bytes " + inMessage;
  }
  void SendPITMessage(TStream& inMessage, TStream& outMessage) override {
    inMessage.SetPosition(0);
    std::string text(static_cast<std::size_t>(inMessage.Size()), '\0');
    if (!text.empty()) inMessage.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    const std::string reply = "PIT " + text;
    outMessage.WriteBuffer(reply.data(), static_cast<std::int64_t>(reply.size()));
  }
  void GetUnspecifiedData(const std::string&, TStream&, std::string&, THL7MessageType) override {}
  bool ServerAlive() override { return Contactable; }
  bool ServerAliveNow() override { return Contactable; }
  bool Internal_IsServerContactable() override {
    ++ContactAttempts;
    return Contactable;
  }
  std::string SendAdminMessage(const std::string& queryString, const std::string&,
                               THL7MessageType) override {
    return queryString;
  }
  void SendAdminMessage(const std::string&, TStream&, THL7MessageType, TStream&) override {}
};

class TFakeHTTPKind : public TFakeServerKind {
 public:
  using TFakeServerKind::TFakeServerKind;
};

class TFakeTLSKind : public TFakeServerKind {
 public:
  TFakeTLSKind(std::string serverName, TRef<IFramework> framework)
      : TFakeServerKind(std::move(serverName), std::move(framework)) {
    FSecureServer = true;
  }
};

// The PKI engine's place in the manager: the null engine answering etPKI.
class TPKIStandInEngine : public TNullEncryptionEngine {
 public:
  TEncryptionType EncryptionType() override { return etPKI; }
};

class TServerStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.Log = FLog;
    services.GlobalStorage = FGlobal;
    services.SharedStorage = FShared;
    services.StorageSync = FSync;
    services.StatusManager = FStatus;
    StartTestFramework(services);
    StartEncryptionManager();
  }
  void TearDown() override {
    SetHostResolver(nullptr);
    ShutdownEncryptionManager();
    StopTestFramework();
  }
  void RegisterPKIEngine() {
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                           EncryptionEngineClass<TPKIStandInEngine>());
  }

  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TRef<TFakeGlobalStorage> FGlobal = MakeRef<TFakeGlobalStorage>();
  TRef<TFakeSharedStorage> FShared = MakeRef<TFakeSharedStorage>();
  TRef<TCountingSync> FSync = MakeRef<TCountingSync>();
  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
};

}  // namespace halyard
