/*
 * Builds certificates, CRLs and PKCS#12 files in memory with OpenSSL and returns them as objects,
 * DER bytes or PEM text. IssueKeyringCert makes the certificates, and the CRL and PKCS#12 builders
 * take them as input without taking them over. StrengthCases calls it repeatedly to build two
 * intermediates and the leaves under them, so an issuer has to exist before what it signs. Both
 * PKCS#12 builders end in Pkcs12Der, which encodes and frees the structure. Steps that are checked
 * report failure through KeyringFail's exception.
 */
#include "support/net/TestPKIKeyring.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace halyard::testnet {

namespace {

constexpr long kSecondsPerDay = 24 * 60 * 60;

[[noreturn]] void KeyringFail(const std::string& what) {
  throw std::runtime_error("key-ring test PKI: " + what);
}

// Parses the value in OpenSSL's configuration syntax and appends the extension. The certificate
// stores a copy, so the parsed one is freed here. No configuration is passed, so a value cannot
// refer to a named section.
void Extend(X509* cert, X509V3_CTX& context, int nid, const std::string& value) {
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) KeyringFail("extension " + value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace

std::unique_ptr<TTestCert> IssueKeyringCert(const TKeyringCertRequest& request,
                                            const TTestCert* issuer) {
  // Shared by the whole process and atomic, so concurrent calls get different serials; the first
  // certificate gets 0x9001. CRL entries identify certificates by serial, so a repeated number
  // under one issuer would revoke the wrong one too.
  static std::atomic<long> serial{0x9000};
  auto made = std::make_unique<TTestCert>();
  made->Name = "keyring";
  // A renewal shares the key pair, so it takes a further reference that the new certificate
  // releases on its own. This choice wins over RsaBits.
  if (request.SameKeyAs) {
    EVP_PKEY_up_ref(request.SameKeyAs->Key.get());
    made->Key.reset(request.SameKeyAs->Key.get());
  } else {
    made->Key.reset(request.RsaBits > 0 ? EVP_RSA_gen(static_cast<unsigned int>(request.RsaBits))
                                        : EVP_EC_gen("P-256"));
  }
  if (!made->Key) KeyringFail("key");
  made->Cert.reset(X509_new());
  X509* cert = made->Cert.get();
  // The value 2 means X.509 version 3, the version that allows the extensions added below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
  // Both dates are offsets from the current time. The default -1 gives a start 86400 seconds ago,
  // so the certificate is already valid; a negative NotAfterDays gives an expired one.
  X509_gmtime_adj(X509_getm_notBefore(cert), request.NotBeforeDays * kSecondsPerDay);
  X509_gmtime_adj(X509_getm_notAfter(cert), request.NotAfterDays * kSecondsPerDay);
  X509_set_pubkey(cert, made->Key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Halyard Key Ring Tests"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(request.CommonName.c_str()),
                             -1, -1, 0);
  // Without an issuer the certificate names and signs itself. Its subject is filled in above, so
  // the copied issuer name is complete.
  X509* issuerCert = issuer ? issuer->Cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  X509V3_CTX context;
  // The context starts with indeterminate members; clearing its database pointer tells the
  // extension parser that there is no configuration to look values up in.
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuerCert, cert, nullptr, nullptr, 0);
  Extend(cert, context, NID_basic_constraints, request.IsCA ? "critical,CA:TRUE" : "CA:FALSE");
  // A CA gets the certificate and CRL signing usages whatever KeyUsage says. For other
  // certificates an empty KeyUsage leaves the extension out.
  std::string usage = request.IsCA ? "keyCertSign,cRLSign" : request.KeyUsage;
  if (!usage.empty()) Extend(cert, context, NID_key_usage, "critical," + usage);
  // "hash" is computed from the certificate's public key, so X509_set_pubkey must have run before
  // this.
  Extend(cert, context, NID_subject_key_identifier, "hash");
  // Copies the issuer's subject key identifier; "always" makes a missing one an error. A
  // self-signed certificate goes without this extension.
  if (issuer) Extend(cert, context, NID_authority_key_identifier, "keyid:always");
  EVP_PKEY* signingKey = issuer ? issuer->Key.get() : made->Key.get();
  // Signing comes last because a later change to a field or extension would not be covered by the
  // signature.
  if (!X509_sign(cert, signingKey, request.Digest ? request.Digest : EVP_sha256()))
    KeyringFail("signing " + request.CommonName);
  return made;
}

// The issuer name comes from `issuer` even when `signer` provides the key. That mismatch is what
// makes the signature fail against the issuer's public key.
std::string KeyringCrlDer(const TTestCert& issuer, const std::vector<const TTestCert*>& revoked,
                          long issuedDaysAgo, const TTestCert* signer) {
  std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> crl(X509_CRL_new(), &X509_CRL_free);
  X509_CRL_set_version(crl.get(), 1);
  X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(issuer.Cert.get()));
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> issued(ASN1_TIME_new(), &ASN1_TIME_free);
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> next(ASN1_TIME_new(), &ASN1_TIME_free);
  X509_gmtime_adj(issued.get(), -issuedDaysAgo * kSecondsPerDay);
  // Counted from now and not from the issue time: a CRL issued 10 days ago still has its next
  // update 30 days ahead.
  X509_gmtime_adj(next.get(), 30 * kSecondsPerDay);
  X509_CRL_set1_lastUpdate(crl.get(), issued.get());
  X509_CRL_set1_nextUpdate(crl.get(), next.get());
  for (const TTestCert* cert : revoked) {
    X509_REVOKED* entry = X509_REVOKED_new();
    X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(cert->Cert.get()));
    // Revoked entries share the CRL's own issue time as their revocation date.
    X509_REVOKED_set_revocationDate(entry, issued.get());
    // Ownership of the entry passes to the CRL, which frees it with the rest.
    X509_CRL_add0_revoked(crl.get(), entry);
  }
  // Orders the entries by serial number. It has to happen before signing, since the order is part
  // of the signed bytes.
  X509_CRL_sort(crl.get());
  EVP_PKEY* key = signer ? signer->Key.get() : issuer.Key.get();
  if (!X509_CRL_sign(crl.get(), key, EVP_sha256())) KeyringFail("CRL signing");
  unsigned char* der = nullptr;
  int length = i2d_X509_CRL(crl.get(), &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

std::string DerToPemCrl(const std::string& der) {
  // The decoder moves the pointer it is given past what it has read, so it gets this separate
  // cursor.
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> crl(
      d2i_X509_CRL(nullptr, &cursor, static_cast<long>(der.size())), &X509_CRL_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  // Bytes that do not parse as a CRL leave `crl` null and end here, before the writer would use
  // it.
  if (!crl || !PEM_write_bio_X509_CRL(bio.get(), crl.get())) KeyringFail("CRL PEM");
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  // The data still belongs to the memory BIO, which is freed on return, so the text is copied out.
  return std::string(data, static_cast<std::size_t>(length));
}

std::string Pkcs12Der(PKCS12* p12) {
  unsigned char* der = nullptr;
  int length = i2d_PKCS12(p12, &der);
  // Freed before the length check, so the structure is released even when encoding fails and this
  // throws.
  PKCS12_free(p12);
  if (length <= 0) KeyringFail("PKCS#12 encoding");
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// Collects certificate and key bags in one list, encrypts the list as a single safe, wraps the
// safe in a PKCS#12 and adds the integrity check. The keys are also encrypted one by one in their
// bags, so they sit under two layers.
std::string KeyringPkcs12(const std::vector<const TTestCert*>& certificates,
                          const std::string& password, bool legacy, bool withKeys,
                          bool withKeyIds) {
  // RC2-40 lives in OpenSSL's legacy provider, so that must be loaded before the bags are
  // encrypted.
  if (legacy && !LoadLegacyProvider()) KeyringFail("legacy provider");
  // Zero stands for "not legacy" here and is replaced by AES-256-CBC where the bags and the safe
  // are made.
  const int keyNid = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0;
  const int certNid = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : 0;
  STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
  int keyNumber = 0;
  for (const TTestCert* cert : certificates) {
    // The list is created on the first add and owns the bag; the returned pointer serves to attach
    // the key id.
    PKCS12_SAFEBAG* certBag = PKCS12_add_cert(&bags, cert->Cert.get());
    if (!certBag) KeyringFail("PKCS#12 certificate bag");
    // A certificate without a key still has its bag in the file; it just gets no key bag and uses
    // up no id.
    if (!withKeys || !cert->Key) continue;
    // The id ties a certificate bag to its key bag: the first pair gets 1, the second 2. It is a
    // single byte, so ids stay distinct for up to 256 keys.
    unsigned char id = static_cast<unsigned char>(++keyNumber);
    if (withKeyIds) PKCS12_add_localkeyid(certBag, &id, 1);
    PKCS12_SAFEBAG* keyBag = PKCS12_add_key(&bags, cert->Key.get(), 0, PKCS12_DEFAULT_ITER,
                                            keyNid ? keyNid : NID_aes_256_cbc, password.c_str());
    if (!keyBag) KeyringFail("PKCS#12 key bag");
    if (withKeyIds) PKCS12_add_localkeyid(keyBag, &id, 1);
  }
  STACK_OF(PKCS7)* safes = nullptr;
  if (!PKCS12_add_safe(&safes, bags, certNid ? certNid : NID_aes_256_cbc, PKCS12_DEFAULT_ITER,
                       password.c_str()))
    KeyringFail("PKCS#12 safe");
  // The safe holds its own encrypted encoding of the bags, so the list can go.
  sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
  PKCS12* p12 = PKCS12_add_safes(safes, 0);
  sk_PKCS7_pop_free(safes, PKCS7_free);
  // The integrity check is computed over the finished contents, so it comes after the safes are
  // packed. Length -1 means the password runs to its terminating null.
  if (!p12 || !PKCS12_set_mac(p12, password.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER,
                              legacy ? EVP_sha1() : EVP_sha256()))
    KeyringFail("PKCS#12 integrity check");
  return Pkcs12Der(p12);
}

// The list must not be empty. The first certificate goes in together with its key; the others are
// added as certificates alone.
std::string ClearPkcs12(const std::vector<const TTestCert*>& certificates) {
  STACK_OF(X509)* others = sk_X509_new_null();
  for (std::size_t i = 1; i < certificates.size(); ++i)
    sk_X509_push(others, certificates[i]->Cert.get());
  // No password, no encryption (-1), no MAC (mac_iter -1).
  PKCS12* p12 = PKCS12_create(nullptr, nullptr, certificates.front()->Key.get(),
                              certificates.front()->Cert.get(), others, -1, -1, 0, -1, 0);
  // Frees the list but not its certificates, which still belong to the caller's objects.
  sk_X509_free(others);
  if (!p12) KeyringFail("clear PKCS#12");
  return Pkcs12Der(p12);
}

TStrengthCases StrengthCases(const TTestCert& root) {
  TStrengthCases made;
  made.RsaCA = IssueKeyringCert(
      {.CommonName = "Strength Test RSA CA", .IsCA = true, .RsaBits = 2048}, &root);
  made.WeakCA = IssueKeyringCert(
      {.CommonName = "Strength Test 768-bit CA", .IsCA = true, .RsaBits = 768}, &root);
  // Issues a leaf and records it with the expected verdict. The issuer pointer refers to a
  // certificate held by a unique_ptr in `made`, so it stays valid when the result is moved, and
  // for as long as that result lives.
  auto leaf = [&](const std::string& name, int bits, const EVP_MD* digest, const TTestCert* ca,
                  bool weak) {
    made.Cases.push_back(
        {name, IssueKeyringCert({.CommonName = name, .Digest = digest, .RsaBits = bits}, ca), ca,
         weak});
  };
  leaf("RSA 512 bits", 512, nullptr, made.RsaCA.get(), true);
  leaf("RSA 768 bits", 768, nullptr, made.RsaCA.get(), true);
  leaf("RSA 1024 bits", 1024, nullptr, made.RsaCA.get(), false);
  leaf("RSA 2048 bits", 2048, nullptr, made.RsaCA.get(), false);
  // The digest cases use 1024 bits, a size the row above marks as not weak, so the verdict here
  // comes from MD5 and not from the key.
  leaf("signed with MD5", 1024, EVP_md5(), made.RsaCA.get(), true);
  leaf("signed with SHA-1", 1024, EVP_sha1(), made.RsaCA.get(), false);
  // This leaf's own key and digest match the accepted 1024-bit row; what makes it weak is the
  // 768-bit key that signed it.
  leaf("under a 768-bit CA", 1024, nullptr, made.WeakCA.get(), true);
  return made;
}

}  // namespace halyard::testnet
