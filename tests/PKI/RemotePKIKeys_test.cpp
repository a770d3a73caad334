// The server's key ring through "IPKIKEYS" calls, against the fake stored-procedure client:
// transport strings both ways, the request of each operation, reading first rows and lists, the
// secrets refused over a channel that is not confidential, and the operations answered here.
#include "PKI/RemotePKIKeys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PKI/PKIExceptions.h"
#include "support/FakeStoredProcedureClient.h"
#include "support/ScopedFolder.h"
#include "support/net/TestPKI.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {
namespace {

using testnet::TTestPKI;

// Builds the part of a transport string that follows the semicolon, so tests can compose both
// replies and expected parameters: ";" plus this text is a certificate without a key,
// "HAS_PRIVATE;" plus this text is one with a key.
std::string DerBase64(const testnet::TTestCert& cert) { return Base64EncodeAnsi(cert.Der()); }

// Routes the key ring's calls to FFake. A test scripts the rows for a procedure, calls FKeys, then
// inspects FFake->Calls() to see what was sent. Both hooks are installed through free functions,
// not on FKeys itself, so they outlive a test unless TearDown clears them.
class RemotePKIKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStoredProcedureClientAccessor([fake = FFake] { return TRef<IStoredProcedureClient>(fake); });
    // The lambda reads FConfidential at the time of each check, not at set-up, so a test can
    // change the flag in its body and still affect the next call.
    SetRemotePKIChannelCheck([this](const std::string&) { return FConfidential; });
  }
  void TearDown() override {
    SetStoredProcedureClientAccessor(nullptr);
    // The installed check holds a pointer to this fixture, so it has to be removed before the
    // fixture is destroyed.
    SetRemotePKIChannelCheck(nullptr);
  }
  // Makes one single-column row per string: {"", x} gives two rows, the first with an empty field,
  // while {} gives a result with a column and no rows. Tests call this repeatedly for the same
  // procedure and count on the newest answer being used.
  void AnswerRows(const std::string& procedure, const std::vector<std::string>& firstFields) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& field : firstFields) rows.push_back({field});
    FFake->Answer(procedure, {{"Result", "ST"}}, rows);
  }
  // Separates a parameter that was sent empty from one that was not sent: the first reads as "",
  // the second fails the test. Comparing the result with "" therefore also proves that the
  // parameter was present.
  std::string Param(const TFakeStoredProcedureClient::TCall& call, const std::string& name) {
    for (const auto& param : call.Parameters)
      if (param.Name == name) return param.Values.empty() ? "" : param.Values[0];
    ADD_FAILURE() << "no parameter " << name;
    return {};
  }

  TRef<TFakeStoredProcedureClient> FFake = MakeRef<TFakeStoredProcedureClient>();
  TRef<TRemotePKIKeys> FKeys = MakeRef<TRemotePKIKeys>("Hub");
  bool FConfidential = true;
  const TTestPKI& FPKI = TTestPKI::Shared();
};

TEST(RemotePKICertificate, TransportStringsCarryThePrivateKeyFlag) {
  const auto& pki = TTestPKI::Shared();
  const std::string base64 = DerBase64(pki.Client());
  // The flag counts when it occurs anywhere before the semicolon, matched by case and in full:
  // X_HAS_PRIVATE_Y sets it, has_private and HAS_PRIVAT do not.
  struct TCase {
    std::string Flags;
    bool Private;
  } cases[] = {{"", false}, {"HAS_PRIVATE", true}, {"X_HAS_PRIVATE_Y", true},
               {"has_private", false}, {"HAS_PRIVAT", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Flags);
    TRef<IPKICertificate> cert = TransportStringToCertificate(c.Flags + ";" + base64);
    EXPECT_EQ(cert->IsPrivateKeyAvailable(), c.Private);
    EXPECT_EQ(Base64EncodeBytes(cert->EncodedBytes()), base64);
    // Writing does not echo the text that was read. X_HAS_PRIVATE_Y comes back as plain
    // HAS_PRIVATE, and has_private comes back as nothing before the semicolon.
    EXPECT_EQ(CertificateToTransportString(cert), (c.Private ? "HAS_PRIVATE;" : ";") + base64);
  }
  // Written and read back again, the flag survives.
  auto keyed = MakeRef<TPKIX509Certificate>(pki.Client().Cert.get(), true);
  EXPECT_TRUE(TransportStringToCertificate(CertificateToTransportString(keyed))
                  ->IsPrivateKeyAvailable());
}

