// The PKI settings and the process-wide PKI: defaults and key spelling of section "PKI", memory
// until Save and the write order, the pass phrase enciphered at rest, the key ring made on first
// use, one instance for concurrent callers, pass phrases asked on the main thread for workers,
// and the PKI as the transport's certificate source.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "PKI/PKIConfig.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIKeyRingStorage.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/RegisterPKI.h"
#include "config/ConfigValues.h"
#include "logging/ebStatusManager.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"

namespace halyard {
namespace {

constexpr const char* kHistoric = "PoRtUlA-nEsKiVe";

class PKIConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPKI();
    SetKeyStoreFiles(FFolder.File("user-registry"), FFolder.File("machine-registry"));
    FStorage->FileName = FFolder.File("Halyard.db3");
    TTestServices services;
    services.GlobalStorage = FStorage;
    services.BaseDirectory = FFolder.Path() + "/";
    StartTestFramework(services);
  }
  void TearDown() override {
    ReleasePKIGlobals();
    SetPKIFactory(nullptr);
    SetPassPhrasePrompt(nullptr);
    SetMainThreadDispatcherFactory(nullptr);
    StopTestFramework();
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
  }
  std::string Stored(const std::string& key) { return FStorage->ReadString("PKI", key, "(none)"); }

  ScopedFolder FFolder{"pki-config"};
  TRef<TFakeStorage> FStorage = MakeRef<TFakeStorage>();
};

TEST_F(PKIConfigTest, EmptySettingsGiveTheDefaultsAndAKeyRingThatOpensWithTheDefaultPassPhrase) {
  TRef<IPKIConfig> config = GetPKIConfig();
  const std::string ring = FFolder.File("PKIKeyring.pfx");
  EXPECT_EQ(config->GetPKI_Keyring_Filename(), ring);
  EXPECT_EQ(config->GetPKI_KeyRing_Password(), kHistoric);
  EXPECT_EQ(config->GetPKI_DefaultKeyName(), "");
  EXPECT_FALSE(config->GetPKI_SignMessages());
  EXPECT_TRUE(config->GetPKI_Sign_Referrals());
  EXPECT_EQ(config->GetPKI_DefaultHash(), TSignatureType::sgNone);
  EXPECT_EQ(config->GetPKI_SignatureType(), TSignatureType::sgETAV1);
  EXPECT_EQ(config->GetPKI_Options(), PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCerts));
  EXPECT_FALSE(config->GetPKIConversionChecked());
  ASSERT_TRUE(std::filesystem::exists(ring));
  auto other = MakeRef<TPKIService>();
  EXPECT_NO_THROW(other->OpenKeyRing(ring, kHistoric));
  EXPECT_EQ(FStorage->Values().size(), 0u) << "loading writes nothing";
}

TEST_F(PKIConfigTest, TheMachineWideDefaultPassPhraseReplacesTheHistoricOne) {
  TKeyStore(krLocalMachine).WriteString("SOFTWARE\\Quandrel\\PKI", "DefaultPassphrase", "site pw");
  EXPECT_EQ(GetPKIConfig()->GetPKI_KeyRing_Password(), "site pw");
  auto other = MakeRef<TPKIService>();
  EXPECT_NO_THROW(other->OpenKeyRing(FFolder.File("PKIKeyring.pfx"), "site pw"));
}

