// The PKI service over the key ring: files, imports, look-ups, lists and exports.
#include "PKI/PKIService.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "PKI/PKCS11Readers.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKITokens.h"
#include "PKI/PKITrustedCerts.h"
#include "PKI/PKIX509Certificate.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebObserverPattern.h"
#include "platform/AtomicFile.h"
#include "platform/StoreFile.h"
#include "util/ebString.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

// Keeps certificates and private keys in an in-memory index that is stored as a password-protected
// PKCS#12 file, with the CRLs in a PEM file beside it. Imports decode their input and meet in
// AddCertificateToKeyRing, which validates a new certificate, indexes it, saves the ring, writes
// the audit entry and notifies the observers. Look-ups and lists walk the same index and wrap what
// matches in new interface objects. Card certificates join that index through a sink, once the
// token list has been built on first use. Callers are expected to hold the PKI lock around these
// calls.
constexpr unsigned kPKIFileMode = 0600;
constexpr const char* kAuditTitle = "PKI Keyring";
constexpr const char* kP12WithoutMac = "P12 key imported without an integrity check (MAC)";

[[noreturn]] void RaisePKI(std::int32_t code, const std::string& message) {
  throw EPKIException::CreateForPKI(code, message);
}

const char* BoolText(bool value) {
  return value ? "TRUE" : "FALSE";
}

// Writes two digits for each byte, high half first, so the bytes 0A F3 give "0AF3" with the
// leading zero kept.
std::string HexUpper(const unsigned char* bytes, std::size_t length) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// OpenSSL holds the magnitude of the number without DER's leading zero byte, so the serial number
// 255 reads "FF" and not "00FF".
std::string SerialHex(X509* certificate) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  return HexUpper(ASN1_STRING_get0_data(serial), static_cast<std::size_t>(ASN1_STRING_length(serial)));
}

std::string SubjectKeyIdHex(X509* certificate) {
  const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(certificate);
  // The subject key identifier is an optional extension; a certificate without it gives an empty
  // text.
  if (!id) return {};
  return HexUpper(ASN1_STRING_get0_data(id), static_cast<std::size_t>(ASN1_STRING_length(id)));
}

std::string LocalTimeText(TDateTime utc) {
  return DateTimeToStr(UTCToLocalTime(utc));
}

bool StillValid(X509* certificate) {
  // The comparison gives a positive value for a time still to come, a negative one for a time
  // reached, and 0 when the time cannot be read. An unreadable end date therefore counts as no
  // longer valid.
  return X509_cmp_current_time(X509_get0_notAfter(certificate)) > 0;
}

// The encoding covers the algorithm and its parameters as well as the key, so equal bytes mean the
// same public key. AddCertificateToKeyRing uses this to pair a private key with certificates
// issued for the same key.
std::string PublicKeyBytes(X509* certificate) {
  unsigned char* der = nullptr;
  int length = i2d_PUBKEY(X509_get0_pubkey(certificate), &der);
  if (length <= 0) return {};
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  // OpenSSL allocated the buffer because it was handed a null pointer, so it has to be released
  // here once copied.
  OPENSSL_free(der);
  return bytes;
}

std::string LastOpenSSLError(const char* fallback) {
  unsigned long error = ERR_peek_last_error();
  const char* reason = error ? ERR_reason_error_string(error) : nullptr;
  // Emptying the queue keeps this failure's reason from being reported for a later one. The reason
  // text is a static string of OpenSSL and outlives the clearing.
  ERR_clear_error();
  return reason ? reason : fallback;
}

struct TX509Release {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using TX509Held = std::unique_ptr<X509, TX509Release>;

// A certificate from DER or PEM bytes; null when they do not load, with OpenSSL's reason in
// `error` when asked.
TX509Held LoadCertificate(std::string_view bytes, bool pem, std::string* error = nullptr) {
  TPKILibraryScope scope;
  TX509Held loaded;
  // The lengths are passed on as int and long, so anything above 2147483647 bytes is refused
  // before the casts. Empty input is refused as well, and both cases end as a null result.
  if (!bytes.empty() && bytes.size() <= 0x7FFFFFFF) {
    if (pem) {
      std::unique_ptr<BIO, decltype(&BIO_free)> bio(
          BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())), &BIO_free);
      // A non-null last argument is taken by OpenSSL's default callback as the pass phrase, which
      // keeps it from prompting on the terminal.
      if (bio) loaded.reset(PEM_read_bio_X509(bio.get(), nullptr, nullptr, const_cast<char*>("")));
    } else {
      // The decoder moves the pointer it is given, so it works on a local copy.
      const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
      loaded.reset(d2i_X509(nullptr, &cursor, static_cast<long>(bytes.size())));
    }
  }
  if (!loaded && error) *error = LastOpenSSLError("no certificate data");
  return loaded;
}

