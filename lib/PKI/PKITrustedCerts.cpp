/*
 * Feeds the key ring's callers a fixed table of CA certificates read from a folder, and picks out
 * of a CMS message the certificate that its signer info names. AddTrustedCertificates walks the
 * table in order, reads each row's file, measures the DER certificate at its start and hands the
 * bytes with the row's options to the add or the remove callback. A row whose file is missing,
 * writable by group or others, or not DER is logged and skipped, and the walk goes on. The folder
 * is a build-time default that can be overridden at run time; a mutex guards that setting.
 */
#include "PKI/PKITrustedCerts.h"

#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "PKI/PKIX509Certificate.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

#ifndef HALYARD_TRUSTED_CA_FOLDER
#define HALYARD_TRUSTED_CA_FOLDER "/usr/local/share/halyard/pki/trusted/"
#endif

namespace halyard {

namespace {

namespace fs = std::filesystem;

constexpr TPKI_KeyringSecurity_Options kRootCA =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA);
constexpr TPKI_KeyringSecurity_Options kRootCAAndExpired =
    kRootCA | PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);
// Pins the numeric values of the option sets (5 is 4 | 1), so renumbering the enumeration breaks
// the build instead of quietly changing what the table grants.
static_assert(kRootCAAndExpired == 5 && kRootCA == 1);

constexpr TTrustedCertAction kAdd = TTrustedCertAction::Add;
constexpr TTrustedCertAction kRemove = TTrustedCertAction::Remove;

// Rows are processed from top to bottom. A kRemove row needs its file just as a kAdd row does,
// since the file's bytes tell the callback which certificate to remove; if the file is absent, the
// row is skipped and nothing is removed. Rows with kRootCA alone do not carry the allowance for
// expired certificates.
constexpr std::array<TTrustedCertEntry, kTrustedCertCount> kTrustedCerts = {{
    {"network-root-ca-g2.der", "network root CA, generation 2", kAdd, kRootCAAndExpired},
    {"network-server-ca-g2.der", "network server CA, generation 2", kAdd, kRootCAAndExpired},
    {"network-admin-ca-g2.der", "network administrator CA, generation 2 (retired)", kRemove,
     kRootCAAndExpired},
    {"network-root-ca-g3.der", "network root CA, generation 3", kAdd, kRootCAAndExpired},
    {"network-admin-ca-2015.der", "network administrator CA 2015 (retired)", kRemove,
     kRootCAAndExpired},
    {"network-server-ca-g3.der", "network server CA, generation 3", kAdd, kRootCAAndExpired},
    {"medicare-root-ca-2006.der", "Medicare Australia root CA 2006", kAdd, kRootCAAndExpired},
    {"medicare-organisation-ca-2012.der", "Medicare Australia organisation CA 2012", kAdd, kRootCA},
    {"medicare-organisation-ca-2006.der", "Medicare Australia organisation CA 2006", kAdd, kRootCA},
    {"network-organisation-ca.der", "network organisation CA", kAdd, kRootCAAndExpired},
    {"network-client-ca-g3.der", "network client CA, generation 3", kAdd, kRootCAAndExpired},
    {"network-admin-ca-2018.der", "network administrator CA 2018", kAdd, kRootCAAndExpired},
    {"humanservices-root-ca-2016.der", "Medicare Australia root CA 2016 (Humanservices)", kAdd,
     kRootCAAndExpired},
    {"humanservices-organisation-ca-2016.der",
     "Medicare Australia organisation CA 2016 (Humanservices)", kAdd, kRootCAAndExpired},
    {"medicare-organisation-ca-2021.der", "Medicare Australia organisation CA 2021", kAdd,
     kRootCAAndExpired},
}};

std::mutex gFolderLock;

// A function-local static, built on first use, so it is ready even when called during static
// initialisation. Callers hold gFolderLock while they use the reference.
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

void LogSkipped(const char* message, const fs::path& path) {
  // Without a framework log the message is dropped; the row is skipped all the same.
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, message, path.string());
}

// True when the group or other write bit is set: mode 0664 gives true, 0644 gives false. ReadRow
// asks this of the folder as well as the file, because write access to a folder is enough to
// replace a file in it.
bool WritableByOthers(const fs::path& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error) return false;
  const fs::perms others = fs::perms::group_write | fs::perms::others_write;
  return (status.permissions() & others) != fs::perms::none;
}

