// The read-only system PKI over OpenSSL's default trust store.
#include "PKI/SystemPKI.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PKI/PKIX509Certificate.h"
#include "core/Exception.h"
#include "platform/FolderWalk.h"

namespace halyard {

namespace {

// A hashed-folder name: eight hexadecimal digits, a dot and a decimal number.
bool IsHashedName(const std::string& name) {
  // Ten characters is the shortest hashed name: eight digits, the dot and one decimal digit. The
  // length is tested first, so name[8] is within the string. "5ad8a5d6.0" passes, while
  // "5ad8a5d6.r0" fails at the "r", which is not a decimal digit.
  if (name.size() < 10 || name[8] != '.') return false;
  for (std::size_t index = 0; index < name.size(); ++index) {
    // Position 8 falls through both tests, since the dot was checked before the loop. The casts
    // keep a byte above 127 from reaching the ctype functions as a negative number, which would be
    // undefined behaviour.
    char c = name[index];
    if (index < 8 && !std::isxdigit(static_cast<unsigned char>(c))) return false;
    if (index > 8 && !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Every PEM certificate of the file, or the one DER certificate it holds.
void ReadCertificates(const std::filesystem::path& path, TSystemCertStorage& storage) {
  // Binary mode keeps DER bytes unaltered. A file that cannot be opened, or that holds no bytes,
  // leaves the storage as it was and raises nothing.
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return;
  // The BIO reads straight from the string's memory without copying it, so bytes must stay alive
  // and unchanged until BIO_free. The DER attempt further down reads the same buffer again.
  BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  if (!bio) return;
  bool any = false;
  // Each call continues where the last one stopped and returns a new X509 that the storage then
  // owns. A null result ends the loop; certificates stored before it stay.
  while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    storage.emplace_back(certificate);
    any = true;
  }
  BIO_free(bio);
  // DER is tried when the PEM loop found nothing, so a bundle is not parsed twice. d2i_X509 moves
  // the pointer it is given forward, which is why it gets the separate variable data, and its null
  // first argument makes it allocate a new certificate.
  if (!any) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (X509* certificate = d2i_X509(nullptr, &data, static_cast<long>(bytes.size())))
      storage.emplace_back(certificate);
  }
}

// A variable that is set but empty counts as unset and gives the fallback. The result is a string
// of its own, so later changes to the environment do not reach it. The fallback must not be null.
std::string Setting(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value && *value ? value : fallback;
}

}  // namespace

// X509_free gives up one reference, and the certificate goes away with the last one. An object
// that took a reference of its own can therefore outlive the TX509Owned it came from.
void TX509Free::operator()(X509* certificate) const {
  X509_free(certificate);
}

// Builds the list afresh on each call, with no cache, so a change in the trust store shows at the
// next call, at the price of reading and parsing the files again. The caller owns the certificates
// returned.
TSystemCertStorage TSystemPKI::SystemStorage() {
  TSystemCertStorage storage;
  // The certificate file goes directly into the result, without the duplicate check that the
  // folder's certificates go through below.
  ReadCertificates(Setting(X509_get_default_cert_file_env(), X509_get_default_cert_file()),
                   storage);
  // The error code is not read after the walk, so this method makes no difference between an empty
  // folder and one that could not be listed.
  std::error_code error;
  std::filesystem::path folder =
      Setting(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
  // Names are collected before a file is opened, so that they can be sorted first. The test looks
  // at the last path component, not at the folder's own name.
  std::vector<std::filesystem::path> names;
  for (const auto& entry : FolderEntries(folder, error))
    if (IsHashedName(entry.path().filename().string())) names.push_back(entry.path());
  // Sorting makes the result independent of the order in which the file system lists its entries.
  // It compares text, not numbers: of two names with the same hash, ".10" comes before ".2".
  std::sort(names.begin(), names.end());
  for (const auto& path : names) {
    // Each file is read into a list of its own, so that its certificates can be compared before
    // they join the result.
    TSystemCertStorage found;
    ReadCertificates(path, found);
    for (TX509Owned& certificate : found) {
      // X509_cmp returns 0 for equal certificates. The comparison runs over everything gathered so
      // far, including earlier folder entries: with A and B from the file and B and C in the
      // folder, the result is A, B, C.
      bool listed = std::any_of(storage.begin(), storage.end(), [&](const TX509Owned& other) {
        return X509_cmp(other.get(), certificate.get()) == 0;
      });
      // The move hands ownership to the result and leaves a null pointer in found, which is not
      // looked at again. Duplicates stay in found and are freed with it at the end of the pass.
      if (!listed) storage.push_back(std::move(certificate));
    }
  }
  return storage;
}

// Since the header declares this [[noreturn]], methods with a result can end in a call to it
// without a return statement. It has to throw on every path for that to hold.
void TSystemPKI::RaiseNotSupported() {
  throw ENotSupportedException(kPKINotSupported);
}

// Filters what SystemStorage returns, keeping its order. SystemStorage is virtual, so a derived
// class can supply other certificates and still use this filter.
TRef<IPKICertificates> TSystemPKI::GetCertificates(TCertificateType certType) {
  auto list = MakeRef<TPKIFreeCertificates>();
  // The temporary storage lives until the loop ends and then frees its references. The raw pointer
  // passed to each list entry is thus a borrowed one, and an entry needs a reference or copy of
  // its own to remain usable afterwards.
  for (const TX509Owned& certificate : SystemStorage())
    if (CertificateMatchesType(certificate.get(), certType))
      list->AddCertificate(MakeRef<TPKIX509Certificate>(certificate.get(), false));
  return list;
}

// For ktSecret the call succeeds and leaves the caller's list as it is, including entries already
// in it. Other key types raise.
void TSystemPKI::KeyList(TKeyType keyType, TStringList& /*list*/) {
  // The system store holds no personal certificates with keys here: nothing to add.
  if (keyType != TKeyType::ktSecret) RaiseNotSupported();
}

std::vector<std::uint8_t> TSystemPKI::ExportCertificate(
    const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

void TSystemPKI::ExportCertificate(const TRef<IPKICertificate>& /*certificate*/,
                                   const std::string& /*fileName*/) {
  RaiseNotSupported();
}

std::vector<std::uint8_t> TSystemPKI::ExportP12(const TRef<IPKICertificate>& /*certificate*/,
                                                const std::string& /*password*/) {
  RaiseNotSupported();
}

TRef<IPKISession> TSystemPKI::Session() {
  RaiseNotSupported();
}

void TSystemPKI::OpenKeyRing(const std::string& /*fileName*/, const std::string& /*password*/) {
  RaiseNotSupported();
}

TRef<IPKIStore> TSystemPKI::Store() {
  RaiseNotSupported();
}

TRef<IPKIModules> TSystemPKI::Modules() {
  RaiseNotSupported();
}

TRef<IPKITokens> TSystemPKI::Tokens() {
  RaiseNotSupported();
}

std::string TSystemPKI::DecryptMessage(const std::string& /*message*/, TStringList& /*attributes*/,
                                       TPKI_Options /*options*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::EncryptMessage(const std::string& /*message*/,
                                       const TRef<IPKICertificate>& /*recipient*/,
                                       const TRef<IPKICertificate>& /*signingCert*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::MimeEncode(const TRef<IPKIMimeMessage>& /*message*/) {
  RaiseNotSupported();
}

TRef<IPKIMimeMessage> TSystemPKI::NewMimeMessage() {
  RaiseNotSupported();
}

void TSystemPKI::CreateKeyRing(const std::string& /*fileName*/, const std::string& /*password*/) {
  RaiseNotSupported();
}

// The output is cleared before the raise because nothing after the raise would run. A caller that
// catches the exception finds null, not a certificate from an earlier search.
bool TSystemPKI::FindCertificate(const std::string& /*commonName*/, TCertificateType /*certType*/,
                                 TRef<IPKICertificate>& certificate) {
  certificate = nullptr;
  RaiseNotSupported();
}

TPKIBytes TSystemPKI::EncryptMessage(const TPKIBytes& /*message*/,
                                     const TRef<IPKICertificates>& /*recipients*/,
                                     const TRef<IPKICertificate>& /*signingCert*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::EncryptMessage(const std::string& /*message*/,
                                       const TRef<IPKICertificates>& /*recipients*/,
                                       const TRef<IPKICertificate>& /*signingCert*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::EncryptString(const std::string& /*input*/,
                                      const std::string& /*recipient*/,
                                      const std::string& /*signingKey*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::EncryptString(const std::string& /*input*/,
                                      const TStringList& /*recipients*/,
                                      const std::string& /*signingKey*/) {
  RaiseNotSupported();
}

void TSystemPKI::AddAvailableModules() {
  RaiseNotSupported();
}

void TSystemPKI::ChangeTokenPassword(int /*tokenIndex*/) {
  RaiseNotSupported();
}

void TSystemPKI::DecodeSignedString() {
  RaiseNotSupported();
}

// A caller that reuses its result variable finds it null after the exception, not holding an
// earlier message.
void TSystemPKI::MimeDecode(const std::string& /*message*/, TRef<IPKIMimeResult>& result) {
  result = nullptr;
  RaiseNotSupported();
}

std::string TSystemPKI::SignDetachedString(const std::string& /*message*/,
                                           const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

TPKIBytes TSystemPKI::SignDetached(const TPKIBytes& /*message*/,
                                   const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::SignMessage(const std::string& /*message*/,
                                    const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

TPKIBytes TSystemPKI::SignMessage(const TPKIBytes& /*message*/,
                                  const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

void TSystemPKI::SignatureCheck(const TPKIBytes& /*message*/, const TPKIBytes& /*signature*/,
                                TStringList& /*attributes*/) {
  RaiseNotSupported();
}

// Both outputs are reset first, so code that catches the exception cannot take the signer or time
// of an earlier check for this one's. No bool is returned, so "not supported" cannot be read as
// "signature wrong".
bool TSystemPKI::SignatureOK(const TPKIBytes& /*message*/, const TPKIBytes& /*signature*/,
                             TRef<IPKICertificate>& signer, double& signingTime) {
  signer = nullptr;
  signingTime = 0;
  RaiseNotSupported();
}

int TSystemPKI::PollTokens() {
  RaiseNotSupported();
}

void TSystemPKI::DeleteCertificate(const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

void TSystemPKI::ImportCertificateintoStore(const std::string& /*certificate*/,
                                            TPKI_KeyringSecurity_Options /*options*/) {
  RaiseNotSupported();
}

void TSystemPKI::ImportCRL(const TPKIBytes& /*crl*/) {
  RaiseNotSupported();
}

void TSystemPKI::ImportP12IntoStore(const TPKIBytes& /*derP12*/, const std::string& /*password*/,
                                    TPKI_KeyringSecurity_Options /*options*/) {
  RaiseNotSupported();
}

TRef<IPKIToken> TSystemPKI::TokenByName(const std::string& /*commonName*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::DefaultKeyName() {
  RaiseNotSupported();
}

void TSystemPKI::SetDefaultKeyName(const std::string& /*value*/) {
  RaiseNotSupported();
}

TRef<IPKICRLs> TSystemPKI::CRLs() {
  RaiseNotSupported();
}

bool TSystemPKI::FindCRL(const std::string& /*commonName*/) {
  RaiseNotSupported();
}

void TSystemPKI::InitializeKeyRing() {
  RaiseNotSupported();
}

TRef<IPKICertificateVerification> TSystemPKI::VerifyCertificate(
    const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

// Raises instead of returning false, which keeps an unsupported check apart from a certificate
// that failed one.
bool TSystemPKI::VerifyCertificateFast(const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

void TSystemPKI::DecryptOutLookMessage(const std::string& /*message*/,
                                       TRef<IPKIMimeResult>& result) {
  result = nullptr;
  RaiseNotSupported();
}

// The signer is reset before the raise, so that no name from an earlier decryption stays in the
// caller's variable.
std::string TSystemPKI::DecryptString(const std::string& /*input*/, TRef<IPKIName>& signer,
                                      bool /*requireSignature*/, TPKI_Options /*options*/) {
  signer = nullptr;
  RaiseNotSupported();
}

TPKIBytes TSystemPKI::DecryptString(const TPKIBytes& /*input*/, TRef<IPKIName>& signer,
                                    bool /*requireSignature*/, TPKI_Options /*options*/) {
  signer = nullptr;
  RaiseNotSupported();
}

TPKIBytes TSystemPKI::EncryptString(const TPKIBytes& /*input*/, const std::string& /*recipient*/,
                                    const std::string& /*signingKey*/) {
  RaiseNotSupported();
}

TPKIBytes TSystemPKI::EncryptString(const TPKIBytes& /*input*/, const TStringList& /*recipients*/,
                                    const std::string& /*signingKey*/) {
  RaiseNotSupported();
}

TPKIBytes TSystemPKI::EncryptMessage(const TPKIBytes& /*message*/,
                                     const TRef<IPKICertificate>& /*recipient*/,
                                     const TRef<IPKICertificate>& /*signingCert*/) {
  RaiseNotSupported();
}

std::string TSystemPKI::ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& /*certificate*/,
                                              const std::string& /*passPhrase*/) {
  RaiseNotSupported();
}

bool TSystemPKI::FindCertificates(const std::string& /*commonName*/, TCertificateType /*certType*/,
                                  const TRef<IPKICertificateList>& /*certificates*/) {
  RaiseNotSupported();
}

TRef<IebObservers> TSystemPKI::Observers() {
  RaiseNotSupported();
}

void TSystemPKI::SetObservers(const TRef<IebObservers>& /*value*/) {
  RaiseNotSupported();
}

void TSystemPKI::ImportCertificateintoStore(const TPKIBytes& /*der*/,
                                            TPKI_KeyringSecurity_Options /*options*/) {
  RaiseNotSupported();
}

// The pointer is neither stored nor freed, so the certificate remains the caller's to release
// after the exception.
void TSystemPKI::ImportCertificateintoStore(X509* /*certificate*/,
                                            TPKI_KeyringSecurity_Options /*options*/) {
  RaiseNotSupported();
}

void TSystemPKI::ImportFromPKI(const TRef<IPKI>& /*source*/) {
  RaiseNotSupported();
}

void TSystemPKI::BackupKeyRing(const std::string& /*backupFolder*/) {
  RaiseNotSupported();
}

// Raises instead of answering false, so code that probes several PKI implementations has to be
// ready for the exception here.
bool TSystemPKI::IsAvailable() {
  RaiseNotSupported();
}

TRef<IPKIToken> TSystemPKI::TokenBySerialNumber(const std::string& /*serialNumber*/) {
  RaiseNotSupported();
}

bool TSystemPKI::VerifyCertificateFastAndIgnoreExpiredCRLandCert(
    const TRef<IPKICertificate>& /*certificate*/) {
  RaiseNotSupported();
}

}  // namespace halyard
