/*
 * Builds a small certificate hierarchy in memory and derives CRLs, OCSP responses, PEM and PKCS#12
 * files from it. Certificates all pass through Issue, which turns a TSpec into a signed X.509
 * object with a fresh key. The constructor runs in a fixed order: issuers before what they issue,
 * then the list of all certificates, then the revocation data, and the files last, as each stage
 * reads the earlier ones. Certificates made on demand use the same path but are neither listed nor
 * written to the folder. Failures that are checked for surface as a std::runtime_error from Fail.
 */
#include "support/net/TestPKI.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "support/net/TestPKIKeyring.h"

namespace halyard::testnet {

namespace {

constexpr long kDay = 24 * 60 * 60;
// OpenSSL's extension syntax: comma-separated entries, each with its type in front. The IPv6 entry
// is the prefix "IP:" followed by the address ::1.
constexpr const char* kServerNames = "DNS:localhost,IP:127.0.0.1,IP:::1";

struct TBioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using TBioPtr = std::unique_ptr<BIO, TBioFree>;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("test PKI: " + what);
}

// Copies the bytes out, because the pointer BIO_get_mem_data gives belongs to the BIO and ends
// with it.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

TKeyPtr NewKey(int rsaBits = 0) {
  TKeyPtr key(rsaBits > 0 ? EVP_RSA_gen(static_cast<unsigned int>(rsaBits)) : EVP_EC_gen("P-256"));
  if (!key) Fail("key generation");
  return key;
}

// What Issue needs to know about one certificate. Days and seconds are added together, so -1 day
// with 3600 seconds starts the validity 23 hours before the base. Serials should differ under one
// issuer, since CRLs and OCSP identify a certificate by its serial.
struct TSpec {
  std::string Name;
  std::string CommonName;
  long Serial = 0;
  long NotBeforeDays = -1;
  long NotAfterDays = 365;
  // Added to the days, for windows of hours.
  long NotBeforeSeconds = 0;
  long NotAfterSeconds = 0;
  bool IsCA = false;
  std::string SubjectAltName;
  std::string ExtendedKeyUsage;
  const EVP_MD* Digest = nullptr;  // SHA-256 when null
  int RsaBits = 0;                 // an RSA key of these bits; P-256 when 0
  std::time_t Base = 0;            // the days count from here; 0: now
};

// Parses `value` in OpenSSL's configuration syntax. The context supplies the subject and issuer
// certificates that values such as "hash" and "keyid:always" are computed from. X509_add_ext
// stores a copy, hence the free afterwards; -1 appends at the end.
void AddExtension(X509* cert, X509V3_CTX& context, int nid, const std::string& value) {
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) Fail("extension " + value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Issues a certificate for `spec`; a null issuer makes it self-signed.
std::unique_ptr<TTestCert> Issue(const TSpec& spec, const TTestCert* issuer) {
  auto made = std::make_unique<TTestCert>();
  made->Name = spec.Name;
  made->Key = NewKey(spec.RsaBits);
  made->Cert.reset(X509_new());
  X509* cert = made->Cert.get();
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), spec.Serial);
  // With a base, the days and seconds are passed apart and counted from that moment. Without one,
  // X509_gmtime_adj takes a single offset in seconds from now, so the default window becomes
  // -86400 to 31536000.
  if (spec.Base != 0) {
    std::time_t base = spec.Base;
    X509_time_adj_ex(X509_getm_notBefore(cert), static_cast<int>(spec.NotBeforeDays),
                     spec.NotBeforeSeconds, &base);
    X509_time_adj_ex(X509_getm_notAfter(cert), static_cast<int>(spec.NotAfterDays),
                     spec.NotAfterSeconds, &base);
  } else {
    X509_gmtime_adj(X509_getm_notBefore(cert), spec.NotBeforeDays * kDay + spec.NotBeforeSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert), spec.NotAfterDays * kDay + spec.NotAfterSeconds);
  }
  // Has to come before the extensions: the subject key identifier "hash" is computed from this
  // public key.
  X509_set_pubkey(cert, made->Key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Halyard Test PKI"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(spec.CommonName.c_str()), -1,
                             -1, 0);
  // A self-signed certificate stands in as its own issuer. Its subject name must therefore be
  // complete before it is copied into the issuer field below.
  X509* issuerCert = issuer != nullptr ? issuer->Cert.get() : cert;
  EVP_PKEY* issuerKey = issuer != nullptr ? issuer->Key.get() : made->Key.get();
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuerCert, cert, nullptr, nullptr, 0);
  AddExtension(cert, context, NID_basic_constraints, spec.IsCA ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(cert, context, NID_key_usage,
               spec.IsCA ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
  AddExtension(cert, context, NID_subject_key_identifier, "hash");
  // Copies the issuer's subject key identifier and fails if there is none. Any issuer made by
  // Issue has one, as the line above adds it to every certificate.
  if (issuer != nullptr) AddExtension(cert, context, NID_authority_key_identifier, "keyid:always");
  if (!spec.SubjectAltName.empty())
    AddExtension(cert, context, NID_subject_alt_name, spec.SubjectAltName);
  if (!spec.ExtendedKeyUsage.empty())
    AddExtension(cert, context, NID_ext_key_usage, spec.ExtendedKeyUsage);
  // Signing comes last because the signature covers all the fields and extensions set above. The
  // digest is a property of this certificate's signature, not of its issuer.
  if (X509_sign(cert, issuerKey, spec.Digest != nullptr ? spec.Digest : EVP_sha256()) == 0)
    Fail("signing " + spec.Name);
  return made;
}

// Serial numbers of the certificates made on demand, apart from those made at construction.
long NextOnDemandSerial() {
  // Incremented before use, so the first serial is 0x5001. The constructor's start at 0x1001 and
  // those of IssueVariant at 0x7001, which keeps the three ranges apart; atomic, so threads can
  // issue at once.
  static std::atomic<long> serial{0x5000};
  return ++serial;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("writing " + path);
}

// The stem gets ".der" appended in the constructor. Stems must stay distinct, or one response
// would overwrite another in the folder.
const char* OcspFileStem(TOcspCase which) {
  switch (which) {
    case TOcspCase::Good:
      return "ocsp-good";
    case TOcspCase::Revoked:
      return "ocsp-revoked";
    case TOcspCase::Unknown:
      return "ocsp-unknown";
    case TOcspCase::BadSignature:
      return "ocsp-bad-signature";
    case TOcspCase::NoEmbeddedCerts:
      return "ocsp-no-certs";
  }
  return "ocsp";
}

}  // namespace

