// XML signatures and encryption: the elements written, every refusal with its text, and a
// standard verifier (xmlsec1) accepting our signatures.
#include "PKI/libxmlCrypto.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "PKI/PKIExceptions.h"
#include "PKI/RegisterPKI.h"
#include "XML/LibxmlDocument.h"
#include "XML/LibxmlNode.h"
#include "XML/RegisterXML.h"
#include "support/net/TestPKI.h"
#include "platform/ChildProcess.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {
namespace {

// Signs, verifies, encrypts and decrypts parts of one small XML document through TlibxmlCrypto,
// and checks the elements written and the errors raised. The document carries three payloads to
// sign and empty signature and encryption elements for the code to fill in. A typical test fills
// them, saves the document as text, perhaps edits that text, parses it again and runs the opposite
// operation on nodes looked up afresh. Two tests also exchange signatures with the xmlsec1 program
// and are skipped where it is not installed.
const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Package xmlns:p=\"urn:example:package\">"
    "<Payload id=\"first\"><p:Part note=\"größe\">Blood glucose 5.4 mmol/L</p:Part></Payload>"
    "<Payload id=\"second\">Ärztin <!-- not signed -->Müller</Payload>"
    "<Payload xml:id=\"third\">only xml:id</Payload>"
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/>"
    "<EncryptedKey xmlns=\"http://www.w3.org/2001/04/xmlenc#\"/>"
    "<EncryptedData xmlns=\"http://www.w3.org/2001/04/xmlenc#\"/>"
    "</Package>";

// The two RSA certificates are made once and shared by the whole suite, so tests must not change
// them. The document belongs to a single test.
class libxmlCryptoTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterXML();
    RegisterPKI();
    // release() gives up the smart pointer's ownership, so the suite owns both raw pointers until
    // TearDownTestSuite deletes them.
    Signer = testnet::TTestPKI::Shared().IssueRsaServer("xmlsigner", 2048).release();
    Other = testnet::TTestPKI::Shared().IssueRsaServer("xmlother", 2048).release();
  }
  static void TearDownTestSuite() {
    delete Signer;
    delete Other;
  }

  // Signing and encrypting write into the document's elements, so every test begins with a newly
  // parsed copy.
  void SetUp() override {
    Document = MakeRef<TLibXMLDoc>();
    Document->LoadFromString(kDocument);
  }

  // With withKey false the certificate carries the public half alone, which is enough for
  // encrypting but not for signing or decrypting.
  static TRef<IwltX509Certificate> Certificate(const testnet::TTestCert& cert, bool withKey = true) {
    TX509Cert plain(cert.Cert.get(), withKey ? cert.Key.get() : nullptr);
    return MakeRef<TwltInternalX509Certificate>(&plain);
  }
  // Searches the current Document at each call, and the index counts from 0 among elements of that
  // local name: Node("Payload", 2) is the one with xml:id.
  TRef<ILibxmlNode> Node(const std::string& name, int index = 0) {
    return Document->Getroot()->GetNodeByLocalName(name, index);
  }
  // The nodes come back in the order of the indexes given. Verify depends on that order, as it
  // pairs nodes with references by position.
  std::vector<TRef<ILibxmlNode>> Payloads(std::initializer_list<int> indexes) {
    std::vector<TRef<ILibxmlNode>> nodes;
    for (int index : indexes) nodes.push_back(Node("Payload", index));
    return nodes;
  }
  // A fresh document holding `xml` with the signature element edited by `edit` first.
  void Reload(const std::string& xml) {
    // Nodes fetched earlier belong to the previous document, so callers fetch them again through
    // Node after a reload.
    Document = MakeRef<TLibXMLDoc>();
    Document->LoadFromString(xml);
  }

  static bool HaveXmlSec() { return std::filesystem::exists(kXmlSec); }
  // Runs xmlsec1 with `arguments`: its exit code and its output.
  static std::pair<int, std::string> RunXmlSec(std::vector<std::string> arguments) {
    TSpawnRequest request;
    // The first argument is the program itself, and the caller's arguments follow it.
    request.Arguments = {kXmlSec};
    request.Arguments.insert(request.Arguments.end(), arguments.begin(), arguments.end());
    request.Capture = true;
    TChildProcess child(request);
    // The exit code and output are read only after the wait, once the child should have ended.
    EXPECT_EQ(child.Wait(60000), TWaitOutcome::Ended);
    return {child.ExitCode(), child.Output()};
  }

  static constexpr const char* kXmlSec = "/usr/bin/xmlsec1";
  static inline testnet::TTestCert* Signer = nullptr;
  static inline testnet::TTestCert* Other = nullptr;
  TRef<TLibXMLDoc> Document;
};