// The same, raising code 4 "Unable to load certificate(<reason>)" when they do not load.
TX509Held LoadCertificateOrRaise(std::string_view bytes, bool pem) {
  std::string error;
  TX509Held loaded = LoadCertificate(bytes, pem, &error);
  if (!loaded) RaisePKI(kPKICodeUnableToLoad, Format("Unable to load certificate(%s)", {error}));
  return loaded;
}

std::string ReadWholeFile(const std::string& fileName, bool& ok) {
  std::ifstream file(fileName, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set without end of file and reports false. An
  // empty file that opens reports true, which lets the caller tell the two apart.
  ok = static_cast<bool>(file) || file.eof();
  return bytes;
}

// The texts of one file's save steps.
struct TSaveTexts {
  const char* WriteFailed;   // code 100
  const char* BackupFailed;  // code -1
  const char* RenameFailed;  // code -1
};

// Copies the present file (when there is one) to `backupName`, then replaces the file with
// `bytes` in one atomic rename. Every file is written with mode 0600.
void ReplaceWithBackup(const std::string& fileName, const std::string& backupName,
                       const std::string& bytes, const TSaveTexts& texts) {
  std::error_code error;
  // Reached when no key ring has been created or opened; nothing on disk has been touched yet.
  if (fileName.empty()) RaisePKI(kPKICodeFileHandling, texts.RenameFailed);
  if (std::filesystem::exists(fileName, error)) {
    bool read = false;
    std::string previous = ReadWholeFile(fileName, read);
    // Stopping here keeps the present file from being replaced when its content could not be
    // copied first.
    if (!read) RaisePKI(kPKICodeFileHandling, texts.BackupFailed);
    try {
      WriteFileAtomically(backupName, previous, kPKIFileMode);
    } catch (const Exception& e) {
      // The writer's message names the backup file and the system's reason.
      RaisePKI(kPKICodeFileHandling, std::string(texts.BackupFailed) + ": " + e.Message());
    }
  }
  // Declared outside the try block because writing and committing report different texts and
  // codes: a failed write gives code 100, a failed rename code -1.
  std::unique_ptr<TAtomicFileWriter> writer;
  try {
    writer = std::make_unique<TAtomicFileWriter>(fileName, kPKIFileMode);
    if (writer->Write(bytes.data(), static_cast<std::int64_t>(bytes.size())) !=
        static_cast<std::int64_t>(bytes.size()))
      RaisePKI(kPKICodeNotEnciphered, texts.WriteFailed);
  } catch (const EPKIException&) {
    // The short write above already raised its final code and text, so it passes through
    // unchanged.
    throw;
  } catch (const Exception&) {
    RaisePKI(kPKICodeNotEnciphered, texts.WriteFailed);
  }
  try {
    writer->Commit();
  } catch (const Exception&) {
    RaisePKI(kPKICodeFileHandling, texts.RenameFailed);
  }
}

std::string BaseName(const std::string& fileName) {
  // Drops the last extension only: "/a/ring.p12" becomes "/a/ring", and the key ring's backup is
  // then "/a/ring.BAK".
  return std::filesystem::path(fileName).replace_extension().string();
}

class TPKIKeyRingStore : public TebInterfacedObject, public virtual IPKIStore {
 public:
  explicit TPKIKeyRingStore(std::string fileName) : FFileName(std::move(fileName)) {}
  void* PsiObject() override { return nullptr; }
  std::string Filename() override { return FFileName; }
  void ValueList(TStringList& list) override { list.Add("File Name=" + FFileName); }

 private:
  std::string FFileName;
};

// Stands for a list with nothing in it: the count is 0, so every index raises.
class TPKIEmptyModules : public TebInterfacedObject, public virtual IPKIModules {
 public:
  TRef<IPKIModule> GetModule(int index) override {
    throw EListError(Format("List index out of bounds (%d)", {index}));
  }
  int Count() override { return 0; }
};


}  // namespace

// Builds the one-line text that the audit entries carry. The usage part reads "Encrypting",
// "Signing", "Encrypting, Signing" or nothing, depending on which of the two types the certificate
// matches.
std::string PKICertificateSummary(X509* certificate, bool hasPrivateKey) {
  TPKIX509Certificate cert(certificate, hasPrivateKey);
  std::string usage;
  if (CertificateMatchesType(certificate, TCertificateType::ctEncryption)) usage = "Encrypting";
  if (CertificateMatchesType(certificate, TCertificateType::ctSigning))
    usage += usage.empty() ? "Signing" : ", Signing";
  return Format(
      "Certificate = {CN = \"%s\", Serial = \"%s\", SKID = \"%s\", Validity = {%s to %s} (local "
      "time), Usage = {%s}, CA = %s, Private key = %s, Self signed = %s}, Issuer = {CN = \"%s\"}",
      {CertificateCommonName(certificate), SerialHex(certificate), SubjectKeyIdHex(certificate),
       LocalTimeText(cert.NotBefore()), LocalTimeText(cert.NotAfter()), usage,
       BoolText(CertificateMatchesType(certificate, TCertificateType::ctCA)),
       BoolText(hasPrivateKey),
       BoolText(CertificateMatchesType(certificate, TCertificateType::ctSelfSigned)),
       NameCommonName(X509_get_issuer_name(certificate))});
}

