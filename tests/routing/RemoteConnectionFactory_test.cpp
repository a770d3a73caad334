// The remote connection factory against a fake default server: its server name, routing records
// by HD, registration with another server, the remote routing calls and their results, the
// operations only a server can do, and the HD route of the client's HL7 container with one
// forced re-registration.
#include "routing/RemoteConnectionFactory.h"

#include <gtest/gtest.h>

#include <vector>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "routing/RoutingFixture.h"
#include "routing/ZDLConnection.h"
#include "core/StringList.h"
#include "support/FakeHL7Connection.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

constexpr const char* kReply = "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M01|R1|P|2.3.1\rMSA|AA\r";
constexpr const char* kSPRReply =
    "MSH|^~\\&|SRV|FAC||C|20240601||SPR|R1|P|2.3.1\rMSA|AA\rQAK||OK\rRDF|1|VALUE^ST\r";

class TOneServer : public TStubConnectionManager {
 public:
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("Main");
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
};

// The destination: the first sends may fail as if the key were unknown; admin requests recorded.
class TDestination : public TebInterfacedObject, public virtual IRoutingConnection {
 public:
  int FailSends = 0;
  std::vector<std::string>* Sent = nullptr;
  std::vector<std::string>* Admin = nullptr;
  std::string AdminReply = "OK";
  std::string SendHL7Message(const std::string& message) override {
    Sent->push_back(message);
    if (FailSends-- > 0) throw EHL7RoutingBadEncryptionError("unknown key");
    return std::string(kReply);
  }
  std::string DestinationKeyName() override { return "Dest Key"; }
  bool BatchesAllowed() override { return true; }
  std::string RESTMethod(const std::string&, std::string&, bool) override { return {}; }
  std::string SendAdminMessage(const std::string& query, const std::string&) override {
    Admin->push_back(query);
    return AdminReply;
  }
  bool ServerAlive() override { return true; }
  std::string URL() override { return {}; }
};

std::string ZDLText(const std::string& ns, const std::string& version = "7") {
  THL7ComboBase combo;
  combo.AddMSH("MFR", "M01");
  TRef<IZDL> zdl = Supports<IZDL>(combo.AddSegment("ZDL"));
  zdl->SetPractice_name(ns + " Clinic");
  zdl->GetPractice_ID()->SetNameSpaceID(ns);
  zdl->GetPractice_ID()->SetUniversalID("1.2 3");
  zdl->GetPractice_ID()->SetUniversalIDType("L");
  zdl->SetKey_name("Dest Key");
  zdl->SetEncryption_Type("PKI");
  zdl->SetVersion_Number(version);
  TRef<IHL7SCD> entry = zdl->GetServer_Config(0);
  entry->SetProtocol("HTTPS");
  entry->SetHost("far.host");
  entry->SetPort("443");
  const std::string text = combo.AsString();
  return text.substr(text.find("ZDL|"));
}

class RemoteConnectionFactoryTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });
    TRoutingKinds kinds;
    kinds.Make = [this](const std::string&, const TTCPConnectionArgs&, const TRef<IHL7SCD>&,
                        const TRef<IZDL>&) -> TRef<IRoutingConnection> { return Destination; };
    kinds.KeyUsable = [](const std::string&) { return true; };
    SetRoutingKinds(kinds);
    Destination->Sent = &Sent;
    Destination->Admin = &Admin;
  }
  void TearDown() override {
    SetRoutingKinds({});
    ReleaseRemoteConnectionFactory();
    SetConnectionManagerAccessor(nullptr);
    RoutingTest::TearDown();
  }
  void Queue(const std::string& segments, const char* header = kReply) {
    Manager->Server->QueueReply(std::string(header) + segments);
  }

  TRef<TOneServer> Manager = MakeRef<TOneServer>();
  TRef<TDestination> Destination = MakeRef<TDestination>();
  std::vector<std::string> Sent;
  std::vector<std::string> Admin;
};

TEST_F(RemoteConnectionFactoryTest, TheSharedFactoryIsTheClientsAndNamesItsServer) {
  EXPECT_EQ(RemoteConnectionFactory().get(),
            static_cast<IConnectionFactory*>(SharedRemoteConnectionFactory().get()));
  EXPECT_EQ(SharedRemoteConnectionFactory()->GetServerName(), "DEFAULT");
  TRef<TRemoteConnectionFactory> own = TRemoteConnectionFactory::CreateForServerName("Other");
  EXPECT_EQ(Supports<IServerName>(own)->GetServerName(), "Other");
}

