// The executable container: which name reaches the connection manager, the "SYNC_" rule over a
// batch, replies checked after they are stored, and the HD route with its one forced
// registration.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "hl7/IMSHGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/send/RemoteRoutingIntf.h"
#include "hl7client/HL7ClientFixture.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kRequest = "MSH|^~\\&|A|B||C|20240601||ORU^R01|CTL1|P|2.3.1\rPID|1\r";
constexpr const char* kReply = "MSH|^~\\&|S|F||C|20240601||ACK|R1|P|2.3.1\rMSA|AA|CTL1\r";
constexpr const char* kErrReply =
    "MSH|^~\\&|S|F||C|20240601||ACK|R1|P|2.3.1\rMSA|AE|CTL1\r"
    "ERR|^^^100&Segment sequence error&HL70357\r";

using THL7ComboTest = THL7ClientTest;

TEST_F(THL7ComboTest, NamesReachTheManagerAsTheRulesSay) {
  struct Case {
    const char* ComponentServer;
    const char* Given;
    const char* Asked;
    TFakeHL7Connection* (*Target)(THL7ComboTest&);
  };
  const Case cases[] = {
      {"DEFAULT", "", "DEFAULT", [](THL7ComboTest& t) { return t.Main.get(); }},
      {"DEFAULT", "DEFAULT", "DEFAULT", [](THL7ComboTest& t) { return t.Main.get(); }},
      // Lower case is another name here; the manager treats it as the default too.
      {"DEFAULT", "default", "default", [](THL7ComboTest& t) { return t.Main.get(); }},
      {"Other", "DEFAULT", "Other", [](THL7ComboTest& t) { return t.Other.get(); }},
      {"Other", "", "Other", [](THL7ComboTest& t) { return t.Other.get(); }},
      {"DEFAULT", "Other", "Other", [](THL7ComboTest& t) { return t.Other.get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ComponentServer) + " / " + c.Given);
    Manager->Asked.clear();
    TFakeHL7Connection* target = c.Target(*this);
    const std::size_t before = target->Requests().size();
    target->QueueReply(kReply);
    THL7Combo combo;
    combo.SetServerName(c.ComponentServer);
    combo.LoadFromString(kRequest);
    EXPECT_EQ(combo.Execute(THL7MessageType::mtSTF, c.Given), kReply);
    ASSERT_EQ(Manager->Asked, std::vector<std::string>{c.Asked});
    ASSERT_EQ(target->Requests().size(), before + 1);
    EXPECT_EQ(target->Requests().back().Body, kRequest);
    EXPECT_EQ(target->Requests().back().Type, THL7MessageType::mtSTF);
    EXPECT_EQ(combo.AsString(), kReply);
  }
}

TEST_F(THL7ComboTest, BadDestinationsRaiseWithTheRequestKept) {
  THL7Combo combo;
  combo.LoadFromString(kRequest);
  ExpectRaises<EHL7ConnectException>([&] { combo.Execute(THL7MessageType::mtORU_R, "Nowhere"); },
                                     "Invalid server or Group: Nowhere");
  Manager->DefaultServer.clear();
  ExpectRaises<EHL7ConnectException>([&] { combo.Execute(THL7MessageType::mtORU_R, ""); },
                                     "No default server defined!");
  EXPECT_EQ(combo.AsString(), kRequest);
}

TEST_F(THL7ComboTest, ForceSyncPrefixesEveryHeaderOnce) {
  const std::string batch =
      "FHS|^~\\&|A|B||C|20240601||F1\rBHS|^~\\&|A|B||C|20240601||B1\r"
      "MSH|^~\\&|A|B||C|20240601||ORU^R01|ONE|P|2.3.1\rPID|1\r"
      "MSH|^~\\&|A|B||C|20240601||ORU^R01|SYNC_TWO|P|2.3.1\rPID|2\r"
      "MSH|^~\\&|A|B||C|20240601||ORU^R01||P|2.3.1\rPID|3\r"
      "BTS|3\rFTS|1\r";
  THL7Combo combo;
  combo.LoadFromString(batch);
  THL7Combo::ForceMSHControlIDsToForceSync(combo.HL7Decoder());
  const std::string once = combo.AsString();
  EXPECT_NE(once.find("|SYNC_ONE|"), std::string::npos) << once;
  EXPECT_NE(once.find("|SYNC_TWO|"), std::string::npos) << once;
  EXPECT_EQ(once.find("SYNC_SYNC_"), std::string::npos) << once;
  EXPECT_NE(once.find("||ORU^R01|SYNC_|"), std::string::npos) << once;
  THL7Combo::ForceMSHControlIDsToForceSync(combo.HL7Decoder());
  EXPECT_EQ(combo.AsString(), once);

  combo.LoadFromString(kRequest);
  combo.SetForceSync(true);
  Main->QueueReply(kReply);
  combo.Execute(THL7MessageType::mtORU_R, "");
  EXPECT_NE(Main->Requests().back().Body.find("|SYNC_CTL1|"), std::string::npos);
}

