// The trusted CA table over a stand-in hierarchy written at test time (the calls, their order,
// bytes and allowances; missing, damaged and unprotected files skipped; a failing callback), and
// the signer look-up among the certificates a signed message carries.
#include "PKI/PKITrustedCerts.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "PKI/PKIX509Certificate.h"
#include "TrustedStandInFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKI.h"
#include "support/net/TestPKITrusted.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// One callback the table made.
struct TTrustedCall {
  TTrustedCertAction Action;
  std::string Der;
  TPKI_KeyringSecurity_Options Options;
  bool operator==(const TTrustedCall&) const = default;
};

class TrustedCertsTest : public ::testing::Test {
 protected:
  TrustedCertsTest() { Framework.Log().Clear(); }

  // Runs the table with callbacks that record every call.
  std::vector<TTrustedCall> Run() {
    std::vector<TTrustedCall> calls;
    auto recorder = [&calls](TTrustedCertAction action) {
      return [&calls, action](const std::uint8_t* data, std::size_t lastByte,
                              TPKI_KeyringSecurity_Options options) {
        calls.push_back(
            {action, std::string(reinterpret_cast<const char*>(data), lastByte + 1), options});
      };
    };
    AddTrustedCertificates(recorder(TTrustedCertAction::Add), recorder(TTrustedCertAction::Remove));
    return calls;
  }

  // The calls of the whole table over the stand-ins, leaving out the rows in `skipped`.
  std::vector<TTrustedCall> Expected(const std::vector<std::size_t>& skipped = {}) const {
    constexpr auto kAdd = TTrustedCertAction::Add;
    constexpr auto kRemove = TTrustedCertAction::Remove;
    const struct {
      TTrustedCertAction Action;
      TPKI_KeyringSecurity_Options Options;
    } rows[] = {{kAdd, 5}, {kAdd, 5}, {kRemove, 5}, {kAdd, 5}, {kRemove, 5},
                {kAdd, 5}, {kAdd, 5}, {kAdd, 1},    {kAdd, 1}, {kAdd, 5},
                {kAdd, 5}, {kAdd, 5}, {kAdd, 5},    {kAdd, 5}, {kAdd, 5}};
    std::vector<TTrustedCall> calls;
    for (std::size_t number = 1; number <= std::size(rows); ++number) {
      if (std::find(skipped.begin(), skipped.end(), number) != skipped.end()) continue;
      const auto& row = rows[number - 1];
      calls.push_back({row.Action, StandIns.Row(number).Cert->Der(), row.Options});
    }
    return calls;
  }

  TScopedLogFramework Framework;
  TTrustedStandInFolder Trusted;
  const testnet::TTrustedStandIns& StandIns = Trusted.StandIns();
};

TEST_F(TrustedCertsTest, CallsTheCallbacksInTableOrderWithTheFirstCertificateOfEachFile) {
  const std::vector<TTrustedCall> calls = Run();
  EXPECT_EQ(calls, Expected());
  EXPECT_EQ(std::count_if(
                calls.begin(), calls.end(),
                [](const TTrustedCall& call) { return call.Action == TTrustedCertAction::Add; }),
            13);
  // The fourteenth file holds two certificates; only the first reaches the callback.
  const testnet::TTrustedStandIn& fourteenth = StandIns.Row(14);
  ASSERT_TRUE(fourteenth.Extra);
  EXPECT_GT(fourteenth.FileBytes().size(), fourteenth.Cert->Der().size());
  EXPECT_TRUE(Framework.Log().Calls().empty());
  // The file names are distinct, so no row shadows another.
  std::vector<std::string> names = TrustedCertificateFileNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST_F(TrustedCertsTest, SkipsRowsWhoseFileIsMissingOrHoldsNoDerCertificate) {
  const std::string pem = StandIns.Row(8).Cert->Pem();
  const std::string der = StandIns.Row(8).Cert->Der();
  struct Case {
    const char* Name;
    std::optional<std::string> Bytes;  // none: the file is removed
    const char* Logged;
  } cases[] = {
      {"missing", std::nullopt, kTrustedCertMissing},
      {"empty", std::string(), kTrustedCertNotDER},
      {"text", std::string("not a certificate"), kTrustedCertNotDER},
      {"PEM in place of DER", pem, kTrustedCertNotDER},
      {"cut short", der.substr(0, der.size() - 10), kTrustedCertNotDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Framework.Log().Clear();
    if (c.Bytes) {
      StandIns.WriteFile(8, *c.Bytes);
    } else {
      StandIns.RemoveFile(8);
    }
    StandIns.RemoveFile(3);  // a retired CA the deployment no longer ships
    EXPECT_EQ(Run(), Expected({3, 8}));
    std::vector<TLoggedCall> logged = Framework.Log().Calls();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].Level, 2);
    EXPECT_EQ(logged[0].Message, kTrustedCertMissing);
    EXPECT_EQ(logged[0].Value, StandIns.Path(3));
    EXPECT_EQ(logged[1].Level, 2);
    EXPECT_EQ(logged[1].Message, c.Logged);
    EXPECT_EQ(logged[1].Value, StandIns.Path(8));
    StandIns.WriteFile(3, StandIns.Row(3).FileBytes());
    StandIns.WriteFile(8, StandIns.Row(8).FileBytes());
  }
}

