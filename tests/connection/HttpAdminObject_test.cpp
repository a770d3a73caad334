// The server administration object against the fake messaging server: the query and body each
// operation sends (values URL-encoded), the exact "OK" of the practice set-up, the Unicode
// awareness learned from the alive check, and a transport of its own when none is given.
#include "connection/HttpAdminObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HttpComsFixture.h"
#include "connection/HL7HTTPAdmin.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

namespace net = testnet;

// Tests drive the admin object over HTTP and judge it by what the fake server recorded, so an
// assertion on a target or body sees the text as it arrived, after encoding.
class AdminObjectRequests : public HttpComsTest {
 protected:
  // Registers a one-entry script for the only route used here. The tests rely on that entry
  // answering repeated requests, and on a later call taking over from an earlier one, even after
  // the admin object exists.
  void Reply(net::THttpReply reply) { Server.On("POST", "/base/hl7/admin", {std::move(reply)}); }
  // The base "/base" is what puts "/base/hl7/admin" in every expected target; change it together
  // with the route in Reply. The transport may be null.
  TRef<THttpAdminObject> Object(TRef<IHttpComs> http) {
    return MakeRef<THttpAdminObject>("127.0.0.1", "/base",
                                     static_cast<std::uint16_t>(Server.Port()), "Main server",
                                     std::move(http));
  }
  TRef<IHttpComs> Http() { return CreateHttpComsOfType("INDY", false); }

  net::TFakeHttpServer Server;
};