TEST_F(PKIConfigTest, KeyRingFileNameComesFromKeyring2ThenKeyringThenTheDataFolder) {
  struct Case {
    const char* Keyring;
    const char* Keyring2;
    const char* Expected;
  } cases[] = {
      {nullptr, nullptr, "PKIKeyring.pfx"},
      {"old.pfx", nullptr, "old.pfx"},
      {"old.pfx", "new.pfx", "new.pfx"},
      {nullptr, "new.pfx", "new.pfx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Keyring ? c.Keyring : "-") + " / " + (c.Keyring2 ? c.Keyring2 : "-"));
    FStorage->Clear();
    if (c.Keyring) FStorage->Set("PKI", "KEYRING", FFolder.File(c.Keyring));
    if (c.Keyring2) FStorage->Set("PKI", "KEYRING2", FFolder.File(c.Keyring2));
    TRef<TPKIConfig> config = TPKIConfig::Create();
    EXPECT_EQ(config->GetPKI_Keyring_Filename(), FFolder.File(c.Expected));
    EXPECT_TRUE(std::filesystem::exists(FFolder.File(c.Expected)));
    config->Save();
    EXPECT_EQ(Stored("KEYRING2"), FFolder.File(c.Expected));
    EXPECT_EQ(Stored("KEYRING"), c.Keyring ? FFolder.File(c.Keyring) : "(none)")
        << "KEYRING is never written";
  }
}

TEST_F(PKIConfigTest, EachOptionKeyAddsItsOwnFlag) {
  struct Case {
    const char* Key;
    const char* Value;
    TPKI_Options Expected;
  } cases[] = {
      {"OPTIONS_ALLOW_EXPIRED_CERTS", "0", 0},
      {"OPTIONS_ALLOW_EXPIRED_CRL", "1",
       PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCerts) |
           PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCRL)},
      {"OPTIONS_DISABLE_CHAIN_CHECKING", "1",
       PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCerts) |
           PKIOption(TPKI_OptionFlags::pkio_DisableChainChecking)},
      {"OPTIONS_ALLOW_NO_CRL", "1",
       PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCerts) |
           PKIOption(TPKI_OptionFlags::pkio_AllowNoCRL)},
      {"OPTIONS_SECURITY_TOKEN_ENABLED", "1",
       PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCerts) |
           PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    FStorage->Clear();
    FStorage->Set("PKI", c.Key, c.Value);
    EXPECT_EQ(TPKIConfig::Create()->GetPKI_Options(), c.Expected);
  }
}

TEST_F(PKIConfigTest, SettersChangeMemoryUntilSaveWhichWritesEveryKeyInItsOrder) {
  TRef<TPKIConfig> config = TPKIConfig::Create();
  config->SetPKI_Keyring_Filename(FFolder.File("ring.pfx"));
  config->SetPKI_KeyRing_Password("new pass phrase");
  config->SetPKI_DefaultKeyName("Dr Jo Bloggs");
  config->SetPKI_SignMessages(true);
  config->SetPKI_Sign_Referrals(false);
  config->SetPKI_DefaultHash(TSignatureType::sgSHA1Hash);
  config->SetPKI_SignatureType(TSignatureType::sgETAV2);
  config->SetPKI_Options(PKIOption(TPKI_OptionFlags::pkio_AllowNoCRL));
  config->SetPKIConversionChecked(true);
  EXPECT_TRUE(FStorage->Values().empty());

  config->Save();
  TStringList keys;
  FStorage->ReadSection("PKI", keys);
  const std::vector<std::string> order = {"KEYRING2",
                                          "PASSWORD",
                                          "DEFAULT KEY",
                                          "SIGN MESSAGES",
                                          "SIGN_REFERRALS",
                                          "DEFAULT HASH",
                                          "DEFAULT SIGNATURE",
                                          "OPTIONS_ALLOW_EXPIRED_CERTS",
                                          "OPTIONS_ALLOW_EXPIRED_CRL",
                                          "OPTIONS_DISABLE_CHAIN_CHECKING",
                                          "OPTIONS_ALLOW_NO_CRL",
                                          "OPTIONS_SECURITY_TOKEN_ENABLED",
                                          "CONVERSION_CHECKED"};
  ASSERT_EQ(keys.Count(), static_cast<int>(order.size()));
  for (int index = 0; index < keys.Count(); ++index) EXPECT_EQ(keys[index], order[index]);

  TRef<TPKIConfig> again = TPKIConfig::Create();
  EXPECT_EQ(again->GetPKI_Keyring_Filename(), FFolder.File("ring.pfx"));
  EXPECT_EQ(again->GetPKI_KeyRing_Password(), "new pass phrase");
  EXPECT_EQ(again->GetPKI_DefaultKeyName(), "Dr Jo Bloggs");
  EXPECT_TRUE(again->GetPKI_SignMessages());
  EXPECT_FALSE(again->GetPKI_Sign_Referrals());
  EXPECT_EQ(again->GetPKI_DefaultHash(), TSignatureType::sgSHA1Hash);
  EXPECT_EQ(again->GetPKI_SignatureType(), TSignatureType::sgETAV2);
  EXPECT_EQ(again->GetPKI_Options(), PKIOption(TPKI_OptionFlags::pkio_AllowNoCRL));
  EXPECT_TRUE(again->GetPKIConversionChecked());
}

