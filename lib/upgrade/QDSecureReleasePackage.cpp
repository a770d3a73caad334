// Release-package verification on libzip and OpenSSL: the archive read through the caller's
// stream, CMS detached signatures over the manifest, the signer's chain validated now (or at the
// time a trusted RFC 3161 timestamp proves) with the CRLs of every certificate checked, and the
// package-signing key purpose required below the root.
#include "upgrade/QDSecureReleasePackage.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "store/IniFiles.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/UpgradeStatus.h"
#include "upgrade/ebRecursiveFileUtils.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"
#include "core/Exception.h"

namespace halyard {
namespace {

// ---------------------------------------------------------------------------------------------
// OpenSSL owners

template <typename T, void (*Free)(T*)>
struct TOsslFree {
  void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using TOsslPtr = std::unique_ptr<T, TOsslFree<T, Free>>;

using TBioPtr = TOsslPtr<BIO, BIO_free_all>;
using TCmsPtr = TOsslPtr<CMS_ContentInfo, CMS_ContentInfo_free>;
using TX509Ptr = TOsslPtr<X509, X509_free>;
using TStorePtr = TOsslPtr<X509_STORE, X509_STORE_free>;
using TStoreCtxPtr = TOsslPtr<X509_STORE_CTX, X509_STORE_CTX_free>;
using TPkcs7Ptr = TOsslPtr<PKCS7, PKCS7_free>;
using TTstInfoPtr = TOsslPtr<TS_TST_INFO, TS_TST_INFO_free>;
using TTsVerifyPtr = TOsslPtr<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;
using TObjectPtr = TOsslPtr<ASN1_OBJECT, ASN1_OBJECT_free>;

struct TCertStackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using TCertStack = std::unique_ptr<STACK_OF(X509), TCertStackFree>;
struct TCrlStackFree {
  void operator()(STACK_OF(X509_CRL) * stack) const { sk_X509_CRL_pop_free(stack, X509_CRL_free); }
};
using TCrlStack = std::unique_ptr<STACK_OF(X509_CRL), TCrlStackFree>;

TCertStack NewCertStack() {
  return TCertStack(sk_X509_new_null());
}

X509* CertificateFromDer(const std::string& der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
}

X509_CRL* CrlFromDer(const std::string& der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return d2i_X509_CRL(nullptr, &bytes, static_cast<long>(der.size()));
}

// ---------------------------------------------------------------------------------------------
// The archive, read through the caller's stream

// libzip reads the stream itself through this source, so a large package is never copied whole.
zip_int64_t StreamSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* stream = static_cast<TStream*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      stream->SetPosition(0);
      return 0;
    case ZIP_SOURCE_READ:
      return stream->Read(data, static_cast<std::int64_t>(length));
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = static_cast<zip_uint64_t>(stream->Size());
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
      zip_error_t error;
      zip_error_init(&error);
      const zip_int64_t offset =
          zip_source_seek_compute_offset(static_cast<zip_uint64_t>(stream->Position()),
                                         static_cast<zip_uint64_t>(stream->Size()), data, length,
                                         &error);
      zip_error_fini(&error);
      if (offset < 0) return -1;
      stream->SetPosition(offset);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return stream->Position();
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                            -1);
    default:
      return -1;
  }
}