TEST(RemotePKICertificate, BadTransportStringsRaiseTheirOwnErrors) {
  try {
    // Without a semicolon there is nothing to split on, since Base64 text cannot contain one, so
    // this fails on the form of the string.
    TransportStringToCertificate("HAS_PRIVATE" + DerBase64(TTestPKI::Shared().Client()));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalidate certificate buffer");
  }
  // The asterisk is outside the Base64 alphabet. The decoder's own exception comes out and is not
  // turned into a PKI error.
  EXPECT_THROW(TransportStringToCertificate(";not*base64"), EBase64DecodeException);
  // Both texts are valid Base64 but hold no certificate: the first decodes to zero bytes, the
  // second to the three letters ABC. The failure therefore comes from loading the certificate,
  // which has its own error code.
  for (const char* text : {";", ";QUJD"}) {
    try {
      TransportStringToCertificate(text);
      FAIL() << text;
    } catch (const EPKIException& e) {
      EXPECT_EQ(e.Errorcode(), kPKICodeUnableToLoad) << text;
    }
  }
}

TEST(RemotePKIWireForms, OptionsAndKindsAreWrittenByName) {
  using O = TPKI_KeyringSecurity_Option;
  EXPECT_EQ(KeyringSecurityOptionsText(0), "");
  // The names follow a fixed order, not the order in which the options were combined:
  // pkiso_allowExpired is given first here and written second.
  EXPECT_EQ(KeyringSecurityOptionsText(PKISecurityOption(O::pkiso_allowExpired) |
                                       PKISecurityOption(O::pkiso_AllowRootCA)),
            "pkiso_AllowRootCA,pkiso_allowExpired");
  // 7 has the three lowest bits set, and each of them yields one name, joined by commas without
  // spaces.
  EXPECT_EQ(KeyringSecurityOptionsText(7),
            "pkiso_AllowRootCA,pkiso_AllowUnknownCA,pkiso_allowExpired");
  EXPECT_EQ(CertificateTypeName(TCertificateType::ctAll), "ctAll");
  EXPECT_EQ(CertificateTypeName(TCertificateType::ctSigning), "ctSigning");
  EXPECT_EQ(CertificateTypeName(TCertificateType::ctRoot), "ctRoot");
}

TEST_F(RemotePKIKeysTest, EveryCallIsAnIPKIKEYSProcedureOnTheServer) {
  // The second row is there to show that a single-value reply is taken from the first row alone.
  AnswerRows("GetDefaultKeyName", {"Dr Who", "ignored"});
  EXPECT_EQ(FKeys->GetDefaultKeyName(), "Dr Who");
  FKeys->SetDefaultKeyName("Dr No");
  const auto calls = FFake->Calls();
  ASSERT_EQ(calls.size(), 2u);
  // A reading and a writing call must share the same envelope; only the procedure name and the
  // parameters differ.
  for (const auto& call : calls) {
    EXPECT_EQ(call.MessageType, THL7MessageType::mtORU_W);
    EXPECT_EQ(call.ServerName, "Hub");
    EXPECT_EQ(call.TriggerEvent, "Z01");
    EXPECT_EQ(call.QueryTag, "IPKIKEYS");
  }
  EXPECT_EQ(calls[0].ProcedureName, "GetDefaultKeyName");
  EXPECT_TRUE(calls[0].Parameters.empty());
  EXPECT_EQ(calls[1].ProcedureName, "SetDefaultKeyName");
  EXPECT_EQ(Param(calls[1], "DefaultKeyName"), "Dr No");
}