TEST_F(PKIConfigTest, ThePassPhraseIsStoredEncipheredAndAPlainStoredOneIsStillRead) {
  TRef<TPKIConfig> config = TPKIConfig::Create();
  config->SetPKI_KeyRing_Password("s3cret phrase");
  config->Save();
  const std::string stored = Stored("PASSWORD");
  EXPECT_EQ(stored.rfind(kSecretSettingMarker, 0), 0u) << stored;
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  for (const auto& [name, value] : FStorage->Values()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(value.find("s3cret"), std::string::npos);
  }
  EXPECT_EQ(TPKIConfig::Create()->GetPKI_KeyRing_Password(), "s3cret phrase");

  FStorage->Set("PKI", "PASSWORD", "plain old");
  EXPECT_EQ(TPKIConfig::Create()->GetPKI_KeyRing_Password(), "plain old");
}

TEST_F(PKIConfigTest, AnotherFrameworksSettingsCreateNoKeyRing) {
  ScopedFolder elsewhere("pki-config-other");
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.BaseDirectory = elsewhere.Path() + "/";
  services.ID = "OTHER";
  TRef<TTestFramework> other = MakeTestFramework(services);
  TRef<TPKIConfig> config = TPKIConfig::CreateForFramework(other);
  EXPECT_EQ(config->GetPKI_Keyring_Filename(), elsewhere.File("PKIKeyring.pfx"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("PKIKeyring.pfx")));
}

TEST_F(PKIConfigTest, TwoThreadsAskingAtOnceGetOneInstanceMadeOnce) {
  std::atomic<int> made{0};
  SetPKIFactory([&made]() -> TRef<IPKI> {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return MakeRef<TPKIService>();
  });
  TRef<IPKI> first, second;
  std::thread a([&] { first = GetPKI(); });
  std::thread b([&] { second = GetPKI(); });
  a.join();
  b.join();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(made.load(), 1);
  EXPECT_EQ(GetPKI().get(), first.get());
}

TEST_F(PKIConfigTest, AFailedOpenPublishesNothingAndTheCallAfterTheMendOpensTheRing) {
  GetPKIConfig();  // makes the key ring under the default pass phrase
  FStorage->Set("PKI", "PASSWORD", "not the pass phrase");
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ExpectRaises<EPKIException>([] { GetPKI(); }, "Bad Store Password");
  }
  FStorage->Set("PKI", "PASSWORD", kHistoric);
  TRef<IPKI> pki = GetPKI();
  auto* service = dynamic_cast<TPKIService*>(pki.get());
  ASSERT_TRUE(service);
  EXPECT_EQ(service->KeyStoreName(), FFolder.File("PKIKeyring.pfx"));
  EXPECT_TRUE(service->Initialized());
  EXPECT_EQ(GetPKI().get(), pki.get());
}