bool LoadLegacyProvider() {
  static OSSL_PROVIDER* defaults = nullptr;
  static OSSL_PROVIDER* legacy = nullptr;
  // The initialiser of a local static runs once, even with several threads calling, and its result
  // is kept: a failed load is not tried again. The provider pointers are statics too, so the
  // captureless atexit handler can reach them.
  static bool loaded = [] {
    // Loading a provider by hand stops the default one from loading by itself: load both.
    defaults = OSSL_PROVIDER_load(nullptr, "default");
    legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Unloaded at exit before OpenSSL's own clean-up (registered earlier, so it runs later);
    // kept loaded, they read as a leak to LeakSanitizer.
    std::atexit([] {
      if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
      if (defaults != nullptr) OSSL_PROVIDER_unload(defaults);
    });
    return defaults != nullptr && legacy != nullptr;
  }();
  return loaded;
}

std::string TTestCert::Pem() const {
  TBioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), Cert.get());
  return BioText(bio.get());
}

std::string TTestCert::Der() const {
  // Given a null pointer, i2d_X509 allocates the buffer itself, which then has to go back through
  // OPENSSL_free.
  unsigned char* der = nullptr;
  int length = i2d_X509(Cert.get(), &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

std::string TTestCert::KeyPem() const {
  TBioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), Key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return BioText(bio.get());
}

// The digits are upper case, in whole bytes and without a prefix: the server certificate, third to
// be made by the constructor, gives "1003".
std::string TTestCert::SerialHex() const {
  BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(Cert.get()), nullptr);
  char* hex = BN_bn2hex(number);
  std::string text(hex);
  OPENSSL_free(hex);
  BN_free(number);
  return text;
}