TEST_F(THL7ComboTest, AnErrReplyIsStoredBeforeItRaises) {
  THL7Combo combo;
  combo.LoadFromString(kRequest);
  Main->QueueReply(kErrReply);
  EXPECT_THROW(combo.Execute(THL7MessageType::mtORU_R, ""), EHL7Exception);
  EXPECT_EQ(combo.AsString(), kErrReply);

  combo.LoadFromString(kRequest);
  combo.SetException_on_Error(false);
  Main->QueueReply(kErrReply);
  EXPECT_EQ(combo.Execute(THL7MessageType::mtORU_R, ""), kErrReply);
}

// ---------------------------------------------------------------------------------------------
// The HD route

class TFakeServerConnection : public TebInterfacedObject, public virtual IServerConnection {
 public:
  explicit TFakeServerConnection(std::function<std::string(const std::string&)> answer)
      : FAnswer(std::move(answer)) {}
  std::string SendHL7Message(const std::string& message) override { return FAnswer(message); }

 private:
  std::function<std::string(const std::string&)> FAnswer;
};

class TFakeFactory : public TebInterfacedObject, public virtual IConnectionFactory {
 public:
  bool Known = true;
  std::deque<std::function<std::string()>> Steps;
  std::vector<std::string> Sent;
  int Registrations = 0;
  bool ForcedRegistration = false;

  bool ZDLForHD(const TRef<IHL7HD>&, const TRef<IInterface>&, bool checkMaster,
                TRef<IZDL>& zdl) override {
    EXPECT_TRUE(checkMaster);
    if (!Known) return false;
    zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
    return zdl != nullptr;
  }
  TRef<IServerConnection> CreateConnectionFromZDL(const TRef<IZDL>&) override {
    return MakeRef<TFakeServerConnection>([this](const std::string& message) {
      Sent.push_back(message);
      auto step = Steps.front();
      Steps.pop_front();
      return step();
    });
  }
  void RegisterWithServer(const TRef<IZDL>&, bool forced) override {
    ++Registrations;
    ForcedRegistration = forced;
  }
};

class THL7ComboHDTest : public THL7ComboTest {
 protected:
  void SetUp() override {
    THL7ComboTest::SetUp();
    SetRemoteConnectionFactoryAccessor([this] { return TRef<IConnectionFactory>(Factory); });
  }
  void TearDown() override {
    SetRemoteConnectionFactoryAccessor(nullptr);
    THL7ComboTest::TearDown();
  }
  TRef<TFakeFactory> Factory = MakeRef<TFakeFactory>();
  TRef<IHL7HD> HD = MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO");
};

[[noreturn]] void BadEncryption(const char* text) {
  throw EHL7RoutingBadEncryptionError(text);
}

TEST_F(THL7ComboHDTest, BadEncryptionRegistersOnceAndRetries) {
  Factory->Steps = {[]() -> std::string { BadEncryption("cannot decipher"); },
                    [] { return std::string(kReply); }};
  THL7Combo combo;
  combo.LoadFromString(kRequest);
  EXPECT_EQ(combo.Execute(HD), kReply);
  EXPECT_EQ(Factory->Registrations, 1);
  EXPECT_TRUE(Factory->ForcedRegistration);
  EXPECT_EQ(Factory->Sent, (std::vector<std::string>{kRequest, kRequest}));
  EXPECT_EQ(combo.AsString(), kReply);
}

TEST_F(THL7ComboHDTest, TheSecondFailureRaisesAndOthersPassAtOnce) {
  Factory->Steps = {[]() -> std::string { BadEncryption("first"); },
                    []() -> std::string { throw EPGP_DKError("second"); }};
  THL7Combo combo;
  combo.LoadFromString(kRequest);
  ExpectRaises<EPGP_DKError>([&] { combo.Execute(HD); }, "second");
  EXPECT_EQ(combo.AsString(), kRequest);

  Factory->Steps = {[]() -> std::string { throw EHL7ConnectException("refused"); }};
  Factory->Registrations = 0;
  ExpectRaises<EHL7ConnectException>([&] { combo.Execute(HD); }, "refused");
  EXPECT_EQ(Factory->Registrations, 0);
}

TEST_F(THL7ComboHDTest, UnknownHDsAndMissingRoutingRaiseBeforeSending) {
  Factory->Known = false;
  THL7Combo combo;
  combo.LoadFromString(kRequest);
  ExpectRaises<EHL7ConnectException>([&] { combo.Execute(HD); },
                                     "Failed to retrieve ZDL for HD \"LAB^1.2.3^ISO\".");
  EXPECT_TRUE(Factory->Sent.empty());
  SetRemoteConnectionFactoryAccessor(nullptr);
  ExpectRaises<EHL7ConnectException>([&] { combo.Execute(HD); }, kNoRemoteRouting);
  EXPECT_EQ(combo.AsString(), kRequest);
}

TEST_F(THL7ComboHDTest, NoHDSendsToTheServerNameAsORU_R) {
  Other->QueueReply(kReply);
  THL7Combo combo;
  combo.SetServerName("Other");
  combo.LoadFromString(kRequest);
  EXPECT_EQ(combo.Execute(TRef<IHL7HD>()), kReply);
  EXPECT_EQ(Other->Requests().back().Type, THL7MessageType::mtORU_R);
}

}  // namespace
}  // namespace halyard
