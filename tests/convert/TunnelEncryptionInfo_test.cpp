// Destination encryption information: the fixed answer, and the server's answers kept per
// provider and practice with a clock the test moves, keys that do not validate refused.
#include "convert/HL7EncryptionInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PKI/PKIGlobal.h"
#include "collections/HDValue.h"
#include "convert/ConvertTestSupport.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Holds only the key names in `Held`; records every key operation.
class TTunnelKeysEngine : public TNullEncryptionEngine {
 public:
  // Static because the manager is given the engine's class and the tests hold no instance to
  // reach. They outlast a test, so the fixture's constructor must reset both.
  static inline std::vector<std::string> Held;
  static inline std::vector<std::string> Calls;
  // The call is recorded before the answer is known, so refused names appear in Calls too. Names
  // are compared exactly, including letter case.
  bool AcceptUser(const std::string& username, const std::string&) override {
    Calls.push_back("accept " + username);
    for (const std::string& held : Held)
      if (held == username) return true;
    return false;
  }
  // Nothing is stored, so adding a key would not make AcceptUser take it. The record alone lets a
  // test show that no import was tried.
  void AddPublicKey(const std::string& keyName, const std::string&) override {
    Calls.push_back("add " + keyName);
  }
  bool SignKey(const std::string& keyName) override {
    Calls.push_back("sign " + keyName);
    return true;
  }
  // The tests expect this name as the signer of an answer of this engine's type.
  std::string DefaultKeyName() override { return "LOCAL-GPG"; }
};

// Stands in for the server, the clock and the key ring. The sources are functions that read the
// fixture's fields when they are called, so a test steers an answer by changing a field, even
// after the query was made. They capture `this`, so a query must not use them after the fixture is
// gone.
class TunnelEncryptionInfoTest : public ::testing::Test {
 protected:
  // Members are made before this body runs, so the framework is already up when the encryption
  // manager starts. The engine has to be registered before a query can check a GNUPG key.
  TunnelEncryptionInfoTest() {
    TTunnelKeysEngine::Held = {"held-key"};
    TTunnelKeysEngine::Calls.clear();
    StartEncryptionManager();
    GetEncryptionManager()->RegisterEngine(etGNUPG, "GNUPG",
                                           EncryptionEngineClass<TTunnelKeysEngine>());
    FSources.KeyForUser = [this](const std::string& id, std::string& keyName, std::string& key,
                                 TEncryptionType& type) {
      // Recorded before the lookup, so unknown users count as well. An answer that comes from the
      // cache never gets here, which makes the length of FAsked the number of real questions.
      FAsked.push_back(id);
      auto found = FUserKeys.find(id);
      if (found == FUserKeys.end()) return false;
      keyName = found->second.first;
      // This text differs from the key name on purpose: the tests expect "held-key" back, so
      // handing out the key's text in place of its name would fail them.
      key = "-----BEGIN PGP PUBLIC KEY BLOCK----- from the reply";
      type = found->second.second;
      return true;
    };
    // The practice's answer is built as a real message and handed out through its ZDL segment,
    // with the encryption type in ZDL-3 and the key name in ZDL-4. An empty FZDLType stands for a
    // server that has no record.
    FSources.ServerRecord = [this](const TRef<IHL7HD>& hd) -> TRef<IZDL> {
      FAsked.push_back(hd->GetNameSpaceID() + "^" + hd->GetUniversalID() + "^" +
                       hd->GetUniversalIDType());
      if (FZDLType.empty()) return nullptr;
      // The message is kept in FCombos until the fixture ends, so it outlives the segment
      // interface returned from it.
      FCombos.push_back(std::make_unique<THL7ComboBase>());
      FCombos.back()->LoadFromString("MSH|^~\\&|S|F|R|G|20240101||MFR^M01|Q1|P|2.3.1\r"
                                     "ZDL|1|PRAC|" + FZDLType + "|held-key|||||armoured key\r");
      // Segments are counted from 0, so 1 is the ZDL after the MSH.
      return Supports<IZDL>(FCombos.back()->HL7Decoder().GetSegment(1));
    };
    FSources.Now = [this] { return FNow; };
  }
  ~TunnelEncryptionInfoTest() override {
    // The destructor's body runs before the members are destroyed, so the manager shuts down while
    // the framework is still up.
    ShutdownEncryptionManager();
    // The key-ring check made the process PKI; later tests set their own.
    ReleasePKIGlobals();
  }