// The process instance is reached by every thread: a call without the PKI lock is a fault the
// debug build reports at once, and the sending paths that read the default key hold the lock.
TEST_F(PKIConfigTest, TheProcessInstanceRefusesCallsWithoutThePKILock) {
  TRef<IPKI> pki = GetPKI();
#ifndef NDEBUG
  ExpectRaisesPrefix<EAssertionFailed>([&] { pki->DefaultKeyName(); },
                                       "The PKI is called without the PKI lock");
  std::thread worker([&] {
    ExpectRaisesPrefix<EAssertionFailed>([&] { pki->FindCRL("x"); },
                                         "The PKI is called without the PKI lock");
  });
  worker.join();
#endif
  {
    TPKILockBracket lock;
    pki->SetDefaultKeyName("Dr Jo Bloggs");
    EXPECT_EQ(pki->DefaultKeyName(), "Dr Jo Bloggs");
  }
  auto own = MakeRef<TPKIService>();
  EXPECT_EQ(own->DefaultKeyName(), "") << "an instance of one owner needs no lock";
  EXPECT_FALSE(PKILockHeldByThisThread());
  ASSERT_TRUE(TryEnterPKILock());
  EXPECT_TRUE(PKILockHeldByThisThread());
  LeavePKILock();
}

TEST_F(PKIConfigTest, SettingsAreReadWhileAWorkerHoldsThePKILock) {
  GetPKIConfig();
  std::atomic<bool> holding{false}, release{false};
  std::thread worker([&] {
    TPKILockBracket lock;
    holding = true;
    WaitUntil([&] { return release.load(); }, std::chrono::seconds(10));
  });
  ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetPKIConfig()->GetPKI_SignatureType(), TSignatureType::sgETAV1);
  GetPKIConfig()->SetPKI_DefaultKeyName("Someone");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(TryEnterPKILock());
  release = true;
  worker.join();
}

// Work posted to the "main thread": the test's own thread runs it when it pumps.
class TQueueDispatcher : public IMainThreadDispatcher {
 public:
  explicit TQueueDispatcher(std::shared_ptr<std::deque<std::function<void()>>> queue,
                            std::shared_ptr<std::mutex> lock)
      : FQueue(std::move(queue)), FLock(std::move(lock)) {}
  void Post(std::function<void()> work) override {
    std::lock_guard<std::mutex> guard(*FLock);
    FQueue->push_back(std::move(work));
  }

 private:
  std::shared_ptr<std::deque<std::function<void()>>> FQueue;
  std::shared_ptr<std::mutex> FLock;
};

class TScriptedPrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  bool Answer = true;
  std::string Asked;
  std::thread::id AskedOn;
  bool Prompt(const std::string& keyName, std::string& passPhrase) override {
    Asked = keyName;
    AskedOn = std::this_thread::get_id();
    passPhrase = Answer ? "typed pw" : "";
    return Answer;
  }
};

