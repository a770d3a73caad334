// Certificates and CRLs with chosen fields for the display-text and token tests.
#include "support/net/TestPKICertFields.h"

#include <openssl/bn.h>
#include <openssl/conf.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace halyard::testnet {

namespace {

// Throws with the name of the failed step, so a bad request stops at its cause and does not yield
// a half-built certificate.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// Returns a key the caller owns, or null when a step of the generation fails; SharedKey turns that
// null into an exception.
EVP_PKEY* NewKey(TFieldsKey kind) {
  switch (kind) {
    case TFieldsKey::RSA:
      // The generator takes variable arguments and reads the size as a size_t, so a plain int
      // literal would have the wrong type here.
      return EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<std::size_t>(2048));
    case TFieldsKey::RSAPSS: {
      EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA-PSS", nullptr);
      EVP_PKEY* key = nullptr;
      if (context && EVP_PKEY_keygen_init(context) > 0 &&
          EVP_PKEY_CTX_set_rsa_keygen_bits(context, 2048) > 0)
        EVP_PKEY_keygen(context, &key);
      EVP_PKEY_CTX_free(context);
      return key;
    }
    case TFieldsKey::EC:
      return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    case TFieldsKey::DSA: {
      EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr);
      EVP_PKEY* params = nullptr;
      EVP_PKEY* key = nullptr;
      // DSA needs two rounds: the first context makes the domain parameters, and a second context
      // built on them makes the key pair.
      if (context && EVP_PKEY_paramgen_init(context) > 0 &&
          EVP_PKEY_CTX_set_dsa_paramgen_bits(context, 2048) > 0 &&
          EVP_PKEY_paramgen(context, &params) > 0) {
        EVP_PKEY_CTX* keyContext = EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr);
        if (keyContext && EVP_PKEY_keygen_init(keyContext) > 0) EVP_PKEY_keygen(keyContext, &key);
        EVP_PKEY_CTX_free(keyContext);
      }
      EVP_PKEY_free(params);
      EVP_PKEY_CTX_free(context);
      return key;
    }
  }
  return nullptr;
}

// One key per kind for the process: making DSA parameters takes a moment. The table is never
// destroyed, so the keys stay held through exit (a leak check after static destruction would
// otherwise report them).
TKeyPtr SharedKey(TFieldsKey kind) {
  static std::mutex lock;
  static auto* keys = new std::map<TFieldsKey, EVP_PKEY*>;
  std::lock_guard guard(lock);
  // The lock is held through generation, so two threads asking for the same kind get one key.
  // After a failure the slot stays null and the next call tries again.
  EVP_PKEY*& key = (*keys)[kind];
  if (!key) key = NewKey(kind);
  Check(key != nullptr, "key generation");
  // The table keeps its own reference and the returned pointer takes this added one, so dropping a
  // certificate leaves the key alive for the others that share it.
  EVP_PKEY_up_ref(key);
  return TKeyPtr(key);
}

// OpenSSL stores the time in the form X.509 asks for: "20240105030405Z" becomes the two-digit-year
// UTCTime "240105030405Z", since 2024 is before 2050.
void SetTime(ASN1_TIME* time, const std::string& text) {
  Check(ASN1_TIME_set_string_X509(time, text.c_str()) == 1, "time text");
}

// Reads the text as a hexadecimal number, so "01A2" gives serial 418. The caller frees the result.
ASN1_INTEGER* Serial(const std::string& hex) {
  BIGNUM* number = nullptr;
  Check(BN_hex2bn(&number, hex.c_str()) > 0, "serial text");
  ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(number, nullptr);
  BN_free(number);
  Check(serial != nullptr, "serial");
  return serial;
}

}  // namespace