  TConvertTestFramework FFramework;
  TEncryptionInfoSources FSources;
  // One user for each outcome: a key the engine holds, a key it does not hold, and a type that
  // needs no key. The IDs are stored in upper case and looked up exactly.
  std::map<std::string, std::pair<std::string, TEncryptionType>> FUserKeys{
      {"2540617F", {"held-key", etGNUPG}}, {"1234567Z", {"strange-key", etGNUPG}},
      {"0001234W", {"", etNone}}};
  std::vector<std::string> FAsked;
  std::string FZDLType = "GNUPG";
  std::vector<std::unique_ptr<THL7ComboBase>> FCombos;
  // Counted in days, so adding 1.0 moves the clock by one day.
  double FNow = 45000.0;
};

TEST_F(TunnelEncryptionInfoTest, FixedAnswerForEveryDestination) {
  TRef<IProvideEncryptionInfo> info = MakeRef<TSingleDestinationEncryption>(etNone, "", "");
  // The three arguments start with values other than the expected ones, so the test fails if the
  // call leaves any of them untouched.
  TEncryptionType type = etPKI;
  std::string key = "x";
  std::string signer = "y";
  info->EncryptionForProvider("2540617F", type, key, signer);
  EXPECT_EQ(type, etNone);
  EXPECT_EQ(key + signer, "");
  type = etPKI;
  info->EncryptionForPractice(MakeRef<TDefaultHD>("P", "", ""), type, key, signer);
  EXPECT_EQ(type, etNone);
}

// An answer is kept under the provider's ID regardless of letter case and dropped after one day.
// FAsked shows whether a call reached the source.
TEST_F(TunnelEncryptionInfoTest, ProviderAskedOnceInAnyCaseUntilADayHasPassed) {
  TRef<TRoutingEncryptionQuery> query = MakeRef<TRoutingEncryptionQuery>(FSources);
  TEncryptionType type = etNone;
  std::string key;
  std::string signer;
  query->EncryptionForProvider("2540617F", type, key, signer);
  EXPECT_EQ(type, etGNUPG);
  EXPECT_EQ(key, "held-key");
  EXPECT_EQ(signer, "LOCAL-GPG");
  // Served from the cache. The source looks IDs up exactly and does not hold this spelling, so
  // asking it would have raised.
  query->EncryptionForProvider("2540617f", type, key, signer);
  // At 0.99 days the answer is still used; the 0.02 added below makes its age 1.01 days, and the
  // source is asked a second time.
  FNow += 0.99;
  query->EncryptionForProvider("2540617F", type, key, signer);
  EXPECT_EQ(FAsked, std::vector<std::string>{"2540617F"});
  FNow += 0.02;
  query->EncryptionForProvider("2540617F", type, key, signer);
  EXPECT_EQ(FAsked, (std::vector<std::string>{"2540617F", "2540617F"}));
  // The new answer replaced the old one, so there is still a single entry.
  EXPECT_EQ(query->Cache().Count(), 1);
  // A failed encipherment drops the answer at once.
  query->ForgetProvider("2540617F");
  EXPECT_EQ(query->Cache().Count(), 0);
  query->EncryptionForProvider("2540617F", type, key, signer);
  EXPECT_EQ(FAsked.size(), 3u);
}

TEST_F(TunnelEncryptionInfoTest, KeysTheRingDoesNotHoldAreRefusedNeverImported) {
  TRef<TRoutingEncryptionQuery> query = MakeRef<TRoutingEncryptionQuery>(FSources);
  TEncryptionType type = etNone;
  std::string key;
  std::string signer;
  // The second attempt must ask and fail again. Had the refused answer been kept, the source would
  // have been asked only once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ExpectRaisesPrefix<EHL7RoutingException>(
        [&] { query->EncryptionForProvider("1234567Z", type, key, signer); },
        "No usable key strange-key on the key ring");
  }
  EXPECT_EQ(FAsked.size(), 2u);  // nothing was kept
  EXPECT_EQ(query->Cache().Count(), 0);
  // The source returns false for an ID it does not know, which is refused with a different message
  // from that of an unusable key.
  ExpectRaisesPrefix<EHL7RoutingException>(
      [&] { query->EncryptionForProvider("9999999Q", type, key, signer); }, kNoKeyForUser);
  // The null engine needs no key.
  query->EncryptionForProvider("0001234W", type, key, signer);
  EXPECT_EQ(type, etNone);
  // Every recorded operation must be a check of a name; an "add" or "sign" would mean that a key
  // from a reply had reached the key ring.
  for (const std::string& call : TTunnelKeysEngine::Calls)
    EXPECT_EQ(call.rfind("accept ", 0), 0u) << call;
}

