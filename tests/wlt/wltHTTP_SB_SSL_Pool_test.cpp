#include "wlt/wltHTTP_SB_SSL_Pool.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKI.h"
#include "wlt/FakePKISource.h"

namespace halyard {
namespace {

using testnet::TTestCert;
using testnet::TTestCertRequest;
using testnet::TTestPKI;

// Certificates with chosen names, issuers and dates, all counted from one moment so that equal
// starts are really equal.
struct TSelectionCerts {
  std::unique_ptr<TTestCert> ServiceCA;  // "Quandrel Test Signing CA"
  std::map<std::string, std::unique_ptr<TTestCert>> ByKey;

  TSelectionCerts() {
    const std::time_t base = std::time(nullptr);
    auto issue = [&](const std::string& cn, long from, long to, const TTestCert* issuer,
                     bool isCA = false) {
      TTestCertRequest request;
      request.CommonName = cn;
      request.NotBeforeDays = from;
      request.NotAfterDays = to;
      request.IsCA = isCA;
      request.Base = base;
      return TTestPKI::IssueVariant(request, issuer);
    };
    const TTestCert* other = &TTestPKI::Shared().Intermediate();
    ServiceCA = issue("Quandrel Test Signing CA", -400, 3000, &TTestPKI::Shared().Root(), true);
    ByKey["plain"] = issue("Dr Alice Example", -10, 365, other);
    ByKey["newer"] = issue("Dr Alice Example", -5, 365, other);
    ByKey["longer"] = issue("Dr Alice Example", -10, 700, other);
    ByKey["service-old"] = issue("Dr Alice Example", -100, 200, ServiceCA.get());
    ByKey["service-new"] = issue("Dr Alice Example", -50, 200, ServiceCA.get());
    ByKey["expired"] = issue("Dr Alice Example", -3, -1, other);
    ByKey["ca"] = issue("Dr Alice Example", -1, 365, other, true);
    ByKey["empty-cn"] = issue("", -10, 365, other);
    ByKey["bob"] = issue("Bob Builder", -10, 365, other);
  }
  static TSelectionCerts& Shared() {
    static TSelectionCerts certs;
    return certs;
  }
};

class CertificateBySubject : public ::testing::Test {
 protected:
  void TearDown() override { SetPKICertificateSourceAccessor(nullptr); }
  int LoggedWith(const std::string& part) {
    return static_cast<int>(Framework.Log().CallsWith(llError, part).size());
  }

  TScopedLogFramework Framework;
};

// Which entry, if any, is chosen.
TEST_F(CertificateBySubject, SelectionTable) {
  struct Entry {
    const char* Key;
    bool WithKey = true;
    bool IsCA = false;
  };
  struct Case {
    const char* Name;
    std::vector<Entry> Entries;
    const char* Subject;
    const char* Chosen;  // null: none
  };
  const Case cases[] = {
      {"exact name", {{"bob"}, {"plain"}}, "Dr Alice Example", "plain"},
      {"other letter case", {{"plain"}}, "DR ALICE example", "plain"},
      {"no such name", {{"plain"}, {"bob"}}, "Dr Alice", nullptr},
      {"CA certificate never chosen", {{"ca", true, true}, {"plain"}}, "Dr Alice Example", "plain"},
      {"key-less never chosen", {{"newer", false}, {"plain"}}, "Dr Alice Example", "plain"},
      {"only CA and key-less: none",
       {{"ca", true, true}, {"newer", false}},
       "Dr Alice Example",
       nullptr},
      {"service CA before a newer one elsewhere",
       {{"newer"}, {"service-old"}},
       "Dr Alice Example",
       "service-old"},
      {"within the service's: later start",
       {{"service-old"}, {"service-new"}},
       "Dr Alice Example",
       "service-new"},
      {"later notBefore first", {{"plain"}, {"newer"}}, "Dr Alice Example", "newer"},
      {"equal notBefore: later notAfter", {{"plain"}, {"longer"}}, "Dr Alice Example", "longer"},
      {"equal notBefore, other order", {{"longer"}, {"plain"}}, "Dr Alice Example", "longer"},
      {"expired kept (latest start)", {{"plain"}, {"expired"}}, "Dr Alice Example", "expired"},
      {"empty subject matches the empty name", {{"plain"}, {"empty-cn"}}, "", "empty-cn"},
      {"empty subject, no empty name", {{"plain"}, {"bob"}}, "", nullptr},
      {"empty source", {}, "Dr Alice Example", nullptr},
  };
  TSelectionCerts& certs = TSelectionCerts::Shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TFakePKISource> source = MakeRef<TFakePKISource>();
    for (const Entry& e : c.Entries) source->Add(*certs.ByKey.at(e.Key), e.WithKey, e.IsCA);
    TRef<IwltX509Certificate> found = LoadTLSCertificateBySubject(c.Subject, source);
    EXPECT_EQ(source->LastType, TPKICertificateType::ctSigning);
    if (c.Chosen == nullptr) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    const TTestCert& wanted = *certs.ByKey.at(c.Chosen);
    EXPECT_EQ(found->asX509Certificate().DER(), wanted.Der());
    ASSERT_NE(found->asX509Certificate().PrivateKey(), nullptr);
    EXPECT_EQ(EVP_PKEY_eq(found->asX509Certificate().PrivateKey(), wanted.Key.get()), 1);
  }
  EXPECT_EQ(LoggedWith("Failed to load"), 0);
}

TEST_F(CertificateBySubject, UnreadableEntryIsLoggedAndPassedOver) {
  TSelectionCerts& certs = TSelectionCerts::Shared();
  TRef<TFakePKISource> source = MakeRef<TFakePKISource>();
  source->Add(*certs.ByKey.at("newer"))->BadData = true;
  source->Add(*certs.ByKey.at("plain"));
  TRef<IwltX509Certificate> found = LoadTLSCertificateBySubject("Dr Alice Example", source);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->asX509Certificate().DER(), certs.ByKey.at("plain")->Der());
  ASSERT_EQ(LoggedWith("Failed to load X.509 cert subject = Dr Alice Example"), 1);
}

