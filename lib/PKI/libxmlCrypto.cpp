// XML Signature and XML Encryption on libxml2 and OpenSSL's EVP interface.
#include "PKI/libxmlCrypto.h"

#include <libxml/tree.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cctype>
#include <memory>

#include "PKI/PKIExceptions.h"
#include "XML/LibxmlNode.h"
#include "core/Guid.h"
#include "util/ebBase64.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

constexpr const char* kErrDataReference =
    "XML decryption failed (data reference URI does not match data node id).";
constexpr const char* kErrSKI = "XML decryption failed (X509SKI does not match certificate).";
constexpr const char* kErrKeyTransport =
    "XML decryption failed (Only RSA 1.5 supported for key transport)";
// Raised when the data element names another cipher; the key element's algorithm is checked
// separately and reported with kErrKeyTransport.
constexpr const char* kErrDataCipher =
    "XML decryption failed (Only AES-256/CBC supported for key transport)";
// Covers a cipher value too short to hold an IV, a text that is not whole blocks, and a last byte
// outside 1 to 16.
constexpr const char* kErrBadPadding = "XML decryption failed (bad padding)";
constexpr const char* kErrSignatureMethod =
    "XML validation failed (only RSA-SHA1 supported for XML signing";
constexpr const char* kErrSignature = "XML validation failed (Signature verification).";
constexpr const char* kErrDigestMethod = "XML validation failed (only SHA1 supported for XML digest)";
constexpr const char* kErrReferenceURI =
    "XML validation failed (signature URI does not match Data node id).";
constexpr const char* kErrDataDigest = "XML validation failed (Data verification).";
constexpr const char* kErrUnsupportedMethod = "unsupported signing method";
// Sign raises this as a plain Exception, while Encrypt and Decrypt report a null certificate as
// EEncryptionError.
constexpr const char* kErrNoCertificate = "TlibxmlCrypto.Sign - X509cert nil";

// 32 bytes are the 256 bits of the AES key. The block size is also the length of the IV and the
// largest padding.
constexpr std::size_t kAESKeySize = 32;
constexpr std::size_t kAESBlockSize = 16;

// These deleters let the OpenSSL contexts be released on every way out, including the throws from
// RaiseOpenSSL.
struct TCipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct TPKeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct TMDCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree>;
using TPKeyCtx = std::unique_ptr<EVP_PKEY_CTX, TPKeyCtxFree>;
using TMDCtx = std::unique_ptr<EVP_MD_CTX, TMDCtxFree>;

// OpenSSL's reason for the failed step, after the step's name.
[[noreturn]] void RaiseOpenSSL(const char* step) {
  // ERR_get_error takes the oldest entry of this thread's queue; the rest is cleared so that it
  // does not turn up as the reason for a later failure. With an empty queue the code is 0 and the
  // reason stays "unknown error".
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  char reason[256] = "unknown error";
  if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
  throw EEncryptionError("%s: %s", {std::string(step), std::string(reason)});
}

// Gives a view, not a copy: the pointer is valid as long as the text is, and no terminating zero
// is promised, so callers pass the size along.
const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Base64 read from an element: blanks, tabs, CR and LF dropped first.
std::string DecodeBase64(const std::string& text) {
  // Base64 in XML is often wrapped and indented: "QUJD", a line break and "REVG" become "QUJDREVG"
  // before decoding. Characters other than these four are passed on to the decoder.
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
  return Base64DecodeAnsi(compact);
}

// Returns the 20 raw digest bytes, not hexadecimal text. Sign encodes them as Base64, and Verify
// compares them with the decoded DigestValue.
std::string SHA1(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1)
    RaiseOpenSSL("SHA-1");
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The digest objects belong to OpenSSL and are not freed. Null marks an unknown number, which
// SignBuffer refuses and VerifyBuffer replaces with SHA-1. Sign and Verify both use number 2.
const EVP_MD* DigestOf(int signingMethod) {
  switch (signingMethod) {
    case 1: return EVP_md5();
    case 2: return EVP_sha1();
    case 3: return EVP_sha256();
    case 4: return EVP_sha384();
    case 5: return EVP_sha512();
    case 6: return EVP_ripemd160();
    default: return nullptr;
  }
}