// The bytes of the row's file, or false (logged) when the row is skipped.
bool ReadRow(const fs::path& folder, const TTrustedCertEntry& entry, std::string& bytes) {
  const fs::path path = folder / entry.FileName;
  std::error_code error;
  // The error_code form keeps a missing file or folder from raising; it simply yields false. A
  // directory bearing the row's name is refused here too.
  if (!fs::is_regular_file(path, error)) {
    LogSkipped(kTrustedCertMissing, path);
    return false;
  }
  // Whoever may write a trust anchor decides whom the program trusts.
  if (WritableByOthers(folder) || WritableByOthers(path)) {
    LogSkipped(kTrustedCertWritable, path);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    LogSkipped(kTrustedCertMissing, path);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// The length of the DER certificate at the start of `bytes`, or 0 when there is none.
std::size_t FirstCertificateLength(const std::string& bytes) {
  const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* next = start;
  // d2i_X509 moves `next` just past the certificate it parsed, so the difference from `start` is
  // the encoded length. A 1000-byte certificate followed by 20 other bytes gives 1000. The parsed
  // object served only for measuring and is freed at once.
  X509* certificate = d2i_X509(nullptr, &next, static_cast<long>(bytes.size()));
  if (certificate == nullptr) return 0;
  X509_free(certificate);
  return static_cast<std::size_t>(next - start);
}

// A CMS signer is named either by subject key identifier or by issuer and serial number. When a
// key identifier is given it decides alone, and a certificate without that extension does not
// match. Otherwise issuer and serial must both agree, as a serial is unique only within its
// issuer.
bool MatchesSigner(X509* certificate, const ASN1_OCTET_STRING* keyId, X509_NAME* issuer,
                   const ASN1_INTEGER* serial) {
  if (keyId != nullptr) {
    const ASN1_OCTET_STRING* subjectKeyId = X509_get0_subject_key_id(certificate);
    return subjectKeyId != nullptr && ASN1_OCTET_STRING_cmp(subjectKeyId, keyId) == 0;
  }
  return issuer != nullptr && serial != nullptr &&
         X509_NAME_cmp(X509_get_issuer_name(certificate), issuer) == 0 &&
         ASN1_INTEGER_cmp(X509_get0_serialNumber(certificate), serial) == 0;
}

}  // namespace

const std::array<TTrustedCertEntry, kTrustedCertCount>& TrustedCertificateTable() {
  return kTrustedCerts;
}

std::vector<std::string> TrustedCertificateFileNames() {
  std::vector<std::string> names;
  for (const TTrustedCertEntry& entry : kTrustedCerts) names.emplace_back(entry.FileName);
  return names;
}

// Returns a copy made under the lock, so the caller can use it while another thread changes the
// override.
std::string TrustedCertificatesFolder() {
  std::lock_guard<std::mutex> guard(gFolderLock);
  return FolderOverride().empty() ? std::string(HALYARD_TRUSTED_CA_FOLDER) : FolderOverride();
}

// An empty `folder` brings back the built-in default.
void SetTrustedCertificatesFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(gFolderLock);
  FolderOverride() = folder;
}

void AddTrustedCertificates(const TTrustedCertCallback& addCallback,
                            const TTrustedCertCallback& removeCallback) {
  // Read once, so a change of folder during the walk does not affect it.
  const fs::path folder = TrustedCertificatesFolder();
  for (const TTrustedCertEntry& entry : kTrustedCerts) {
    std::string bytes;
    if (!ReadRow(folder, entry, bytes)) continue;
    const std::size_t length = FirstCertificateLength(bytes);
    if (length == 0) {
      LogSkipped(kTrustedCertNotDER, folder / entry.FileName);
      continue;
    }
    // Points into this row's buffer, which is gone after the iteration; a callback that wants the
    // bytes later must copy them.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const TTrustedCertCallback& callback =
        entry.Action == TTrustedCertAction::Add ? addCallback : removeCallback;
    callback(data, length - 1, entry.Options);
  }
}

// Null when an argument is null, the signer cannot be read or no carried certificate matches. A
// match tells only which certificate the signer info names; neither signature nor chain is checked
// here.
TRef<TPKIX509Certificate> FindMessageCertificate(CMS_ContentInfo* verifier,
                                                 CMS_SignerInfo* signerId) {
  if (verifier == nullptr || signerId == nullptr) return nullptr;
  ASN1_OCTET_STRING* keyId = nullptr;
  X509_NAME* issuer = nullptr;
  ASN1_INTEGER* serial = nullptr;
  if (CMS_SignerInfo_get0_signer_id(signerId, &keyId, &issuer, &serial) != 1) return nullptr;
  // The stack is a new one holding a reference to each certificate, which the sk_X509_pop_free
  // below gives back. For a message carrying no certificates it may be null; sk_X509_num then
  // returns -1 and the loop does not run.
  STACK_OF(X509)* carried = CMS_get1_certs(verifier);
  TRef<TPKIX509Certificate> found;
  for (int index = 0; index < sk_X509_num(carried); ++index) {
    X509* certificate = sk_X509_value(carried, index);
    if (MatchesSigner(certificate, keyId, issuer, serial)) {
      found = MakeRef<TPKIX509Certificate>(certificate, false);
      break;
    }
  }
  sk_X509_pop_free(carried, X509_free);
  return found;
}

}  // namespace halyard
