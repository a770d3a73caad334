// The directory refresh of correspondents' certificates: own keys skipped, each look-up one status
// line, failures (false or an exception) reported and not counted, duplicates looked up twice.
#include "PKI/CertificateRefresher.h"

#include <gtest/gtest.h>

#include <map>

#include "PKI/RemotePKIKeys.h"
#include "support/TestFramework.h"
#include "support/net/TestPKI.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using testnet::TTestPKI;

// A key ring of given certificates whose directory answers per common name: true, false, or an
// exception for a name missing from the table.
class TScriptedKeys : public TRemotePKIKeys {
 public:
  TScriptedKeys() : TRemotePKIKeys("unused") {}
  TRef<IPKICertificates> GetCertificates(TCertificateType certType) override {
    Kinds.push_back(certType);
    return Ring;
  }
  bool LoadCertificatesFromLDAP(const std::string& commonName) override {
    Asked.push_back(commonName);
    auto found = Directory.find(commonName);
    if (found == Directory.end())
      throw EHL7FailedMethod("Error obtaining certificate (" + commonName + ")");
    return found->second;
  }
  void Add(const testnet::TTestCert& cert, bool own) {
    Ring->AddCertificate(MakeRef<TPKIX509Certificate>(cert.Cert.get(), own));
  }

  TRef<TPKIFreeCertificates> Ring = MakeRef<TPKIFreeCertificates>();
  std::map<std::string, bool> Directory;
  std::vector<std::string> Asked;
  std::vector<TCertificateType> Kinds;
};

class CertificateRefresherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.StatusManager = FStatus;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
  TRef<TScriptedKeys> FKeys = MakeRef<TScriptedKeys>();
  const TTestPKI& FPKI = TTestPKI::Shared();
};

TEST_F(CertificateRefresherTest, OwnKeysAreNotLookedUp) {
  FKeys->Add(FPKI.Client(), true);
  FKeys->Add(FPKI.Server(), true);
  EXPECT_EQ(TCertificateRefresher(FKeys).Execute(), 0);
  EXPECT_TRUE(FKeys->Asked.empty());
  EXPECT_TRUE(FStatus->Texts().empty());
  ASSERT_EQ(FKeys->Kinds.size(), 1u);
  EXPECT_EQ(FKeys->Kinds[0], TCertificateType::ctSigning);
}

TEST_F(CertificateRefresherTest, FailuresAreReportedAndTheRunGoesOn) {
  auto issue = [&](const char* name) {
    testnet::TTestCertRequest request;
    request.CommonName = name;
    return TTestPKI::IssueVariant(request, &FPKI.Intermediate());
  };
  const auto client = issue("Dr Known"), server = issue("Dr Gone"), missing = issue("Dr Empty");
  FKeys->Add(*client, false);
  FKeys->Add(*server, false);   // unknown to the directory: an exception
  FKeys->Add(*missing, false);  // the directory answers false
  FKeys->Add(FPKI.Revoked(), true);  // own key
  FKeys->Add(*client, false);   // the same name again
  FKeys->Directory = {{"Dr Known", true}, {"Dr Empty", false}};

  EXPECT_EQ(TCertificateRefresher(FKeys).Execute(), 2);
  EXPECT_EQ(FKeys->Asked,
            (std::vector<std::string>{"Dr Known", "Dr Gone", "Dr Empty", "Dr Known"}));
  EXPECT_EQ(FStatus->Texts(),
            (std::vector<std::string>{
                "0: Updated Dr Known PKI certificate",
                "0: Failed LDAP Update for Dr Gone -> EHL7FailedMethod:Error obtaining "
                "certificate (Dr Gone)",
                "0: Failed LDAP Update for Dr Empty -> ", "0: Updated Dr Known PKI certificate"}));
}

TEST_F(CertificateRefresherTest, AKeyRingThatCannotBeReadPassesOut) {
  class TBrokenKeys : public TScriptedKeys {
   public:
    TRef<IPKICertificates> GetCertificates(TCertificateType) override {
      throw EHL7FailedMethod("The server has rejected your call");
    }
  };
  EXPECT_THROW(TCertificateRefresher(MakeRef<TBrokenKeys>()).Execute(), EHL7FailedMethod);
}

}  // namespace
}  // namespace halyard
