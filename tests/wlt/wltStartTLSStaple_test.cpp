// A mail server's stapled OCSP response in the STARTTLS handshake: checked against the client's
// CA storage, and a certificate reported revoked (or a response that does not verify) ends the
// session before any mail goes out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/TestPKI.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltSMTP.h"

namespace halyard {
namespace {

using testnet::TOcspCase;
using testnet::TTestPKI;

TEST(StartTLSStaple, StatusTable) {
  TScopedLogFramework framework;
  const TTestPKI& pki = TTestPKI::Shared();
  struct Case {
    const char* Name;
    const testnet::TTestCert& Leaf;
    std::string Staple;
    const char* Error;  // null: the mail goes out
  };
  const Case cases[] = {
      {"good", pki.Server(), pki.OcspResponse(TOcspCase::Good), nullptr},
      {"revoked", pki.Revoked(), pki.OcspResponse(TOcspCase::Revoked), kStatusRevoked},
      {"about another certificate", pki.Server(), pki.OcspResponse(TOcspCase::Revoked),
       kStatusUnknown},
      {"unknown", pki.Server(), pki.OcspResponse(TOcspCase::Unknown), kStatusUnknown},
      {"bad signature", pki.Server(), pki.OcspResponse(TOcspCase::BadSignature),
       kStatusInvalidSignature},
      // Signed by the issuer, which the trust store does not hold: it comes from the chain.
      {"the issuer's own, without certificates", pki.Server(),
       pki.OcspResponseFor(pki.Server(), TOcspCase::NoEmbeddedCerts, pki.Intermediate()), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testnet::TTlsOptions tls;
    tls.Leaf = &c.Leaf;
    tls.OcspStaple = c.Staple;
    testnet::TFakeSmtpSink sink(testnet::TFamily::IPv4, &tls);
    TwltSMTPClient client;
    client.SetHost(sink.Host());
    client.SetPort(sink.Port());
    client.SetTimeout(5000);
    client.SetConnectTimeout(5000);
    TRef<IwltCertStorage> trust = MakeRef<TwltMemoryCertStorage>();
    trust->Add(TX509Cert(TTestPKI::Shared().Root().Cert.get(), nullptr), false);
    client.SetCACertStorage(trust);
    // Stapling is asked for as the client is made: the program sets nothing.
    TwltRFC822Message msg;
    msg.From().SetText("clinic@example.org");
    msg.SetSubject("Results");
    msg.Recipients().Add("a@example.org");
    msg.Body().Add("Results are ready.");
    if (c.Error == nullptr) {
      client.Send(msg);
      EXPECT_TRUE(sink.WaitForMessages(1, std::chrono::seconds(5)));
    } else {
      ExpectRaises<EElSSLError>([&] { client.Send(msg); }, c.Error);
      EXPECT_TRUE(sink.Messages().empty());
    }
    EXPECT_TRUE(client.GotOCSPResponse());
  }
}

}  // namespace
}  // namespace halyard