TEST_F(PKIConfigTest, AWorkersPromptRunsOnTheMainThreadWhileTheMainThreadTriesThePKILock) {
  auto queue = std::make_shared<std::deque<std::function<void()>>>();
  auto queueLock = std::make_shared<std::mutex>();
  SetMainThreadDispatcherFactory(
      [=] { return std::make_unique<TQueueDispatcher>(queue, queueLock); });
  auto prompt = MakeRef<TScriptedPrompt>();
  SetPassPhrasePrompt(prompt);
  struct Case {
    bool Answer;
    const char* Expected;
  } cases[] = {{true, "typed pw"}, {false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    prompt->Answer = c.Answer;
    std::atomic<bool> done{false};
    std::string result = "(none)";
    // The worker holds the PKI lock through the prompt, as the PKI calls do.
    std::thread worker([&] {
      TPKILockBracket lock;
      result = GetPassPhraseForKey("Token One");
      done = true;
    });
    int lockRefused = 0;
    ASSERT_TRUE(WaitUntil([&] {
      // A main-thread timer asking for token counts: it tries the lock and never waits on it.
      if (TryEnterPKILock()) {
        LeavePKILock();
      } else {
        ++lockRefused;
      }
      std::deque<std::function<void()>> work;
      {
        std::lock_guard<std::mutex> guard(*queueLock);
        work.swap(*queue);
      }
      for (auto& item : work) item();
      return done.load();
    }));
    worker.join();
    EXPECT_EQ(result, c.Expected);
    EXPECT_EQ(prompt->Asked, "Token One");
    EXPECT_EQ(prompt->AskedOn, std::this_thread::get_id());
    EXPECT_GT(lockRefused, 0);
  }
}

TEST_F(PKIConfigTest, ShutDownEndsAWorkersWaitWithEmptyText) {
  SetMainThreadDispatcherFactory([] {
    auto queue = std::make_shared<std::deque<std::function<void()>>>();
    return std::make_unique<TQueueDispatcher>(queue, std::make_shared<std::mutex>());
  });
  std::atomic<bool> done{false};
  std::string result = "(none)";
  std::thread worker([&] {
    result = GetPassPhraseForKey("Key");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.load());
  ReleasePKIGlobals();
  worker.join();
  EXPECT_EQ(result, "");
}

TEST_F(PKIConfigTest, OnTheMainThreadThePromptRunsAtOnceAndWithoutADialogGivesEmptyText) {
  EXPECT_EQ(GetPassPhraseForKey("Key"), "");
  auto prompt = MakeRef<TScriptedPrompt>();
  SetPassPhrasePrompt(prompt);
  EXPECT_EQ(GetPassPhraseForKey("Key"), "typed pw");
}

TEST_F(PKIConfigTest, TheTransportFindsTheDefaultKeysCertificateThroughThePKI) {
  const std::string pass = kHistoric;
  auto ca = testnet::IssueKeyringCert({.CommonName = "Test Root", .IsCA = true,
                                       .KeyUsage = "keyCertSign,cRLSign"},
                                      nullptr);
  auto mine = testnet::IssueKeyringCert({.CommonName = "Dr Jo Bloggs"}, ca.get());
  FStorage->Set("PKI", "DEFAULT KEY", "Dr Jo Bloggs");
  TRef<IPKI> pki = GetPKI();
  const auto allowRoot = PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA);
  {
    TPKILockBracket lock;
    pki->ImportCertificateintoStore(ca->Pem(), allowRoot);
    const std::string p12 = testnet::KeyringPkcs12({mine.get()}, "p12 pw", false);
    pki->ImportP12IntoStore(TPKIBytes(p12.begin(), p12.end()), "p12 pw", allowRoot);
  }

  TRef<IPKICertificateSource> source = InstalledPKICertificateSource();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->DefaultKeyName(), "Dr Jo Bloggs");
  TRef<IwltX509Certificate> found = LoadTLSCertificateBySubject(source->DefaultKeyName());
  ASSERT_TRUE(found);
  EXPECT_NE(found->asX509Certificate().PrivateKey(), nullptr);
  {
    // The transport holds the key ring's own key object, not a copy carried through an export.
    TPKILockBracket lock;
    TRef<IPKICertificate> certificate;
    ASSERT_TRUE(pki->FindCertificate("Dr Jo Bloggs", TCertificateType::ctSigning, certificate));
    auto* internal = dynamic_cast<IPKI_Internal*>(pki.get());
    ASSERT_TRUE(internal);
    EXPECT_EQ(found->asX509Certificate().PrivateKey(),
              internal->KeyRingEntry(certificate)->PrivateKey());
  }
  EXPECT_NE(found->SubjectName().find("Dr Jo Bloggs"), std::string::npos);

  auto storage = MakeRef<TwltMemoryCertStorage>();
  AddPKICACertificatesTo(storage);
  ASSERT_GE(storage->Count(), 1);
  bool hasRoot = false;
  for (int index = 0; index < storage->Count(); ++index)
    hasRoot = hasRoot || storage->Certificates(index)->SubjectName().find("Test Root") !=
                             std::string::npos;
  EXPECT_TRUE(hasRoot);
}

}  // namespace
}  // namespace halyard