class TPackageArchive {
 public:
  explicit TPackageArchive(TStream& stream) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(StreamSource, &stream, &error);
    if (source != nullptr) {
      FZip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
      if (FZip == nullptr) zip_source_free(source);
    }
    if (FZip == nullptr) {
      const std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw Exception(text);
    }
    zip_error_fini(&error);
  }
  ~TPackageArchive() { zip_discard(FZip); }
  TPackageArchive(const TPackageArchive&) = delete;
  TPackageArchive& operator=(const TPackageArchive&) = delete;

  zip_int64_t Count() const { return zip_get_num_entries(FZip, 0); }
  std::string Name(zip_int64_t index) const {
    const char* name = zip_get_name(FZip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    return name != nullptr ? name : "";
  }
  // The entry's index; raises the archive's "No such file" for a missing one.
  zip_int64_t Locate(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(FZip, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) throw Exception(zip_strerror(FZip) + std::string(": ") + name);
    return index;
  }

  // The whole entry, at most kMaxPackageEntryBytes; a larger recorded size, or bytes that differ
  // from it, fail as a payload of the wrong length.
  std::string ReadSmall(zip_int64_t index) const {
    std::string bytes;
    ReadEach(index, kMaxPackageEntryBytes,
             [&](const char* block, std::size_t count) { bytes.append(block, count); });
    return bytes;
  }

  // Calls `sink` with the entry's bytes block by block, checking them against the recorded size.
  void ReadEach(zip_int64_t index, std::uint64_t limit,
                const std::function<void(const char*, std::size_t)>& sink) const {
    const std::string name = Name(index);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
      throw Exception(zip_strerror(FZip));
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > limit) WrongLength(name);
    zip_file_t* file = zip_fopen_index(FZip, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) throw Exception(zip_strerror(FZip));
    std::vector<char> block(64 * 1024);
    std::uint64_t total = 0;
    for (;;) {
      const zip_int64_t count = zip_fread(file, block.data(), block.size());
      if (count < 0) {
        const std::string text = zip_file_strerror(file);
        zip_fclose(file);
        throw Exception(text);
      }
      if (count == 0) break;
      total += static_cast<std::uint64_t>(count);
      if (total > stat.size) break;
      sink(block.data(), static_cast<std::size_t>(count));
    }
    zip_fclose(file);
    if (total != stat.size) WrongLength(name);
  }

  [[noreturn]] static void WrongLength(const std::string& name) {
    throw Exception(FormatUpgradeText(kPayloadWrongLength, {name}));
  }

 private:
  zip_t* FZip = nullptr;
};

bool HasPrefixNoCase(const std::string& name, const char* prefix) {
  const std::size_t length = std::char_traits<char>::length(prefix);
  return name.size() >= length && SameText(name.substr(0, length), prefix);
}

// ---------------------------------------------------------------------------------------------
// Texts

std::string SubjectText(X509* certificate) {
  TBioPtr out(BIO_new(BIO_s_mem()));
  X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  const long length = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// ---------------------------------------------------------------------------------------------
// Signer validation

struct TSignerValidity {
  int Validity = cvInvalid;
  TSBCertificateValidityReasons Reasons = 0;
};

TSBCertificateValidityReasons ReasonsOfChainError(int error) {
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
    case X509_V_ERR_DIFFERENT_CRL_SCOPE:
    case X509_V_ERR_ERROR_IN_CRL_LAST_UPDATE_FIELD:
    case X509_V_ERR_ERROR_IN_CRL_NEXT_UPDATE_FIELD:
      return vrCRLNotVerified;
    default:
      return X509ErrorToReasons(error);
  }
}

bool ListsKeyPurpose(X509* certificate, const ASN1_OBJECT* purpose) {
  auto* usages = static_cast<EXTENDED_KEY_USAGE*>(
      X509_get_ext_d2i(certificate, NID_ext_key_usage, nullptr, nullptr));
  if (usages == nullptr) return false;
  bool found = false;
  for (int index = 0; index < sk_ASN1_OBJECT_num(usages) && !found; ++index)
    found = OBJ_cmp(sk_ASN1_OBJECT_value(usages, index), purpose) == 0;
  sk_ASN1_OBJECT_pop_free(usages, ASN1_OBJECT_free);
  return found;
}

bool SelfSigned(X509* certificate) {
  return (X509_get_extension_flags(certificate) & EXFLAG_SS) != 0;
}

// The revocation pass judges the chain by today's CRLs alone: the certificates' own dates were
// judged at the signing moment already.
int IgnoreCertificateDates(int ok, X509_STORE_CTX* context) {
  if (ok == 0) {
    const int error = X509_STORE_CTX_get_error(context);
    if (error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID) return 1;
  }
  return ok;
}