TEST_F(libxmlCryptoTest, SignaturesOverTwoElementsVerifyInTheirOrder) {
  // Writes one Reference per payload in the order given, so #first comes before #second in the
  // checks below.
  TlibxmlCrypto::Sign(Certificate(*Signer), Payloads({0, 1}), Node("Signature"));
  TRef<ILibxmlNode> signature = Node("Signature");
  // In these paths a slash steps down to a child element and @ names an attribute of the last one.
  EXPECT_EQ(signature->GetValueByPath("SignedInfo/CanonicalizationMethod@Algorithm"), kXmlExcC14N);
  EXPECT_EQ(signature->GetValueByPath("SignedInfo/SignatureMethod@Algorithm"), kXmlDSigRSASHA1);
  TRef<ILibxmlNode> signedInfo = signature->GetNodeByLocalName("SignedInfo", 0);
  // The children that Sign creates must be in the signature namespace too, not merely carry the
  // right local names.
  EXPECT_EQ(signedInfo->GetNamespaceURI(), kXmlDSigNamespace);
  EXPECT_EQ(signedInfo->GetNodeByLocalName("Reference", 0)->GetAttributeByName("URI"), "#first");
  EXPECT_EQ(signedInfo->GetNodeByLocalName("Reference", 1)->GetAttributeByName("URI"), "#second");
  EXPECT_EQ(signedInfo->GetValueByPath("Reference/Transforms/Transform@Algorithm"), kXmlExcC14N);
  EXPECT_EQ(signedInfo->GetValueByPath("Reference/DigestMethod@Algorithm"), kXmlDSigSHA1);

  // Read back from text, as a receiver sees it.
  Reload(Document->SaveAsString());
  // Starts null and is filled by Verify, which is not told whom to expect. Comparing the DER bytes
  // afterwards is how the test establishes who signed.
  TRef<IwltX509Certificate> found;
  TlibxmlCrypto::Verify(found, Payloads({0, 1}), Node("Signature"));
  EXPECT_EQ(found->asX509Certificate().DER(), Signer->Der());
  // Comments are not signed.
  EXPECT_NE(Document->SaveAsString().find("<!-- not signed -->"), std::string::npos);

  // The same two elements in the other order are refused: the first reference says #first, but the
  // first node now has the id "second".
  ExpectRaises<EEncryptionError>(
      [&] { TlibxmlCrypto::Verify(found, Payloads({1, 0}), Node("Signature")); },
      "XML validation failed (signature URI does not match Data node id).");
}

TEST_F(libxmlCryptoTest, ChangesBreakTheSignature) {
  TlibxmlCrypto::Sign(Certificate(*Signer), Payloads({0}), Node("Signature"));
  const std::string signedText = Document->SaveAsString();
  // The edits fail at different stages. Changed payload text no longer matches its digest. A
  // changed reference URI alters SignedInfo itself, and the error shows that the signature value
  // is checked before the URI is compared with the node's id. A changed algorithm name is rejected
  // as unsupported.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"Blood glucose 5.4", "Blood glucose 9.4", "XML validation failed (Data verification)."},
      {"#first", "#firsT", "XML validation failed (Signature verification)."},
      {"xmldsig#rsa-sha1", "xmldsig-more#rsa-sha256",
       "XML validation failed (only RSA-SHA1 supported for XML signing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::string changed = signedText;
    // Replaces the first occurrence. For "#first" that is the Reference's URI, because the
    // payload's own attribute reads id="first" without the hash sign.
    changed.replace(changed.find(c.from), std::string(c.from).size(), c.to);
    Reload(changed);
    TRef<IwltX509Certificate> found;
    ExpectRaises<EEncryptionError>(
        [&] { TlibxmlCrypto::Verify(found, Payloads({0}), Node("Signature")); }, c.message);
  }
}

