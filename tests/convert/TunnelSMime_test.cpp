// Messages tunnelled as S/MIME through the process key ring, opened the way a recipient does:
// OpenSSL's S/MIME reader and the CMS layer with the recipient's own key, the signature verified
// and the message read back; the sender's copy and a stranger's key checked beside it.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

#include "PKI/PKICms.h"
#include "PKI/PKIGlobal.h"
#include "convert/ConvertTestSupport.h"
#include "convert/HL7EncryptionInfo.h"
#include "convert/HL7MessageTunneller.h"
#include "core/Encoding.h"
#include "core/FrameworkLog.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/PKISendWorld.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Opens the mails the tunneller produces with one key at a time and compares what comes out with
// the message that went in. TunnelSMimeOpen parses the mail, deciphers it, and, where a signed
// layer lies inside, parses again, verifies the detached signature and decodes the body that
// remains. It stops at the first stage that fails, so the fields of its result show how far a
// holder got. The fixture puts the shared keys into a ring and installs that ring as the
// process-wide PKI, which its destructor has to undo. The key set is built on first use, shared by
// the tests and never freed.
const TPKISendKeys& TunnelSMimeKeys() {
  static const TPKISendKeys* keys = new TPKISendKeys(2048);
  return *keys;
}

// What a holder of one key makes of an S/MIME mail.
struct TTunnelSMimeOpened {
  // Stays -1 when the mail cannot be parsed at all, which keeps that apart from a decipher that
  // ran and failed with a code of its own.
  int Code = -1;           // of deciphering: 0 when the key opened it
  bool Signed = false;     // a signed layer inside, verified
  std::string Signers;     // common names of the certificates the signed layer carries
  std::string Message;     // the attachment, decoded
};

std::string TunnelSMimeBody(const std::string& entity) {
  // The first blank line ends the headers, and adding 4 steps over its CR LF CR LF. For "A:
  // b\r\n\r\nxyz" the match is at 4 and the body starts at 8.
  const std::size_t blank = entity.find("\r\n\r\n");
  return blank == std::string::npos ? std::string() : entity.substr(blank + 4);
}

// Pass null when no separate content is wanted. Otherwise the signed content is appended to the
// string, so it should be empty on entry. The result is null when the text is not readable as
// S/MIME.
TCmsRef TunnelSMimeRead(const std::string& text, std::string* detached) {
  // The memory BIO reads directly from the caller's text without copying it, so the text must stay
  // alive until the BIO is freed.
  BIO* in = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  BIO* content = nullptr;
  // OpenSSL hands back a content BIO for multipart/signed input alone. For an enveloped mail it
  // stays null and the copying below is skipped.
  TCmsRef cms(SMIME_read_CMS(in, detached ? &content : nullptr));
  BIO_free(in);
  if (content) {
    char buffer[4096];
    int read = 0;
    // BIO_read may answer 0 or a negative number at the end, and the comparison with 0 ends the
    // loop on both.
    while ((read = BIO_read(content, buffer, sizeof buffer)) > 0)
      detached->append(buffer, static_cast<std::size_t>(read));
    BIO_free(content);
  }
  return cms;
}

TTunnelSMimeOpened TunnelSMimeOpen(const std::string& mail, const testnet::TTestCert& key) {
  TTunnelSMimeOpened opened;
  TCmsRef envelope = TunnelSMimeRead(mail, nullptr);
  if (!envelope) return opened;
  // A single certificate and key pair is offered, so the code tells what this one holder can do.
  const TCmsResult plain = CmsDecrypt(envelope.get(), {{key.Cert.get(), key.Key.get()}});
  opened.Code = plain.Code;
  if (plain.Code != 0) return opened;
  std::string entity = plain.Data;
  // An unsigned message skips this block, and its deciphered entity goes straight to the body
  // decoder.
  if (entity.find("multipart/signed") != std::string::npos) {
    std::string content;
    TCmsRef signature = TunnelSMimeRead(entity, &content);
    // Leaves Code at 0 with Signed false and Message empty, so a signed layer that cannot be
    // parsed differs from a wrong key.
    if (!signature) return opened;
    // The signature is detached and does not hold what it signs, so the content has to be passed
    // in beside it.
    const TCmsResult verified = CmsVerify(signature.get(), {}, &content);
    opened.Signed = verified.Code == 0;
    TCmsCertificates carried(signature.get());
    for (X509* certificate : carried.Items()) {
      // Cleared first, because a certificate without a common name leaves the buffer untouched; it
      // then adds nothing but the ";".
      char name[256] = {};
      X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name,
                                sizeof name);
      opened.Signers += std::string(name) + ";";
    }
    // From here on the signed part stands for the whole entity. It has its own headers, which are
    // cut off when the body is taken.
    entity = content;
  }
  opened.Message = Base64DecodeAnsi(TunnelSMimeBody(entity));
  return opened;
}