// One verification of the signer's chain to the trusted certificates: judged at `moment` (now
// when empty), or with `crls` checked for every certificate at the current time.
TSignerValidity VerifyChain(X509* certificate, const std::vector<X509*>& trusted,
                            STACK_OF(X509) * additional, STACK_OF(X509_CRL) * crls,
                            std::optional<std::time_t> moment,
                            const std::function<void(STACK_OF(X509) *)>& onChain) {
  TSignerValidity result;
  TStorePtr store(X509_STORE_new());
  TStoreCtxPtr context(X509_STORE_CTX_new());
  if (!store || !context) {
    result.Reasons = vrFailure;
    return result;
  }
  for (X509* anchor : trusted) X509_STORE_add_cert(store.get(), anchor);
  if (X509_STORE_CTX_init(context.get(), store.get(), certificate, additional) != 1) {
    result.Validity = cvStorageError;
    result.Reasons = vrFailure;
    return result;
  }
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  if (crls != nullptr) {
    X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    X509_STORE_CTX_set0_crls(context.get(), crls);
    X509_STORE_CTX_set_verify_cb(context.get(), IgnoreCertificateDates);
  } else if (moment) {
    X509_VERIFY_PARAM_set_time(param, *moment);
  }
  if (X509_verify_cert(context.get()) != 1) {
    const int error = X509_STORE_CTX_get_error(context.get());
    result.Validity = error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ? cvSelfSigned : cvInvalid;
    result.Reasons = ReasonsOfChainError(error);
    ERR_clear_error();
    return result;
  }
  if (onChain) onChain(X509_STORE_CTX_get0_chain(context.get()));
  result.Validity = cvOk;
  return result;
}

// The signer's chain judged at `moment` (now when empty), then every certificate of it checked
// against the CRLs as they stand now (a key revoked since is refused whatever the moment), then
// the key purpose of every certificate below the root.
TSignerValidity ValidatePackageSigner(X509* certificate, const std::vector<X509*>& trusted,
                                      STACK_OF(X509) * additional, STACK_OF(X509_CRL) * crls,
                                      std::optional<std::time_t> moment) {
  TObjectPtr purpose(OBJ_txt2obj(PackageSigningKeyPurpose().c_str(), 1));
  bool purposeMissing = false;
  TSignerValidity result =
      VerifyChain(certificate, trusted, additional, nullptr, moment, [&](STACK_OF(X509) * chain) {
        for (int index = 0; index < sk_X509_num(chain) && !purposeMissing; ++index) {
          X509* link = sk_X509_value(chain, index);
          if (!SelfSigned(link) && (!purpose || !ListsKeyPurpose(link, purpose.get())))
            purposeMissing = true;
        }
      });
  if (result.Validity != cvOk) return result;
  result = VerifyChain(certificate, trusted, additional, crls, std::nullopt, nullptr);
  if (result.Validity != cvOk) return result;
  if (purposeMissing) {
    result.Validity = cvChainUnvalidated;
    result.Reasons = vrCAUnauthorized;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Timestamps

std::optional<std::time_t> AsTime(const ASN1_TIME* time) {
  struct tm parts {};
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return std::nullopt;
  return timegm(&parts);
}

// The times that the signer's timestamp tokens prove: each token checked against the system CA
// bundle and the program's timestamp authorities at the time it states, over the signature value.
std::vector<std::time_t> VerifiedTimestamps(CMS_SignerInfo* signer) {
  std::vector<std::time_t> proven;
  const ASN1_OCTET_STRING* signature = CMS_SignerInfo_get0_signature(signer);
  if (signature == nullptr) return proven;
  std::vector<std::string> authorities;
  const TPackageTrustSources sources = PackageTrustSources();
  if (sources.TimestampAuthorities) authorities = sources.TimestampAuthorities();
  for (int at = CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, -1); at >= 0;
       at = CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, at)) {
    X509_ATTRIBUTE* attribute = CMS_unsigned_get_attr(signer, at);
    ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
    if (value == nullptr || value->type != V_ASN1_SEQUENCE) continue;
    const unsigned char* bytes = value->value.sequence->data;
    TPkcs7Ptr token(d2i_PKCS7(nullptr, &bytes, value->value.sequence->length));
    if (!token) continue;
    TTstInfoPtr info(PKCS7_to_TS_TST_INFO(token.get()));
    const std::optional<std::time_t> stated =
        info ? AsTime(TS_TST_INFO_get_time(info.get())) : std::nullopt;
    if (!stated) continue;

    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) continue;
    X509_STORE_set_default_paths(store);
    for (const std::string& der : authorities) {
      TX509Ptr certificate(CertificateFromDer(der));
      if (certificate) X509_STORE_add_cert(store, certificate.get());
    }
    X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(store), *stated);
    TTsVerifyPtr verify(TS_VERIFY_CTX_new());
    if (!verify) {
      X509_STORE_free(store);
      continue;
    }
    TS_VERIFY_CTX_set_store(verify.get(), store);  // the context owns the store from here
    TS_VERIFY_CTX_set_flags(verify.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE | TS_VFY_DATA);
    TS_VERIFY_CTX_set_data(verify.get(),
                           BIO_new_mem_buf(signature->data, signature->length));
    if (TS_RESP_verify_token(verify.get(), token.get()) == 1) proven.push_back(*stated);
    ERR_clear_error();
  }
  return proven;
}