// The key-ring index as the place the tokens put their accepted card certificates.
class TKeyIndexTokenSink final : public IPKITokenCertificateSink {
 public:
  // Holds a reference to the service's own index object. The index must therefore stay the same
  // object for as long as the sink lives, and only its content may be exchanged.
  explicit TKeyIndexTokenSink(TIndexedCertStorage& index) : FIndex(index) {}
  void AddReference(X509* certificate) override { FIndex.AddReference(certificate); }
  void RemoveReference(X509* certificate) override { FIndex.RemoveReference(certificate); }

 private:
  TIndexedCertStorage& FIndex;
};

TPKIService::TPKIService() : FObservers(MakeRef<TebObservers>()) {}

TPKIService::~TPKIService() = default;

// Checks only in builds with assertions, and only once FShared is set; elsewhere it does nothing.
// It does not take the lock, so that remains the caller's duty.
void TPKIService::RequirePKILock() const {
#ifndef NDEBUG
  // A caller without the lock races with imports that rebuild the key index.
  HALYARD_ASSERT(!FShared.load(std::memory_order_relaxed) || PKILockHeldByThisThread(),
                 "The PKI is called without the PKI lock");
#endif
}

std::string TPKIService::DefaultKeyName() {
  RequirePKILock();
  return FDefaultKeyName;
}

void TPKIService::SetDefaultKeyName(const std::string& value) {
  RequirePKILock();
  FDefaultKeyName = value;
}

TRef<IebObservers> TPKIService::Observers() {
  RequirePKILock();
  return FObservers;
}

void TPKIService::SetObservers(const TRef<IebObservers>& value) {
  RequirePKILock();
  FObservers = value;
}

TRef<IPKIStore> TPKIService::Store() {
  RequirePKILock();
  return FStore;
}

void TPKIService::Audit(const std::string& action, const std::string& value) const {
  // The log is optional; without one nothing is recorded and the operation goes on.
  if (!FLog) return;
  try {
    FLog->SendString(1, Format("%s %s", {kAuditTitle, action}), value);
  } catch (const Exception&) {
    // the audit never raises into the caller
  }
}

void TPKIService::Notify() {
  if (FObservers) FObservers->Notify();
}

// ---------------------------------------------------------------------------------------------
// Files

void TPKIService::SaveKeyRingFile() {
  // Only the primary storage is written. The whole file is built in memory first, so a failed
  // encoding raises before the file on disk or its backup is touched.
  std::string bytes = WritePKCS12(FKeyIndex.PrimaryStorage(), FPassword, TPKCS12Protection::Current);
  if (bytes.empty()) RaisePKI(kPKICodeNotEnciphered, "Failed to save to Store");
  ReplaceWithBackup(FKeyStoreName, FKeyStoreName.empty() ? "" : BaseName(FKeyStoreName) + ".BAK",
                    bytes,
                    {"Failed to save to Store", "Failed to rename old keyring to backup keyring",
                     "Failed to rename temp keyring to new keyring"});
}

void TPKIService::SaveCRLFile() {
  // The file object from OpenKeyRing decides whether the present file may be written over, and a
  // refusal ends the save. After CreateKeyRing there is no such object and the check is skipped.
  if (FCRLsFile && !FCRLsFile->BeforeSave())
    RaisePKI(kPKICodeFileHandling,
             "Failed to save PEM CRL to file: " + FCRLsName + " cannot be read or set aside");
  std::string text;
  // All CRLs are encoded before the file is replaced, so one that fails leaves the old file in
  // place. With no CRLs an empty file is written.
  for (const TX509CRLRef& crl : FCRLs) {
    std::string pem = CRLToPEM(crl.get());
    if (pem.empty()) RaisePKI(kPKICodeNotEnciphered, "Failed to save PEM CRL to buffer");
    text += pem;
  }
  // The suffix is added to the full name here, so "/a/ring.pem_crls" is backed up as
  // "/a/ring.pem_crls.BAK" and does not collide with the key ring's "/a/ring.BAK".
  ReplaceWithBackup(FCRLsName, FCRLsName + ".BAK", text,
                    {"Failed to save PEM CRL to file", "Failed to rename old CRLs to backup CRLs",
                     "Failed to rename temp CRLs to new CRLs"});
}

void TPKIService::CreateKeyRing(const std::string& fileName, const std::string& password) {
  RequirePKILock();
  std::error_code error;
  // An existing file is never replaced by a new empty ring.
  if (std::filesystem::exists(fileName, error))
    RaisePKI(kPKICodeFileHandling, "store already exists.");
  // The absolute path keeps later saves on the same file even when the working directory changes;
  // "/a/b/../ring.p12" becomes "/a/ring.p12".
  std::string path = std::filesystem::absolute(fileName, error).lexically_normal().string();
  FKeyStoreName = path;
  FCRLsName = std::filesystem::path(path).replace_extension(".pem_crls").string();
  // The object belongs to the CRL file of the ring opened before, and its state must not decide
  // about the new file.
  FCRLsFile.reset();
  FPassword = password;
  FKeyIndex.Clear();
  FCRLs.clear();
  SaveKeyRingFile();
  SaveCRLFile();
  Audit("Create Key Ring", "");
  Notify();
}