// The certificate itself must not be null; Sign and Decrypt check that before they call. Neither
// of them frees the key.
EVP_PKEY* PrivateKeyOf(const TRef<IwltX509Certificate>& certificate) {
  EVP_PKEY* key = certificate->asX509Certificate().PrivateKey();
  if (!key) throw EEncryptionError("The certificate has no private key");
  return key;
}

// X509_get0_pubkey lends the key without adding a reference, so it must not be freed and is valid
// only while the certificate lives.
EVP_PKEY* PublicKeyOf(const TRef<IwltX509Certificate>& certificate) {
  X509* cert = certificate->asX509Certificate().Handle();
  EVP_PKEY* key = cert ? X509_get0_pubkey(cert) : nullptr;
  if (!key) throw EEncryptionError("The certificate has no public key");
  return key;
}

// The element child `name` of `parent`, made when missing: in the namespace `href` (declared on
// the child when no ancestor declares it), or in the parent's own namespace when `href` is null.
TRef<ILibxmlNode> Child(const TRef<ILibxmlNode>& parent, const std::string& name,
                        const char* href = nullptr) {
  // The search goes by local name and takes the first match whatever its namespace, so an existing
  // child keeps the one it has. It also means that this function cannot make a second sibling of
  // the same name.
  if (TRef<ILibxmlNode> existing = parent->GetNodeByLocalName(name, 0)) return existing;
  TRef<ILibxmlNode> child = parent->AddChild(name, "", "");
  xmlNode* node = child->GetxmlNode();
  // The default is the parent's namespace, which may be null; the child then has none either.
  xmlNs* ns = parent->GetxmlNode()->ns;
  if (href) {
    // The node is already attached, so the search climbs through its ancestors and reuses a
    // declaration found there. Otherwise the null prefix makes the new declaration the default
    // namespace on the child.
    ns = xmlSearchNsByHref(node->doc, node, reinterpret_cast<const xmlChar*>(href));
    if (!ns) ns = xmlNewNs(node, reinterpret_cast<const xmlChar*>(href), nullptr);
  }
  xmlSetNs(node, ns);
  return child;
}

// Sets a value at a path below `node`: elements joined by "/", then "@" and an attribute name
// when the value is an attribute's ("a/b", "a/b@x", "@x"). Missing elements are made, each in
// the namespace of its parent.
void SetPath(const TRef<ILibxmlNode>& node, const std::string& path, const std::string& value) {
  // Without an "@", find gives npos and substr takes the whole path. For "@Id" the element part is
  // empty, the loop does not run, and the attribute is set on the node itself.
  std::size_t at = path.find('@');
  std::string elements = path.substr(0, at);
  TRef<ILibxmlNode> current = node;
  std::size_t start = 0;
  while (start < elements.size()) {
    // For "CipherData/CipherValue" the first pass takes positions 0 to 9 and sets start to 11; the
    // second finds no further "/", takes the remainder and sets start to 23, past the length of
    // 22. Empty parts, as in "a//b", are skipped.
    std::size_t end = elements.find('/', start);
    if (end == std::string::npos) end = elements.size();
    if (end > start) current = Child(current, elements.substr(start, end - start));
    start = end + 1;
  }
  if (at != std::string::npos) current->SetAttributeByName(path.substr(at + 1), value);
  else current->SetValue(value);
}

// Takes the same path notation as SetPath, so Decrypt and Verify can read with the very strings
// that Encrypt and Sign write with.
std::string GetPath(const TRef<ILibxmlNode>& node, const std::string& path) {
  return node->GetValueByPath(path);
}

// Signing and verifying both go through this function, because a digest matches only when the two
// sides serialise an element to identical bytes.
std::string Canonical(const TRef<ILibxmlNode>& node) { return node->GetCanonicalXML(); }

