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
    TOcspCase Staple;
    const char* Error;  // null: the mail goes out
  };
  const Case cases[] = {
      {"good", pki.Server(), TOcspCase::Good, nullptr},
      {"revoked", pki.Revoked(), TOcspCase::Revoked, kStatusRevoked},
      {"about another certificate", pki.Server(), TOcspCase::Revoked, kStatusUnknown},
      {"unknown", pki.Server(), TOcspCase::Unknown, kStatusUnknown},
      {"bad signature", pki.Server(), TOcspCase::BadSignature, kStatusInvalidSignature},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testnet::TTlsOptions tls;
    tls.Leaf = &c.Leaf;
    tls.OcspStaple = pki.OcspResponse(c.Staple);
    testnet::TFakeSmtpSink sink(testnet::TFamily::IPv4, &tls);
    TwltSMTPClient client;
    client.SetHost(sink.Host());
    client.SetPort(sink.Port());
    client.SetTimeout(5000);
    client.SetConnectTimeout(5000);
    TRef<IwltCertStorage> trust = MakeRef<TwltMemoryCertStorage>();
    trust->Add(TX509Cert(TTestPKI::Shared().Root().Cert.get(), nullptr), false);
    client.SetCACertStorage(trust);
    client.SetOCSPStapling(true);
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