void TPKIService::OpenKeyRing(const std::string& fileName, const std::string& password) {
  RequirePKILock();
  // The file is read into a new storage: a failure leaves the open key ring, its password and
  // its files as they were.
  std::vector<std::uint8_t> bytes = LoadFileToBytes(fileName);
  std::vector<TKeyRingCertRef> loaded;
  bool withMac = false;
  switch (ReadPKCS12(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     password, loaded, &withMac)) {
    case TPKCS12ReadResult::Ok:
      // The key ring is always written with its integrity check: a ring without one opens with
      // any password and may have been put in its place.
      if (!withMac) RaisePKI(kPKICodeBadStore, "Bad Store");
      break;
    case TPKCS12ReadResult::BadPassword:
      // RaisePKI does not return, so neither of these cases runs on into the next.
      RaisePKI(kPKICodeBadStorePassword, "Bad Store Password");
    case TPKCS12ReadResult::NotPKCS12:
      RaisePKI(kPKICodeBadStore, "Bad Store");
  }
  std::error_code error;
  std::string path = std::filesystem::absolute(fileName, error).lexically_normal().string();
  std::string crlsName = std::filesystem::path(path).replace_extension(".pem_crls").string();
  // A CRL file that cannot be read is never written over, and one whose reading left something
  // out is set aside before the next save writes over it.
  auto crlsFile = std::make_unique<TStoreFile>(crlsName, "TPKIService.OpenKeyRing");
  std::string leftOut;
  std::vector<TX509CRLRef> crls = ReadCRLFileText(crlsFile->Read(), &leftOut);
  if (!leftOut.empty()) crlsFile->LeftOut(leftOut);
  // The new index is filled completely and then rebuilt once, away from the one in use.
  TIndexedCertStorage fresh;
  for (TKeyRingCertRef& cert : loaded) fresh.AddToPrimaryStorage(std::move(cert));
  fresh.Rebuild();
  // The references held by the current index are taken over before the swap; afterwards FKeyIndex
  // would already be the new index and the old one the temporary. Without this step, card
  // certificates indexed earlier would be missing after a ring is opened.
  fresh.AdoptReferences(FKeyIndex);
  // The content is swapped and the index object stays in place, because the token sink holds a
  // reference to it. From here on the new ring replaces the old one.
  FKeyIndex.Swap(fresh);
  FCRLs.swap(crls);
  FKeyStoreName = path;
  FStore = MakeRef<TPKIKeyRingStore>(path);
  FCRLsName = crlsName;
  FCRLsFile = std::move(crlsFile);
  FPassword = password;
  Notify();
}

void TPKIService::BackupKeyRing(const std::string& backupFolder) {
  RequirePKILock();
  std::string folder = backupFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // The full file name is kept here, so "ring.p12" is copied to "ring.p12.BAK" in the folder. An
  // empty folder gives a name relative to the working directory.
  std::string target =
      folder + std::filesystem::path(FKeyStoreName).filename().string() + ".BAK";
  std::string bytes = WritePKCS12(FKeyIndex.PrimaryStorage(), FPassword, TPKCS12Protection::Current);
  try {
    // Raised inside the try block, so a failed encoding and a failed write both reach the caller
    // with the same code and text.
    if (bytes.empty()) RaisePKI(kPKICodeNotEnciphered, "Failed to save to Backup Folder");
    WriteFileAtomically(target, bytes, kPKIFileMode);
  } catch (const Exception&) {
    RaisePKI(kPKICodeNotEnciphered, "Failed to save to Backup Folder");
  }
  Audit("Backup Keyring", "");
}

void TPKIService::InitializeKeyRing() {
  RequirePKILock();
  if (FInitialized) return;
  // Set before the work starts, so a call after a failed attempt returns at once and does not
  // repeat the imports.
  FInitialized = true;
  // The CAs the program trusts out of the box join the key ring; retired ones leave it.
  const auto bytes = [](const std::uint8_t* data, std::size_t lastByteIndex) {
    // The second argument is the index of the last byte and not the length: 9 stands for ten
    // bytes, hence the + 1.
    return TPKIBytes(data, data + lastByteIndex + 1);
  };
  AddTrustedCertificates(
      [&](const std::uint8_t* data, std::size_t last, TPKI_KeyringSecurity_Options options) {
        ImportTrustedCertificate(bytes(data, last), options);
      },
      [&](const std::uint8_t* data, std::size_t last, TPKI_KeyringSecurity_Options) {
        RetireTrustedCertificate(bytes(data, last));
      });
  Notify();
}

// ---------------------------------------------------------------------------------------------
// Imports