TEST_F(TunnelEncryptionInfoTest, PKIKeyMustValidateOnTheKeyRing) {
  // The real check: the test key ring holds no certificate of that name.
  TEncryptionInfoSources sources = FSources;
  sources.KeyUsable = nullptr;
  // Set after the sources were copied, yet it takes effect: the copied function still reads this
  // fixture's map.
  FUserKeys["2540617F"] = {"Dr Nobody", etPKI};
  TRef<TRoutingEncryptionQuery> query = MakeRef<TRoutingEncryptionQuery>(sources);
  TEncryptionType type = etNone;
  std::string key;
  std::string signer;
  ExpectRaisesPrefix<EHL7RoutingException>(
      [&] { query->EncryptionForProvider("2540617F", type, key, signer); },
      "No usable key Dr Nobody on the key ring");
  EXPECT_EQ(query->Cache().Count(), 0);
}

// Name, universal ID and ID type together identify a practice, so HDs that differ in one part are
// asked for separately. Letter case does not matter, which is why four calls ask only three times.
TEST_F(TunnelEncryptionInfoTest, PracticesKeptByTheirWholeHD) {
  TRef<TRoutingEncryptionQuery> query = MakeRef<TRoutingEncryptionQuery>(FSources);
  TEncryptionType type = etNone;
  std::string key;
  std::string signer;
  query->EncryptionForPractice(MakeRef<TDefaultHD>("PRAC", "", ""), type, key, signer);
  query->EncryptionForPractice(MakeRef<TDefaultHD>("prac", "", ""), type, key, signer);
  query->EncryptionForPractice(MakeRef<TDefaultHD>("PRAC", "1.2", "ISO"), type, key, signer);
  query->EncryptionForPractice(MakeRef<TDefaultHD>("PRAC", "1.2", "DNS"), type, key, signer);
  EXPECT_EQ(FAsked, (std::vector<std::string>{"PRAC^^", "PRAC^1.2^ISO", "PRAC^1.2^DNS"}));
  EXPECT_EQ(type, etGNUPG);
  EXPECT_EQ(key, "held-key");
  // The separators stay even when the last two parts are empty, so the name alone cannot be
  // confused with a fuller HD.
  EXPECT_EQ(TEncryptionInfoCache::PracticeKey(MakeRef<TDefaultHD>("PRAC", "", "")), "PRAC^^");

  struct Case {
    const char* text;
    TEncryptionType type;
  };
  // A type is recognised with or without its "et" prefix and in any letter case. Other words, such
  // as "GPG", give etUnknown.
  const Case cases[] = {{"etGNUPG", etGNUPG}, {"gnupg", etGNUPG}, {"None", etNone},
                        {"GPG", etUnknown},   {"etGPG", etUnknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FZDLType = c.text;
    // A new query for each case starts with an empty cache; otherwise the first answer for "P2"
    // would serve all the others.
    TRef<TRoutingEncryptionQuery> fresh = MakeRef<TRoutingEncryptionQuery>(FSources);
    // The handler accepts an exception only when etUnknown is expected, so a known type that
    // raises fails the test there.
    try {
      fresh->EncryptionForPractice(MakeRef<TDefaultHD>("P2", "", ""), type, key, signer);
      EXPECT_EQ(type, c.type);
    } catch (const Exception& e) {
      // No engine is registered for etUnknown: nothing is kept.
      EXPECT_EQ(c.type, etUnknown) << e.Message();
      EXPECT_EQ(fresh->Cache().Count(), 0);
    }
  }
  // With no type set the source returns no record. That is refused too, and the message names the
  // practice in the form its cache key has.
  FZDLType.clear();
  ExpectRaisesPrefix<EHL7RoutingException>(
      [&] {
        MakeRef<TRoutingEncryptionQuery>(FSources)->EncryptionForPractice(
            MakeRef<TDefaultHD>("NONE", "", ""), type, key, signer);
      },
      "Cound not find key for server: NONE^^");
}

// The source does find this user, so the refusal comes from the type alone: the manager has no
// engine registered for etUnknown.
TEST_F(TunnelEncryptionInfoTest, TypeWithoutAnEngineIsRefusedAndNotKept) {
  TEncryptionInfoSources sources = FSources;
  sources.KeyUsable = nullptr;
  sources.DefaultSigner = nullptr;
  FUserKeys["2540617F"] = {"held-key", etUnknown};
  TRef<TRoutingEncryptionQuery> query = MakeRef<TRoutingEncryptionQuery>(sources);
  TEncryptionType type = etNone;
  std::string key;
  std::string signer;
  // Run twice for the count below: two questions show that the first failure left nothing in the
  // cache.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      query->EncryptionForProvider("2540617F", type, key, signer);
      ADD_FAILURE() << "no engine, yet an answer";
    } catch (const Exception& e) {
      // Searched for anywhere in the message, because other text comes before these words and a
      // check of the beginning would not fit.
      EXPECT_NE(std::string(e.what()).find(" Encryption not available"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(FAsked.size(), 2u);  // asked again: nothing was kept
  EXPECT_EQ(query->Cache().Count(), 0);
}

}  // namespace
}  // namespace halyard