TEST_F(CertificateBySubject, FailuresOutsideAnEntryAreLoggedWithTheSubjectAndRaised) {
  TSelectionCerts& certs = TSelectionCerts::Shared();
  {
    SCOPED_TRACE("the chosen certificate's key cannot be had");
    TRef<TFakePKISource> source = MakeRef<TFakePKISource>();
    source->Add(*certs.ByKey.at("plain"))->KeyUnavailable = true;
    ExpectRaises<EwltException>(
        [&] { LoadTLSCertificateBySubject("dr alice example", source); },
        "The private key of the certificate for \"dr alice example\" cannot be had");
    EXPECT_EQ(LoggedWith("Failed to load X.509 cert subject = dr alice example"), 1);
  }
  {
    SCOPED_TRACE("the source cannot list its certificates");
    TRef<TFakePKISource> source = MakeRef<TFakePKISource>();
    source->FailListing = true;
    ExpectRaises<EwltException>([&] { LoadTLSCertificateBySubject("Bob Builder", source); },
                                "the key ring cannot be read");
    EXPECT_EQ(LoggedWith("Failed to load X.509 cert subject = Bob Builder"), 1);
  }
}

TEST_F(CertificateBySubject, WithoutASourceTheInstalledOneServesAndNoneFindsNothing) {
  TSelectionCerts& certs = TSelectionCerts::Shared();
  // Nothing installed: nothing found, said once however often it is asked.
  EXPECT_FALSE(LoadTLSCertificateBySubject("Dr Alice Example"));
  EXPECT_FALSE(LoadTLSCertificateBySubject("Bob Builder"));
  EXPECT_EQ(LoggedWith("No PKI certificate source installed"), 1);
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  AddPKICACertificatesTo(store);
  AddPKICACertificatesTo(store);
  EXPECT_EQ(store->Count(), 0);
  EXPECT_EQ(LoggedWith("No PKI certificate source installed"), 2);

  TRef<TFakePKISource> source = MakeRef<TFakePKISource>();
  source->Add(*certs.ByKey.at("bob"));
  source->Add(*certs.ServiceCA, false, true);
  {
    TScopedPKISource installed(source);
    TRef<IwltX509Certificate> found = LoadTLSCertificateBySubject("Bob Builder");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->asX509Certificate().DER(), certs.ByKey.at("bob")->Der());
    AddPKICACertificatesTo(store);
    EXPECT_EQ(source->CAAdds.load(), 1);
    ASSERT_EQ(store->Count(), 1);
    EXPECT_EQ(store->Certificates(0)->DER(), certs.ServiceCA->Der());
  }
  // Removed again: said once more.
  EXPECT_FALSE(LoadTLSCertificateBySubject("Bob Builder"));
  EXPECT_EQ(LoggedWith("No PKI certificate source installed"), 3);
}

}  // namespace
}  // namespace halyard