bool TPKIService::AddCertificateToKeyRing(X509* certificate, EVP_PKEY* key,
                                          TPKI_KeyringSecurity_Options options) {
  // The return value tells only whether a new certificate was added. A duplicate gives false even
  // when its missing private key was filled in and the ring saved.
  int index = FKeyIndex.IndexOf(certificate);
  if (index < 0) {
    std::string publicKey = PublicKeyBytes(certificate);
    EVP_PKEY* addKey = key;
    if (key) {
      // A key that arrives with a new certificate is also given to every stored certificate that
      // has the same public key and no private key yet, such as one that was renewed without
      // changing the key pair.
      for (const TKeyRingCertRef& stored : FKeyIndex.PrimaryStorage()) {
        if (stored->HasPrivateKey() || PublicKeyBytes(stored->Certificate()) != publicKey) continue;
        stored->SetPrivateKey(key);
        QDLogger().SendFmtMsg("private key imported into certificate %s", {stored->CommonName()});
      }
    } else {
      // The opposite case: a certificate that comes without a key takes it from the first stored
      // certificate with the same public key. One source is enough, so the search ends there.
      for (const TKeyRingCertRef& stored : FKeyIndex.PrimaryStorage()) {
        if (!stored->HasPrivateKey() || PublicKeyBytes(stored->Certificate()) != publicKey) continue;
        addKey = stored->PrivateKey();
        QDLogger().SendFmtMsg("private key imported into certificate %s",
                              {CertificateCommonName(certificate)});
        break;
      }
    }
    // The returned value is not read, so only an exception keeps the certificate out. It has to
    // come before the index and the file are changed.
    ValidateCertificate(certificate, options, true);
    FKeyIndex.Add(certificate, addKey, true);
    SaveKeyRingFile();
    Audit("Add Certificate", PKICertificateSummary(certificate, addKey != nullptr));
    Notify();
    return true;
  }
  const TKeyRingCertRef& stored = FKeyIndex.Certificates(index);
  // An existing entry is completed but not replaced: it gains a key only when it has none, and no
  // validation is run again. With a key already present, or none offered, nothing is saved.
  if (key && !stored->HasPrivateKey()) {
    stored->SetPrivateKey(key);
    SaveKeyRingFile();
    Audit("Add private key for existing certificate",
          PKICertificateSummary(stored->Certificate(), true));
    Notify();
  } else {
    QDLogger().SendFmtMsg("duplicate certificate %s not added",
                          {CertificateCommonName(certificate)});
  }
  return false;
}

namespace {

void TraceImport(const char* kind, X509* certificate, bool privateKey) {
  QDLogger().SendFmtMsg(
      std::string("import ") + kind + " %-40s encryption=%5s signing=%5s CA=%5s privatekey=%5s",
      {CertificateCommonName(certificate),
       BoolText(CertificateMatchesType(certificate, TCertificateType::ctEncryption)),
       BoolText(CertificateMatchesType(certificate, TCertificateType::ctSigning)),
       BoolText(CertificateMatchesType(certificate, TCertificateType::ctCA)),
       BoolText(privateKey)});
}

}  // namespace

void TPKIService::ImportLoaded(X509* certificate, TPKI_KeyringSecurity_Options options) {
  TraceImport("certificate", certificate, false);
  AddCertificateToKeyRing(certificate, nullptr, options);
}

void TPKIService::ImportCertificateintoStore(const std::string& certificate,
                                             TPKI_KeyringSecurity_Options options) {
  RequirePKILock();
  // The marker may stand anywhere in the text, so lines in front of it do no harm. Input without
  // it is decoded as DER.
  bool pem = certificate.find("-----BEGIN CERTIFICATE-----") != std::string::npos;
  TX509Held loaded = LoadCertificateOrRaise(certificate, pem);
  // The holder frees its handle when this method returns, so whatever the index keeps needs a
  // reference of its own.
  ImportLoaded(loaded.get(), options);
}

void TPKIService::ImportCertificateintoStore(const TPKIBytes& der,
                                             TPKI_KeyringSecurity_Options options) {
  RequirePKILock();
  TX509Held loaded = LoadCertificateOrRaise(
      std::string_view(reinterpret_cast<const char*>(der.data()), der.size()), false);
  ImportLoaded(loaded.get(), options);
}

void TPKIService::ImportCertificateintoStore(X509* certificate,
                                             TPKI_KeyringSecurity_Options options) {
  RequirePKILock();
  if (!certificate)
    RaisePKI(kPKICodeUnableToLoad, Format("Unable to load certificate(%s)", {"no certificate"}));
  ImportLoaded(certificate, options);
}

