// Connections from routing records, with the connection kinds faked: the loopback skips, the
// entry checks and their order, the key-ring step, the kinds by protocol, the proxied retry of a
// silent HTTP entry, the final errors, the registration server's time-out and the clear-text
// warning; and the default key-ring check over a real key ring.
#include "routing/ZDLConnection.h"

#include <gtest/gtest.h>

#include <vector>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIConfig.h"
#include "routing/RoutingFixture.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Port defaults to 8080 so that a table row gives it only where the port itself matters: an empty
// one for the missing-port check, 81 to follow it into a URL, "eighty" for the conversion error.
struct TEntry {
  std::string Protocol;
  std::string Host;
  std::string Port = "8080";
};

// A made connection: its kind, its arguments and whether it answers.
class TFakeKind : public TebInterfacedObject, public virtual IRoutingConnection {
 public:
  std::string Kind;
  TTCPConnectionArgs Args;
  // Fixed when the connection is made, so ServerAlive gives the walk the same answer however often
  // it asks.
  bool Alive = false;
  std::string SendHL7Message(const std::string&) override { return {}; }
  std::string DestinationKeyName() override { return Args.ServerKeyName; }
  bool BatchesAllowed() override { return Args.HL7BatchesAllowed; }
  std::string RESTMethod(const std::string&, std::string&, bool) override { return {}; }
  std::string SendAdminMessage(const std::string&, const std::string&) override { return {}; }
  bool ServerAlive() override { return Alive; }
  std::string URL() override { return "http://" + Args.IPAddress + ":" + std::to_string(Args.Port) + "/hl7/"; }
};

// Replaces the routing kinds with hooks that work on the fixture's own members. A test sets
// AliveHosts, UsableKeys and ProxyAvailable before it calls CreateConnectionFromZDL, then reads
// Made and ProxiedURLs to see what the walk did.
class ZDLConnectionTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    TRoutingKinds kinds;
    kinds.Make = [this](const std::string& protocol, const TTCPConnectionArgs& args,
                        const TRef<IHL7SCD>&, const TRef<IZDL>&) -> TRef<IRoutingConnection> {
      // The refusal comes before anything is added to Made, so a rejected protocol leaves no
      // connection behind. "FTP" ends here, and its name is appended to the message the test
      // expects.
      if (protocol != "HTTP" && protocol != "HTTPS" && protocol != "LLP" && protocol != "S/MLLP" &&
          protocol != "SMIME")
        throw EHL7RoutingInsufficientConfiguration(kUnknownConnectionType + protocol);
      auto made = MakeRef<TFakeKind>();
      made->Kind = protocol;
      made->Args = args;
      // An SMIME connection answers whatever its host. In the case with m.host and a.host only
      // a.host is in the alive set, and the SMIME entry must still be the one returned.
      made->Alive = protocol == "SMIME" || AliveHosts.count(args.IPAddress) > 0;
      Made.push_back(made);
      return made;
    };
    // The URL is noted before the availability check, so a retry that finds no proxy is recorded
    // too. The null result stands for "no proxy", and the walk is expected to end in its own error
    // then.
    kinds.Proxied = [this](const std::string& url, const std::string& key, const std::string&,
                           bool, bool, std::optional<TTextEncoding>) -> TRef<IRoutingConnection> {
      ProxiedURLs.push_back(url);
      if (!ProxyAvailable) return nullptr;
      auto made = MakeRef<TFakeKind>();
      made->Kind = "PROXY";
      made->Args.ServerKeyName = key;
      made->Alive = true;
      return made;
    };
    kinds.KeyUsable = [this](const std::string& key) { return UsableKeys.count(key) > 0; };
    // A host is local when its name starts with "lan.": lan.host is, far.host is not.
    kinds.OnLocalSubnet = [](const std::string& host) { return host.rfind("lan.", 0) == 0; };
    SetRoutingKinds(kinds);
  }
  void TearDown() override {
    // The hooks hold a pointer to this fixture, so they are taken out before it is destroyed; left
    // in place, a later test would call into a dead object.
    SetRoutingKinds({});
    RoutingTest::TearDown();
  }
  // The practice name and ID are fixed because the errors quote them: "Far Clinic" when no server
  // can be reached, "FAR" when the record has no entries.
  TRef<IZDL> Record(const std::vector<TEntry>& entries, const std::string& key = "Dest Key",
                    const std::string& encryption = "PKI") {
    TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
    zdl->SetPractice_name("Far Clinic");
    zdl->GetPractice_ID()->SetNameSpaceID("FAR");
    zdl->SetKey_name(key);
    zdl->SetEncryption_Type(encryption);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Entries are filled by zero-based index in the order of the list, and that is the order in
      // which the walk tries them.
      TRef<IHL7SCD> scd = zdl->GetServer_Config(static_cast<std::int32_t>(i));
      scd->SetProtocol(entries[i].Protocol);
      scd->SetHost(entries[i].Host);
      scd->SetPort(entries[i].Port);
    }
    return zdl;
  }

  std::set<std::string> AliveHosts;
  std::set<std::string> UsableKeys{"Dest Key"};
  bool ProxyAvailable = true;
  // Each connection the Make hook built, in order, including those that did not answer. Proxied
  // ones are not among them.
  std::vector<TRef<TFakeKind>> Made;
  std::vector<std::string> ProxiedURLs;
};