// A mail header's value ("" when absent).
std::string TunnelSMimeHeader(const std::string& mail, const std::string& name) {
  const std::string prefix = "\r\n" + name + ": ";
  // The line break put in front lets the first header match the same pattern as the later ones,
  // while a name that merely ends in the same letters does not match.
  const std::string text = "\r\n" + mail;
  const std::size_t at = text.find(prefix);
  // A hit after the first blank line belongs to the body and counts as absent.
  if (at == std::string::npos || at > text.find("\r\n\r\n")) return {};
  const std::size_t start = at + prefix.size();
  return text.substr(start, text.find("\r\n", start) - start);
}

// The text is UTF-8. The accented letters of the OBX value exist in the 8-bit code page, and the
// last character does not, so exactly one replacement is expected.
const std::string kTunnelSMimeORU =
    "MSH|^~\\&|LAB|LABFAC|GP|GPFAC^1.2^ISO|20240101||ORU^R01|CTRL-9|P|2.3.1\r"
    "PID|1||123||SMITH^JOHN\rPV1|1||||||||2540617F\r"
    "OBR|1||FILL-9^LABFAC|||||||||||||||||||||||||||||7654321B\r"
    "OBX|1|ST|A||R\xc3\xa9sum\xc3\xa9 \xe4\xb8\xad\r";

class TunnelSMimeTest : public ::testing::Test {
 protected:
  TunnelSMimeTest() {
    // Key store access is turned to files in the test's own folder before the encryption manager
    // starts.
    SetKeyStoreFiles(FFolder.File("user-registry"), FFolder.File("machine-registry"));
    FFramework.Storage->FileName = FFolder.File("Halyard.db3");
    // A recipient missing from the ring would be looked up here, where nothing answers.
    FFramework.Storage->Set("LDAP", "HIC_DIRECTORY_ADDRESS", "127.0.0.1");
    StartEncryptionManager();
    TunnelSMimeKeys().Load(*FRing, FFolder.File("ring.pfx"));
    // An instance an earlier test left would be answered instead of this ring.
    ReleasePKIGlobals();
    // The factory holds its own reference to the ring and returns that same ring on each call.
    SetPKIFactory([ring = FRing]() -> TRef<IPKI> { return ring; });
  }
  // The process-wide instance and the factory are both dropped so that a later test does not get
  // this ring. The cached machine secrets are forgotten too, as the key store files they belong to
  // go away with the folder.
  ~TunnelSMimeTest() override {
    ReleasePKIGlobals();
    SetPKIFactory(nullptr);
    ShutdownEncryptionManager();
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
  }

  // Null if the framework log is of another class; the tests use it without a check and so rely on
  // the fixture's framework installing a TLinesLog.
  static TLinesLog* Log() { return dynamic_cast<TLinesLog*>(FrameworkLog().get()); }

  // Declared first and therefore destroyed last, so the files outlast the members that may use
  // them.
  ScopedFolder FFolder{"tunnel-smime"};
  TConvertTestFramework FFramework;
  TRef<TPKISendRing> FRing = MakeRef<TPKISendRing>();
  TRef<IMessageTunneller> FTunneller = CreateMessageTunneller();
};