void TPKIService::ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                                     TPKI_KeyringSecurity_Options options) {
  RequirePKILock();
  std::vector<TKeyRingCertRef> loaded;
  bool withMac = false;
  TPKCS12ReadResult result = ReadPKCS12(
      std::string_view(reinterpret_cast<const char*>(derP12.data()), derP12.size()), password,
      loaded, &withMac);
  // A readable file without any certificate is refused too, which lets the next step take the
  // first entry without a check.
  if (result != TPKCS12ReadResult::Ok || loaded.empty())
    RaisePKI(kPKICodeUnableToLoad, "Unable to load P12 key");
  // One certificate is imported from the file: the first that has a private key, else the first of
  // all. From a CA certificate, an intermediate and a keyed personal certificate, the personal one
  // is chosen and the others are left out.
  TKeyRingCertRef chosen = loaded.front();
  for (const TKeyRingCertRef& cert : loaded)
    if (cert->HasPrivateKey()) {
      chosen = cert;
      break;
    }
  // Some tools write files without the integrity check; they still import, noticed in the log.
  if (!withMac && FLog) {
    try {
      FLog->SendString(llError, kP12WithoutMac, chosen->CommonName());
    } catch (const Exception&) {
      // the log never raises into the caller
    }
  }
  TraceImport("P12", chosen->Certificate(), chosen->HasPrivateKey());
  AddCertificateToKeyRing(chosen->Certificate(), chosen->PrivateKey(), options);
}

void TPKIService::ImportFromPKI(const TRef<IPKI>& source) {
  RequirePKILock();
  // Tested before the source, so a missing key ring is reported even when there is nothing to
  // import.
  if (FKeyStoreName.empty()) RaisePKI(kPKICodeBadStore, "no keyring has been loaded");
  if (!source) return;
  // The three allowances are the bits 1, 2 and 4, together 7.
  constexpr TPKI_KeyringSecurity_Options kAll =
      PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA) |
      PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowUnknownCA) |
      PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);
  TRef<IPKICertificates> certificates = source->GetCertificates(TCertificateType::ctAll);
  for (int i = 0; certificates && i < certificates->Count(); ++i) {
    TRef<IPKICertificate> cert = certificates->GetCertificate(i);
    // Only a key in the source's store travels as P12. CA certificates and those on a card come
    // across as the bare certificate, without a private key.
    if (cert->IsPrivateKeyAvailable() && cert->IsCACertificate() != "Yes" &&
        cert->Cert_Location() == "Store") {
      // The ring's own password protects the exported bytes just for the way from one service to
      // the other, so both calls must use the same one.
      ImportP12IntoStore(source->ExportP12(cert, FPassword), FPassword, kAll);
    } else {
      ImportCertificateintoStore(source->ExportCertificate(cert), kAll);
    }
  }
}

void TPKIService::DeleteCertificate(const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  // A null reference or another implementation of the interface has no X509 handle to search for,
  // and the call then does nothing.
  auto* object = dynamic_cast<TPKIX509Certificate*>(certificate.get());
  if (!object) return;
  int index = FKeyIndex.IndexOf(object->Handle());
  if (index < 0) return;
  // A reference of its own keeps the entry alive past Delete, because the audit text below still
  // reads the certificate.
  TKeyRingCertRef stored = FKeyIndex.Certificates(index);
  FKeyIndex.Delete(index);
  SaveKeyRingFile();
  Audit("Delete Certificate", PKICertificateSummary(stored->Certificate(), stored->HasPrivateKey()));
  Notify();
}

void TPKIService::ImportTrustedCertificate(const TPKIBytes& der,
                                           TPKI_KeyringSecurity_Options options) {
  RequirePKILock();
  ImportCertificateintoStore(der, options);
}

void TPKIService::RetireTrustedCertificate(const TPKIBytes& der) {
  RequirePKILock();
  TX509Held loaded =
      LoadCertificate(std::string_view(reinterpret_cast<const char*>(der.data()), der.size()), false);
  // Bytes that do not load cannot be matched with anything in the ring, so they are passed over
  // and the remaining retirements go on.
  if (!loaded) return;
  // The handle is wrapped only because DeleteCertificate searches by interface. A certificate that
  // is not in the ring leaves the file unsaved.
  DeleteCertificate(MakeRef<TPKIX509Certificate>(loaded.get(), false));
}

// ---------------------------------------------------------------------------------------------
// Look-ups and lists

TRef<IPKICertificate> TPKIService::MakeCertificate(const TKeyRingCertRef& cert) const {
  // Each call makes a new object, so callers never receive the index entry itself. Whether a
  // private key is held is passed on as a flag, not the key.
  return MakeRef<TPKIX509Certificate>(cert->Certificate(), cert->HasPrivateKey(),
                                      IsTokenCert(cert->Certificate()));
}

bool TPKIService::IsTokenCert(X509* certificate) const {
  RequirePKILock();
  // Until the token list has been built this answers false, and it does not build the list itself.
  return FTokens && certificate && FTokens->TokenOf(certificate) != nullptr;
}

// Finds the index entry behind an interface object by its certificate handle. The exports need it
// because the interface says only whether a private key exists and cannot hand it out.
TKeyRingCertRef TPKIService::StoredEntry(const TRef<IPKICertificate>& certificate) const {
  auto* object = dynamic_cast<TPKIX509Certificate*>(certificate.get());
  return object ? FKeyIndex.FindStored(object->Handle()) : nullptr;
}