TTestPKI& TTestPKI::Shared() {
  // Lives for the process (a server thread may use its certificates until the end); its files go
  // when the process ends.
  static TTestPKI* pki = [] {
    // Never deleted, so the folder member's destructor does not run; that is why the folder is
    // registered for removal separately.
    auto* made = new TTestPKI;
    RemoveAtProcessEnd(made->Folder());
    return made;
  }();
  return *pki;
}

// Static, so it works without a TTestPKI and keeps a serial counter of its own. Each result is
// named "variant", so a test that writes several to files needs its own file names.
std::unique_ptr<TTestCert> TTestPKI::IssueVariant(const TTestCertRequest& request,
                                                  const TTestCert* issuer) {
  static std::atomic<long> serial{0x7000};
  TSpec spec;
  spec.Name = "variant";
  spec.CommonName = request.CommonName;
  spec.Serial = ++serial;
  spec.NotBeforeDays = request.NotBeforeDays;
  spec.NotAfterDays = request.NotAfterDays;
  spec.IsCA = request.IsCA;
  // The two usage fields are kept apart because ExtendedKeyUsage defaults to "clientAuth", which a
  // CA would otherwise pick up unasked.
  spec.ExtendedKeyUsage = request.IsCA ? request.CAExtendedKeyUsage : request.ExtendedKeyUsage;
  spec.SubjectAltName = request.SubjectAltName;
  spec.Base = request.Base;
  return Issue(spec, issuer);
}