TEST_F(libxmlCryptoTest, SignatureMethodIsCheckedBeforeAnyKeyIsLoaded) {
  // The certificate text is not valid base64, so loading it first would give a decoding error.
  // Getting the algorithm error instead proves the order of the checks.
  Reload(
      "<P><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><SignatureMethod "
      "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/></SignedInfo>"
      "<KeyInfo><X509Data><X509Certificate>!!not base64!!</X509Certificate></X509Data></KeyInfo>"
      "</Signature></P>");
  TRef<IwltX509Certificate> found;
  ExpectRaises<EEncryptionError>(
      [&] { TlibxmlCrypto::Verify(found, {}, Node("Signature")); },
      "XML validation failed (only RSA-SHA1 supported for XML signing");
  ASSERT_TRUE(found);  // the new certificate object is handed back all the same
  EXPECT_TRUE(found->asX509Certificate().Empty());
}

TEST_F(libxmlCryptoTest, AnElementIdentifiedOnlyByXmlIdSignsAndVerifies) {
  TlibxmlCrypto::Sign(Certificate(*Signer), Payloads({2}), Node("Signature"));
  // This payload has no plain id attribute, so the reference takes its value from xml:id.
  EXPECT_EQ(Node("Signature")->GetValueByPath("SignedInfo/Reference@URI"), "#third");
  Reload(Document->SaveAsString());
  TRef<IwltX509Certificate> found;
  TlibxmlCrypto::Verify(found, Payloads({2}), Node("Signature"));
  EXPECT_EQ(found->asX509Certificate().DER(), Signer->Der());
}

TEST_F(libxmlCryptoTest, SigningNeedsACertificateWithItsKey) {
  // A missing certificate raises the general Exception, while the unsupported method below raises
  // EEncryptionError.
  ExpectRaises<Exception>([&] { TlibxmlCrypto::Sign(nullptr, Payloads({0}), Node("Signature")); },
                          "TlibxmlCrypto.Sign - X509cert nil");
  // Method 7 is the first number past the accepted range of 1 to 6, which the loop below covers.
  ExpectRaises<EEncryptionError>(
      [&] { TlibxmlCrypto::SignBuffer("x", 7, Signer->Key.get()); }, "unsupported signing method");
  for (int method = 1; method <= 6; ++method) {
    SCOPED_TRACE(method);
    std::string signature = TlibxmlCrypto::SignBuffer("text", method, Signer->Key.get());
    // VerifyBuffer answers 0 for a good signature and something else for a bad one, so its result
    // must not be read as a boolean.
    EXPECT_EQ(TlibxmlCrypto::VerifyBuffer("text", signature, method, Signer->Key.get()), 0);
    EXPECT_NE(TlibxmlCrypto::VerifyBuffer("texT", signature, method, Signer->Key.get()), 0);
  }
}

TEST_F(libxmlCryptoTest, EncryptedTextComesBackWithItsKey) {
  // Holds non-ASCII letters, a CR LF pair and markup. An XML parser would turn CR LF into a lone
  // LF in ordinary text. Here the pair has to survive, because the text travels inside the
  // encrypted value.
  const std::string clear = "Patient: Müller, Ärztin\r\n<tag>&amp;";
  // Encrypts with a certificate that has no private key. The decryption further down is given the
  // key.
  TlibxmlCrypto::Encrypt(Certificate(*Signer, false), clear, Node("EncryptedKey"),
                         Node("EncryptedData"));
  TRef<ILibxmlNode> key = Node("EncryptedKey");
  TRef<ILibxmlNode> data = Node("EncryptedData");
  EXPECT_EQ(data->GetAttributeByName("Type"), kXmlEncElementType);
  EXPECT_EQ(data->GetValueByPath("EncryptionMethod@Algorithm"), kXmlEncAES256CBC);
  EXPECT_EQ(key->GetValueByPath("EncryptionMethod@Algorithm"), kXmlEncRSA15);
  // KeyInfo belongs to the signature namespace even though its parent EncryptedKey is in the
  // encryption namespace.
  EXPECT_EQ(key->GetNodeByLocalName("KeyInfo", 0)->GetNamespaceURI(), kXmlDSigNamespace);
  // The key element points at the data element by "#" plus its Id, and Decrypt insists on this
  // link.
  EXPECT_EQ(key->GetValueByPath("ReferenceList/DataReference@URI"),
            "#" + data->GetAttributeByName("Id"));
  // Decrypts from re-parsed text, so the result cannot depend on anything kept in the old tree.
  Reload(Document->SaveAsString());
  EXPECT_EQ(TlibxmlCrypto::Decrypt(Certificate(*Signer), Node("EncryptedKey"), Node("EncryptedData")),
            clear);
}