bool TPKIService::FindCertificate(const std::string& commonName, TCertificateType certType,
                                  TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  // Cleared first, so a caller's earlier object is gone whenever the answer is false.
  certificate = nullptr;
  int first = FKeyIndex.FindFirst(commonName);
  if (first < 0) return false;
  TKeyRingCertRef answer;
  // Every entry of the name without regard to case is visited; only exact names count, so a
  // differently written sibling sorted first does not hide the name asked for.
  for (int i = first; i < FKeyIndex.Count(); ++i) {
    const TIndexedCertStorage::TEntry& entry = FKeyIndex.Entry(i);
    if (CompareNamesNoCase(entry.Name, commonName) != 0) break;
    if (entry.Name != commonName) continue;
    X509* x509 = entry.Cert->Certificate();
    if (!CertificateMatchesType(x509, certType)) continue;
    // The first match is taken even when expired, so that something is found; after that only a
    // still valid one replaces it, and a taken entry with a private key ends the search. With A
    // expired and B valid, both without a key, and C expired with a key, the answer is B.
    if (!answer || StillValid(x509)) {
      answer = entry.Cert;
      if (answer->HasPrivateKey()) break;
    }
  }
  if (!answer) return false;
  certificate = MakeCertificate(answer);
  return true;
}

// Takes the same stretch of the index as FindCertificate but returns every match, expired ones
// included. Matches are appended and the list is not cleared; the result tells whether this call
// added one.
bool TPKIService::FindCertificates(const std::string& commonName, TCertificateType certType,
                                   const TRef<IPKICertificateList>& certificates) {
  RequirePKILock();
  int first = FKeyIndex.FindFirst(commonName);
  if (first < 0 || !certificates) return false;
  bool any = false;
  for (int i = first; i < FKeyIndex.Count(); ++i) {
    const TIndexedCertStorage::TEntry& entry = FKeyIndex.Entry(i);
    if (CompareNamesNoCase(entry.Name, commonName) != 0) break;
    if (entry.Name != commonName || !CertificateMatchesType(entry.Cert->Certificate(), certType))
      continue;
    certificates->AddCertificate(MakeCertificate(entry.Cert));
    any = true;
  }
  return any;
}

TRef<IPKICertificates> TPKIService::GetCertificates(TCertificateType certType) {
  RequirePKILock();
  // The list is filled at the time of the call, so certificates imported or deleted later do not
  // change it.
  auto list = MakeRef<TPKIFreeCertificates>();
  for (int i = 0; i < FKeyIndex.Count(); ++i)
    if (CertificateMatchesType(x509Cert(i), certType))
      list->AddCertificate(MakeCertificate(FKeyIndex.Certificates(i)));
  return list;
}

// Adds the common names for one kind of key to the caller's list, keeping what it already holds.
// Several certificates with one name give a single line, and so does a certificate that both signs
// and encrypts under ktAll.
void TPKIService::KeyList(TKeyType keyType, TStringList& list) {
  RequirePKILock();
  // The names the list holds, compared as the list compares them, so that each name is looked
  // up once instead of by a walk of the growing list.
  auto key = [&](std::string name) {
    // Only ASCII letters are folded: in a list that ignores case, "Jo" and "JO" share one key, and
    // the name is still added as first written.
    if (!list.CaseSensitive())
      for (char& c : name) c = AsciiToUpper(c);
    return name;
  };
  std::unordered_set<std::string> held;
  for (int i = 0; i < list.Count(); ++i) held.insert(key(list[i]));
  auto add = [&](TCertificateType certType, bool withKeyOnly) {
    TRef<IPKICertificates> certificates = GetCertificates(certType);
    for (int i = 0; i < certificates->Count(); ++i) {
      TRef<IPKICertificate> cert = certificates->GetCertificate(i);
      if (withKeyOnly && !cert->IsPrivateKeyAvailable()) continue;
      std::string name = cert->CommonName();
      // The insertion reports whether the key was new, so the test and the remembering are one
      // step.
      if (held.insert(key(name)).second) list.Add(name);
    }
  };
  switch (keyType) {
    case TKeyType::ktPublic:
      add(TCertificateType::ctEncryption, false);
      return;
    case TKeyType::ktSecret:
      // The one kind that asks for a private key as well, since a certificate alone cannot sign.
      add(TCertificateType::ctSigning, true);
      return;
    case TKeyType::ktAll:
      add(TCertificateType::ctEncryption, false);
      add(TCertificateType::ctSigning, false);
      return;
    case TKeyType::ktPublicSign:
      add(TCertificateType::ctSigning, false);
      return;
    case TKeyType::ktCA:
      add(TCertificateType::ctCA, false);
      return;
  }
  // Every enumerator returns above, so this is reached only by a number cast to the type.
  RaisePKI(kPKICodeUnknownKeyType, "Unknown Key Type");
}

std::vector<X509*> TPKIService::BuildChain(X509* certificate) {
  RequirePKILock();
  return BuildCertificateChain(FKeyIndex.PrimaryStorage(), certificate);
}