TEST_F(RemoteConnectionFactoryTest, Registration) {
  TRef<TRemoteConnectionFactory> factory = SharedRemoteConnectionFactory();
  TRef<IZDL> far = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
  far->SetPractice_name("Far Clinic");
  far->SetKey_name("Dest Key");
  far->SetEncryption_Type("PKI");
  far->GetPractice_ID()->SetNameSpaceID("FAR");
  far->GetPractice_ID()->SetUniversalID("1.2 3");
  far->GetPractice_ID()->SetUniversalIDType("L");
  far->GetServer_Config(0)->SetProtocol("HTTPS");
  far->GetServer_Config(0)->SetHost("far.host");
  far->GetServer_Config(0)->SetPort("443");

  Queue(ZDLText("FAR"));
  EXPECT_FALSE(factory->TryRegisterWithServer(far, true)) << "our own practice";
  EXPECT_TRUE(Admin.empty()) << "nothing is sent to ourselves";

  Queue(ZDLText("HOME", "42"));
  EXPECT_TRUE(factory->TryRegisterWithServer(far, false));
  Queue(ZDLText("HOME", "42"));
  Destination->AdminReply = "Not yet";
  EXPECT_FALSE(factory->TryRegisterWithServer(far, true));
  ASSERT_EQ(Admin.size(), 2u);
  EXPECT_EQ(Admin[0], "METHOD=OK_TO_SEND_ORU&UniversalID=1.2%203&UniversalIDType=L&"
                      "NameSpaceID=HOME&Version=42");
  EXPECT_NE(Admin[1].find("&Version=10000000000"), std::string::npos) << Admin[1];

  Manager->Server->QueueFailure([] { throw EHL7ConnectException("down"); });
  EXPECT_FALSE(factory->TryRegisterWithServer(far, true)) << "a failure is false";
  EXPECT_EQ(FLog->LinesWith("down").empty(), false);
}

TEST_F(RemoteConnectionFactoryTest, RemoteCallsAndTheirResults) {
  TRef<TRemoteConnectionFactory> factory = SharedRemoteConnectionFactory();
  Queue("", kSPRReply);
  EXPECT_FALSE(factory->CheckForNewServers()) << "no row";
  Queue("RDT|True\r", kSPRReply);
  EXPECT_TRUE(factory->CheckForNewServers());
  Queue("RDT|1\r", kSPRReply);
  EXPECT_TRUE(factory->GetServerUptimeActive());
  Queue("RDT|12\r", kSPRReply);
  EXPECT_EQ(factory->ImportSTFRecords("MSH|x"), 12);
  const std::vector<TFakeHL7Request> requests = Manager->Server->Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_NE(requests[0].Body.find("SPR|IROUTING||CheckForNewServers"), std::string::npos)
      << requests[0].Body;
  EXPECT_NE(requests[3].Body.find("ImportSTFRecords"), std::string::npos);

  TStringList providers;
  providers.Add("0401234A");
  providers.Add("0405678B");
  Queue("RDT|False\r", kSPRReply);
  EXPECT_FALSE(factory->SetupConnectionForProviders(providers));
  EXPECT_NE(Manager->Server->Requests().back().Body.find("0401234A"), std::string::npos);
  Queue("", kSPRReply);
  EXPECT_THROW(factory->SetupConnectionForProviders(providers), EAssertionFailed) << "no row";
  Queue("", kSPRReply);
  factory->ChangePracticeActiveState(true, "Far Key");
  const std::string change = Manager->Server->Requests().back().Body;
  EXPECT_NE(change.find("ChangePracticeActiveState"), std::string::npos) << change;
  EXPECT_NE(change.find("True"), std::string::npos) << change;
  EXPECT_NE(change.find("Far Key"), std::string::npos) << change;

  TRef<IHL7HD> hd = MakeRef<TDefaultHD>("FAR", "1.2", "L");
  for (const char* answer : {"OK", "True"}) {
    Queue(std::string("RDT|") + answer + "\r", kSPRReply);
    EXPECT_NO_THROW(factory->RemovePracticeFromRoutingViaHD(hd, "20240101")) << answer;
  }
  Queue("RDT|False\r", kSPRReply);
  ExpectRaises<EHL7FailedMethod>([&] { factory->RemovePracticeFromRoutingViaHD(hd, "20240101"); },
                                 "Call failed");

  ExpectRaises<EHL7AccessException>([&] { factory->LoadPracticesWithResults(); },
                                    "Cannot call LoadPracticeswithResults on a remote client");
  ExpectRaises<EHL7AccessException>([&] { factory->OK_to_Send_ORU(); },
                                    "Can't call 'OK_to_Send_ORU' on Remote client");
  ExpectRaises<EHL7FailedMethod>([&] { factory->CreateConnectionFromHD(); },
                                 "Cannot be called remotely");
  ExpectRaises<EHL7MethodNotImplemented>([&] { factory->MasterIsProviderIDRoutable(); },
                                         "MasterIsProviderIDRoutable is not implemented");
  EXPECT_FALSE(factory->CreateDefaultConnectionForHPIO("800362"));
  TRef<IZDL> keyed = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
  keyed->SetKey_name("Dest Key");
  EXPECT_NO_THROW(factory->EnsureZDLKeyOnKeyring(keyed)) << "the fixture's key check finds it";
  EXPECT_FALSE(factory->LoadPracticeHD(1));
}