// Fills the fields first and signs last, because the signature covers them. Without an issuer the
// certificate stands in as its own, so its subject has to be complete before the issuer name is
// copied from it.
TTestCert MakeFieldsCert(const TFieldsCertRequest& request, const TTestCert* issuer) {
  TTestCert result;
  result.Name = "fields";
  result.Key = SharedKey(request.Key);
  result.Cert.reset(X509_new());
  X509* cert = result.Cert.get();
  // X.509 encodes the version as one less than its name: a request for 3 stores 2.
  Check(X509_set_version(cert, request.Version - 1) == 1, "version");
  ASN1_INTEGER* serial = Serial(request.SerialHex);
  X509_set_serialNumber(cert, serial);
  ASN1_INTEGER_free(serial);
  SetTime(X509_getm_notBefore(cert), request.NotBefore);
  SetTime(X509_getm_notAfter(cert), request.NotAfter);
  X509_NAME* subject = X509_get_subject_name(cert);
  for (const auto& [type, value] : request.Subject) {
    // Length -1 takes the value up to its terminating null; position -1 with set 0 appends a new
    // name component, which keeps the request's order.
    Check(X509_NAME_add_entry_by_txt(subject, type.c_str(), MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(value.c_str()), -1,
                                     -1, 0) == 1,
          "subject attribute");
  }
  X509* issuerCert = issuer ? issuer->Cert.get() : cert;
  EVP_PKEY* signingKey = issuer ? issuer->Key.get() : result.Key.get();
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  X509_set_pubkey(cert, result.Key.get());
  if (!request.Extensions.empty()) {
    // The lines go under a section called "ext", which is added below by that name. A line such as
    // "subjectAltName=@names" finds its "[names]" section in the text of ExtraSections.
    std::string text = "[ext]\n" + request.Extensions + "\n" + request.ExtraSections + "\n";
    CONF* conf = NCONF_new(nullptr);
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    long errorLine = 0;
    Check(NCONF_load_bio(conf, bio, &errorLine) == 1, "extension text");
    BIO_free(bio);
    X509V3_CTX context;
    // Values such as "hash" or "keyid" are computed from these two certificates, so the public key
    // must already be set.
    X509V3_set_ctx(&context, issuerCert, cert, nullptr, nullptr, 0);
    X509V3_set_nconf(&context, conf);
    bool added = X509V3_EXT_add_nconf(conf, &context, "ext", cert) == 1;
    NCONF_free(conf);
    Check(added, "extensions");
  }
  // An empty digest name passes null, which leaves the choice to OpenSSL's default for the signing
  // key.
  const EVP_MD* digest = request.Digest.empty() ? nullptr : EVP_get_digestbyname(request.Digest.c_str());
  Check(X509_sign(cert, signingKey, digest) > 0, "signature");
  return result;
}

std::string MakeFieldsCrlDer(const TFieldsCrlRequest& request, const TTestCert& issuer) {
  X509_CRL* crl = X509_CRL_new();
  X509_CRL_set_version(crl, 1);
  X509_CRL_set_issuer_name(crl, X509_get_subject_name(issuer.Cert.get()));
  // One time object serves the whole CRL, since the setters below copy it.
  ASN1_TIME* time = ASN1_TIME_new();
  SetTime(time, request.LastUpdate);
  X509_CRL_set1_lastUpdate(crl, time);
  // An empty text leaves the next-update field out of the CRL altogether.
  if (!request.NextUpdate.empty()) {
    SetTime(time, request.NextUpdate);
    X509_CRL_set1_nextUpdate(crl, time);
  }
  for (const TFieldsCrlEntry& entry : request.Revoked) {
    X509_REVOKED* revoked = X509_REVOKED_new();
    ASN1_INTEGER* serial = Serial(entry.SerialHex);
    X509_REVOKED_set_serialNumber(revoked, serial);
    ASN1_INTEGER_free(serial);
    SetTime(time, entry.RevokedAt);
    X509_REVOKED_set_revocationDate(revoked, time);
    // The CRL takes ownership of the entry here, so it is not freed separately; the serial and the
    // time were copied into it.
    X509_CRL_add0_revoked(crl, revoked);
  }
  ASN1_TIME_free(time);
  Check(X509_CRL_sign(crl, issuer.Key.get(), EVP_sha256()) > 0, "CRL signature");
  unsigned char* der = nullptr;
  // With a null output pointer OpenSSL allocates the buffer itself, hence the OPENSSL_free once
  // the bytes are copied.
  int length = i2d_X509_CRL(crl, &der);
  X509_CRL_free(crl);
  Check(length > 0, "CRL encoding");
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

std::string DigestPairs(const std::string& bytes, const char* digest) {
  unsigned char value[EVP_MAX_MD_SIZE];
  std::size_t length = 0;
  Check(EVP_Q_digest(nullptr, digest, nullptr, bytes.data(), bytes.size(), value, &length) == 1,
        "digest");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // The high half of a byte comes first and the colon goes before all pairs but the first: bytes
  // 0A FF give "0a:ff".
  for (std::size_t index = 0; index < length; ++index) {
    if (index) text += ':';
    text += kHex[value[index] >> 4];
    text += kHex[value[index] & 0x0F];
  }
  return text;
}

}  // namespace halyard::testnet