TEST_F(RemotePKIKeysTest, FindCertificateReadsRowZeroOnly) {
  const std::string client = ";" + DerBase64(FPKI.Client());
  // Row 0 is empty and row 1 holds a valid certificate. The search must still report nothing
  // found, so later rows are not used as a fallback.
  AnswerRows("FindCertificate", {"", client});
  // The variable starts out holding another certificate, so finding it empty afterwards proves
  // that a miss clears the output instead of leaving the old value.
  TRef<IPKICertificate> found = MakeRef<TPKIX509Certificate>(FPKI.Server().Cert.get(), false);
  EXPECT_FALSE(FKeys->FindCertificate("Jo", TCertificateType::ctSigning, found));
  EXPECT_FALSE(found);
  const auto call = FFake->Calls().back();
  EXPECT_EQ(Param(call, "CommonName"), "Jo");
  EXPECT_EQ(Param(call, "CertType"), "ctSigning");

  // The variable client already begins with the semicolon, so putting the flag in front gives a
  // complete transport string.
  AnswerRows("FindCertificate", {"HAS_PRIVATE" + client});
  ASSERT_TRUE(FKeys->FindCertificate("Jo", TCertificateType::ctAll, found));
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->IsPrivateKeyAvailable());

  // A reply without any rows is an ordinary miss, not an error.
  AnswerRows("FindCertificate", {});
  EXPECT_FALSE(FKeys->FindCertificate("Jo", TCertificateType::ctAll, found));
}