// The identifier a same-document reference ("#id") names the element by: its "id", "Id" or
// "ID" attribute (no namespace), in this order, else its xml:id; empty when it has none.
std::string ElementId(const TRef<ILibxmlNode>& node) {
  xmlNode* element = node->GetxmlNode();
  // libxml2 returns the attribute as an allocated copy, or null when it is missing. The text is
  // copied into a string before that memory is released.
  auto text = [](xmlChar* value) {
    std::string result = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return result;
  };
  for (const char* name : {"id", "Id", "ID"}) {
    std::string id = text(xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name)));
    // An empty attribute counts as missing, so the search goes on to the next spelling.
    if (!id.empty()) return id;
  }
  return text(xmlGetNsProp(element, reinterpret_cast<const xmlChar*>("id"), XML_XML_NAMESPACE));
}

std::string LowerGuidText() {
  std::string text = GUIDToString(NewGUID());
  std::string result;
  for (char c : text)
    if (c != '{' && c != '}') result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// RSA PKCS#1 v1.5 key transport one way or the other.
std::string Rsa(bool encrypt, EVP_PKEY* key, std::string_view bytes) {
  using TInit = int (*)(EVP_PKEY_CTX*);
  using TStep = int (*)(EVP_PKEY_CTX*, unsigned char*, std::size_t*, const unsigned char*,
                        std::size_t);
  // Both directions have the same signatures in OpenSSL, so choosing two function pointers lets
  // one body serve for wrapping and unwrapping.
  const TInit init = encrypt ? EVP_PKEY_encrypt_init : EVP_PKEY_decrypt_init;
  const TStep step = encrypt ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
  TPKeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
  std::size_t length = 0;
  // The padding can be set only after init has fixed the operation. The step with a null output
  // does no encryption or decryption; it just reports the largest size the result can have.
  if (!ctx || init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      step(ctx.get(), nullptr, &length, Bytes(bytes), bytes.size()) != 1)
    RaiseOpenSSL("RSA key transport");
  std::string out(length, '\0');
  if (step(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, Bytes(bytes),
           bytes.size()) != 1)
    RaiseOpenSSL("RSA key transport");
  // The second call stores the real length. With a 2048-bit key, unwrapping reserves up to 256
  // bytes and this cuts the result to the secret's 32.
  out.resize(length);
  return out;
}

// AES-256-CBC; the padding is added and checked here: the last byte of the padded text counts
// the padding bytes, as XML Encryption requires, and nothing else of the padding is read.
std::string Aes(bool encrypt, std::string_view key, std::string_view iv, std::string_view input) {
  // OpenSSL reads 32 bytes at key and 16 at iv whatever the sizes of the views, so callers must
  // guarantee those lengths: Encrypt passes arrays of that size, and Decrypt checks before
  // calling.
  TCipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, Bytes(key), Bytes(iv),
                                encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
    RaiseOpenSSL("AES-256-CBC");
  std::string text(input);
  if (encrypt) {
    // The padding is 1 to 16 bytes, never 0, so that there is a count to read back: 20 bytes get
    // 12 more, while 32 bytes, already whole blocks, get a full 16.
    std::size_t pad = kAESBlockSize - text.size() % kAESBlockSize;
    text.append(pad, static_cast<char>(pad));
  } else if (text.empty() || text.size() % kAESBlockSize != 0) {
    // Refusing empty text here also guarantees that the decrypted output has a last byte to read
    // below.
    throw EEncryptionError(kErrBadPadding);
  }
  // EVP_CipherUpdate may in general write up to one block more than its input, hence the extra
  // room. The resize after the final step drops what was not used.
  std::string out(text.size() + kAESBlockSize, '\0');
  int length = 0;
  int tail = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       Bytes(text), static_cast<int>(text.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length,
                         &tail) != 1)
    RaiseOpenSSL("AES-256-CBC");
  out.resize(static_cast<std::size_t>(length + tail));
  if (!encrypt) {
    // Without the unsigned cast a byte such as 0xF0 could turn negative and then into a huge size.
    // A last byte of 12 in 48 decrypted bytes leaves 36; values outside 1 to 16 are refused before
    // the subtraction.
    std::size_t pad = static_cast<unsigned char>(out.back());
    if (pad < 1 || pad > kAESBlockSize || pad > out.size()) throw EEncryptionError(kErrBadPadding);
    out.resize(out.size() - pad);
  }
  return out;
}

}  // namespace

