// The package PKI, signatures, timestamp tokens and zip archives of the release-package tests.
#include "upgrade/ReleasePackages.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ts.h>
#include <zip.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/CharClass.h"
#include "support/ScopedFolder.h"
#include "support/net/TestPKICertFields.h"
#include "support/net/TestPKIKeyring.h"
#include "upgrade/QDSecurePackageTrust.h"

namespace halyard::testnet {
namespace {

// Builds the certificates, CRLs, signatures and archives that the release-package tests work with.
// TPackagePKI::Shared makes the certificates and CRLs once through Make. SignDetached signs with
// whichever certificate a request names and, when a timestamp is wanted, goes through
// TimestampToken, which signs with the authority from that same shared set. Results come back as
// plain byte strings, so a caller holds no OpenSSL or libzip object. A failure that is checked
// here throws through Fail, so a test stops there instead of going on with a half-made fixture.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("release package fixture: " + what);
}

// The same `usage` goes into a different request field for a CA than for an end certificate. A
// null issuer gives a self-signed certificate. `from` and `to` are days relative to now, so -30
// and -1 make one that ran out yesterday.
std::unique_ptr<TTestCert> Make(const std::string& name, const TTestCert* issuer, bool ca,
                                const std::string& usage, long from = -1, long to = 365) {
  TTestCertRequest request;
  request.CommonName = name;
  request.IsCA = ca;
  request.NotBeforeDays = from;
  request.NotAfterDays = to;
  if (ca)
    request.CAExtendedKeyUsage = usage;
  else
    request.ExtendedKeyUsage = usage;
  return TTestPKI::IssueVariant(request, issuer);
}

std::string DerOf(CMS_ContentInfo* cms) {
  unsigned char* der = nullptr;
  // With a null output pointer OpenSSL allocates the buffer itself, so it has to go back through
  // OPENSSL_free once copied.
  const int length = i2d_CMS_ContentInfo(cms, &der);
  if (length <= 0) Fail("encoding CMS");
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// Replaces the clock of the timestamp response: `data` is the time_t registered with the callback,
// and returning 1 tells OpenSSL that the time is valid.
int FixedTime(TS_RESP_CTX*, void* data, long* seconds, long* microseconds) {
  *seconds = static_cast<long>(*static_cast<std::time_t*>(data));
  *microseconds = 0;
  return 1;
}

// An RFC 3161 token over `signature` from the test authority, stating `at`, as DER.
std::string TimestampToken(const ASN1_OCTET_STRING* signature, std::time_t at) {
  const TPackagePKI& pki = TPackagePKI::Shared();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned digestLength = 0;
  // The token covers the hash of the signature value, not of the signed content, so it shows that
  // this very signature existed at the stated time.
  EVP_Digest(signature->data, static_cast<std::size_t>(signature->length), digest, &digestLength,
             EVP_sha256(), nullptr);
  TS_REQ* request = TS_REQ_new();
  TS_MSG_IMPRINT* imprint = TS_MSG_IMPRINT_new();
  X509_ALGOR* algorithm = X509_ALGOR_new();
  X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
  TS_MSG_IMPRINT_set_algo(imprint, algorithm);
  TS_MSG_IMPRINT_set_msg(imprint, digest, static_cast<int>(digestLength));
  TS_REQ_set_msg_imprint(request, imprint);
  TS_REQ_set_version(request, 1);
  // Asks for the authority's certificate inside the token, so that a verifier can find it without
  // another source.
  TS_REQ_set_cert_req(request, 1);
  // The setters above stored copies, so the algorithm and the imprint are still owned here and are
  // freed separately from the request.
  X509_ALGOR_free(algorithm);
  TS_MSG_IMPRINT_free(imprint);
  BIO* requestBio = BIO_new(BIO_s_mem());
  i2d_TS_REQ_bio(requestBio, request);
  TS_REQ_free(request);

  TS_RESP_CTX* context = TS_RESP_CTX_new();
  TS_RESP_CTX_set_signer_cert(context, pki.TimestampAuthority->Cert.get());
  TS_RESP_CTX_set_signer_key(context, pki.TimestampAuthority->Key.get());
  ASN1_OBJECT* policy = OBJ_txt2obj("1.2.3.4.1", 1);
  TS_RESP_CTX_set_def_policy(context, policy);
  ASN1_OBJECT_free(policy);
  TS_RESP_CTX_add_md(context, EVP_sha256());
  TS_RESP_CTX_set_signer_digest(context, EVP_sha256());
  // The context keeps only this pointer, so the variable has to live until TS_RESP_create_response
  // has returned.
  std::time_t stated = at;
  TS_RESP_CTX_set_time_cb(context, FixedTime, &stated);
  TS_RESP* response = TS_RESP_create_response(context, requestBio);
  BIO_free(requestBio);
  TS_RESP_CTX_free(context);
  if (response == nullptr) Fail("timestamp response");
  // A refused request still yields a response, only without a token, hence the second check. The
  // token belongs to the response and must be encoded before that is freed.
  PKCS7* token = TS_RESP_get_token(response);
  if (token == nullptr) Fail("timestamp token");
  unsigned char* der = nullptr;
  const int length = i2d_PKCS7(token, &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  TS_RESP_free(response);
  return bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

const TPackagePKI& TPackagePKI::Shared() {
  // The static is initialised once even with several threads calling, and the object is never
  // deleted, so references and raw certificate pointers taken from it stay valid until the process
  // ends. Issuers must be made before what they issue, and RevokedSigner before the CRL that lists
  // it.
  static const TPackagePKI* shared = [] {
    auto* pki = new TPackagePKI;
    const std::string purpose = PackageSigningKeyPurpose();
    pki->Root = Make("Package Root", nullptr, true, "", -60, 3650);
    // Starts 60 days back, like the root, so that the whole window of ExpiredSigner, from 30 days
    // to 1 day ago, lies inside its issuers' validity. A signing time of ten days ago then fits
    // every certificate in that chain.
    pki->Intermediate = Make("Package Signing CA", pki->Root.get(), true, purpose, -60, 1825);
    pki->PlainIntermediate = Make("Plain CA", pki->Root.get(), true, "", -1, 1825);
    pki->Signer = Make("Package Signer", pki->Intermediate.get(), false, purpose);
    pki->PlainSigner = Make("Signer Under Plain CA", pki->PlainIntermediate.get(), false, purpose);
    pki->ExpiredSigner = Make("Expired Signer", pki->Intermediate.get(), false, purpose, -30, -1);
    pki->RevokedSigner = Make("Revoked Signer", pki->Intermediate.get(), false, purpose);
    pki->CASigner = Make("CA Signer", pki->Intermediate.get(), true, purpose);
    pki->SelfSigner = Make("Self Signer", nullptr, false, purpose);
    pki->OtherRoot = Make("Other Root", nullptr, true, "", -1, 3650);
    pki->OtherSigner = Make("Other Signer", pki->OtherRoot.get(), false, purpose);
    pki->TimestampRoot = Make("Timestamp Root", nullptr, true, "", -60, 3650);
    pki->TimestampAuthority =
        Make("Timestamp Authority", pki->TimestampRoot.get(), false, "critical,timeStamping", -60,
             365);
    pki->RootCrl = KeyringCrlDer(*pki->Root, {});
    pki->IntermediateCrl = KeyringCrlDer(*pki->Intermediate, {pki->RevokedSigner.get()});
    pki->PlainIntermediateCrl = KeyringCrlDer(*pki->PlainIntermediate, {});
    TFieldsCrlRequest stale;
    stale.LastUpdate = "20200101000000Z";
    stale.NextUpdate = "20200201000000Z";
    pki->StaleIntermediateCrl = MakeFieldsCrlDer(stale, *pki->Intermediate);
    return pki;
  }();
  return *shared;
}

std::string SignDetached(const std::string& content, const TSignatureRequest& request) {
  BIO* data = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  STACK_OF(X509)* carried = sk_X509_new_null();
  // The stack only borrows the certificates: sk_X509_free later releases the stack alone, and the
  // PKI keeps its own references.
  for (const TTestCert* certificate : request.Carried) sk_X509_push(carried, certificate->Cert.get());
  // CMS_PARTIAL puts off the signing until CMS_final, which leaves room to add signed attributes
  // first. CMS_BINARY hashes the content byte for byte, without line-end translation.
  const int flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
  CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, carried, data, flags);
  CMS_SignerInfo* signer = CMS_add1_signer(cms, request.Signer->Cert.get(),
                                           request.Signer->Key.get(), EVP_sha256(), flags);
  if (cms == nullptr || signer == nullptr) Fail("signing");
  // A signed attribute has to be in place before CMS_final, since the signature covers it. With
  // none given, OpenSSL adds the current time itself.
  if (request.SigningTime) {
    ASN1_TIME* stated = ASN1_TIME_set(nullptr, *request.SigningTime);
    CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_signingTime, stated->type, stated, -1);
    ASN1_TIME_free(stated);
  }
  if (CMS_final(cms, data, nullptr, flags) != 1) Fail("finishing the signature");
  BIO_free(data);
  sk_X509_free(carried);
  // Only possible after CMS_final, because the token is made over the finished signature value. It
  // is stored as an unsigned attribute, so adding it leaves that signature valid.
  if (request.TimestampAt) {
    const std::string token =
        TimestampToken(CMS_SignerInfo_get0_signature(signer), *request.TimestampAt);
    CMS_unsigned_add1_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE,
                                  token.data(), static_cast<int>(token.size()));
  }
  // Comes after the timestamp, so a token in the same request still covers the unaltered value.
  // The length stays the same and the structure still decodes.
  if (request.Corrupt) {
    ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(signer);
    value->data[value->length / 2] ^= 0x5A;
  }
  std::string der = DerOf(cms);
  CMS_ContentInfo_free(cms);
  // Leaves no OpenSSL errors queued on this thread for code that runs next to mistake for its own.
  ERR_clear_error();
  return der;
}

std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  ScopedFolder folder("package");
  const std::string path = folder.File("package.zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) Fail("creating the archive");
  // Drops the open archive when Fail throws part-way through the entries.
  struct TDiscard {
    zip_t* Archive;
    ~TDiscard() {
      if (Archive != nullptr) zip_discard(Archive);
    }
  } discard{archive};
  for (const auto& [name, bytes] : entries) {
    // The last argument 0 means libzip neither copies nor frees the bytes. They are read in
    // zip_close, so `entries` has to stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr) Fail("adding " + name);
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW) < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it is still
      // owned here.
      zip_source_free(source);
      Fail("adding " + name);
    }
  }
  // Disarmed before closing, because a successful zip_close frees the archive and the guard would
  // free it again. A failed close leaves it allocated, hence the explicit discard below.
  discard.Archive = nullptr;
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    Fail("writing the archive");
  }
  return ReadFile(path);
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  // The 32 digest bytes become 64 characters.
  return HexEncode(std::string_view(reinterpret_cast<const char*>(digest), length),
                   THexCase::Lower);
}

TPackageContent PackageWithFile(const std::string& path, const std::string& bytes,
                                const std::string& extraMeta) {
  TPackageContent content;
  // `extraMeta` lands in the section of this file, right after its digest, so it should be whole
  // lines with their own line ends. For the path "a.bin" the text starts "[a.bin]", then "SHA256="
  // and 64 hex digits.
  content.Manifest = "[" + path + "]\r\nSHA256=" + Sha256Hex(bytes) + "\r\n" + extraMeta;
  content.Files.emplace_back(path, bytes);
  return content;
}

}  // namespace halyard::testnet
