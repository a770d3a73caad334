// The world of the send road's end-to-end tests, real components only: the process PKI over a
// key ring made at test time and a SoftHSM card holding the practice's key (whose PIN the test's
// prompt gives), the PKI engines, the connection manager with the server kinds,
// the HL7 registrar, the global thread pool and a main thread the test pumps; and the practice's
// messaging server twice on the loopback, over MLLP and over HTTPS, both answering through one
// sealed-acknowledgement responder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "PKI/PKCS11Readers.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIEncryptionEngine.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/QueuedPassPhrasePrompt.h"
#include "PKI/RegisterPKI.h"
#include "PKI/SignatureStrategies.h"
#include "PKI/SoftHSMCard.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/ServerKinds.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "ebobj/ebTransportServices.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "json/RegisterJSON.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/FakeStorage.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/MainThreadQueue.h"
#include "support/PKISendWorld.h"
#include "support/RecordingMailer.h"
#include "support/RecordingThreadManager.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/LoopbackServerSettings.h"
#include "support/net/MllpPeer.h"
#include "support/net/SealedAckPeer.h"

namespace halyard {

inline constexpr const char* kSendRoadMllpServer = "TolvaneMllp";
inline constexpr const char* kSendRoadHttpsServer = "TolvaneHttps";

// One set of keys for the process: making them takes a moment.
inline const TPKISendKeys& SendRoadKeys() {
  static const TPKISendKeys* keys = new TPKISendKeys(2048);
  return *keys;
}

// The world itself, for the tests' fixture and the send road's benchmark.
class TSendRoadWorld {
 public:
  // False (nothing started) where SoftHSM is not installed.
  bool Start() {
    if (!pkitest::TSoftHSMTokens::Available()) return false;
    pkitest::MakeCard({SendRoadKeys().Practice.get()}, "Practice Card");
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterPKI();
    RegisterServerKinds();
    SetKeyStoreFiles(FFolder.File("user-registry"), FFolder.File("machine-registry"));
    FGlobal->FileName = FFolder.File("Halyard.db3");
    FGlobal->Set("PKI", "DEFAULT KEY", "Practice Key");
    FGlobal->Set("GENERAL", "SERVER", kSendRoadHttpsServer);
    TTestServices services;
    services.Log = FLog;
    services.GlobalStorage = FGlobal;
    services.SharedStorage = FShared;
    services.UserStorage = MakeRef<TFakeStorage>();
    services.StatusManager = FStatus;
    services.ThreadManager = FThreads;
    services.Store = MakeRef<TFakeStore>();
    services.BaseDirectory = FFolder.Path() + "/";
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
    StartEncryptionManager();
    RegisterPKIEnginesWithManager();
    CreateHTTPSClientPool();
    ClearConnectionCaches();
    SendRoadKeys().Load(*FRing, FFolder.File("ring.pfx"));
    SetPKIFactory([this]() -> TRef<IPKI> { return FRing; });
    const TPKI_Options options = GetPKIConfig()->GetPKI_Options();
    GetPKIConfig()->SetPKI_Options(options |
                                   PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled));
    for (int index = 0; index < 20; ++index) FPrompt->Answers.push_back(pkitest::kUserPin);
    SetPassPhrasePrompt(FPrompt);
    SetPKISigningServices(nullptr);
    SetTokenWaitPrompt([] { return false; });
    FRing->SetCardReaders(MakeRef<TPKCS11Readers>(pkitest::kSoftHSMModule));
    FRing->PollTokens();
    FStarted = true;
    return StartPeers();
  }
  bool StartPeers() {
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TQueueDispatcher>(FMainThread); });
    SetEMailSenderAccessor([this] { return TRef<IEMailSender>(FMailer); });
    // The practice's own mail route: error reports can go.
    if (TRef<IebStorage> global = Framework()->GlobalStorage()) {
      global->WriteString("EMAIL", "ADMIN", "it@bayview.org.au");
      global->WriteString("EMAIL", "SMTPHOST", "mail.bayview.org.au");
    }

    FTls.Leaf = SendRoadKeys().Tls.get();
    FTls.SendChain = false;
    FHttps = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, &FTls,
                                                        std::chrono::milliseconds(3000));
    FHttps->OnRequest("POST", "/qd/hl7/", [this](const testnet::THttpRequest& request) {
      std::optional<std::string> reply = FResponder.Answer(request.Body);
      if (!reply) {
        testnet::THttpReply silent;
        silent.SilentClose = true;
        return silent;
      }
      return testnet::THttpReply::Text(200, "OK", *reply, "application/x-pki");
    });
    FMllp = std::make_unique<testnet::TMllpPeer>(
        [this](const std::string& payload) { return FResponder.Answer(payload); });
    testnet::WriteLoopbackMllpServerSettings(*FShared, kSendRoadMllpServer, FMllp->Port());
    testnet::WriteLoopbackHttpsServerSettings(*FShared, kSendRoadHttpsServer, FHttps->Port());
    // A silent peer is given up on after a short wait.
    FShared->Set(std::string("SERVERS\\") + kSendRoadMllpServer, "MLLP_REPLY_TIMEOUT", "1500");
    FManager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(FManager); });
    return true;
  }
  void Stop() {
    if (!FStarted) return;
    SetTokenWaitPrompt(nullptr);
    SetPassPhrasePrompt(nullptr);
    FHttps->Stop();
    FMllp->Stop();
    SetConnectionManagerAccessor(nullptr);
    FManager = nullptr;
    ClearConnectionCaches();
    SetEMailSenderAccessor(nullptr);
    SetMainThreadDispatcherFactory(nullptr);
    FreeHTTPSClientPool();
    ShutdownEncryptionManager();
    ReleasePKIGlobals();
    SetPKIFactory(nullptr);
    RunningTestFramework().FHL7Registrar = nullptr;
    ReleaseAllFrameworkConfigs();
    StopTestFramework();
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
    FStarted = false;
  }
  // The "DEFAULT" server from now on.
  void UseServer(const std::string& name) {
    FManager->SetDefaultServer(name);
    FManager->ClearHistory(true);
  }
  // Pumps the main thread until `done` (at most `seconds`).
  bool PumpUntil(const std::function<bool()>& done, int seconds = 20) {
    return FMainThread.PumpUntil(done, std::chrono::seconds(seconds));
  }

  // SoftHSM's token folder of the test's own, set before any card is made or read.
  pkitest::TSoftHSMTokens FSoftHSM;
  bool FStarted = false;
  TRef<pkitest::TQueuedPrompt> FPrompt = MakeRef<pkitest::TQueuedPrompt>();
  ScopedFolder FFolder;
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();
  TRef<TFakeSharedStorage> FShared = MakeRef<TFakeSharedStorage>();
  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
  TRef<TRecordingThreadManager> FThreads = MakeRef<TRecordingThreadManager>();
  TRef<TRecordingMailer> FMailer = MakeRef<TRecordingMailer>();
  TRef<TPKISendRing> FRing = MakeRef<TPKISendRing>();
  TMainThreadQueue FMainThread;
  testnet::TSealedAckResponder FResponder{*SendRoadKeys().Server, *SendRoadKeys().Practice,
                                          SendRoadKeys().Stranger.get()};
  testnet::TTlsOptions FTls;
  std::unique_ptr<testnet::TFakeHttpServer> FHttps;
  std::unique_ptr<testnet::TMllpPeer> FMllp;
  TRef<TConnectionManager> FManager;
};

class TSendRoadWorldTest : public ::testing::Test, public TSendRoadWorld {
 protected:
  void SetUp() override {
    if (!Start()) GTEST_SKIP() << "SoftHSM is not installed";
  }
  void TearDown() override { Stop(); }
};

}  // namespace halyard