TEST_F(AdminObjectRequests, EachOperationSendsItsQueryAndBody) {
  Reply(net::THttpReply::Text(200, "OK", "answer", "text/plain"));
  TRef<THttpAdminObject> admin = Object(Http());
  struct Case {
    const char* Name;
    // Deferred so that the request is made inside the loop, under its own trace. The lambdas hold
    // admin by reference, so it must outlive the table.
    std::function<std::string()> Call;
    // Expected text after the question mark, already encoded and in the exact parameter order.
    const char* Query;
    const char* Body;
  };
  const Case cases[] = {
      {"GNUPG key upload",
       [&] {
         // The ampersand in the phone number must arrive as %26; sent raw, it would end
         // PHONENUMBER at "02 9999" and begin another parameter. The key text goes in the body,
         // not the query.
         return admin->RegisterGNUPGKey("Key One", "PUBLIC KEY", "Dr J. Citizen", "02 9999&1");
       },
       "METHOD=GNUPG_KEY_UPLOAD&KEYNAME=Key%20One&CLIENTNAME=Dr%20J.%20Citizen"
       "&PHONENUMBER=02%209999%261",
       "PUBLIC KEY"},
      {"PGP key upload", [&] { return admin->RegisterPGPKey("k=1", "PGP KEY", "A/B", "+61"); },
       "METHOD=CLIENT_KEY_UPLOAD&KEYNAME=k%3D1&CLIENTNAME=A%2FB&PHONENUMBER=%2B61", "PGP KEY"},
      {"PKI key registration",
       [&] { return admin->RegisterPKIKey("site key", "Practice", "1234"); },
       "METHOD=REGISTER_PKI_KEY&KEYNAME=site%20key&CLIENTNAME=Practice&PHONENUMBER=1234", "Dummy"},
      {"GNUPG key name", [&] { return admin->PublicKeyName_GNUPG(); },
       "METHOD=SERVER_GNUPG_KEY_NAME", "ALL"},
      {"PGP key name", [&] { return admin->PublicKeyName_PGP(); }, "METHOD=SERVER_KEY_NAME", "ALL"},
      {"PKI key name", [&] { return admin->PublicKeyName_PKI(); }, "METHOD=SERVER_PKI_KEY_NAME",
       "ALL"},
      {"GNUPG key", [&] { return admin->PublicKey_GNUPG(); }, "METHOD=SERVER_GNUPG_KEY", "ALL"},
      {"PGP key", [&] { return admin->PublicKey_PGP(); }, "METHOD=SERVER_PGP_KEY", "ALL"},
      {"GNUPG fingerprint", [&] { return admin->PublicKey_GNUPG_FingerPrint(); },
       "METHOD=SERVER_GNUPG_FINGERPRINT", "DUMMY"},
      {"PGP fingerprint", [&] { return admin->PublicKey_PGP_FingerPrint(); },
       "METHOD=SERVER_PGP_FINGERPRINT", "DUMMY"},
      {"TLS host name, false", [&] { return admin->TLS_Hostname(false); },
       "METHOD=TLS_HOSTNAME&PORT_INSTANCE=QDS", "ALL"},
      {"TLS host name, true", [&] { return admin->TLS_Hostname(true); },
       "METHOD=TLS_HOSTNAME&PORT_INSTANCE=QDC", "ALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Call(), "answer");
    // The call has returned with its answer by now, so the last recorded request belongs to this
    // case.
    const net::THttpRequest request = Server.Requests().back();
    EXPECT_EQ(request.Target, std::string("/base/hl7/admin?") + c.Query);
    // The comparison is case-sensitive: PKI registration sends "Dummy", while the fingerprint
    // queries send "DUMMY".
    EXPECT_EQ(request.Body, c.Body);
  }
}

// The near misses rule out trimming and case folding: a trailing space, a line break or lower case
// each turns acceptance into refusal.
TEST_F(AdminObjectRequests, PracticeSetUpIsTrueOnlyForAnExactOK) {
  TRef<THttpAdminObject> admin = Object(Http());
  struct Case {
    const char* Reply;
    bool Accepted;
  };
  const Case cases[] = {{"OK", true},      {"ok", false}, {"OK ", false},
                        {"OK\r\n", false}, {"", false},   {"NO", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.Reply + "]");
    Reply(net::THttpReply::Text(200, "OK", c.Reply, "text/plain"));
    // Argument order differs from query order: the practice name comes first here but travels
    // third from the end of the query's values, as NameSpaceID after both universal ID fields.
    EXPECT_EQ(admin->SetupConnectionForPractice("Home Clinic", "1.2.36.1&x", "L", 3, nullptr),
              c.Accepted);
    const net::THttpRequest request = Server.Requests().back();
    EXPECT_EQ(request.Target,
              "/base/hl7/admin?METHOD=OK_TO_SEND_ORU&UniversalID=1.2.36.1%26x&UniversalIDType=L"
              "&NameSpaceID=Home%20Clinic&Version=3");
    EXPECT_EQ(request.Body, "DUMMY");
  }
}

TEST_F(AdminObjectRequests, UnicodeAwarenessComesFromTheAliveCheck) {
  TRef<THttpAdminObject> admin = Object(Http());
  EXPECT_FALSE(admin->UnicodeAware()) << "nothing asked yet";
  Reply(net::THttpReply::Text(200, "OK", "OK", "text/plain; charset=utf-8"));
  EXPECT_TRUE(admin->Active());
  EXPECT_TRUE(admin->UnicodeAware());
  EXPECT_EQ(Server.Requests().back().Target, "/base/hl7/admin?METHOD=ALIVE");
  // Counted before the second alive check, while exactly one has been made.
  EXPECT_EQ(Log->CallsWith(llInfo, "Main server-127.0.0.1-" + std::to_string(Server.Port()) +
                                       "/base (Is alive?)")
                .size(),
            1u)
      << "the description is the name in the alive check";

  // Same body without a charset: the flag must drop back to false, so it follows the latest answer
  // and does not stick once set.
  Reply(net::THttpReply::Text(200, "OK", "OK", "text/plain"));
  EXPECT_TRUE(admin->Active());
  EXPECT_FALSE(admin->UnicodeAware());

  // Body and header are judged separately: "busy" makes the server inactive, yet its utf-8 charset
  // still sets the flag.
  Reply(net::THttpReply::Text(200, "OK", "busy", "text/plain; charset=utf-8"));
  EXPECT_FALSE(admin->Active());
  EXPECT_TRUE(admin->UnicodeAware()) << "the charset of any answer counts";
}

TEST_F(AdminObjectRequests, WithoutATransportEachRequestUsesItsOwn) {
  Reply(net::THttpReply::Text(200, "OK", "site.key", "text/plain"));
  TRef<THttpAdminObject> admin = Object(nullptr);
  EXPECT_EQ(admin->PublicKeyName_PKI(), "site.key");
  // The repeat shows that a null transport works more than once, and the count of two below that
  // the key name is fetched again, not remembered.
  EXPECT_EQ(admin->PublicKeyName_PKI(), "site.key");
  EXPECT_EQ(Server.Requests().size(), 2u);
}

TEST_F(AdminObjectRequests, FailuresReachTheCaller) {
  const int closed = ClosedPort();
  // Built directly because Object always uses the fake server's port.
  TRef<THttpAdminObject> admin = MakeRef<THttpAdminObject>(
      "127.0.0.1", "", static_cast<std::uint16_t>(closed), "Gone", Http());
  // An unreachable server is an ordinary false for the alive check, whereas the operations below
  // raise.
  EXPECT_FALSE(admin->Active());
  EXPECT_FALSE(admin->UnicodeAware());
  // Both operations raise the same exception type, so only the message prefix tells a PKI failure
  // from a general one.
  ExpectRaisesPrefix<EHL7ServerNotAccessible>([&] { admin->PublicKeyName_PKI(); },
                                              kErrorContactingPKIServer);
  ExpectRaisesPrefix<EHL7ServerNotAccessible>(
      [&] { admin->SetupConnectionForPractice("N", "U", "T", 1, nullptr); },
      kErrorContactingServer);
}

}  // namespace
}  // namespace halyard