TTestPKI::TTestPKI() : FFolder("halyard-pki") {
  long serial = 0x1000;
  // Each call takes the next serial, so the order of the calls fixes the numbers: root 0x1001,
  // intermediate 0x1002, server 0x1003. Inserting a certificate shifts those after it.
  auto spec = [&](std::string name, std::string cn) {
    TSpec s;
    s.Name = std::move(name);
    s.CommonName = std::move(cn);
    s.Serial = ++serial;
    return s;
  };
  TSpec root = spec("root", "Halyard Test Root CA");
  root.IsCA = true;
  root.NotAfterDays = 3650;
  FRoot = Issue(root, nullptr);
  TSpec intermediate = spec("intermediate", "Halyard Test Intermediate CA");
  intermediate.IsCA = true;
  intermediate.NotAfterDays = 1825;
  FIntermediate = Issue(intermediate, FRoot.get());
  auto serverSpec = [&](std::string name) {
    TSpec s = spec(std::move(name), "localhost");
    s.SubjectAltName = kServerNames;
    s.ExtendedKeyUsage = "serverAuth";
    return s;
  };
  FServer = Issue(serverSpec("server"), FIntermediate.get());
  TSpec client = spec("client", "Halyard Test Client");
  client.ExtendedKeyUsage = "clientAuth";
  FClient = Issue(client, FIntermediate.get());
  FRevoked = Issue(serverSpec("revoked"), FIntermediate.get());
  TSpec responder = spec("ocsp-responder", "Halyard Test OCSP Responder");
  responder.ExtendedKeyUsage = "OCSPSigning";
  FOcspResponder = Issue(responder, FIntermediate.get());
  TSpec expired = serverSpec("expired");
  // A window that opened 30 days ago and closed one day ago. The not-yet-valid one below opens in
  // 30 days and closes in 60.
  expired.NotBeforeDays = -30;
  expired.NotAfterDays = -1;
  FExpired = Issue(expired, FIntermediate.get());
  TSpec notYet = serverSpec("not-yet-valid");
  notYet.NotBeforeDays = 30;
  notYet.NotAfterDays = 60;
  FNotYetValid = Issue(notYet, FIntermediate.get());
  TSpec wrongName = spec("wrong-name", "wrong.example");
  wrongName.SubjectAltName = "DNS:wrong.example";
  wrongName.ExtendedKeyUsage = "serverAuth";
  FWrongName = Issue(wrongName, FIntermediate.get());
  TSpec unknownRoot = spec("unknown-root", "Unknown Test Root CA");
  unknownRoot.IsCA = true;
  FUnknownRoot = Issue(unknownRoot, nullptr);
  FUnknownCAServer = Issue(serverSpec("unknown-ca-server"), FUnknownRoot.get());
  // An end-entity certificate (CA:FALSE) that signs itself, unlike the two roots, which are CAs.
  FSelfSigned = Issue(serverSpec("self-signed"), nullptr);
  TSpec sha1 = spec("sha1-ca", "Halyard Test SHA-1 CA");
  sha1.IsCA = true;
  // Applies to the root's signature on this CA only. The server certificate under it leaves Digest
  // null and is signed with SHA-256, so the chain has a single SHA-1 link.
  sha1.Digest = EVP_sha1();
  FSha1CA = Issue(sha1, FRoot.get());
  FSha1CAServer = Issue(serverSpec("sha1-ca-server"), FSha1CA.get());
  // Plain pointers into the owning members above. ChainPem searches this list and the file loop
  // below takes its names from it, so a certificate left out gets no files and cannot be found as
  // an issuer.
  FAll = {FRoot.get(),     FIntermediate.get(),   FServer.get(),       FClient.get(),
          FRevoked.get(),  FOcspResponder.get(),  FExpired.get(),      FNotYetValid.get(),
          FWrongName.get(), FUnknownRoot.get(),   FUnknownCAServer.get(), FSelfSigned.get(),
          FSha1CA.get(),   FSha1CAServer.get()};

  FIntermediateCrl = KeyringCrlDer(*FIntermediate, {FRevoked.get()});
  FRootCrl = KeyringCrlDer(*FRoot, {});
  // OcspResponse indexes FOcsp by the enumerator's value, so this list has to follow the order in
  // which TOcspCase declares its cases.
  for (TOcspCase which : {TOcspCase::Good, TOcspCase::Revoked, TOcspCase::Unknown,
                          TOcspCase::BadSignature, TOcspCase::NoEmbeddedCerts})
    FOcsp.push_back(MakeOcsp(which));

  for (const TTestCert* cert : FAll) {
    WriteFile(File(cert->Name + ".pem"), cert->Pem());
    WriteFile(File(cert->Name + ".key"), cert->KeyPem());
    WriteFile(File(cert->Name + "-chain.pem"), ChainPem(*cert));
  }
  WriteFile(File("intermediate.crl"), FIntermediateCrl);
  WriteFile(File("root.crl"), FRootCrl);
  WriteFile(File("client-aes.p12"), Pkcs12(TPkcs12Cipher::AES256, kPkcs12Password));
  // Without the legacy provider this one file is left out and construction goes on; calling Pkcs12
  // regardless would throw.
  if (LoadLegacyProvider())
    WriteFile(File("client-legacy.p12"), Pkcs12(TPkcs12Cipher::LegacyRC2And3DES, kPkcs12Password));
  for (TOcspCase which : {TOcspCase::Good, TOcspCase::Revoked, TOcspCase::Unknown,
                          TOcspCase::BadSignature, TOcspCase::NoEmbeddedCerts})
    WriteFile(File(std::string(OcspFileStem(which)) + ".der"), OcspResponse(which));
}

// For the server certificate the first step finds the intermediate, which the root issued, and
// appends it; the second finds the root, which is self-signed, and stops. The result is server
// then intermediate. A self-signed leaf gives just itself.
std::string TTestPKI::ChainPem(const TTestCert& leaf) const {
  std::string pem = leaf.Pem();
  // Walk up by issuer name, stopping below a self-signed certificate.
  const TTestCert* current = &leaf;
  // The limit bounds the walk should issuer names ever form a loop.
  for (int depth = 0; depth < 8; ++depth) {
    X509_NAME* issuerName = X509_get_issuer_name(current->Cert.get());
    if (X509_NAME_cmp(issuerName, X509_get_subject_name(current->Cert.get())) == 0) break;
    const TTestCert* issuer = nullptr;
    // Matches by subject name alone, and the last match wins. CAs therefore need distinct common
    // names; the many "localhost" certificates do no harm, as they issue nothing else.
    for (const TTestCert* candidate : FAll)
      if (X509_NAME_cmp(X509_get_subject_name(candidate->Cert.get()), issuerName) == 0)
        issuer = candidate;
    // No issuer is found for a certificate whose CA is not in FAll, such as one made by
    // IssueVariant; the chain then ends with what has been collected.
    if (issuer == nullptr ||
        X509_NAME_cmp(X509_get_issuer_name(issuer->Cert.get()),
                      X509_get_subject_name(issuer->Cert.get())) == 0)
      break;
    pem += issuer->Pem();
    current = issuer;
  }
  return pem;
}