TEST_F(ZDLConnectionTest, TheWalk) {
  struct Case {
    const char* Name;
    std::vector<TEntry> Entries;
    std::string Key;
    std::set<std::string> Alive;
    const char* Kind;   // the kind returned; null: raises
    const char* Error;  // the message raised
  };
  // The hosts of skipped entries are listed as alive, so the error or the later entry's kind can
  // only come from the skip and not from a silent server. The last row pairs with "HTTPS needs no
  // key": HTTPS may go without a key name, but a name that is given must be usable.
  const Case cases[] = {
      {"loopback address skipped", {{"HTTP", "127.0.0.1"}}, "Dest Key", {"127.0.0.1"}, nullptr,
       "Server not Contactable: Far Clinic"},
      {"LOCALHOST skipped", {{"HTTP", "LOCALHOST"}, {"LLP", "b.host"}}, "Dest Key", {"LOCALHOST", "b.host"},
       "LLP", nullptr},
      {"CINDRAL skipped", {{"CINDRAL", "c.host"}}, "Dest Key", {"c.host"}, nullptr,
       "Server not Contactable: Far Clinic"},
      {"HTTPS needs no key", {{"HTTPS", "a.host"}}, "", {"a.host"}, "HTTPS", nullptr},
      {"S/MLLP needs no key", {{"S/MLLP", "a.host"}}, "", {"a.host"}, "S/MLLP", nullptr},
      {"LLP without key", {{"LLP", "a.host"}}, "", {"a.host"}, nullptr,
       "Encryption Key Name not Specified"},
      {"first answering entry", {{"LLP", "down.host"}, {"HTTPS", "a.host"}}, "Dest Key", {"a.host"},
       "HTTPS", nullptr},
      {"SMIME ends the walk", {{"SMIME", "m.host"}, {"HTTPS", "a.host"}}, "Dest Key", {"a.host"},
       "SMIME", nullptr},
      {"no protocol", {{"", "a.host"}}, "Dest Key", {}, nullptr, "No server protocol specified"},
      {"no host", {{"HTTP", ""}}, "Dest Key", {}, nullptr, "No IP Address for Server"},
      {"no port", {{"HTTP", "a.host", ""}}, "Dest Key", {}, nullptr, "No Port for Server"},
      {"unknown protocol", {{"FTP", "a.host"}}, "Dest Key", {}, nullptr,
       "Unknown or invalid Server Connection type: FTP"},
      {"key not on the key ring", {{"HTTPS", "a.host"}}, "Other Key", {"a.host"}, nullptr,
       "No usable key Other Key on the key ring"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AliveHosts = c.Alive;
    // Emptied for each case, as the fixture is shared by the whole table.
    Made.clear();
    TRef<IZDL> zdl = Record(c.Entries, c.Key);
    if (c.Kind) {
      TRef<IRoutingConnection> connection = CreateConnectionFromZDL(nullptr, zdl);
      ASSERT_TRUE(connection);
      EXPECT_EQ(dynamic_cast<TFakeKind*>(connection.get())->Kind, c.Kind);
    } else {
      try {
        CreateConnectionFromZDL(nullptr, zdl);
        ADD_FAILURE() << "nothing raised";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.Error);
      }
    }
  }
  // One line for each of the first three cases: the loopback address, LOCALHOST and the CINDRAL
  // entry. The log is not cleared between cases, so the count covers the whole table.
  EXPECT_EQ(FLog->LinesWith("skipped connection to avoid routing to self").size(), 3u);
}