// A fresh AES key encrypts the text, and the certificate's RSA key encrypts only that AES key,
// because RSA can take no more than a short input. The data element receives the cipher text, and
// the key element the wrapped key with a reference to the data element.
void TlibxmlCrypto::Encrypt(const TRef<IwltX509Certificate>& x509Cert, const std::string& cleartext,
                            const TRef<ILibxmlNode>& key, const TRef<ILibxmlNode>& data) {
  if (!x509Cert) throw EEncryptionError("TlibxmlCrypto.Encrypt - X509cert nil");
  EVP_PKEY* publicKey = PublicKeyOf(x509Cert);
  unsigned char secret[kAESKeySize];
  unsigned char iv[kAESBlockSize];
  // The IV is drawn anew for each call, so encrypting the same text twice gives different results.
  if (RAND_bytes(secret, sizeof secret) != 1 || RAND_bytes(iv, sizeof iv) != 1)
    RaiseOpenSSL("random key");
  const std::string_view secretBytes(reinterpret_cast<const char*>(secret), sizeof secret);
  const std::string_view ivBytes(reinterpret_cast<const char*>(iv), sizeof iv);
  // Everything that can fail is done before the caller's elements are touched.
  const std::string cipherText = Aes(true, secretBytes, ivBytes, cleartext);
  const std::string wrappedKey = Rsa(true, publicKey, secretBytes);
  // OPENSSL_cleanse is used because a plain memset on a buffer about to go out of scope may be
  // optimised away. It has to follow the wrapping, as secretBytes is a view of this array.
  OPENSSL_cleanse(secret, sizeof secret);

  // An XML ID may not begin with a digit, as a GUID can; the underscore prevents that.
  const std::string id = "_" + LowerGuidText();
  SetPath(data, "@Id", id);
  SetPath(data, "@Type", kXmlEncElementType);
  SetPath(data, "EncryptionMethod@Algorithm", kXmlEncAES256CBC);
  // The IV travels in front of the cipher text in one value, where Decrypt expects it. A 20-byte
  // text gives 16 + 32 = 48 bytes, or 64 Base64 characters.
  SetPath(data, "CipherData/CipherValue", Base64EncodeAnsi(std::string(ivBytes) + cipherText));

  SetPath(key, "EncryptionMethod@Algorithm", kXmlEncRSA15);
  // KeyInfo belongs to the signature namespace and not to the key element's, so it is made before
  // SetPath goes below it. X509Data and X509SKI then inherit the right namespace from it.
  TRef<ILibxmlNode> keyInfo = Child(key, "KeyInfo", kXmlDSigNamespace);
  SetPath(keyInfo, "X509Data/X509SKI", Base64EncodeAnsi(x509Cert->SKI()));
  SetPath(key, "CipherData/CipherValue", Base64EncodeAnsi(wrappedKey));
  SetPath(key, "ReferenceList/DataReference@URI", "#" + id);
}

// The reference, the key identifier and the transport algorithm are compared before the private
// key is used, so a key element meant for other data or another certificate is refused without an
// RSA operation.
std::string TlibxmlCrypto::Decrypt(const TRef<IwltX509Certificate>& x509Cert,
                                   const TRef<ILibxmlNode>& key, const TRef<ILibxmlNode>& data) {
  if (!x509Cert) throw EEncryptionError("TlibxmlCrypto.Decrypt - X509cert nil");
  if (GetPath(key, "ReferenceList/DataReference@URI") != "#" + GetPath(data, "@Id"))
    throw EEncryptionError(kErrDataReference);
  // The identifiers are compared as decoded bytes, so line breaks in the Base64 text make no
  // difference.
  if (DecodeBase64(GetPath(key, "KeyInfo/X509Data/X509SKI")) != x509Cert->SKI())
    throw EEncryptionError(kErrSKI);
  if (GetPath(key, "EncryptionMethod@Algorithm") != kXmlEncRSA15)
    throw EEncryptionError(kErrKeyTransport);
  std::string secret =
      Rsa(false, PrivateKeyOf(x509Cert), DecodeBase64(GetPath(key, "CipherData/CipherValue")));
  if (GetPath(data, "EncryptionMethod@Algorithm") != kXmlEncAES256CBC)
    throw EEncryptionError(kErrDataCipher);
  // Aes hands OpenSSL a bare pointer, so a shorter secret would be read past its end.
  if (secret.size() != kAESKeySize) throw EEncryptionError("XML decryption failed (key length)");
  const std::string value = DecodeBase64(GetPath(data, "CipherData/CipherValue"));
  // The first 16 bytes are the IV. A value of exactly 16 passes here, leaves an empty cipher text
  // and is refused by Aes with the same message.
  if (value.size() < kAESBlockSize) throw EEncryptionError(kErrBadPadding);
  std::string clear = Aes(false, secret, std::string_view(value).substr(0, kAESBlockSize),
                          std::string_view(value).substr(kAESBlockSize));
  OPENSSL_cleanse(secret.data(), secret.size());
  return clear;
}