std::string TTestPKI::IntermediateCrlPem() const {
  // d2i_X509_CRL advances the pointer it is given, so it gets this local one and the stored bytes
  // stay untouched.
  const auto* der = reinterpret_cast<const unsigned char*>(FIntermediateCrl.data());
  std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> crl(
      d2i_X509_CRL(nullptr, &der, static_cast<long>(FIntermediateCrl.size())), &X509_CRL_free);
  TBioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509_CRL(bio.get(), crl.get());
  return BioText(bio.get());
}

std::string TTestPKI::Pkcs12(TPkcs12Cipher cipher, const std::string& password) const {
  bool legacy = cipher == TPkcs12Cipher::LegacyRC2And3DES;
  if (legacy && !LoadLegacyProvider()) Fail("the legacy provider is not available");
  STACK_OF(X509)* cas = sk_X509_new_null();
  sk_X509_push(cas, FIntermediate->Cert.get());
  sk_X509_push(cas, FRoot->Cert.get());
  int keyNid = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : NID_aes_256_cbc;
  int certNid = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : NID_aes_256_cbc;
  // A MAC iteration count of -1 makes PKCS12_create leave the MAC out. The legacy form gets its
  // MAC below instead, with SHA-1, to match its old ciphers.
  PKCS12* p12 = PKCS12_create(password.c_str(), "Halyard Test Client", FClient->Key.get(),
                              FClient->Cert.get(), cas, keyNid, certNid, 2048, legacy ? -1 : 2048,
                              0);
  sk_X509_free(cas);
  if (p12 == nullptr) Fail("PKCS#12");
  if (legacy &&
      PKCS12_set_mac(p12, password.c_str(), -1, nullptr, 0, 2048, EVP_sha1()) != 1) {
    PKCS12_free(p12);
    Fail("PKCS#12 MAC");
  }
  return Pkcs12Der(p12);
}

const std::string& TTestPKI::OcspResponse(TOcspCase which) const {
  // at() throws std::out_of_range for a value outside the enumeration's range.
  return FOcsp.at(static_cast<std::size_t>(which));
}

std::unique_ptr<TTestCert> TTestPKI::IssueWindow(TIssueKind kind, const std::string& name,
                                                  long notBeforeSeconds,
                                                  long notAfterSeconds) const {
  TSpec spec;
  spec.Name = name;
  spec.Serial = NextOnDemandSerial();
  // Clears the defaults of -1 and 365 days so that the seconds alone set the window: -3600 and
  // 3600 give one hour either side of now.
  spec.NotBeforeDays = 0;
  spec.NotAfterDays = 0;
  spec.NotBeforeSeconds = notBeforeSeconds;
  spec.NotAfterSeconds = notAfterSeconds;
  if (kind == TIssueKind::Server) {
    spec.CommonName = "localhost";
    spec.SubjectAltName = kServerNames;
    spec.ExtendedKeyUsage = "serverAuth";
  } else {
    // Including the name gives responders made under different names different subjects.
    spec.CommonName = "Halyard Test OCSP Responder (" + name + ")";
    spec.ExtendedKeyUsage = "OCSPSigning";
  }
  return Issue(spec, FIntermediate.get());
}

std::unique_ptr<TTestCert> TTestPKI::IssueRsaServer(const std::string& name, int bits) const {
  TSpec spec;
  spec.Name = name;
  spec.CommonName = "localhost";
  spec.Serial = NextOnDemandSerial();
  spec.SubjectAltName = kServerNames;
  spec.ExtendedKeyUsage = "serverAuth";
  // A count of zero or less would make NewKey fall back to a P-256 key.
  spec.RsaBits = bits;
  return Issue(spec, FIntermediate.get());
}