TEST_F(ZDLConnectionTest, ASilentHTTPEntryIsTriedThroughAProxy) {
  TRef<IZDL> zdl = Record({{"HTTP", "down.host", "81"}});
  TRef<IRoutingConnection> connection = CreateConnectionFromZDL(nullptr, zdl);
  EXPECT_EQ(dynamic_cast<TFakeKind*>(connection.get())->Kind, "PROXY");
  ASSERT_EQ(ProxiedURLs.size(), 1u);
  EXPECT_EQ(ProxiedURLs[0], "http://down.host:81/hl7/");
  // The same record again, now without a proxy: the retry yields null and the walk has no entry
  // left.
  ProxyAvailable = false;
  ExpectRaises<EHL7RoutingExternalError>([&] { CreateConnectionFromZDL(nullptr, zdl); },
                                         "Server not Contactable: Far Clinic");
  // The failed retry above noted its URL as well; without this the check for an empty list would
  // fail on it.
  ProxiedURLs.clear();
  ExpectRaises<EHL7RoutingExternalError>(
      [&] { CreateConnectionFromZDL(nullptr, Record({{"HTTPS", "down.host"}})); },
      "Server not Contactable: Far Clinic");
  EXPECT_TRUE(ProxiedURLs.empty()) << "only plain HTTP is proxied";
}