TEST_F(RemotePKIKeysTest, ListsSkipEmptyRowsAndKeepTheOrder) {
  const std::string a = ";" + DerBase64(FPKI.Client());
  const std::string b = "HAS_PRIVATE;" + DerBase64(FPKI.Server());
  // Rows 1 and 3 are empty and take no place in the list: rows 0 and 2 become entries 0 and 1.
  AnswerRows("GetCertificates", {a, "", b, ""});
  TRef<IPKICertificates> list = FKeys->GetCertificates(TCertificateType::ctEncryption);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(CertificateToTransportString(list->GetCertificate(0)), a);
  EXPECT_EQ(CertificateToTransportString(list->GetCertificate(1)), b);
  EXPECT_EQ(Param(FFake->Calls().back(), "CertType"), "ctEncryption");

  TRef<IPKICertificateList> found;
  // An empty row 0 means nothing was found, even though two certificates follow. The caller still
  // receives a list object, with no entries, so it can be used without a null check.
  AnswerRows("FindCertificates", {"", a, b});
  EXPECT_FALSE(FKeys->FindCertificates("Jo", TCertificateType::ctAll, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Count(), 0);
  // Once row 0 is filled, the empty row in the middle is merely skipped, leaving two entries with
  // the keyed one first.
  AnswerRows("FindCertificates", {b, "", a});
  EXPECT_TRUE(FKeys->FindCertificates("Jo", TCertificateType::ctAll, found));
  ASSERT_EQ(found->Count(), 2);
  EXPECT_TRUE(found->GetCertificate(0)->IsPrivateKeyAvailable());
}

TEST_F(RemotePKIKeysTest, BooleanRepliesAreTrueTexts) {
  // Digits, single letters and words are accepted as true, in the spellings listed. An empty field
  // and a reply without rows both count as false, and {"F", "T"} shows that a later row cannot
  // change the answer.
  struct TCase {
    std::vector<std::string> Rows;
    bool Expected;
  } cases[] = {{{"1"}, true},  {{"j"}, true},  {{"Yes"}, true}, {{"true"}, true},
               {{"0"}, false}, {{"N"}, false}, {{""}, false},   {{}, false},
               {{"F", "T"}, false}};
  for (const auto& c : cases) {
    AnswerRows("FindCRL", c.Rows);
    AnswerRows("LoadCertificatesFromLDAP", c.Rows);
    EXPECT_EQ(FKeys->FindCRL("CA"), c.Expected) << ::testing::PrintToString(c.Rows);
    EXPECT_EQ(FKeys->LoadCertificatesFromLDAP("Jo"), c.Expected);
  }
  // The LDAP call runs second in each pass, so it is the last one recorded.
  EXPECT_EQ(Param(FFake->Calls().back(), "CommonName"), "Jo");
}

TEST_F(RemotePKIKeysTest, ImportsSendBase64AndTheOptions) {
  using O = TPKI_KeyringSecurity_Option;
  // Five bytes are too few for a certificate, a CRL or a P12 file. That the imports go through
  // shows that the client encodes and forwards such bytes without parsing them first.
  const TPKIBytes der = {0x30, 0x03, 0x02, 0x01, 0x07};
  FKeys->ImportCertificateintoStore(der, PKISecurityOption(O::pkiso_AllowRootCA) |
                                             PKISecurityOption(O::pkiso_allowExpired));
  FKeys->ImportCRL(der);
  FKeys->ImportP12IntoStore(der, "s3cret", 0);
  // The argument type picks the procedure: raw bytes go to ImportCertificateIntoStore, while an
  // X509 handle goes to ImportCertificateIntoStore2, which also has a Key parameter.
  FKeys->ImportCertificateintoStore(FPKI.Client().Cert.get(),
                                    PKISecurityOption(O::pkiso_AllowUnknownCA));
  FKeys->DeleteCertificate(MakeRef<TPKIX509Certificate>(FPKI.Client().Cert.get(), true));
  const auto calls = FFake->Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].ProcedureName, "ImportCertificateIntoStore");
  EXPECT_EQ(Param(calls[0], "Certificate"), Base64EncodeBytes(der));
  EXPECT_EQ(Param(calls[0], "Options"), "pkiso_AllowRootCA,pkiso_allowExpired");
  EXPECT_EQ(calls[1].ProcedureName, "ImportCRL");
  EXPECT_EQ(Param(calls[1], "CRL"), Base64EncodeBytes(der));
  EXPECT_EQ(calls[2].ProcedureName, "ImportP12IntoStore");
  EXPECT_EQ(Param(calls[2], "Password"), "s3cret");
  EXPECT_EQ(Param(calls[2], "Options"), "");
  EXPECT_EQ(calls[3].ProcedureName, "ImportCertificateIntoStore2");
  EXPECT_EQ(Param(calls[3], "Certificate"), DerBase64(FPKI.Client()));
  // Key is sent even when there is none to send, as an empty value; Param would fail the test if
  // it were absent.
  EXPECT_EQ(Param(calls[3], "Key"), "");
  EXPECT_EQ(Param(calls[3], "Options"), "pkiso_AllowUnknownCA");
  EXPECT_EQ(calls[4].ProcedureName, "DeleteCertificate");
  // Deleting sends the whole transport string, flag included, whereas the imports above send bare
  // Base64.
  EXPECT_EQ(Param(calls[4], "Certificate"), "HAS_PRIVATE;" + DerBase64(FPKI.Client()));
}

TEST_F(RemotePKIKeysTest, SecretsAreNotSentOverAPlainConnection) {
  FConfidential = false;
  // These are the two imports whose requests have a place for a secret, Password and Key. The
  // second is refused although no key is given here, so the refusal depends on the operation and
  // not on its content.
  for (auto send : std::vector<std::function<void()>>{
           [&] { FKeys->ImportP12IntoStore({1, 2, 3}, "s3cret", 0); },
           [&] { FKeys->ImportCertificateintoStore(FPKI.Client().Cert.get(), 0); }}) {
    try {
      send();
      FAIL();
    } catch (const EHL7ConfigError& e) {
      EXPECT_EQ(e.Message(), "Passwords are not sent over an unencrypted connection");
    }
  }
  // The channel has to be checked before the request is made; a refusal after that would already
  // have recorded a call.
  EXPECT_TRUE(FFake->Calls().empty());
  // A certificate alone still goes.
  FKeys->ImportCertificateintoStore(TPKIBytes{1}, 0);
  EXPECT_EQ(FFake->Calls().size(), 1u);
}

TEST_F(RemotePKIKeysTest, ServerErrorsPassOutUnchanged) {
  FFake->Fail("GetCertificates", EHL7FailedMethod("The server has rejected your call"));
  EXPECT_THROW(FKeys->GetCertificates(TCertificateType::ctAll), EHL7FailedMethod);
}

