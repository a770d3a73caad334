// Administrative XML reports: the report document, the ADM^A01 checks and unpacking, and the
// upload as JSON to a fake administration web service over TLS.
#include "email/AdminXMLSender.h"
#include "email/WatcherXML.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "EmailFixture.h"
#include "PKI/RadixArmour.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/Guid.h"
#include "core/ebAppClusterID.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestPKI.h"
#include "wlt/FakePKISource.h"

namespace halyard {
namespace {

namespace net = testnet;

using WatcherXML = EmailTest;

TEST_F(WatcherXML, DocumentShapeAndAttributeOrder) {
  // The identity given here must come back as the three serverID attributes, and the settings
  // below as the serverParams.
  Registrar->FAF = MakeRef<TDefaultHD>("CLINIC", "1.2.36.1", "ISO");
  Registrar->FServerType = THL7ServerType::stRouting;
  SetAppClusterID(StringToGUID("{00000000-0000-0000-0000-00000000002A}"));
  Global->Set("DATABASE", "PATH", "/data/db");
  Global->Set("EDITING_DEFAULTS", "COUNTRY_ISO3166_1", "AU");
  TRef<IWatcherXML> report = CreateWatcherXML("diskSpace", true, TReportUrgency::reCritical);
  report->TargetNode().AttributeAdd("freeMB", "12");
  // The message contains angle brackets on purpose: it has to be escaped in the document and read
  // back unchanged further down.
  report->AddException(report->TargetNode(), "Cleanup.Run", EQDException("disk <full>"));
  const std::string xml = report->asXML();

  TXMLDoc document;
  document.ReadFromString(xml);
  EXPECT_EQ(document.EncodingString(), "UTF-8");
  TXMLNode* root = document.Root();
  ASSERT_EQ(root->Name(), "serverReport");
  const TXMLAttributeList* attributes = root->Attributes();
  ASSERT_EQ(attributes->Count(), 5);
  const char* names[] = {"runTime", "urgency", "reportName", "isError", "id"};
  // Names are compared by position, so the order of the attributes is part of the format; a new
  // one in the middle breaks this check.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attributes->Items(i)->Name(), names[i]);
  // Fourteen digits of date and time, then a signed four-digit offset, such as
  // 20000101093000+1000.
  EXPECT_TRUE(std::regex_match(root->GetAttributeByName("runTime"),
                               std::regex(R"(\d{14}[+-]\d{4})")));
  EXPECT_EQ(root->GetAttributeByName("urgency"), "reCritical");
  EXPECT_EQ(root->GetAttributeByName("reportName"), "diskSpace");
  EXPECT_EQ(root->GetAttributeByName("isError"), "True");
  // The report's id is an upper-case GUID without braces, whereas appClusterId below keeps its
  // braces.
  EXPECT_TRUE(std::regex_match(root->GetAttributeByName("id"),
                               std::regex(R"([0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12})")));

  // The three elements are serverID, serverParams and the target node, which is named after the
  // report.
  ASSERT_EQ(root->Nodes()->ElementCount(), 3);
  TXMLNode* server = root->NodeByName("serverID");
  EXPECT_EQ(server->GetAttributeByName("namespaceID"), "CLINIC");
  EXPECT_EQ(server->GetAttributeByName("universalID"), "1.2.36.1");
  EXPECT_EQ(server->GetAttributeByName("universalIDType"), "ISO");
  TXMLNode* params = root->NodeByName("serverParams");
  const char* paramNames[] = {"serverType", "appClusterId", "database", "country"};
  ASSERT_EQ(params->Attributes()->Count(), 4) << "no server description: no host and port";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(params->Attributes()->Items(i)->Name(), paramNames[i]);
  EXPECT_EQ(params->GetAttributeByName("serverType"), "stRouting");
  EXPECT_EQ(params->GetAttributeByName("appClusterId"), "{00000000-0000-0000-0000-00000000002A}");
  EXPECT_EQ(params->GetAttributeByName("database"), "/data/db");
  EXPECT_EQ(params->GetAttributeByName("country"), "AU");

  // The target node comes last. The index is taken from Count, which covers all nodes, and not
  // from ElementCount.
  TXMLNode* target = root->Nodes()->Items(root->Nodes()->Count() - 1);
  ASSERT_EQ(target->Name(), "diskSpace");
  EXPECT_EQ(target->GetAttributeByName("freeMB"), "12");
  TXMLNode* exception = target->NodeByName("exception");
  ASSERT_TRUE(exception);
  EXPECT_EQ(exception->GetAttributeByName("classname"), "EQDException");
  EXPECT_EQ(exception->NodeByName("location")->ValueAsString(), "Cleanup.Run");
  EXPECT_EQ(exception->NodeByName("message")->ValueAsString(), "disk <full>");
}

// Server parameters that fail half-way keep what was read and say why.
TEST_F(WatcherXML, ServerParametersThatFailAreRecorded) {
  // Replaces the place the report gets its server details from. This identity has a host that was
  // read, then an error, and says nothing of a port.
  SetReportIdentitySource([] {
    TReportIdentity identity;
    identity.Host = "h";
    identity.HostRead = true;
    identity.ZDLError = "no server details";
    identity.ServerType = "stPractice";
    return identity;
  });
  TXMLDoc document;
  document.ReadFromString(CreateWatcherXML("r", false, TReportUrgency::reRoutine)->asXML());
  TXMLNode* params = document.Root()->NodeByName("serverParams");
  // The order tells the story: the host read before the failure stays first, the error follows it,
  // and no port attribute is written.
  EXPECT_EQ(params->Attributes()->Items(0)->Name(), "host");
  EXPECT_EQ(params->Attributes()->Items(1)->Name(), "errorObtainingMyServerZDL");
  EXPECT_EQ(params->GetAttributeByName("errorObtainingMyServerZDL"), "no server details");
  EXPECT_FALSE(params->HasAttribute("port"));
  EXPECT_EQ(document.Root()->GetAttributeByName("isError"), "False");
}

class AdminMessage : public EmailTest {
 protected:
  // An ADM message with one RDT row carrying `xml`; `digest` empty: the right one.
  std::string Message(const std::string& xml, const std::string& encoding = "UTF-8",
                      std::string digest = "", const std::string& event = "A01",
                      const std::string& type = "ADM", bool extraSegment = false) {
    // The RDT row has the radix-encoded XML in field 0, its digest in field 1 and the encoding
    // name in field 2. The default digest depends on the prefix and suffix settings in force at
    // the call.
    THL7ComboBase combo;
    combo.AddMSH(type, event);
    TRef<IRDT> rdt = combo.AddRDT();
    rdt->SetField_Value(0, RadixEncode(xml, ""));
    rdt->SetField_Value(1, digest.empty() ? AdminXMLDigest(xml) : digest);
    rdt->SetField_Value(2, encoding);
    // Adds a third segment, which breaks the rule of exactly one MSH and one RDT.
    if (extraSegment) combo.AddRDT()->SetField_Value(0, "x");
    return combo.AsString();
  }
};

// MD5 over prefix, XML and suffix as one text: RFC 1321's alphabet digest however it is split.
TEST_F(AdminMessage, DigestIsMD5OfPrefixXmlAndSuffix) {
  struct Case {
    const char* Prefix;
    const char* Xml;
    const char* Suffix;
  };
  // Each row joins to the 26 letters a to z: the first as 13 and 13 letters, the second as 20 and
  // 6, the third as 3, 20 and 3. One digest for all of them shows that nothing is put between the
  // parts.
  const Case cases[] = {{"abcdefghijklm", "nopqrstuvwxyz", ""},
                        {"", "abcdefghijklmnopqrst", "uvwxyz"},
                        {"abc", "defghijklmnopqrstuvw", "xyz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Xml);
    SetSetting("EMAIL", "ADMIN_DIGEST_PREFIX", c.Prefix);
    SetSetting("EMAIL", "ADMIN_DIGEST_SUFFIX", c.Suffix);
    EXPECT_EQ(AdminXMLDigest(c.Xml), "c3fcd3d76192e4007dfb496cca67e13b");
  }
}

TEST_F(AdminMessage, ExtractGivesTheReport) {
  // The ë takes two bytes in UTF-8, so the round trip also covers text beyond ASCII.
  const std::string xml = "<serverReport reportName=\"r\">Zoë</serverReport>";
  TRef<IAdminXML> sender = CreateAdminXMLSender();
  std::string out, error;
  ASSERT_TRUE(sender->ExtractXMLAdminMessage(Message(xml), out, error)) << error;
  EXPECT_EQ(out, xml);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(sender->CheckXMLAdminMessage(Message(xml), error)) << error;
}

TEST_F(AdminMessage, FailuresTable) {
  const std::string xml = "<a/>";
  struct Case {
    const char* Name;
    std::string Message;
    const char* ExtractError;  // null: extract succeeds
    const char* CheckError;    // null: check succeeds
  };
  // The check looks at the segment count, the type, the event and the length of the digest.
  // Extraction goes on to the encoding and compares the digest itself. That is why the other
  // encoding, the wrong 32 characters and the upper-case digest fail only on extraction.
  const Case cases[] = {
      {"three segments", Message(xml, "UTF-8", "", "A01", "ADM", true),
       "ERROR:Expecting 2 segments", "ERROR:Expecting 2 segments"},
      {"event A02", Message(xml, "UTF-8", "", "A02"), "ERROR:Expect AO1 event",
       "ERROR:Expect AO1 event"},
      {"type ORU", Message(xml, "UTF-8", "", "A01", "ORU"), "ERROR:Expect ADM Message",
       "ERROR:Expect ADM Message"},
      {"other encoding", Message(xml, "ISO-8859-1"), "ERROR:Unsupported Encoding ISO-8859-1",
       nullptr},
      {"digest of 14 characters", Message(xml, "UTF-8", "0123456789abcd"),
       "ERROR:Access denied", "ERROR:Access denied"},
      {"digest of 51 characters", Message(xml, "UTF-8", std::string(51, 'a')),
       "ERROR:Access denied", "ERROR:Access denied"},
      {"32 characters that do not match", Message(xml, "UTF-8", std::string(32, 'a')),
       "ERROR:Access denied", nullptr},
      {"upper-case digest", Message(xml, "UTF-8", [&] {
         std::string d = AdminXMLDigest(xml);
         // Same digest value in capitals: the comparison is by exact characters, so it is refused.
         for (char& ch : d) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         return d;
       }()),
       "ERROR:Access denied", nullptr},
  };
  TRef<IAdminXML> sender = CreateAdminXMLSender();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The output starts with old content to show that a failed extraction clears it, so a caller
    // never takes an earlier report for this one.
    std::string out = "stale", error;
    const bool extracted = sender->ExtractXMLAdminMessage(c.Message, out, error);
    EXPECT_FALSE(extracted);
    EXPECT_EQ(error, c.ExtractError);
    EXPECT_EQ(out, "");
    const bool checked = sender->CheckXMLAdminMessage(c.Message, error);
    EXPECT_EQ(checked, c.CheckError == nullptr);
    // The same error string served the extraction before, so a check that succeeds has to empty
    // it.
    EXPECT_EQ(error, c.CheckError ? c.CheckError : "");
  }
}

TEST_F(AdminMessage, UnpackedBytesWithoutEncodingAreSystemCodePageText) {
  // The encoding field is left unset, so the single byte FC must be read in the system code page
  // and become the two-byte UTF-8 ü.
  const std::string ansi = "<a>M\xFCller</a>";  // Windows-1252 u-umlaut
  const std::string utf8 = "<a>Müller</a>";
  THL7ComboBase combo;
  combo.AddMSH("ADM", "A01");
  TRef<IRDT> rdt = combo.AddRDT();
  rdt->SetField_Value(0, RadixEncode(ansi, ""));
  // The digest is taken over the UTF-8 text and not over the bytes sent, so the conversion must
  // happen before the digests are compared.
  rdt->SetField_Value(1, AdminXMLDigest(utf8));
  std::string out, error;
  ASSERT_TRUE(CreateAdminXMLSender()->ExtractXMLAdminMessage(combo.AsString(), out, error))
      << error;
  EXPECT_EQ(out, utf8);
}

class AdminUpload : public EmailTest {
 protected:
  void SetUp() override {
    EmailTest::SetUp();
    Source = MakeRef<TFakePKISource>();
    // The fake HTTPS server's certificates come from the shared test PKI, so its root has to be in
    // the source that the client asks.
    Source->Add(net::TTestPKI::Shared().Root(), false, true);
    // The accessor reads Source through the fixture at each call, so it is usable only while the
    // fixture exists.
    SetPKICertificateSourceAccessor([this] { return TRef<IPKICertificateSource>(Source); });
  }
  void Serve(net::TFakeHttpServer& server) {
    // The port is known only once the server has been built, so each test calls this after making
    // its server and before sending.
    SetSetting("EMAIL", "ADMIN_HOST", "127.0.0.1:" + std::to_string(server.Port()));
  }
  TRef<TFakePKISource> Source;
  net::TTlsOptions Tls;
};

TEST_F(AdminUpload, PostsJsonAndAnswersByStatus) {
  struct Case {
    int Status;
    bool Result;
  };
  // Only 200 counts as delivered. Even 202, which HTTP treats as a success, gives false.
  const Case cases[] = {{200, true}, {202, false}, {500, false}, {404, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Status);
    // A new server for each status begins with no requests, so the count of one below belongs to
    // this send alone. No proxy route is set here, which leaves the result to the direct post.
    net::TFakeHttpServer server(net::TFamily::IPv4, &Tls);
    server.On("POST", kAdminUploadPath, {net::THttpReply::Text(c.Status, "S", "ok")});
    Serve(server);
    EXPECT_EQ(CreateAdminXMLSender()->SendXMLAdminMessage("<r a=\"1\">t</r>", ""), c.Result);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Tls);
    // An element becomes an object with its name, attributes and children, and text becomes a
    // plain string among the children. Parts that are empty are left out: "<r/>" gives only the
    // name.
    EXPECT_EQ(requests[0].Body, R"({"#name":"r","#attributes":{"a":"1"},"#children":["t"]})");
    EXPECT_EQ(requests[0].Header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(requests[0].Header("Accept").value_or(""), "text/plain");
  }
}

TEST_F(AdminUpload, FailedDirectPostFallsBackToTheProxyRoute) {
  net::TFakeHttpServer server(net::TFamily::IPv4, &Tls);
  server.On("POST", kAdminUploadPath, {net::THttpReply::Text(500, "Err", "")});
  Serve(server);
  std::string proxiedUrl, proxiedJson;
  // Stands in for the proxy route and keeps what it was handed. Its true becomes the result of the
  // whole send, although the direct post got a 500.
  SetAdminProxyPoster([&](const std::string& url, const std::string& json) {
    proxiedUrl = url;
    proxiedJson = json;
    return true;
  });
  EXPECT_TRUE(CreateAdminXMLSender()->SendXMLAdminMessage("<r/>", ""));
  // The direct post is tried once and not repeated before the proxy route takes over.
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(proxiedUrl, AdminUploadURL());
  EXPECT_EQ(proxiedJson, R"({"#name":"r"})");
}

TEST_F(AdminUpload, OverrideSkipsTheDirectPost) {
  net::TFakeHttpServer server(net::TFamily::IPv4, &Tls);
  server.On("POST", kAdminUploadPath, {net::THttpReply::Text(200, "OK", "")});
  Serve(server);
  // A second argument that is not empty rules out the direct post, and with no proxy route to use
  // the send fails.
  EXPECT_FALSE(CreateAdminXMLSender()->SendXMLAdminMessage("<r/>", "https://elsewhere/"))
      << "no proxy route installed";
  int proxied = 0;
  // The comma expression counts the call first and then returns true.
  SetAdminProxyPoster([&](const std::string&, const std::string&) { return ++proxied, true; });
  EXPECT_TRUE(CreateAdminXMLSender()->SendXMLAdminMessage("<r/>", "https://elsewhere/"));
  EXPECT_EQ(proxied, 1);
  // The server would have answered 200, so only the absence of requests proves that the direct
  // route was left out.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AdminUpload, SuppressedOrBrokenReports) {
  net::TFakeHttpServer server(net::TFamily::IPv4, &Tls);
  server.On("POST", kAdminUploadPath, {net::THttpReply::Text(200, "OK", "")});
  Serve(server);
  // The element is never closed, so it cannot be turned into JSON. The direct route fails on it,
  // the proxy route tries again, and each logs the problem.
  EXPECT_FALSE(CreateAdminXMLSender()->SendXMLAdminMessage("<r>", ""));
  EXPECT_EQ(Log->CallsWith(llDebug, "Broken XML").size(), 2u) << "both routes try to convert";

  SetSetting("GENERAL", "AdminNotification", "0");
  // Switched-off notification is reported as success, so a caller cannot tell it from a delivery
  // by the result; only the debug line shows it.
  EXPECT_TRUE(CreateAdminXMLSender()->SendXMLAdminMessage("<r/>", ""));
  EXPECT_EQ(Log->CallsWith(llDebug, "Suppressed XML admin notification").size(), 1u);
  // Covers both halves of the test: neither the broken report nor the suppressed one reached the
  // server.
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace halyard