TEST_F(ZDLConnectionTest, RecordsWithoutEntriesAndTheFlags) {
  TRef<IZDL> none = Record({});
  try {
    CreateConnectionFromZDL(nullptr, none);
    ADD_FAILURE();
  } catch (const EQDException& e) {
    // Only the start of the message is compared, so text after the practice ID does not matter.
    EXPECT_EQ(e.Message().rfind("Recipient routing record contains no Server configuration "
                                "entries, therefore delivery cannot be completed. FAR", 0), 0u)
        << e.Message();
  }
  none->SetSMD_Active("true");
  none->GetSMD_HPI_O()->SetUniversalID("8003620000000001");
  ExpectRaises<EQDException>([&] { CreateConnectionFromZDL(nullptr, none); },
                             "SMD is the only delivery method for receipient organisation "
                             "8003620000000001. Please commission this SMD Agent to enable sending.");

  AliveHosts = {"a.host"};
  TRef<IZDL> zdl = Record({{"LLP", "a.host"}});
  // Blanks around the flag and a lower-case letter must still read as yes.
  zdl->SetUnicode_Aware(" y ");
  zdl->SetHL7_Batches_Supported("n");
  zdl->SetForced_Encoding("8859/1");
  CreateConnectionFromZDL(nullptr, zdl);
  ASSERT_EQ(Made.size(), 1u);
  EXPECT_TRUE(Made[0]->Args.UnicodeAware);
  EXPECT_TRUE(Made[0]->Args.DetectUnicodeAware);
  EXPECT_FALSE(Made[0]->Args.HL7BatchesAllowed);
  EXPECT_EQ(Made[0]->Args.ForcedEncoding, teLatin1);
  EXPECT_EQ(Made[0]->Args.TimeoutSeconds, 180);
  Registrar->FServerType = THL7ServerType::stRegistration;
  // Cleared so that Made[0] is the connection made for the registration server, not the earlier
  // one with 180 seconds.
  Made.clear();
  CreateConnectionFromZDL(nullptr, zdl);
  EXPECT_EQ(Made[0]->Args.TimeoutSeconds, 400) << "only for a registration server";

  // A port that is not a number raises the conversion error, unlike an empty one, which raises "No
  // Port for Server".
  ExpectRaises<EConvertError>(
      [&] { CreateConnectionFromZDL(nullptr, Record({{"LLP", "a.host", "eighty"}})); },
      "'eighty' is not a valid integer value");

  // The HTTPS entry's host is alive, yet the server type EMAIL takes precedence: the record is
  // judged by its e-mail settings and the entry is not used.
  TRef<IZDL> mail = Record({{"HTTPS", "a.host"}});
  mail->GetServer_Type()->SetIdentifier("EMAIL");
  ExpectRaises<EHL7RoutingInsufficientConfiguration>(
      [&] { CreateConnectionFromZDL(nullptr, mail); }, "No Email address specified");
  // With the address present the next check speaks. Record has set the encryption type to "PKI",
  // and that does not satisfy it.
  mail->GetEmail_Config()->SetEmail_Address("far@example.org");
  ExpectRaises<EHL7RoutingInsufficientConfiguration>(
      [&] { CreateConnectionFromZDL(nullptr, mail); }, "No encryption specified");
}

TEST_F(ZDLConnectionTest, ClearTextOffTheLANIsSentWithOneWarning) {
  AliveHosts = {"far.host", "lan.host"};
  // Of the three records only this one is both in clear and off the local subnet. The second is
  // local, the third enciphered.
  CreateConnectionFromZDL(nullptr, Record({{"HTTP", "far.host"}}, "Dest Key", "None"));
  CreateConnectionFromZDL(nullptr, Record({{"HTTP", "lan.host"}}, "Dest Key", "None"));
  CreateConnectionFromZDL(nullptr, Record({{"HTTP", "far.host"}}, "Dest Key", "PKI"));
  // The first count takes in any host, the second names far.host; both being one shows that the
  // single warning is for that host.
  EXPECT_EQ(FLog->LinesWith("Clear-text routing connection to").size(), 1u);
  EXPECT_EQ(FLog->LinesWith("Clear-text routing connection to far.host").size(), 1u);
}

// The key-ring step with the default check over a real key ring (the configured one, kept in a
// folder of the test): a root the ring trusts, and certificates of the record's key name
// imported beside it.
class ZDLKeyRingStepTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    // Empty kinds bring the default key check into force, which these tests are about.
    SetRoutingKinds({});
    // The ring's file and password must be in the settings before GetPKI opens the configured ring
    // below.
    FGlobal->WriteString(kPKISection, kPKIKeyRing2Key, FFolder.File("PKIKeyring.pfx"));
    FGlobal->WriteString(kPKISection, kPKIPasswordKey, "ring-Pass-4410");
    FRing = GetPKI();
  }
  void TearDown() override {
    // The fixture's own reference goes first, so that it does not keep the ring alive past the
    // release of the PKI globals.
    FRing = nullptr;
    ReleasePKIGlobals();
    RoutingTest::TearDown();
  }
  // The allowances loosen the checks of this one import; 0 grants none. The lock is held until the
  // method returns.
  void Import(const testnet::TTestCert& certificate, TPKI_KeyringSecurity_Options allowances) {
    const std::string der = certificate.Der();
    TPKILockBracket lock;
    FRing->ImportCertificateintoStore(TPKIBytes(der.begin(), der.end()), allowances);
  }

  ScopedFolder FFolder{"zdl-key-ring"};
  TRef<IPKI> FRing;
};

