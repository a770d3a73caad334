// The PKI component: making it (the obsolete key map removed, the token map loaded), forwarding
// with the settings' options, the directory import with its warning e-mails and the directory
// fallback of enciphering, and the security tokens (cached count, background check, label to
// common name, pass-phrase change).
#include "PKI/PKIComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Ldap/FakeLdapApi.h"
#include "PKI/LocalPKIKeys.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/PKIX509Certificate.h"
#include "PKI/RegisterPKI.h"
#include "PKIProcessFixture.h"
#include "ScriptedToken.h"
#include "collections/ebPxaPool.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/RecordingMailer.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using pkitest::TScriptedToken;
using namespace std::chrono_literals;

// Uses at(), so an index outside the list raises std::out_of_range; a negative one becomes a huge
// unsigned value and raises as well.
class TTokenList : public TebInterfacedObject, public virtual IPKITokens {
 public:
  std::vector<TRef<TScriptedToken>> Items;
  TRef<IPKIToken> GetToken(int index) override { return Items.at(static_cast<std::size_t>(index)); }
  int Count() override { return static_cast<int>(Items.size()); }
};

// The key-ring service with scripted tokens, signing certificates and directory imports.
class TComponentPKI : public TPKIService {
 public:
  // Atomic because the background check polls on a pool thread while the test waits on this count
  // from its own.
  std::atomic<int> Polls{0};
  TRef<TTokenList> TokenList = MakeRef<TTokenList>();
  TRef<TPKIFreeCertificates> Signing;  // null: the key ring's own
  std::vector<std::string> Imported;
  std::vector<TPKI_Options> DecryptOptions;
  bool NeedsRecipient = false;
  int EncryptAttempts = 0;
  // Runs inside PollTokens (the PKI lock held) when set.
  std::function<void()> PollHook;

  // Counts before running the hook, so a test can see that a poll has begun while the hook still
  // holds it there. The result is read after the hook.
  int PollTokens() override {
    ++Polls;
    if (PollHook) PollHook();
    return TokenList->Count();
  }
  TRef<IPKITokens> Tokens() override { return TokenList; }
  // Matches the start of the label, so "Dr Jo Bloggs" finds "Dr Jo Bloggs (Reader=Slot 0)"; where
  // several labels match, the first in the list wins.
  TRef<IPKIToken> TokenByName(const std::string& commonName) override {
    for (const auto& token : TokenList->Items)
      if (token->Label.rfind(commonName, 0) == 0) return token;
    return nullptr;
  }
  // Replaces the signing certificates alone, and only when a test supplies them; other types still
  // come from the real key ring.
  TRef<IPKICertificates> GetCertificates(TCertificateType certType) override {
    if (certType == TCertificateType::ctSigning && Signing) return Signing;
    return TPKIService::GetCertificates(certType);
  }
  void ImportCertificateintoStore(X509* certificate, TPKI_KeyringSecurity_Options) override {
    char name[256] = {};
    X509_NAME_oneline(X509_get_subject_name(certificate), name, sizeof name);
    Imported.emplace_back(name);
  }
  std::string DecryptString(const std::string& input, TRef<IPKIName>& signer, bool,
                            TPKI_Options options) override {
    DecryptOptions.push_back(options);
    signer = MakeRef<TPKINameManager>("CN=Dr Jo Bloggs");
    return "plain:" + input;
  }
  // Counts the attempt before it can fail, so a refused first try and a successful second one make
  // two. Two recorded imports are what make the recipient known.
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string&) override {
    ++EncryptAttempts;
    if (NeedsRecipient && Imported.size() < 2)
      throw EPKIEncryptionCertificateNotFound("Encryption key not found:" + recipient);
    return "sealed:" + input;
  }
};