// ---------------------------------------------------------------------------------------------
// One signature

[[noreturn]] void VerifierFailed() {
  unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) code = 1;
  char hex[32];
  std::snprintf(hex, sizeof hex, "%lx", code);
  std::string text = kVerifySignatureFailed;
  text.replace(text.find("%x"), 2, hex);
  throw Exception(text);
}

void VerifyManifestSignature(const std::vector<X509*>& trusted, const std::string& signature,
                             const std::string& manifest, STACK_OF(X509_CRL) * packageCrls,
                             bool checkTimestamp) {
  TBioPtr signatureBio(BIO_new_mem_buf(signature.data(), static_cast<int>(signature.size())));
  TCmsPtr cms(d2i_CMS_bio(signatureBio.get(), nullptr));
  if (!cms) VerifierFailed();
  TBioPtr content(BIO_new_mem_buf(manifest.data(), static_cast<int>(manifest.size())));
  // The chain is judged below, against the package root alone.
  if (CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                 CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
    VerifierFailed();

  TCertStack carried(CMS_get1_certs(cms.get()));
  if (!carried) carried = NewCertStack();
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  std::string failure;
  bool accepted = false;
  std::vector<std::time_t> timestamps;
  for (int index = 0; index < sk_CMS_SignerInfo_num(signers) && !accepted; ++index) {
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, index);
    X509* certificate = nullptr;
    for (int at = 0; at < sk_X509_num(carried.get()) && certificate == nullptr; ++at)
      if (CMS_SignerInfo_cert_cmp(signer, sk_X509_value(carried.get(), at)) == 0)
        certificate = sk_X509_value(carried.get(), at);
    if (certificate == nullptr || SelfSigned(certificate) ||
        (X509_get_extension_flags(certificate) & EXFLAG_CA) != 0)
      continue;
    // A signing time the signer wrote proves nothing: only a verified timestamp may move the
    // moment the chain is judged at, so an expired or compromised key cannot back-date.
    timestamps = VerifiedTimestamps(signer);
    std::optional<std::time_t> moment;
    if (!timestamps.empty()) moment = timestamps.front();
    TCrlStack crls(sk_X509_CRL_new_null());
    for (int at = 0; packageCrls && at < sk_X509_CRL_num(packageCrls); ++at) {
      X509_CRL* crl = sk_X509_CRL_value(packageCrls, at);
      if (X509_CRL_up_ref(crl) == 1) sk_X509_CRL_push(crls.get(), crl);
    }
    const TSignerValidity validity =
        ValidatePackageSigner(certificate, trusted, carried.get(), crls.get(), moment);
    if (validity.Validity == cvOk) {
      accepted = true;
    } else {
      failure = SubjectText(certificate) + " - " + ValidityReasonsToText(validity.Reasons);
    }
  }
  if (!accepted) {
    if (failure.empty()) throw Exception(kNoValidSigner);
    throw Exception(FormatUpgradeText(kNoValidSignerWith, {failure}));
  }
  if (checkTimestamp && timestamps.empty()) throw Exception(kNoValidTimestamp);
}