// ---------------------------------------------------------------------------------------------
// Exports

std::vector<std::uint8_t> TPKIService::ExportCertificate(const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  // A null certificate gives no bytes and no exception.
  return certificate ? certificate->EncodedBytes() : std::vector<std::uint8_t>{};
}

void TPKIService::ExportCertificate(const TRef<IPKICertificate>& certificate,
                                    const std::string& fileName) {
  RequirePKILock();
  std::vector<std::uint8_t> bytes = ExportCertificate(certificate);
  WriteFileAtomically(fileName,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      kPKIFileMode);
}

std::string TPKIService::ExportP12Bytes(const TRef<IPKICertificate>& certificate,
                                        const std::string& password) const {
  TKeyRingCertRef stored = StoredEntry(certificate);
  // A certificate that is not in the ring gives an empty result, so callers have to test for it.
  if (!stored) return {};
  // Exports use the Legacy protection, while the ring file and its backup are written with
  // Current.
  return WritePKCS12({stored}, password, TPKCS12Protection::Legacy);
}

// The same bytes as ExportP12 without the audit entry.
TPKIBytes TPKIService::ExportP12Unlogged(const TRef<IPKICertificate>& certificate,
                                         const std::string& password) {
  RequirePKILock();
  std::string bytes = ExportP12Bytes(certificate, password);
  return {bytes.begin(), bytes.end()};
}

TKeyRingCertRef TPKIService::KeyRingEntry(const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  return StoredEntry(certificate);
}

std::vector<std::uint8_t> TPKIService::ExportP12(const TRef<IPKICertificate>& certificate,
                                                 const std::string& password) {
  RequirePKILock();
  TPKIBytes bytes = ExportP12Unlogged(certificate, password);
  // Nothing is audited for a certificate the ring does not hold, where the exported bytes are
  // empty too.
  if (TKeyRingCertRef stored = StoredEntry(certificate))
    Audit("Export P12", PKICertificateSummary(stored->Certificate(), stored->HasPrivateKey()));
  return bytes;
}

std::string TPKIService::ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                               const std::string& passPhrase) {
  RequirePKILock();
  std::string bytes = ExportP12Bytes(certificate, passPhrase);
  if (TKeyRingCertRef stored = StoredEntry(certificate))
    Audit("Export Private key As PEM",
          PKICertificateSummary(stored->Certificate(), stored->HasPrivateKey()));
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// Tokens

void TPKIService::SetCardReaders(TRef<IPKICardReaders> readers) {
  // Has to come before the first use of the tokens: TokenList hands the readers over when it
  // builds the list and does not look at them again.
  FCardReaders = std::move(readers);
}

TPKITokens& TPKIService::TokenList() {
  // Built on first use, so a program that never asks for cards does not load the reader support.
  // The sink is made before the list, which receives a reference to it and needs it for as long as
  // it may add or remove certificates.
  if (!FTokens) {
    if (!FCardReaders) FCardReaders = MakeRef<TPKCS11Readers>(PKCS11ModulePath(Framework()));
    FTokenSink = std::make_unique<TKeyIndexTokenSink>(FKeyIndex);
    // A card certificate is indexed only when it validates now, without allowances.
    FTokens = MakeRef<TPKITokens>(FCardReaders, *FTokenSink, [this](X509* certificate) {
      return ValidateCertificate(certificate, 0, false, 0);
    });
  }
  return *FTokens;
}

TRef<IPKITokens> TPKIService::Tokens() {
  RequirePKILock();
  TPKITokens& tokens = TokenList();
  if (DoRefreshTokens) {
    // Cleared before the rebuild, so one request leads to one attempt. Without a request the
    // existing list is returned as it stands.
    DoRefreshTokens = false;
    tokens.Rebuild();
  }
  // The list is reference-counted, so this adds a holder beside FTokens and does not pass
  // ownership away.
  return TRef<IPKITokens>(&tokens);
}

int TPKIService::PollTokens() {
  RequirePKILock();
  // The last count is kept in the service as well as returned.
  FLastTokenCount = TokenList().PollTokens();
  return FLastTokenCount;
}

TRef<IPKIToken> TPKIService::TokenByName(const std::string& commonName) {
  RequirePKILock();
  return TokenList().TokenByName(commonName);
}

TRef<IPKIToken> TPKIService::TokenBySerialNumber(const std::string& serialNumber) {
  RequirePKILock();
  return TokenList().TokenBySerialNumber(serialNumber);
}

void TPKIService::ChangeTokenPassword(int /*tokenIndex*/) {
  RequirePKILock();
  throw EPKIException("TODO: ChangeTokenPassword not implemented.");
}

TRef<IPKIModules> TPKIService::Modules() {
  RequirePKILock();
  // One shared empty list serves every call; it is made when first asked for.
  if (!FModules) FModules = MakeRef<TPKIEmptyModules>();
  return FModules;
}

}  // namespace halyard