// A PKI service that changes token pass phrases.
class TPassPhrasePKI : public TComponentPKI, public virtual IPKITokenPassPhrase {
 public:
  std::vector<std::string> Changes;
  // Writes index, old and new phrase into one string, as in "1:old-pin>new-pin", so a single
  // comparison shows that none of them were swapped.
  void ChangeTokenPassPhrase(int tokenIndex, const std::string& oldPassPhrase,
                             const std::string& newPassPhrase) override {
    Changes.push_back(std::to_string(tokenIndex) + ":" + oldPassPhrase + ">" + newPassPhrase);
  }
};

// Keeps the status events as "<type>|<text>|<value>|<object>".
class TStatusEvents : public TStatusTexts {
 public:
  using TStatusTexts::TriggerStatusEvent;
  // Locked because the background check may raise events on another thread. The object is written
  // as a plain number, since the token events use that argument for the token's index and not for
  // a real object.
  void TriggerStatusEvent(int eventType, const std::string& text, int value,
                          TObject* object) override {
    std::lock_guard<std::mutex> guard(FLock);
    Events.push_back(std::to_string(eventType) + "|" + text + "|" + std::to_string(value) + "|" +
                     std::to_string(reinterpret_cast<std::intptr_t>(object)));
  }
  // Returns a copy made under the lock and leaves the list as it is, so a second call gives the
  // earlier events again.
  std::vector<std::string> Taken() {
    std::lock_guard<std::mutex> guard(FLock);
    return Events;
  }

 private:
  std::mutex FLock;
  std::vector<std::string> Events;
};

class PKIComponentTest : public pkitest::PKIProcessFixture {
 protected:
  PKIComponentTest() : PKIProcessFixture("pki-component") {}
  void SetUp() override {
    StartPKIFramework([this]() -> TRef<IPKI> { return FPKI; }, FStatus);
    // Captures the fixture, so TearDown has to remove it before the fixture is destroyed.
    SetEMailSenderAccessor([this] { return TRef<IEMailSender>(FMailer); });
  }
  void TearDown() override {
    SetEMailSenderAccessor(nullptr);
    // Few tests install these forms, but both are cleared each time, because their lambdas refer
    // to variables of the test that set them.
    SetChangePassPhraseForm(nullptr);
    SetKeyManagerForm(nullptr);
    StopPKIFramework();
  }
  // Changes the one flag and writes the remaining options back as they were, so the other settings
  // keep their values.
  void EnableTokens(bool enabled = true) {
    TPKI_Options options = GetPKIConfig()->GetPKI_Options();
    const TPKI_Options flag = PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled);
    GetPKIConfig()->SetPKI_Options(enabled ? options | flag : options & ~flag);
  }
  // A component whose clock the test moves.
  std::unique_ptr<TPKI> MakeComponent() {
    // The clock is the fixed start plus FElapsed, so adding to FElapsed passes seconds without
    // sleeping. It refers to the fixture, so the component must not outlive the test.
    auto component = std::make_unique<TPKI>();
    component->SetClock([this] { return FStart + FElapsed; });
    return component;
  }
  std::string DataFile(const std::string& name) const { return FFolder.File(name); }

  TRef<TStatusEvents> FStatus = MakeRef<TStatusEvents>();
  TRef<TComponentPKI> FPKI = MakeRef<TComponentPKI>();
  TRef<TRecordingMailer> FMailer = MakeRef<TRecordingMailer>();
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
  std::chrono::milliseconds FElapsed{0};
};

// The map file mixes CRLF and LF line ends and has an empty line, which must not count as an
// entry: two keys are expected.
TEST_F(PKIComponentTest, MakingItRemovesTheOldKeyMapAndLoadsTheTokenMap) {
  { std::ofstream(DataFile("PKIKeyMap.txt")) << "old=map\n"; }
  { std::ofstream(DataFile("PKITokenMap.txt")) << "SN-7=Dr Jo Bloggs\r\n\r\nSN-9=Clinic Key\n"; }
  TPKI component;
  EXPECT_FALSE(fs::exists(DataFile("PKIKeyMap.txt")));
  EXPECT_EQ(component.TokenMap().Count(), 2);
  EXPECT_EQ(component.TokenMap().Values("SN-9"), "Clinic Key");
  EXPECT_TRUE(FPKI->Initialized());
  // The failures of both construction steps are logged under this text, so its absence shows that
  // both went through.
  EXPECT_TRUE(FLog->LinesWith("TPKI.Create").empty());
}