// ---------------------------------------------------------------------------------------------
// The manifest's file digests

class TSHA256 {
 public:
  TSHA256() : FContext(EVP_MD_CTX_new()) {
    if (!FContext || EVP_DigestInit_ex(FContext.get(), EVP_sha256(), nullptr) != 1)
      throw Exception("Digest could not be started");
  }
  void Update(const char* data, std::size_t count) {
    EVP_DigestUpdate(FContext.get(), data, count);
  }
  std::string Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(FContext.get(), digest, &length);
    return std::string(reinterpret_cast<const char*>(digest), length);
  }

 private:
  TOsslPtr<EVP_MD_CTX, EVP_MD_CTX_free> FContext;
};

void VerifyManifest(const std::string& manifest, const TPackageFileProvider& provider,
                    const TPackageArchive& archive) {
  TMemIniFile ini;
  TStringList lines;
  lines.SetText(manifest);
  ini.SetStrings(lines);
  TStringList sections;
  ini.ReadSections(sections);
  for (int index = 0; index < sections.Count(); ++index) {
    const std::string section = sections[index];
    const std::string fileName = section.substr(0, section.find('|'));
    const std::string written = ini.ReadString(section, "SHA256", "");
    std::string expected;
    if (!HexDecode(written, expected)) throw Exception(FormatUpgradeText(kErrorDecodingHash, {"SHA256"}));
    // A section names a file below "FILES\"; one that could climb out of it is no file of the
    // package.
    if (!IsPathInsideItsFolder(fileName)) {
      // Refused as a mismatch of that file, with nothing read.
      throw Exception(FormatUpgradeText(kHashMismatch, {"SHA256", fileName, written, ""}));
    }
    TSHA256 digest;
    if (provider) {
      std::unique_ptr<TStream> content = provider(fileName);
      if (!content) throw Exception("No such file: " + fileName);
      std::vector<char> block(64 * 1024);
      for (;;) {
        const std::int64_t got = content->Read(block.data(), static_cast<std::int64_t>(block.size()));
        if (got <= 0) break;
        digest.Update(block.data(), static_cast<std::size_t>(got));
      }
    } else {
      archive.ReadEach(archive.Locate("FILES\\" + fileName), UINT64_MAX,
                       [&](const char* data, std::size_t count) { digest.Update(data, count); });
    }
    const std::string actual = digest.Final();
    if (actual != expected)
      throw Exception(FormatUpgradeText(kHashMismatch, {"SHA256", fileName, written, HexEncode(actual)}));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string ValidityReasonsToText(TSBCertificateValidityReasons reasons) {
  static constexpr const char* kTexts[] = {
      "bad data, ",         "revoked, ",          "not yet valid, ", "expired, ",
      "invalid signature, ", "unknown CA, ",      "CA unauthorized, ", "CRL not verified, ",
      "OCSP not verified, ", "identity mismatch, ", "no key usage, ",  "blocked, ",
      "failure, ",          "chain loop, "};
  std::string text;
  for (std::size_t bit = 0; bit < std::size(kTexts); ++bit)
    if ((reasons & (1u << bit)) != 0) text += kTexts[bit];
  if (text.empty()) return "NIL";
  text.resize(text.size() - 2);
  return text;
}

void VerifyPackage(TStream& stream, IwltCertStorage& trusted, const TPackageFileProvider& provider,
                   bool checkFiles, TStream* metaOut, const TPackageVerifyError& onError,
                   bool checkTimestamp) {
  TPackageArchive archive(stream);
  const zip_int64_t entries = archive.Count();
  if (entries > kMaxPackageEntries)
    throw Exception(
        Format(kPackageTooManyEntries, {static_cast<std::int64_t>(entries), kMaxPackageEntries}));
  for (zip_int64_t index = 0; index < entries; ++index) {
    const std::string name = archive.Name(index);
    const auto levels = static_cast<std::int32_t>(
        std::count_if(name.begin(), name.end(), [](char c) { return c == '\\' || c == '/'; }));
    if (levels > kMaxPackageFolderLevels)
      throw Exception(
          Format(kPackageTooDeep, {name.substr(0, 200), levels, kMaxPackageFolderLevels}));
  }
  const std::string manifest = archive.ReadSmall(archive.Locate("META"));

  std::vector<X509*> anchors;
  TX509Store& anchorStore = trusted.asSBBCertStorage();
  for (int index = 0; index < anchorStore.Count(); ++index)
    if (TX509Cert* certificate = anchorStore.Certificates(index))
      if (certificate->Handle() != nullptr) anchors.push_back(certificate->Handle());

  // The CRLs the package carries, then the program's own.
  TCrlStack crls(sk_X509_CRL_new_null());
  int crlEntries = 0;
  for (zip_int64_t index = 0; index < archive.Count(); ++index) {
    if (!HasPrefixNoCase(archive.Name(index), "CRL\\") || ++crlEntries > kMaxPackageSignatures)
      continue;
    std::string der;
    try {
      der = archive.ReadSmall(index);
    } catch (const Exception&) {
      continue;  // a CRL that cannot be read leaves its certificates unverified
    }
    if (X509_CRL* crl = CrlFromDer(der)) sk_X509_CRL_push(crls.get(), crl);
  }
  const TPackageTrustSources sources = PackageTrustSources();
  if (sources.RevocationLists)
    for (const std::string& der : sources.RevocationLists())
      if (X509_CRL* crl = CrlFromDer(der)) sk_X509_CRL_push(crls.get(), crl);
  ERR_clear_error();

  int verified = 0;
  int signatureEntries = 0;
  for (zip_int64_t index = 0; index < archive.Count(); ++index) {
    const std::string name = archive.Name(index);
    if (!HasPrefixNoCase(name, "SIG\\")) continue;
    try {
      if (++signatureEntries > kMaxPackageSignatures)
        throw Exception("More than " + std::to_string(kMaxPackageSignatures) +
                        " signatures in secure package");
      VerifyManifestSignature(anchors, archive.ReadSmall(index), manifest, crls.get(),
                              checkTimestamp);
      ++verified;
    } catch (const Exception& error) {
      if (onError) {
        try {
          onError(FormatUpgradeText(kUnableToVerifySignature, {name}), error);
        } catch (...) {
          PassOnOutOfMemory();
          // The caller's report may fail; the verification goes on.
        }
      }
    }
    ERR_clear_error();
  }
  if (verified == 0) throw Exception(kNoSignaturesVerified);

  if (metaOut != nullptr) {
    metaOut->SetSize(0);
    metaOut->Write(manifest.data(), static_cast<std::int64_t>(manifest.size()));
    metaOut->SetPosition(0);
  }
  if (checkFiles) VerifyManifest(manifest, provider, archive);
}

void VerifyPackage(TStream& stream, IwltCertStorage& trusted, bool checkFiles, TStream* metaOut,
                   const TPackageVerifyError& onError, bool checkTimestamp) {
  VerifyPackage(stream, trusted, TPackageFileProvider(), checkFiles, metaOut, onError,
                checkTimestamp);
}

}  // namespace halyard