std::string TTestPKI::OcspResponseFor(const TTestCert& subject, TOcspCase which,
                                      const TTestCert& responder,
                                      const TOcspTimes& times) const {
  return MakeOcsp(subject, which, responder, times);
}

std::string TTestPKI::MakeOcsp(TOcspCase which) const {
  // The subject is Revoked for that case and Server for the other four, so the revoked answer
  // agrees with the intermediate's CRL.
  return MakeOcsp(which == TOcspCase::Revoked ? *FRevoked : *FServer, which, *FOcspResponder);
}

std::string TTestPKI::MakeOcsp(const TTestCert& subject, TOcspCase which,
                               const TTestCert& responder, const TOcspTimes& times) const {
  std::unique_ptr<OCSP_BASICRESP, decltype(&OCSP_BASICRESP_free)> basic(OCSP_BASICRESP_new(),
                                                                       &OCSP_BASICRESP_free);
  // The ID consists of hashes of the issuer's name and key plus the subject's serial. The issuer
  // is fixed as the intermediate, so a subject from another CA would get an ID that does not match
  // it. SHA-1 only identifies here; the response is signed with SHA-256.
  OCSP_CERTID* id = OCSP_cert_to_id(EVP_sha1(), subject.Cert.get(), FIntermediate->Cert.get());
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> now(ASN1_TIME_new(), &ASN1_TIME_free);
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> next(ASN1_TIME_new(), &ASN1_TIME_free);
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> revokedAt(ASN1_TIME_new(), &ASN1_TIME_free);
  X509_gmtime_adj(now.get(), times.ThisUpdate);
  if (times.NextUpdate) X509_gmtime_adj(next.get(), *times.NextUpdate);
  X509_gmtime_adj(revokedAt.get(), -kDay);
  int status = V_OCSP_CERTSTATUS_GOOD;
  if (which == TOcspCase::Revoked) status = V_OCSP_CERTSTATUS_REVOKED;
  if (which == TOcspCase::Unknown) status = V_OCSP_CERTSTATUS_UNKNOWN;
  // The reason and the revocation time matter for the revoked status alone. Without NextUpdate a
  // null is passed and the field is left out of the response. The entry holds copies, so the ID
  // can be freed next.
  OCSP_basic_add1_status(basic.get(), id, status, OCSP_REVOKED_STATUS_KEYCOMPROMISE,
                         status == V_OCSP_CERTSTATUS_REVOKED ? revokedAt.get() : nullptr,
                         now.get(), times.NextUpdate ? next.get() : nullptr);
  OCSP_CERTID_free(id);
  STACK_OF(X509)* extra = sk_X509_new_null();
  // The intermediate signing for itself is carried once.
  if (responder.Cert.get() != FIntermediate->Cert.get())
    sk_X509_push(extra, FIntermediate->Cert.get());
  // OCSP_basic_sign embeds the signer's certificate by itself along with `extra`; OCSP_NOCERTS
  // suppresses both, so a client has to find the responder's certificate elsewhere.
  unsigned long flags = which == TOcspCase::NoEmbeddedCerts ? OCSP_NOCERTS : 0;
  int signedOk = OCSP_basic_sign(basic.get(), responder.Cert.get(), responder.Key.get(),
                                 EVP_sha256(),
                                 which == TOcspCase::NoEmbeddedCerts ? nullptr : extra, flags);
  sk_X509_free(extra);
  if (signedOk != 1) Fail("OCSP signing");
  // Done after signing and before encoding. Flipping bits in the middle byte leaves the length
  // unchanged, so the response still parses but its signature no longer verifies.
  if (which == TOcspCase::BadSignature) {
    const ASN1_OCTET_STRING* signature = OCSP_resp_get0_signature(basic.get());
    auto* bytes = const_cast<unsigned char*>(ASN1_STRING_get0_data(signature));
    bytes[ASN1_STRING_length(signature) / 2] ^= 0x5A;
  }
  std::unique_ptr<OCSP_RESPONSE, decltype(&OCSP_RESPONSE_free)> response(
      OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()), &OCSP_RESPONSE_free);
  unsigned char* der = nullptr;
  int length = i2d_OCSP_RESPONSE(response.get(), &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

}  // namespace halyard::testnet