TEST_F(RemoteConnectionFactoryTest, OwnRecordAndRecordsOfProviders) {
  TRef<TRemoteConnectionFactory> factory = SharedRemoteConnectionFactory();
  Queue(ZDLText("HOME", "9"));
  TRef<IZDL> own = factory->LocalServerSetup();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->GetVersion_Number(), "9");
  Queue("MFA|MAD|1||S\r");
  factory->SetLocalServerSetup(own);
  const std::string stored = Manager->Server->Requests().back().Body;
  EXPECT_NE(stored.find("ZDL|HOME Clinic"), std::string::npos) << stored;

  THL7ComboBase list;
  Queue(ZDLText("ONE") + ZDLText("TWO"));
  factory->LoadRoutingInformation(list.HL7Decoder());
  Queue("RDT|NS1|1.2|L\rRDT|NS2\r");
  factory->LoadRoutingPracticesMinimalIdentifyingInformation(list.HL7Decoder(),
                                                             TStatusFilter::sfActive);
  Queue(std::string("RDT|x\r") + ZDLText("THREE"), kSPRReply);
  EXPECT_TRUE(factory->UpdateRoutingForSpecificProvider("0401234A", list.HL7Decoder()));
  Queue("RDT|x\r", kSPRReply);
  EXPECT_FALSE(factory->UpdateRoutingForSpecificProvider("0401234A", list.HL7Decoder()));
  const std::string appended = list.AsString();
  EXPECT_NE(appended.find("ZDL|ONE Clinic"), std::string::npos) << appended;
  EXPECT_NE(appended.find("ZDL|TWO Clinic"), std::string::npos) << appended;
  EXPECT_NE(appended.find("RDT|NS1|1.2|L"), std::string::npos) << appended;
  EXPECT_NE(appended.find("ZDL|THREE Clinic"), std::string::npos) << appended;

  Queue(ZDLText("PROV"));
  TRef<IZDL> found;
  EXPECT_TRUE(factory->ZDLForProviderID("0401234A", found, false));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetPractice_name(), "PROV Clinic");
}

TEST_F(RemoteConnectionFactoryTest, TheMasterServersRecordAndUptimeRecords) {
  TRef<TRemoteConnectionFactory> factory = SharedRemoteConnectionFactory();
  TRef<IHL7HD> far = MakeRef<TDefaultHD>("FAR", "1.2 3", "L");
  EXPECT_FALSE(factory->RetrieveServerRoutingInfoFromMaster(far));
  EXPECT_EQ(FLog->LinesWith("No Quandrel Server Defined").size(), 1u);
  EXPECT_TRUE(Manager->Server->Requests().empty());

  FGlobal->Set("SERVER", "QD_SERVER", "Master");
  Queue(ZDLText("FAR"));
  Queue("MFA|MAD|1||S\r");  // the reply stored again
  TRef<IZDL> zdl = factory->RetrieveServerRoutingInfoFromMaster(far);
  ASSERT_TRUE(zdl);
  EXPECT_EQ(zdl->GetPractice_name(), "FAR Clinic");
  const std::vector<TFakeHL7Request> requests = Manager->Server->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].Body.find("1.2 3^FAR^L|SPECIFIC_SERVER"), std::string::npos)
      << requests[0].Body;
  EXPECT_NE(requests[1].Body.find("ZDL|FAR Clinic"), std::string::npos) << requests[1].Body;

  THL7ComboBase out;
  Queue("ZSS|a\rZSS|b\r");
  factory->ServerUpTimeRecords(out.HL7Decoder(), "20240102");
  EXPECT_NE(out.AsString().find("ZSS|a\rZSS|b\r"), std::string::npos) << out.AsString();
}

TEST_F(RemoteConnectionFactoryTest, TheHDRouteRegistersOnceAgainAfterABadKey) {
  Destination->FailSends = 1;
  Queue(ZDLText("FAR"));          // the record of the destination
  Queue(ZDLText("HOME", "3"));    // our own record, for the registration
  THL7Combo combo;
  combo.AddMSH("ORU", "R01");
  combo.Execute(MakeRef<TDefaultHD>("FAR", "1.2 3", "L"));
  EXPECT_EQ(Sent.size(), 2u) << "sent, registered, sent again";
  ASSERT_EQ(Admin.size(), 1u);
  EXPECT_NE(Admin[0].find("Version=10000000000"), std::string::npos);
  const std::vector<TFakeHL7Request> requests = Manager->Server->Requests();
  ASSERT_GE(requests.size(), 1u);
  EXPECT_NE(requests[0].Body.find("1.2 3^FAR^L|ROUTE_FOR_PRACTICE"), std::string::npos) << requests[0].Body;

  Queue("");  // no record for that HD
  THL7Combo missing;
  missing.AddMSH("ORU", "R01");
  EXPECT_THROW(missing.Execute(MakeRef<TDefaultHD>("NONE", "", "")), EHL7ConnectException);
}

}  // namespace
}  // namespace halyard