TEST_F(ZDLKeyRingStepTest, TheKeyMustEncipherAndValidateAgainstTheTrustedCAs) {
  using testnet::IssueKeyringCert;
  const auto rootCA = PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA);
  const auto unknownCA = PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowUnknownCA);
  const auto expired = PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);
  auto root = IssueKeyringCert({.CommonName = "Routing Root", .IsCA = true}, nullptr);
  // Never imported, so the certificate it issues has no issuer on the ring.
  auto strangerRoot = IssueKeyringCert({.CommonName = "Stranger Root", .IsCA = true}, nullptr);
  Import(*root, rootCA);
  Import(*IssueKeyringCert({.CommonName = "Trusted Key"}, root.get()), 0);
  // The allowances here and for the lapsed key only get the certificates onto the ring. The
  // key-ring step must refuse both all the same, so being present is not enough to pass.
  Import(*IssueKeyringCert({.CommonName = "Stranger Key"}, strangerRoot.get()), unknownCA);
  Import(*IssueKeyringCert({.CommonName = "Signing Key", .KeyUsage = "digitalSignature"},
                           root.get()),
         0);
  // Valid from 60 days ago until yesterday.
  Import(*IssueKeyringCert({.CommonName = "Lapsed Key", .NotBeforeDays = -60, .NotAfterDays = -1},
                           root.get()),
         expired);
  // Imported as a good certificate without allowances; only the revocation list, imported
  // afterwards, makes it unusable.
  auto revoked = IssueKeyringCert({.CommonName = "Revoked Key"}, root.get());
  Import(*revoked, 0);
  const std::string crl = testnet::KeyringCrlDer(*root, {revoked.get()});
  {
    // The block ends the lock before the key checks below begin.
    TPKILockBracket lock;
    FRing->ImportCRL(TPKIBytes(crl.begin(), crl.end()));
  }

  struct Case {
    const char* Key;
    bool Passes;
  } cases[] = {
      {"Trusted Key", true},    // enciphers, issued by a trusted CA
      {"Stranger Key", false},  // its issuer is not on the ring
      {"Signing Key", false},   // cannot encipher
      {"Lapsed Key", false},    // out of date
      {"Revoked Key", false},   // on its CA's revocation list
      {"Missing Key", false},   // no certificate of that name
      {"Routing Root", false},  // a CA, not an enciphering certificate
      {"", true},               // the record names no key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    // The record has a key name and no server entries, as the step is called directly and not
    // through the walk.
    TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
    zdl->SetKey_name(c.Key);
    if (c.Passes)
      EXPECT_NO_THROW(EnsureZDLKeyOnKeyring(nullptr, zdl));
    else
      ExpectRaises<EHL7FailedMethod>([&] { EnsureZDLKeyOnKeyring(nullptr, zdl); },
                                     "No usable key " + std::string(c.Key) + " on the key ring");
  }
}

// Names match by exact case: "UTF-8" is known, "utf-8" is not. An unknown or empty name gives no
// encoding and raises nothing.
TEST(ForcedEncodingFromNameTest, ExactNamesOnly) {
  EXPECT_EQ(ForcedEncodingFromName("UTF-8"), teUTF8);
  EXPECT_EQ(ForcedEncodingFromName("8859/1"), teLatin1);
  EXPECT_EQ(ForcedEncodingFromName("Windows-1252"), teWindows1252);
  EXPECT_EQ(ForcedEncodingFromName("ASCII"), teASCII);
  EXPECT_EQ(ForcedEncodingFromName("utf-8"), std::nullopt);
  EXPECT_EQ(ForcedEncodingFromName(""), std::nullopt);
}

}  // namespace
}  // namespace halyard