// Fills SignedInfo with one Reference per data element, in the order given, and then signs its
// canonical form. The digests are taken from the elements as they are now, so a later change to
// one of them makes Verify fail.
void TlibxmlCrypto::Sign(const TRef<IwltX509Certificate>& x509Cert,
                         const std::vector<TRef<ILibxmlNode>>& data,
                         const TRef<ILibxmlNode>& signature) {
  if (!x509Cert) throw Exception(kErrNoCertificate);
  EVP_PKEY* privateKey = PrivateKeyOf(x509Cert);
  // This adds a new SignedInfo without looking for an existing one, while Verify reads the first,
  // so the signature element should come in without any. The private key is fetched earlier, so a
  // certificate lacking one fails before the element is changed.
  TRef<ILibxmlNode> signedInfo = signature->AddChild("SignedInfo", "", "");
  {
    xmlNode* node = signedInfo->GetxmlNode();
    // The namespace is settled before any children are made, since SetPath gives them their
    // parent's.
    xmlNs* ns = xmlSearchNsByHref(node->doc, node, reinterpret_cast<const xmlChar*>(kXmlDSigNamespace));
    if (!ns) ns = xmlNewNs(node, reinterpret_cast<const xmlChar*>(kXmlDSigNamespace), nullptr);
    xmlSetNs(node, ns);
  }
  SetPath(signedInfo, "CanonicalizationMethod@Algorithm", kXmlExcC14N);
  SetPath(signedInfo, "SignatureMethod@Algorithm", kXmlDSigRSASHA1);
  for (const TRef<ILibxmlNode>& element : data) {
    // AddChild is used because Child would return the first Reference again for the second data
    // element.
    TRef<ILibxmlNode> reference = signedInfo->AddChild("Reference", "", "");
    xmlSetNs(reference->GetxmlNode(), signedInfo->GetxmlNode()->ns);
    SetPath(reference, "@URI", "#" + ElementId(element));
    SetPath(reference, "Transforms/Transform@Algorithm", kXmlExcC14N);
    SetPath(reference, "DigestMethod@Algorithm", kXmlDSigSHA1);
    SetPath(reference, "DigestValue", Base64EncodeAnsi(SHA1(Canonical(element))));
  }
  // This must wait until the loop is done, as any later change inside SignedInfo would alter the
  // text that was signed. SignatureValue and KeyInfo are its siblings, so adding them does not
  // disturb it. The 2 selects SHA-1, in agreement with the SignatureMethod written above.
  SetPath(signature, "SignatureValue", Base64EncodeAnsi(SignBuffer(Canonical(signedInfo), 2, privateKey)));
  SetPath(signature, "KeyInfo/X509Data/X509Certificate",
          Base64EncodeAnsi(x509Cert->asX509Certificate().DER()));
}