TEST_F(PKIComponentTest, AKeyMapThatCannotBeRemovedIsLoggedAndTheComponentStillMade) {
  // A folder of that name with something in it cannot be deleted, even by an administrator.
  fs::create_directories(DataFile("PKIKeyMap.txt") + "/inside");
  fs::create_directories(DataFile("PKITokenMap.txt"));  // unreadable as a file
  // Both steps fail in the same construction, and each has its own log line, so the first failure
  // does not keep the second step from being tried.
  TPKI component;
  EXPECT_EQ(FLog->CallsWith(llError, "TPKI.Create-1").size(), 1u);
  EXPECT_EQ(FLog->CallsWith(llError, "TPKI.Create-2").size(), 1u);
  EXPECT_EQ(component.TokenMap().Count(), 0);
}

// A search without a match returns false but still sets the output to a list, so a caller can read
// its count without a null check.
TEST_F(PKIComponentTest, FindCertificatesWithoutAMatchGivesAnEmptyList) {
  TPKI component;
  TRef<IPKICertificateList> found;
  EXPECT_FALSE(component.FindCertificates("Nobody", TCertificateType::ctAll, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Count(), 0);
}

TEST_F(PKIComponentTest, DecipheringTakesTheOptionsOfTheSettingsAtEachCall) {
  TPKI component;
  const TPKI_Options expired = PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCerts);
  TRef<IPKIName> signer;
  EXPECT_EQ(component.DecryptString("x", signer, true), "plain:x");
  ASSERT_TRUE(signer);
  EXPECT_EQ(signer->CommonName(), "Dr Jo Bloggs");
  // Clears the flag between two calls on the same component. The second call arrives without it,
  // which shows that the options are not kept from construction.
  GetPKIConfig()->SetPKI_Options(GetPKIConfig()->GetPKI_Options() & ~expired);
  component.DecryptString("x", signer, true);
  ASSERT_EQ(FPKI->DecryptOptions.size(), 2u);
  EXPECT_TRUE(FPKI->DecryptOptions[0] & expired);
  EXPECT_FALSE(FPKI->DecryptOptions[1] & expired);
}

struct TDirectoryWorld {
  std::vector<std::unique_ptr<testnet::TTestCert>> Certificates;
  TDirectoryWorld() {
    for (int i = 0; i < 4; ++i)
      Certificates.push_back(testnet::IssueKeyringCert({.CommonName = "Pathology Lab"}, nullptr));
  }
  // Gives the first `count` certificates. The index is unchecked, so count must not exceed the
  // four made above.
  std::vector<std::string> Der(int count) const {
    std::vector<std::string> der;
    for (int i = 0; i < count; ++i) der.push_back(Certificates[static_cast<std::size_t>(i)]->Der());
    return der;
  }
};