TEST_F(RemotePKIKeysTest, LocalAnswersAndRefusalsSendNothing) {
  // Starts above zero so that the 0 below proves the output was written.
  int count = 5;
  EXPECT_FALSE(FKeys->TokensAvailable(count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FKeys->TokenCount(), 0);
  EXPECT_EQ(FKeys->CRLs()->Count(), 0);
  EXPECT_EQ(FKeys->GetTokens()->Count(), 0);
  EXPECT_EQ(FKeys->GetModules()->Count(), 0);
  TRef<IPKIStore> store = FKeys->GetStore();
  EXPECT_EQ(store->Filename(), "Filename Not Disclosed");
  EXPECT_EQ(store->PsiObject(), nullptr);
  TStringList values;
  // The stale entry shows that ValueList empties the list it is given and does not simply leave it
  // alone.
  values.Add("stale");
  store->ValueList(values);
  EXPECT_EQ(values.Count(), 0);

  TRef<IPKICertificate> cert = MakeRef<TPKIX509Certificate>(FPKI.Client().Cert.get(), true);
  // Exporting works from the bytes the certificate object already holds, so no server is needed;
  // the file variant writes exactly the same bytes.
  EXPECT_EQ(FKeys->ExportCertificate(cert), cert->EncodedBytes());
  ScopedFolder folder;
  const std::string file = folder.File("out.cer");
  FKeys->ExportCertificate(cert, file);
  EXPECT_EQ(LoadFileToBytes(file), cert->EncodedBytes());

  TStringList list;
  // Each operation without a remote form must raise its own text, which names the operation. The
  // cases are closures so that the loop below can run them one at a time and report a missing
  // exception without stopping.
  struct TCase {
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {[&] { FKeys->ExportP12(cert, "pw"); }, "ExportP12 is not implemented for remote connections"},
      {[&] { FKeys->ExportPrivateKeyAsPEM(cert, "pw"); },
       "ExportPrivateKeyAsPEM is not implemented for remote connections"},
      {[&] { FKeys->GetSession(); }, "GetSession is not implemented for remote connections"},
      {[&] { FKeys->ImportCertificateintoStore(std::string("PEM"), 0); },
       "ImportCertificateIntoStore (string) is not implemented for remote connections"},
      {[&] { FKeys->ChangeTokenPassword(0); },
       "ChangeTokenPassword is not implemented for remote connections"},
      {[&] { FKeys->KeyList(TKeyType::ktSecret, list); },
       "KeyList is not implemented for remote connections"},
      {[&] { FKeys->TokenByName("x"); }, "TokenByName is not implemented for remote connections"},
      {[&] { FKeys->TokenBySerialNumber("x"); },
       "TokenBySerialNumber is not implemented for remote connections"},
      {[&] { FKeys->TokenLabeltoCommonName("x", "y"); },
       "TokenLabeltoCommonName is not implemented for remote connections"},
      {[&] { FKeys->VerifyCertificate(cert); },
       "VerifyCertificate is not implemented for remote connections"},
      {[&] { FKeys->VerifyCertificateFast(cert); },
       "VerifyCertificateFast is not implemented for remote connections"},
      {[&] { FKeys->VerifyCertificateFastAndIgnoreExpiredCRLandCert(cert); },
       "VerifyCertificateFastAndIgnoreExpiredCRLandCert is not implemented for remote "
       "connections"},
      {[&] { FKeys->OpenStore("a", "b"); },
       "TRemotePKICertificate.OpenStore cannot be called remotely"},
      {[&] { TRemotePKITokens().GetToken(0); },
       "TRemotePKITokens.GetToken is not implemented for remote connections"},
      {[&] { TRemotePKIModules().GetModule(0); },
       "TRemotePKIModules.GetModule is not implemented for remote connections"},
  };
  for (const auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  // Covers the whole test: neither the local answers nor the refusals may have reached the
  // stored-procedure client.
  EXPECT_TRUE(FFake->Calls().empty());
}

}  // namespace
}  // namespace halyard