TEST_F(libxmlCryptoTest, EachEncryptionHasItsOwnIdIVAndKey) {
  std::string ids[2], values[2], keys[2];
  for (int round = 0; round < 2; ++round) {
    // Called by hand to get a fresh document, so the second round starts from empty elements as
    // the first did.
    SetUp();
    TlibxmlCrypto::Encrypt(Certificate(*Signer), "same text", Node("EncryptedKey"),
                           Node("EncryptedData"));
    ids[round] = Node("EncryptedData")->GetAttributeByName("Id");
    values[round] = Node("EncryptedData")->GetValueByPath("CipherData/CipherValue");
    keys[round] = Node("EncryptedKey")->GetValueByPath("CipherData/CipherValue");
    // An underscore and 36 more characters. An XML id may not begin with a digit, and the leading
    // underscore keeps it valid whatever follows.
    EXPECT_EQ(ids[round].size(), 37u);
    EXPECT_EQ(ids[round][0], '_');
  }
  EXPECT_NE(ids[0], ids[1]);
  // Base64 carries 6 bits a character, so 22 characters hold 132 bits and cover the whole 128-bit
  // IV; 21 would hold just 126.
  EXPECT_NE(values[0].substr(0, 22), values[1].substr(0, 22));  // the IV leads the value
  EXPECT_NE(keys[0], keys[1]);
}