// Returns normally when all checks pass and raises at the first that fails. The key comes from the
// certificate carried in the signature, which is handed back for the caller to judge.
void TlibxmlCrypto::Verify(TRef<IwltX509Certificate>& x509Cert,
                           const std::vector<TRef<ILibxmlNode>>& data,
                           const TRef<ILibxmlNode>& signature) {
  // The caller's previous certificate is replaced before anything is checked, so after an
  // exception the variable holds this new object and not the old one.
  x509Cert = MakeRef<TwltInternalX509Certificate>();
  if (GetPath(signature, "SignedInfo/SignatureMethod@Algorithm") != kXmlDSigRSASHA1)
    throw EEncryptionError(kErrSignatureMethod);
  const std::string der = DecodeBase64(GetPath(signature, "KeyInfo/X509Data/X509Certificate"));
  if (!x509Cert->asX509Certificate().LoadFromBuffer(der))
    throw EEncryptionError("XML validation failed (no readable signer certificate).");
  TRef<ILibxmlNode> signedInfo = signature->GetNodeByLocalName("SignedInfo", 0);
  const std::string signatureValue = DecodeBase64(GetPath(signature, "SignatureValue"));
  // VerifyBuffer returns 0 for a match; 1 and -1 both end here. The signature over SignedInfo is
  // checked first, because the digests compared below are taken from it.
  if (VerifyBuffer(Canonical(signedInfo), signatureValue, 2, PublicKeyOf(x509Cert)) != 0)
    throw EEncryptionError(kErrSignature);
  // References are matched by position, so the data elements must be passed in the order they had
  // when signed.
  for (std::size_t index = 0; index < data.size(); ++index) {
    TRef<ILibxmlNode> reference =
        signedInfo->GetNodeByLocalName("Reference", static_cast<int>(index));
    // A data element without its reference cannot match any URI.
    if (!reference) throw EEncryptionError(kErrReferenceURI);
    if (GetPath(reference, "DigestMethod@Algorithm") != kXmlDSigSHA1)
      throw EEncryptionError(kErrDigestMethod);
    // Ties the digest to this very element, so that equal content under another id is not accepted
    // in its place.
    if (GetPath(reference, "@URI") != "#" + ElementId(data[index]))
      throw EEncryptionError(kErrReferenceURI);
    if (DecodeBase64(GetPath(reference, "DigestValue")) != SHA1(Canonical(data[index])))
      throw EEncryptionError(kErrDataDigest);
  }
}

// Returns the raw signature bytes, 256 for a 2048-bit RSA key. The first EVP_DigestSign call asks
// for the size and the second signs.
std::string TlibxmlCrypto::SignBuffer(std::string_view buffer, int signingMethod, EVP_PKEY* key) {
  const EVP_MD* digest = DigestOf(signingMethod);
  if (!digest) throw EEncryptionError(kErrUnsupportedMethod);
  TMDCtx ctx(EVP_MD_CTX_new());
  // OpenSSL fills this in with a context that belongs to ctx, so it is not freed separately.
  // Setting RSA padding on it fails for other kinds of key, which are thereby refused.
  EVP_PKEY_CTX* keyCtx = nullptr;
  std::size_t length = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), &keyCtx, digest, nullptr, key) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(keyCtx, RSA_PKCS1_PADDING) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, Bytes(buffer), buffer.size()) != 1)
    RaiseOpenSSL("signing");
  std::string out(length, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                     Bytes(buffer), buffer.size()) != 1)
    RaiseOpenSSL("signing");
  out.resize(length);
  return out;
}

// Reports through its result and does not throw: 0 for a match, 1 for a signature that does not
// verify, -1 when the check could not be set up. Note that 0, not 1, means success.
int TlibxmlCrypto::VerifyBuffer(std::string_view buffer, std::string_view signature,
                                int signingMethod, EVP_PKEY* key) {
  const EVP_MD* digest = DigestOf(signingMethod);
  if (!digest) digest = EVP_sha1();
  TMDCtx ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* keyCtx = nullptr;
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), &keyCtx, digest, nullptr, key) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(keyCtx, RSA_PKCS1_PADDING) != 1) {
    ERR_clear_error();
    return -1;
  }
  int result = EVP_DigestVerify(ctx.get(), Bytes(signature), signature.size(), Bytes(buffer),
                                buffer.size());
  // A failed check can leave entries in OpenSSL's queue; clearing them keeps RaiseOpenSSL from
  // reporting them for an unrelated step later. EVP_DigestVerify may also return a negative
  // number, so anything but 1 counts as no match.
  ERR_clear_error();
  return result == 1 ? 0 : 1;
}

}  // namespace halyard