// An import needs an even number above zero. One certificate is mailed about twice, first as a
// single one and then as an uneven number; three bring just the second mail; none brings no mail.
// Four are imported here, whereas PKIEncryptBytes insists on exactly two.
TEST_F(PKIComponentTest, DirectoryImportTakesAnEvenNumberAndWarnsByMailAboutOddOnes) {
  const TDirectoryWorld world;
  const std::string one = "Message: Warning: Only 1 certificate returned from HIC LDAP\r\n"
                          "Common Name: Pathology Lab\r\nServer: ";
  const std::string uneven =
      "Message: Error: An uneven number of certificates were retrieved from HIC LDAP\r\n"
      "Common Name: Pathology Lab\r\nServer: ";
  struct Case {
    int Count;
    bool Imported;
    std::vector<std::string> Mails;  // the start of each body
  } cases[] = {
      {0, false, {}}, {1, false, {one, uneven}}, {2, true, {}}, {3, false, {uneven}}, {4, true, {}},
  };
  TPKI component;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Count);
    TFakeLdapApi directory;
    directory.Entries.push_back(
        {"cn=Pathology Lab,o=Test",
         {{"cn", {"Pathology Lab"}}, {"userCertificate;binary", world.Der(c.Count)}}});
    // Imports, mails and log lines add up across cases, so they are emptied before the counts
    // below are taken.
    FPKI->Imported.clear();
    FMailer->Sent.clear();
    FLog->Clear();
    EXPECT_EQ(component.LoadCertificatesFromLDAP("Pathology Lab"), c.Imported);
    EXPECT_EQ(FPKI->Imported.size(), c.Imported ? static_cast<std::size_t>(c.Count) : 0u);
    // Stops on a wrong number of mails, since the loop reads both lists by the same index.
    ASSERT_EQ(FMailer->Sent.size(), c.Mails.size());
    for (std::size_t i = 0; i < c.Mails.size(); ++i) {
      // Compares the start of the body up to "Server: " and leaves what follows it open.
      EXPECT_EQ(FMailer->Sent[i].rfind(c.Mails[i], 0), 0u) << FMailer->Sent[i];
      EXPECT_NE(FMailer->Sent[i].find("||HIC LDAP warning for Pathology Lab|none|text|"),
                std::string::npos)
          << FMailer->Sent[i];
    }
    EXPECT_EQ(FLog->CallsWith(llSecurity, "Updating certificates").size(), c.Imported ? 1u : 0u);
    // Each case logs one of these two lines. An empty answer counts as bad certificates too,
    // although no mail is sent for it.
    EXPECT_EQ(FLog->CallsWith(llError, "Bad certificates for").size(), c.Imported ? 0u : 1u);
  }
}

TEST_F(PKIComponentTest, ADirectoryFailureBecomesAFailedMethod) {
  FStorage->Set("LDAP", "HIC_DIRECTORY_ADDRESS", "");
  // Drops the configuration objects already made, so that the emptied address is read from the
  // storage.
  ReleaseAllFrameworkConfigs();
  TPKI component;
  try {
    component.LoadCertificatesFromLDAP("Pathology Lab");
    ADD_FAILURE() << "nothing raised";
  } catch (const EHL7FailedMethod& e) {
    // Only the fixed start of the message is compared; the text after the colon is left open.
    EXPECT_EQ(e.Message().rfind("Error obtaining certificate from HIC LDAP server : ", 0), 0u)
        << e.Message();
  }
  // One failure leaves two error lines, one naming the certificates sought and one naming the
  // component's method.
  EXPECT_EQ(FLog->CallsWith(llError, "Error Obtaining Certificates for").size(), 1u);
  EXPECT_EQ(FLog->CallsWith(llError, "TPKI.LoadCertificatesFromLDAP").size(), 1u);
}

TEST_F(PKIComponentTest, EncipheringForAMissingRecipientImportsFromTheDirectoryOnce) {
  const TDirectoryWorld world;
  TPKI component;
  FPKI->NeedsRecipient = true;
  {
    TFakeLdapApi directory;
    directory.Entries.push_back(
        {"cn=Pathology Lab,o=Test",
         {{"cn", {"Pathology Lab"}}, {"userCertificate;binary", world.Der(2)}}});
    // The first attempt finds no imports and raises, the directory supplies two certificates, and
    // the second attempt seals the message.
    EXPECT_EQ(component.EncryptString("msg", "Pathology Lab", "Practice Key"), "sealed:msg");
    EXPECT_EQ(FPKI->EncryptAttempts, 2);
    EXPECT_EQ(FPKI->Imported.size(), 2u);
  }
  // Without this the two earlier imports would still satisfy EncryptString, and the unknown
  // recipient would be accepted.
  FPKI->Imported.clear();
  FPKI->EncryptAttempts = 0;
  TFakeLdapApi empty;
  ExpectRaises<EHL7FailedMethod>(
      [&] { component.EncryptString("msg", "Unknown Lab", "Practice Key"); },
      "Error obtaining certificate (Unknown Lab) from HIC LDAP server");
  // When the import fails, enciphering is not tried again.
  EXPECT_EQ(FPKI->EncryptAttempts, 1);
}