TEST_F(TrustedCertsTest, SkipsFilesThatGroupOrOthersMayWrite) {
  const fs::perms safe = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::others_read;
  struct Case {
    const char* Name;
    fs::perms FilePerms;
    fs::perms FolderPerms;
    std::vector<std::size_t> Skipped;
  } cases[] = {
      {"file writable by the group", safe | fs::perms::group_write, fs::perms::none, {4}},
      {"file writable by everyone", safe | fs::perms::others_write, fs::perms::none, {4}},
      {"folder writable by everyone",
       safe,
       fs::perms::others_write,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Framework.Log().Clear();
    fs::permissions(StandIns.Path(4), c.FilePerms);
    fs::permissions(StandIns.Folder(), c.FolderPerms, fs::perm_options::add);
    EXPECT_EQ(Run(), Expected(c.Skipped));
    EXPECT_EQ(Framework.Log().CallsWith(2, kTrustedCertWritable).size(), c.Skipped.size());
    fs::permissions(StandIns.Path(4), safe);
    fs::permissions(StandIns.Folder(), fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
}

TEST_F(TrustedCertsTest, ACallbackThatRaisesStopsTheSequence) {
  int adds = 0;
  int removes = 0;
  ExpectRaises<EPKIException>(
      [&] {
        AddTrustedCertificates(
            [&](const std::uint8_t*, std::size_t, TPKI_KeyringSecurity_Options) {
              if (++adds == 3)
                throw EPKIException::CreateForPKI(4, "Unable to load certificate(x)");
            },
            [&](const std::uint8_t*, std::size_t, TPKI_KeyringSecurity_Options) { ++removes; });
      },
      "Unable to load certificate(x)");
  // Rows 1, 2 (added), 3 (removed), 4 (raised); nothing after it.
  EXPECT_EQ(adds, 3);
  EXPECT_EQ(removes, 1);
}

TEST(TrustedCertsFolderTest, DefaultsToTheInstalledFolderAndCanBeReplaced) {
  const std::string installed = TrustedCertificatesFolder();
  EXPECT_TRUE(installed.starts_with("/")) << installed;
  EXPECT_TRUE(installed.ends_with("/share/halyard/pki/trusted/")) << installed;
  SetTrustedCertificatesFolder("/tmp/elsewhere");
  EXPECT_EQ(TrustedCertificatesFolder(), "/tmp/elsewhere");
  SetTrustedCertificatesFolder("");
  EXPECT_EQ(TrustedCertificatesFolder(), installed);
}

// ---------------------------------------------------------------------------------------------
// The signer look-up

struct TCmsFree {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
using TCmsPtr = std::unique_ptr<CMS_ContentInfo, TCmsFree>;

// A copy of `original` with `serial` as its serial number, issued and signed by `issuer`. The key
// (and so the subject key identifier) stays the same.
testnet::TX509Ptr Reissued(const testnet::TTestCert& original, const testnet::TTestCert& issuer,
                           long serial) {
  testnet::TX509Ptr copy(X509_dup(original.Cert.get()));
  ASN1_INTEGER_set(X509_get_serialNumber(copy.get()), serial);
  X509_set_issuer_name(copy.get(), X509_get_subject_name(issuer.Cert.get()));
  X509_sign(copy.get(), issuer.Key.get(), EVP_sha256());
  return copy;
}

// A message signed by `signer` naming it by key identifier or by issuer and serial, carrying
// exactly `carried`, as a receiver parses it from its bytes.
TCmsPtr SignedMessage(const testnet::TTestCert& signer, bool byKeyId,
                      const std::vector<X509*>& carried) {
  BIO* content = BIO_new_mem_buf("MSH|^~\\&|test", -1);
  unsigned flags = CMS_BINARY | CMS_NOCERTS | (byKeyId ? CMS_USE_KEYID : 0);
  TCmsPtr made(CMS_sign(signer.Cert.get(), signer.Key.get(), nullptr, content, flags));
  BIO_free(content);
  if (!made) return nullptr;
  for (X509* certificate : carried) CMS_add1_cert(made.get(), certificate);
  unsigned char* der = nullptr;
  int length = i2d_CMS_ContentInfo(made.get(), &der);
  const unsigned char* cursor = der;
  TCmsPtr parsed(d2i_CMS_ContentInfo(nullptr, &cursor, length));
  OPENSSL_free(der);
  return parsed;
}

CMS_SignerInfo* FirstSigner(CMS_ContentInfo* cms) {
  return sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
}

TEST(FindMessageCertificateTest, FindsTheSignerByKeyIdentifierOrByIssuerAndSerial) {
  testnet::TTestPKI& pki = testnet::TTestPKI::Shared();
  X509* client = pki.Client().Cert.get();
  X509* intermediate = pki.Intermediate().Cert.get();
  X509* root = pki.Root().Cert.get();
  // The same key under another serial (a renewed certificate), and the same serial under another
  // issuer.
  testnet::TX509Ptr renewed = Reissued(pki.Client(), pki.Intermediate(), 0x6A01);
  testnet::TX509Ptr otherIssuer =
      Reissued(pki.Client(), pki.Root(), ASN1_INTEGER_get(X509_get0_serialNumber(client)));

  struct Case {
    const char* Name;
    bool ByKeyId;
    std::vector<X509*> Carried;
    X509* Found;                // null: nothing
    bool FirstCarried = false;  // both carried match: the one the message lists first
  } cases[] = {
      {"issuer and serial, signer carried", false, {intermediate, client}, client},
      {"key identifier, signer carried", true, {intermediate, client}, client},
      {"issuer and serial, signer not carried", false, {intermediate, root}, nullptr},
      {"key identifier, signer not carried", true, {intermediate, root}, nullptr},
      {"nothing carried", false, {}, nullptr},
      // The key identifier alone decides: the first certificate of the key is the answer.
      {"key identifier, renewed too", true, {renewed.get(), client}, nullptr, true},
      {"key identifier, same key under another issuer",
       true,
       {otherIssuer.get()},
       otherIssuer.get()},
      // Issuer and serial must both match.
      {"issuer and serial, renewed only", false, {renewed.get()}, nullptr},
      {"issuer and serial, same serial under another issuer", false, {otherIssuer.get()}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCmsPtr message = SignedMessage(pki.Client(), c.ByKeyId, c.Carried);
    ASSERT_TRUE(message);
    CMS_SignerInfo* signer = FirstSigner(message.get());
    ASSERT_NE(signer, nullptr);
    // The message names its signer the way the case asks.
    ASN1_OCTET_STRING* keyId = nullptr;
    X509_NAME* issuer = nullptr;
    ASN1_INTEGER* serial = nullptr;
    ASSERT_EQ(CMS_SignerInfo_get0_signer_id(signer, &keyId, &issuer, &serial), 1);
    EXPECT_EQ(keyId != nullptr, c.ByKeyId);

    TRef<TPKIX509Certificate> found = FindMessageCertificate(message.get(), signer);
    X509* expected = c.Found;
    if (c.FirstCarried) {
      // The certificates are a DER set: their order in the message is that of their encodings.
      STACK_OF(X509)* listed = CMS_get1_certs(message.get());
      ASSERT_EQ(sk_X509_num(listed), 2);
      expected = X509_cmp(sk_X509_value(listed, 0), client) == 0 ? client : renewed.get();
      sk_X509_pop_free(listed, X509_free);
    }
    if (expected == nullptr) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(X509_cmp(found->Handle(), expected), 0);
    }
  }
  EXPECT_FALSE(FindMessageCertificate(nullptr, nullptr));
}

}  // namespace
}  // namespace halyard