TEST_F(TunnelSMimeTest, AnEnvelopeOpensWithTheRecipientsKeyAndTheSendersOwn) {
  const TPKISendKeys& keys = TunnelSMimeKeys();
  THL7ComboBase in;
  in.LoadFromString(kTunnelSMimeORU);
  // Taken from the parser before encrypting, so that the later comparison uses the message as the
  // decoder extracts it and not the raw constant.
  const std::string message = in.HL7Decoder().ExtractCurrentMessage();
  THL7ComboBase out;
  const std::string mail = FTunneller->EncryptCurrentMessage(
      in, out, MakeRef<TSingleDestinationEncryption>(etPKI, "Server Key", "Practice Key"), "",
      false);

  // The number in the recipient's address is the one in PV1-9, and the sender's is the last OBR
  // field. The subject is the control ID of the carried message.
  EXPECT_EQ(TunnelSMimeHeader(mail, "To"), "2540617F@pki.quandrel.example");
  EXPECT_EQ(TunnelSMimeHeader(mail, "Subject"), "CTRL-9");
  EXPECT_EQ(TunnelSMimeHeader(mail, "From"), "7654321B@HOMEAF");
  // The attachment is in the 8-bit code page receiving servers read; what it lacks is reported.
  EXPECT_EQ(Log()->LinesWith("1 characters not representable in tunnelled message CTRL-9").size(),
            1u);
  // The envelope goes into "out" while the mail is the return value, so the two are checked
  // separately.
  TRef<ITunnellParams> params;
  ASSERT_TRUE(IsMessageAlreadyTunneled(out, params));
  EXPECT_TRUE(params->GetIsSMIME());
  EXPECT_EQ(params->GetEncryptionType(), etPKI);
  EXPECT_EQ(params->GetDestinationID(), "2540617F");

  struct Case {
    const char* Holder;
    const testnet::TTestCert* Key;
    bool Opens;
  };
  const Case cases[] = {{"recipient", keys.Server.get(), true},
                        {"sender's copy", keys.Practice.get(), true},
                        {"stranger", keys.Stranger.get(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Holder);
    const TTunnelSMimeOpened opened = TunnelSMimeOpen(mail, *c.Key);
    if (!c.Opens) {
      // With no matching recipient entry nothing is deciphered, so the checks on signature and
      // content are skipped for this holder.
      EXPECT_EQ(opened.Code, kMsgErrNoCertificate);
      continue;
    }
    ASSERT_EQ(opened.Code, 0);
    EXPECT_TRUE(opened.Signed);
    EXPECT_NE(opened.Signers.find("Practice Key;"), std::string::npos) << opened.Signers;
    EXPECT_EQ(opened.Message, EncodeText(message, teANSI));
    // Pins the actual bytes beside the computed comparison: 0xE9 for the accented letter and "?"
    // for the character that has no place in the code page.
    EXPECT_NE(opened.Message.find("R\xe9sum\xe9 ?"), std::string::npos);
  }
}

TEST_F(TunnelSMimeTest, AMessageEncipheredWithoutItsEnvelopeGoesToTheGivenAddress) {
  const TPKISendKeys& keys = TunnelSMimeKeys();
  // Has no PV1 or OBR to take addresses from, and plain ASCII text, so the conversion changes
  // nothing and reports nothing.
  const std::string adt = "MSH|^~\\&|PAS|HOSP|GP|GPFAC|20240101||ADT^A08|CTRL-3|P|2.3.1\r"
                          "PID|1||123||SMITH^JOHN\r";
  struct Case {
    const char* Signer;
    bool Signed;
    bool SenderCopy;
  };
  // An empty signer drops two things at once: the signed layer, and the copy that the sender's own
  // key could open.
  for (const Case& c : {Case{"Practice Key", true, true}, Case{"", false, false}}) {
    SCOPED_TRACE(std::string("signer \"") + c.Signer + "\"");
    THL7ComboBase in;
    in.LoadFromString(adt);
    const std::string mail = FTunneller->ExtractCurrentMessageEncrypted(
        in, MakeRef<TSingleDestinationEncryption>(etPKI, "Server Key", c.Signer),
        "doc@example.org", "P1", "S1", false);
    EXPECT_EQ(TunnelSMimeHeader(mail, "To"), "doc@example.org");
    EXPECT_EQ(TunnelSMimeHeader(mail, "From"), "S1@HOMEAF");
    const TTunnelSMimeOpened opened = TunnelSMimeOpen(mail, *keys.Server);
    ASSERT_EQ(opened.Code, 0);
    EXPECT_EQ(opened.Signed, c.Signed);
    EXPECT_EQ(opened.Message, in.HL7Decoder().ExtractCurrentMessage());
    EXPECT_TRUE(Log()->LinesWith("not representable").empty());
    // The Practice key opens the mail when it was named as the signer, and fails when the signer
    // is empty.
    EXPECT_EQ(TunnelSMimeOpen(mail, *keys.Practice).Code == 0, c.SenderCopy);
  }
}

}  // namespace
}  // namespace halyard