TEST_F(PKIComponentTest, TokenCountIsPolledAtMostOnceASecondAndOnlyWhenEnabled) {
  FPKI->TokenList->Items = {MakeRef<TScriptedToken>("A", "1"), MakeRef<TScriptedToken>("B", "2")};
  auto component = MakeComponent();
  int count = 99;
  // While tokens are disabled the call returns false and does not write the count, so a caller
  // must test the result before using the number.
  EXPECT_FALSE(component->TokensAvailable(count));
  EXPECT_EQ(count, 99);  // untouched while tokens are disabled
  EXPECT_EQ(component->TokenCount(), 0);
  EXPECT_EQ(FPKI->Polls, 0);

  EnableTokens();
  EXPECT_EQ(component->TokenCount(), 2);
  // 900 ms after the first poll the cached 2 is still good. The 200 ms added below make it 1100
  // ms, past the second, and the next call polls again.
  FElapsed += 900ms;
  EXPECT_TRUE(component->TokensAvailable(count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(FPKI->Polls, 1);
  FElapsed += 200ms;
  // The list shrinks before the next call, so a result of 1 can come only from a new poll and not
  // from the cache.
  FPKI->TokenList->Items.pop_back();
  EXPECT_EQ(component->TokenCount(), 1);
  EXPECT_EQ(FPKI->Polls, 2);
}

TEST_F(PKIComponentTest, OnTheMainThreadABusyPKIGivesTheCachedCountWithoutWaiting) {
  FPKI->TokenList->Items = {MakeRef<TScriptedToken>("A", "1")};
  EnableTokens();
  auto component = MakeComponent();
  EXPECT_EQ(component->TokenCount(), 1);
  FPKI->TokenList->Items.clear();
  // Two seconds make the cached count stale, so if the old number still comes back, the busy lock
  // is the reason and not the cache's age.
  FElapsed += 2s;
  std::mutex lock;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  // The worker takes the PKI lock before it reports, and keeps it while it waits: the wait gives
  // up the local mutex, not the PKI lock. The ten-second limits keep a failing test from hanging.
  std::thread worker([&] {
    TPKILockBracket pkiLock;
    std::unique_lock<std::mutex> guard(lock);
    held = true;
    changed.notify_all();
    changed.wait_for(guard, 10s, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> guard(lock);
    // The condition is tested before sleeping, so a worker that reported earlier is not missed.
    changed.wait_for(guard, 10s, [&] { return held; });
  }
  EXPECT_EQ(component->TokenCount(), 1);  // cached; the worker holds the lock
  EXPECT_EQ(FPKI->Polls, 1);
  {
    std::lock_guard<std::mutex> guard(lock);
    // Set under the mutex, so the change cannot fall between the worker's test and its sleep and
    // be lost.
    release = true;
  }
  changed.notify_all();
  worker.join();
  // The join guarantees that the PKI lock is free. The count is polled now, although the clock has
  // not moved, so the call that found the lock busy did not mark the cache as fresh.
  EXPECT_EQ(component->TokenCount(), 0);
  EXPECT_EQ(FPKI->Polls, 2);
}

TEST_F(PKIComponentTest, TheBackgroundCheckRunsAtMostEveryTenSecondsAndNeverTwiceAtOnce) {
  auto first = MakeRef<TScriptedToken>("Dr Jo Bloggs (Reader=Slot 0)", "SN-1");
  // One token logged in and one not, so that both values show up in the status events.
  first->LoggedIn = true;
  FPKI->TokenList->Items = {first, MakeRef<TScriptedToken>("Clinic Key (Reader=Slot 1)", "SN-2")};
  auto component = MakeComponent();
  // With tokens disabled the call makes no checker at all.
  component->CheckTokenStatusInThread();
  EXPECT_FALSE(component->TokenChecker());  // tokens disabled
  EnableTokens();

  std::mutex lock;
  std::condition_variable changed;
  bool hold = true;
  // Holds the first run inside its poll until the test lets it go, which keeps the checker active
  // for the overlap below.
  FPKI->PollHook = [&] {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait_for(guard, 10s, [&] { return !hold; });
  };
  component->CheckTokenStatusInThread();
  ASSERT_TRUE(component->TokenChecker());
  const TRef<TTokenChecker> checker = component->TokenChecker();
  // The count goes up before the hook waits, so this is reached while the run is still held.
  ASSERT_TRUE(WaitUntil([&] { return FPKI->Polls == 1; }));
  FElapsed += 11s;
  component->CheckTokenStatusInThread();  // the first run is still on the pool
  {
    std::lock_guard<std::mutex> guard(lock);
    hold = false;
  }
  changed.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return !checker->Active(); }));
  EXPECT_EQ(FPKI->Polls, 1);
  // The count comes first, then one event per token in list order: the value is 1 when logged in
  // and 0 when not, and the last field is the token's index.
  EXPECT_EQ(FStatus->Taken(),
            (std::vector<std::string>{"13|Token Count|2|0", "12|Dr Jo Bloggs (Reader=Slot 0)|1|0",
                                      "12|Clinic Key (Reader=Slot 1)|0|1"}));

  // Sixteen seconds after the first start but five after the skipped one. The check runs, so a
  // skipped start does not begin a new ten-second wait.
  FElapsed += 5s;
  component->CheckTokenStatusInThread();  // due again, since the last start was skipped
  ASSERT_TRUE(WaitUntil([&] { return FPKI->Polls == 2 && !checker->Active(); }));
  FElapsed += 9s;
  component->CheckTokenStatusInThread();
  // There is no event to wait for when nothing should happen, so a run started by mistake gets a
  // moment to show up in the count.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(FPKI->Polls, 2);
}

// There are no tokens or signing certificates here and the serial number is not in the map, so the
// label alone decides. A trailing reader part is dropped, a number after a colon is kept, a bare
// "Practice" gains the long prefix, and a label that is nothing but the reader part gives an empty
// name.
TEST_F(PKIComponentTest, TokenLabelsGiveTheCommonNameOfTheKeyOnTheToken) {
  EnableTokens();
  TPKI component;
  struct Case {
    std::string Label;
    std::string Name;
  } cases[] = {
      {"Dr Jo Bloggs (Reader=Gemalto 0)", "Dr Jo Bloggs"},
      {"Dr Jo Bloggs:123456", "Dr Jo Bloggs:123456"},
      {"Practice", "Medicare Australia PKI Key - Practice"},
      {"(Reader=Gemalto 0)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(component.TokenLabeltoCommonName(c.Label, "SN-unknown"), c.Name);
  }
}

TEST_F(PKIComponentTest, OneTokenKeyAnswersEveryLabelAndTheMapIsSavedBySerialNumber) {
  auto key = testnet::IssueKeyringCert({.CommonName = "Dr Jo Bloggs"}, nullptr);
  FPKI->Signing = MakeRef<TPKIFreeCertificates>();
  FPKI->Signing->AddCertificate(MakeRef<TPKIX509Certificate>(key->Cert.get(), true, true));
  FPKI->TokenList->Items = {MakeRef<TScriptedToken>("Dr Jo Bloggs (Reader=Slot 0)", "SN-1")};
  TPKI component;
  // Asked before tokens are enabled: the result is empty even though the token with this serial
  // number is listed.
  EXPECT_EQ(component.TokenLabeltoCommonName("Other", "SN-1"), "");  // disabled
  EnableTokens();
  // Neither the label nor the serial number asked for belongs to the one token; its key is given
  // because there is no other candidate.
  EXPECT_EQ(component.TokenLabeltoCommonName("Other (Reader=Slot 3)", "SN-5"), "Dr Jo Bloggs");
  // The entry is stored under the token's own serial number, SN-1, and not under the SN-5 that was
  // asked for.
  EXPECT_EQ(component.TokenMap().Values("SN-1"), "Dr Jo Bloggs");
  std::ifstream saved(DataFile("PKITokenMap.txt"));
  std::string line;
  std::getline(saved, line);
  EXPECT_EQ(line, "SN-1=Dr Jo Bloggs\r");  // the line ends of the list's text
  // A later component finds it in the loaded map.
  TPKI later;
  // An empty signing list rules out the single-key answer, so the name can come only from the map
  // that `later` loaded when it was made.
  FPKI->Signing = MakeRef<TPKIFreeCertificates>();
  EXPECT_EQ(later.TokenLabeltoCommonName("Other", "SN-1"), "Dr Jo Bloggs");
}

TEST_F(PKIComponentTest, ChangingATokenPassPhraseNeedsTokensTheMainThreadAndTheUsersConsent) {
  auto pki = MakeRef<TPassPhrasePKI>();
  // The PKI accessor reads this member when it is called, so the replacement takes effect although
  // the framework has already started. The local reference keeps the derived type, which is needed
  // to read Changes.
  FPKI = pki;
  TPKI component;
  ExpectRaises<EPKIException>([&] { component.ChangeTokenPassword(0); },
                              "Token functionality disabled.");
  EnableTokens();
  std::string fromWorker;
  // The exception is caught inside the thread, since one leaving a thread function would end the
  // program, and the join makes fromWorker ready to read.
  std::thread([&] {
    try {
      component.ChangeTokenPassword(0);
    } catch (const Exception& e) {
      fromWorker = e.Message();
    }
  }).join();
  EXPECT_EQ(fromWorker.rfind("Must be called from main thread", 0), 0u) << fromWorker;

  bool confirm = false;
  // Fills in both phrases even when it returns false, so the answer alone decides whether a change
  // is made. It sees `confirm` by reference, which lets the same form refuse first and agree
  // later.
  SetChangePassPhraseForm([&](std::string& oldPassPhrase, std::string& newPassPhrase) {
    oldPassPhrase = "old-pin";
    newPassPhrase = "new-pin";
    return confirm;
  });
  component.ChangeTokenPassword(1);
  EXPECT_TRUE(pki->Changes.empty());
  confirm = true;
  component.ChangeTokenPassword(1);
  EXPECT_EQ(pki->Changes, std::vector<std::string>{"1:old-pin>new-pin"});
  // The new phrase went through the component to the service and must not appear in the log on the
  // way.
  EXPECT_TRUE(FLog->LinesWith("new-pin").empty());
}

TEST_F(PKIComponentTest, TheKeyManagerIsTheInstalledForm) {
  TPKI component;
  // Without an installed form the call raises instead of doing nothing, so the missing key manager
  // is noticed.
  ExpectRaises<Exception>([&] { component.EditKeyRing(); }, "No key manager is installed");
  int shown = 0;
  SetKeyManagerForm([&] { ++shown; });
  component.EditKeyRing();
  EXPECT_EQ(shown, 1);
}

TEST_F(PKIComponentTest, RegisteringTheLibraryMakesLocalKeyRingsAsComponents) {
  // The fixture registered the library for this round.
  TRef<IPKIKeys> keys = CreateLocalPKIKeys();
  ASSERT_TRUE(keys);
  EXPECT_NE(dynamic_cast<TPKI*>(keys.get()), nullptr);
  // The factory is set outside the fixture and TearDown does not clear it, so it is removed here.
  SetLocalPKIKeysFactory(nullptr);
}

}  // namespace
}  // namespace halyard