TEST_F(libxmlCryptoTest, DecryptionRefusesWhatDoesNotMatch) {
  TlibxmlCrypto::Encrypt(Certificate(*Signer), "secret", Node("EncryptedKey"), Node("EncryptedData"));
  const std::string encrypted = Document->SaveAsString();
  // Read from the encrypted document because the Id is new for each encryption and the first case
  // has to find it in the text.
  const std::string id = Node("EncryptedData")->GetAttributeByName("Id");
  // The first case drops the "#" from the reference, so it no longer equals "#" plus the Id. The
  // other two name algorithms that Decrypt does not accept, for the wrapped key and for the data.
  struct Case {
    std::string from, to;
    const char* message;
  } cases[] = {
      {"URI=\"#" + id, "URI=\"" + id,
       "XML decryption failed (data reference URI does not match data node id)."},
      {"xmlenc#rsa-1_5", "xmlenc#rsa-oaep-mgf1p",
       "XML decryption failed (Only RSA 1.5 supported for key transport)"},
      {"xmlenc#aes256-cbc", "xmlenc#aes128-cbc",
       "XML decryption failed (Only AES-256/CBC supported for key transport)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string changed = encrypted;
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    Reload(changed);
    ExpectRaises<EEncryptionError>(
        [&] { TlibxmlCrypto::Decrypt(Certificate(*Signer), Node("EncryptedKey"), Node("EncryptedData")); },
        c.message);
  }
  Reload(encrypted);
  // The other certificate also has a private key, but it is turned down by the key identifier
  // stored in the document, not by a failing RSA step.
  ExpectRaises<EEncryptionError>(
      [&] { TlibxmlCrypto::Decrypt(Certificate(*Other), Node("EncryptedKey"), Node("EncryptedData")); },
      "XML decryption failed (X509SKI does not match certificate).");
  // Goes back to the unedited text so that the bad cipher value is the sole difference.
  Reload(encrypted);
  TRef<ILibxmlNode> value = Node("EncryptedData")->GetNodeByPath("CipherData/CipherValue");
  // An asterisk is outside the base64 alphabet. The decoder's own exception type reaches the
  // caller and is not turned into EEncryptionError.
  value->SetValue("*");
  ExpectRaises<EBase64DecodeException>(
      [&] { TlibxmlCrypto::Decrypt(Certificate(*Signer), Node("EncryptedKey"), Node("EncryptedData")); },
      "Invalid character in base64");
}

// A key and value made by hand, whose padded plain text ends in a byte outside 1 to 16.
TEST_F(libxmlCryptoTest, APaddingByteOutsideOneToSixteenIsRefused) {
  // Provides valid algorithm names, identifiers and links, so that Decrypt gets as far as the
  // padding. The loop then replaces just the two cipher values.
  TlibxmlCrypto::Encrypt(Certificate(*Signer), "x", Node("EncryptedKey"), Node("EncryptedData"));
  // AES-256 takes a 32-byte key, and CBC mode a 16-byte IV.
  const std::string key(32, 'k');
  const std::string iv(16, 'i');
  // 0 and 17 lie just outside the valid range on either side, and 255 is the largest value a byte
  // can hold.
  for (unsigned char last : {0, 17, 255}) {
    SCOPED_TRACE(static_cast<int>(last));
    // Fifteen filler bytes and the last byte make exactly one 16-byte AES block.
    std::string block(15, 'p');
    block += static_cast<char>(last);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char out[32];
    int length = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    // With padding on, OpenSSL would add valid padding of its own and hide the bad byte. With it
    // off, 16 bytes in give 16 bytes out and no final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out, &length, reinterpret_cast<const unsigned char*>(block.data()), 16);
    EVP_CIPHER_CTX_free(ctx);
    // The IV goes in front of the cipher text, where Decrypt expects it: 16 + 16 bytes, or 44
    // base64 characters.
    const std::string value = Base64EncodeAnsi(iv + std::string(reinterpret_cast<char*>(out), 16));
    // The AES key wrapped for the signer's certificate.
    EVP_PKEY_CTX* rsa = EVP_PKEY_CTX_new(Signer->Key.get(), nullptr);
    EVP_PKEY_encrypt_init(rsa);
    // Has to match the RSA 1.5 key transport that the EncryptedKey element names.
    EVP_PKEY_CTX_set_rsa_padding(rsa, RSA_PKCS1_PADDING);
    unsigned char wrapped[512];
    // Goes in as the room available and comes back as the length written, which is 256 bytes for
    // the 2048-bit key.
    std::size_t wrappedLength = sizeof wrapped;
    EVP_PKEY_encrypt(rsa, wrapped, &wrappedLength, reinterpret_cast<const unsigned char*>(key.data()), 32);
    EVP_PKEY_CTX_free(rsa);
    // xmlNodeSetContent expects text that is already escaped. Base64 contains neither "&" nor "<",
    // so it can be passed as it is.
    xmlNodeSetContent(Node("EncryptedData")->GetNodeByPath("CipherData/CipherValue")->GetxmlNode(),
                      reinterpret_cast<const xmlChar*>(value.c_str()));
    const std::string wrappedText =
        Base64EncodeAnsi(std::string(reinterpret_cast<char*>(wrapped), wrappedLength));
    xmlNodeSetContent(Node("EncryptedKey")->GetNodeByPath("CipherData/CipherValue")->GetxmlNode(),
                      reinterpret_cast<const xmlChar*>(wrappedText.c_str()));
    ExpectRaises<EEncryptionError>(
        [&] { TlibxmlCrypto::Decrypt(Certificate(*Signer), Node("EncryptedKey"), Node("EncryptedData")); },
        "XML decryption failed (bad padding)");
  }
}

TEST_F(libxmlCryptoTest, AStandardVerifierAcceptsOurSignature) {
  if (!HaveXmlSec())
    GTEST_SKIP() << "xmlsec1 is not installed (scripts/setup.sh installs it): the standard "
                    "verifier's check of our XML signatures was not run";
  TlibxmlCrypto::Sign(Certificate(*Signer), Payloads({0, 1}), Node("Signature"));
  ScopedFolder folder("xmlsec");
  const std::string file = folder.Write("signed.xml", Document->SaveAsString());
  const std::string certificate = folder.Write("signer.pem", Signer->Pem());
  auto run = [&](const std::string& path) {
    // Without a DTD, xmlsec1 does not know that the id attribute of Payload is an identifier. This
    // option tells it, so that it can resolve "#first" and "#second".
    return RunXmlSec({"--verify", "--id-attr:id", "Payload", "--pubkey-cert-pem", certificate,
                      path});
  };
  auto [code, output] = run(file);
  EXPECT_EQ(code, 0) << output;
  // And it notices a change.
  std::string changed = Document->SaveAsString();
  // Alters the first payload after signing, so its digest no longer fits and the exit code must
  // not be 0.
  changed.replace(changed.find("5.4"), 3, "9.4");
  auto [badCode, badOutput] = run(folder.Write("changed.xml", changed));
  EXPECT_NE(badCode, 0) << badOutput;
}

// Signatures made by a standard signer (xmlsec1) over an element named by any of the identifier
// attributes in use: "id", "Id", "ID" or xml:id.
TEST_F(libxmlCryptoTest, SignaturesMadeElsewhereVerifyWhateverTheIdAttributeIsCalled) {
  if (!HaveXmlSec())
    GTEST_SKIP() << "xmlsec1 is not installed (scripts/setup.sh installs it): signatures made "
                    "by the standard signer were not checked";
  ScopedFolder folder("xmlsec-sign");
  const std::string key = folder.Write("signer.key", Signer->KeyPem());
  const std::string certificate = folder.Write("signer.pem", Signer->Pem());
  // DigestValue, SignatureValue and X509Data are left empty for xmlsec1 to fill in. The algorithms
  // are the ones our own Verify accepts.
  const std::string signatureTemplate =
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
      "<Reference URI=\"#payload-1\"><Transforms>"
      "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/></Transforms>"
      "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/>"
      "</Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data/></KeyInfo></Signature>";
  struct Case {
    const char* Attribute;  // the attribute that names the signed element
    const char* IdAttr;     // how xmlsec1 is told of it (null: xml:id, known to it)
    const char* Edit;       // a change to the signed element's id after signing, or null
    const char* Failure;    // null: verifies
  } cases[] = {
      {"id", "id", nullptr, nullptr},
      {"Id", "Id", nullptr, nullptr},
      {"ID", "ID", nullptr, nullptr},
      {"xml:id", nullptr, nullptr, nullptr},
      // The reference still names the element exactly: an id differing in case is another id.
      {"Id", "Id", "PAYLOAD-1",
       "XML validation failed (signature URI does not match Data node id)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Attribute);
    const std::string templateText = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                                  "<Package><Data " + c.Attribute +
                                  "=\"payload-1\">Blood glucose 5.4 mmol/L</Data>" +
                                  signatureTemplate + "</Package>";
    const std::string in = folder.Write("template.xml", templateText);
    const std::string out = folder.File("signed.xml");
    // Removes the previous round's output, so a run that writes nothing cannot pass with an old
    // file.
    std::filesystem::remove(out);
    // The certificate is listed after the key, separated by a comma, so that xmlsec1 can put it
    // into X509Data, where Verify finds it.
    std::vector<std::string> arguments = {"--sign", "--privkey-pem", key + "," + certificate};
    if (c.IdAttr) arguments.insert(arguments.end(), {std::string("--id-attr:") + c.IdAttr, "Data"});
    arguments.insert(arguments.end(), {"--output", out, in});
    auto [code, output] = RunXmlSec(arguments);
    ASSERT_EQ(code, 0) << output;
    // Read in binary so that the signed bytes reach the parser unchanged.
    std::ifstream signedFile(out, std::ios::binary);
    std::string signedText((std::istreambuf_iterator<char>(signedFile)),
                           std::istreambuf_iterator<char>());
    ASSERT_FALSE(signedText.empty());
    if (c.Edit) {
      // Matches the element's attribute but not the Reference, whose value begins with "#". After
      // the edit the element says PAYLOAD-1 while the reference still says #payload-1.
      const std::string from = "=\"payload-1\">";
      signedText.replace(signedText.find(from), from.size(), std::string("=\"") + c.Edit + "\">");
    }
    Reload(signedText);
    TRef<IwltX509Certificate> found;
    // Node runs when the lambda is called, so it finds the elements of the reloaded document.
    auto verify = [&] { TlibxmlCrypto::Verify(found, {Node("Data")}, Node("Signature")); };
    if (c.Failure) {
      ExpectRaises<EEncryptionError>(verify, c.Failure);
    } else {
      verify();
      EXPECT_EQ(found->asX509Certificate().DER(), Signer->Der());
    }
  }
}

}  // namespace
}  // namespace halyard
