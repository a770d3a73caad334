/*
 * Forwards key-ring, certificate and message calls to the PKI from GetPKI through WithPKI, which
 * holds the PKI lock for the length of the call. Token queries work on two pieces of shared state:
 * the cached count under FTokenLock and the serial-number-to-name map under FMapLock. The PKI lock
 * comes before either of them, so code holding one must not call a method that goes through
 * WithPKI. Directory imports collect certificates without the PKI lock and take it just for the
 * import. The constructor prepares the key ring and loads the saved map, which
 * TokenLabeltoCommonName later rebuilds and writes back on a miss.
 */
#include "PKI/PKIComponent.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "Ldap/hicLdapUtils.h"
#include "PKI/PKICalls.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PassPhrasePrompt.h"
#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/ebException.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "ebobj/ebTransportServices.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/ProcessTasks.h"
#include "util/ebCommon.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUpdatingCertificates = "Updating certificates";
constexpr const char* kBadCertificates = "Bad certificates for";
constexpr const char* kErrorObtaining = "Error Obtaining Certificates for";
constexpr const char* kDirectoryFailure = "Error obtaining certificate from HIC LDAP server : %s";
constexpr const char* kOnlyOneCertificate = "Warning: Only 1 certificate returned from HIC LDAP";
constexpr const char* kUnevenCertificates =
    "Error: An uneven number of certificates were retrieved from HIC LDAP";
constexpr const char* kLdapWarningFormat = "Message: %s\r\nCommon Name: %s";
constexpr const char* kLdapWarningSubject = "HIC LDAP warning for ";
constexpr const char* kReaderMarker = "(Reader=";
constexpr const char* kMainThreadOnly = "Must be called from main thread";
constexpr const char* kPKIBusy = "The PKI is busy. Try again when the current operation ends.";
constexpr const char* kNoKeyManager = "No key manager is installed";

// Guards both installed forms. As a function-local static it is built on first use, so a library
// may install its form during static initialisation, whatever the order of the units.
std::mutex& FormsLock() {
  static std::mutex lock;
  return lock;
}
// The reference may be read or assigned only while FormsLock is held; callers copy the function
// out before running it.
TKeyManagerForm& KeyManagerForm() {
  static TKeyManagerForm form;
  return form;
}
TChangePassPhraseForm& ChangePassPhraseForm() {
  static TChangePassPhraseForm form;
  return form;
}

// Runs `call` with the PKI under the PKI lock.
template <class F>
decltype(auto) WithPKI(F&& call) {
  // Declared before the reference, so the reference is dropped while the lock is still held. The
  // result of the call is also built before the lock goes, and an exception releases it during
  // unwinding.
  TPKILockBracket lock;
  TRef<IPKI> pki = GetPKI();
  return call(*pki);
}

// Gives an empty string without a framework, which makes the file names below relative to the
// working directory. Callers append the file name with no separator, so the base directory has to
// end in one.
std::string DataFolder() {
  TRef<IFramework> framework = Framework();
  return framework ? framework->Base_Directory() : std::string();
}

void LogException(const Exception& e, const std::string& context) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, context, true);
}

// Runs one guarded step of making the component: any failure is logged under `context`.
template <class F>
void Guarded(const std::string& context, F&& step) {
  // A failure of the step ends here and the constructor goes on with its next step. Exceptions of
  // other types than the two caught still pass through.
  try {
    step();
  } catch (const Exception& e) {
    LogException(e, context);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    LogException(Exception(e.what()), context);
  }
}

std::string ReadWholeFile(const std::string& fileName) {
  std::error_code error;
  std::ifstream in;
  // Opening a directory as a stream can succeed on some platforms, so the file type is tested
  // first. A missing file and a failed test both leave the stream closed and end in EFOpenError.
  if (fs::is_regular_file(fileName, error)) in.open(fileName, std::ios::binary);
  if (!in.is_open()) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  std::ostringstream text;
  // An empty file inserts no characters and sets the fail bit of the output stream; that bit is
  // not consulted, so the result is simply an empty string.
  text << in.rdbuf();
  if (in.bad()) throw EReadError("Cannot read file \"" + fileName + "\"");
  return text.str();
}

}  // namespace

// Replaces what the map held. For example the lines "A=x", "" and "B=y" leave two entries, and an
// empty text leaves the map empty.
void ReadTokenMapText(std::string_view text, TStringList& map) {
  TStringList lines;
  lines.SetText(text);
  map.Clear();
  for (int index = 0; index < lines.Count(); ++index)
    if (!lines[index].empty()) map.Add(lines[index]);
}

void SetKeyManagerForm(TKeyManagerForm form) {
  std::lock_guard<std::mutex> guard(FormsLock());
  // An empty function uninstalls the form: EditKeyRing then throws kNoKeyManager.
  KeyManagerForm() = std::move(form);
}
void SetChangePassPhraseForm(TChangePassPhraseForm form) {
  std::lock_guard<std::mutex> guard(FormsLock());
  ChangePassPhraseForm() = std::move(form);
}

// ---------------------------------------------------------------------------------------------
// TTokenChecker

TRef<TTokenChecker> TTokenChecker::CreateForPKI() {
  return MakeRef<TTokenChecker>();
}

void TTokenChecker::ExecuteInThread(TPxaThread& /*thread*/) {
  // Clears Active on each way out, including the early returns and exceptions. If the flag stayed
  // set, CheckTokenStatusInThread would never start another check. Being declared first, the guard
  // runs last, after the PKI lock has been released.
  struct TDone {
    TTokenChecker& Checker;
    ~TDone() { Checker.SetActive(false); }
  } done{*this};
  TRef<IPKI> pki = GetPKI();
  TPKILockBracket lock;
  const int count = pki->PollTokens();
  TRef<IFramework> framework = Framework();
  TRef<IStatusManager> status = framework ? framework->StatusManager() : nullptr;
  // Without a status manager the tokens have been polled but nothing is reported.
  if (!status) return;
  status->TriggerStatusEvent(kTokenCountStatusEvent, kTokenCountStatusText, count, nullptr);
  // A count of zero has already been reported above, so a display can clear itself; there are just
  // no single tokens to describe.
  if (count <= 0) return;
  TRef<IPKITokens> tokens = pki->Tokens();
  // The loop is bounded by the list's own count, not by the polled one, so the two may differ
  // without an index running past the list.
  const int tokenCount = tokens ? tokens->Count() : 0;
  // The index is packed into a pointer value and index 0 arrives as a null pointer. Receivers must
  // convert it back to a number and never dereference it.
  for (int index = 0; index < tokenCount; ++index) {
    TRef<IPKIToken> token = tokens->GetToken(index);
    if (!token) continue;
    // The status display reads the token's index from the event's object.
    status->TriggerStatusEvent(kTokenStateStatusEvent, token->ALabel(), token->Connected() ? 1 : 0,
                               reinterpret_cast<TObject*>(static_cast<std::intptr_t>(index)));
  }
}

// ---------------------------------------------------------------------------------------------
// TPKI: making

TPKI::TPKI(TComponent* owner) : TInterfacedComponent(owner) {
  // Both times start 60 seconds in the past, beyond the 1 second cache time and the 10 second
  // check interval. The first count query therefore polls instead of answering the initial 0, and
  // the first background check is not held back.
  const auto start = std::chrono::steady_clock::now() - std::chrono::seconds(60);
  FLastTokenCheck = start;
  FlastThreadedTokenCheck = start;
  // Runs outside Guarded, so a failure to prepare the key ring leaves the constructor as an
  // exception, unlike the two file steps below.
  if (PKIAvailable()) InitializeKeyRing();
  const std::string folder = DataFolder();
  Guarded("TPKI.Create-1", [&] {
    const std::string keyMap = folder + kPKIKeyMapFileName;
    std::error_code error;
    // A failing existence test counts as no file, so just a file that was found and could not be
    // deleted is logged.
    if (!fs::exists(keyMap, error)) return;
    if (!fs::remove(keyMap, error) || error)
      throw EOSError("Cannot delete \"" + keyMap + "\": " + error.message());
  });
  // Guarded separately, so trouble with the old key map does not stop the token map from loading.
  // FMapLock is not needed yet because no other thread can know the object during construction.
  Guarded("TPKI.Create-2", [&] {
    const std::string tokenMap = folder + kPKITokenMapFileName;
    std::error_code error;
    if (fs::exists(tokenMap, error)) ReadTokenMapText(ReadWholeFile(tokenMap), FLocationCache);
  });
}

TPKI::~TPKI() = default;

std::chrono::steady_clock::time_point TPKI::Now() const {
  // Token queries call this while holding FTokenLock, so an installed clock must not call back
  // into them: the mutex is not recursive. FClock itself is read without a lock and has to be set
  // before other threads use the component.
  return FClock ? FClock() : std::chrono::steady_clock::now();
}

// ---------------------------------------------------------------------------------------------
// Key ring

void TPKI::InitializeKeyRing() {
  WithPKI([](IPKI& pki) {
    // Both calls share one lock bracket, so no other holder of the PKI lock can see the ring
    // between them.
    pki.InitializeKeyRing();
    pki.AddAvailableModules();
  });
}
void TPKI::OpenStore(const std::string& fileName, const std::string& password) {
  WithPKI([&](IPKI& pki) { pki.OpenKeyRing(fileName, password); });
}
void TPKI::OpenKeyRing(const std::string& fileName, const std::string& password) {
  OpenStore(fileName, password);
}
void TPKI::CreateKeyRing(const std::string& fileName, const std::string& password) {
  WithPKI([&](IPKI& pki) { pki.CreateKeyRing(fileName, password); });
}
void TPKI::AddAvailableModules() {
  WithPKI([](IPKI& pki) { pki.AddAvailableModules(); });
}
void TPKI::BackupKeyRing(const std::string& backupFolder) {
  WithPKI([&](IPKI& pki) { pki.BackupKeyRing(backupFolder); });
}

void TPKI::EditKeyRing() {
  TKeyManagerForm form;
  {
    // The form is copied under the lock and run after its release. A modal form may stay open for
    // long, and holding the mutex meanwhile would block the setters.
    std::lock_guard<std::mutex> guard(FormsLock());
    form = KeyManagerForm();
  }
  if (!form) throw Exception(kNoKeyManager);
  form();
}

// ---------------------------------------------------------------------------------------------
// Forwarded key operations

TRef<IPKICRLs> TPKI::CRLs() {
  return WithPKI([](IPKI& pki) { return pki.CRLs(); });
}
void TPKI::DeleteCertificate(const TRef<IPKICertificate>& certificate) {
  WithPKI([&](IPKI& pki) { pki.DeleteCertificate(certificate); });
}
std::vector<std::uint8_t> TPKI::ExportCertificate(const TRef<IPKICertificate>& certificate) {
  return WithPKI([&](IPKI& pki) { return pki.ExportCertificate(certificate); });
}
void TPKI::ExportCertificate(const TRef<IPKICertificate>& certificate,
                             const std::string& fileName) {
  WithPKI([&](IPKI& pki) { pki.ExportCertificate(certificate, fileName); });
}
std::vector<std::uint8_t> TPKI::ExportP12(const TRef<IPKICertificate>& certificate,
                                          const std::string& password) {
  return WithPKI([&](IPKI& pki) { return pki.ExportP12(certificate, password); });
}
bool TPKI::FindCertificate(const std::string& commonName, TCertificateType certType,
                           TRef<IPKICertificate>& certificate) {
  // Cleared first, so a failed search or an exception cannot leave the caller with a certificate
  // from an earlier call.
  certificate = nullptr;
  return WithPKI([&](IPKI& pki) { return pki.FindCertificate(commonName, certType, certificate); });
}
TRef<IPKICertificates> TPKI::GetCertificates(TCertificateType certType) {
  return WithPKI([&](IPKI& pki) { return pki.GetCertificates(certType); });
}
std::string TPKI::GetDefaultKeyName() {
  return WithPKI([](IPKI& pki) { return pki.DefaultKeyName(); });
}
void TPKI::SetDefaultKeyName(const std::string& value) {
  WithPKI([&](IPKI& pki) { pki.SetDefaultKeyName(value); });
}
TRef<IPKIModules> TPKI::GetModules() {
  return WithPKI([](IPKI& pki) { return pki.Modules(); });
}
TRef<IPKISession> TPKI::GetSession() {
  return WithPKI([](IPKI& pki) { return pki.Session(); });
}
TRef<IPKIStore> TPKI::GetStore() {
  return WithPKI([](IPKI& pki) { return pki.Store(); });
}
TRef<IPKITokens> TPKI::GetTokens() {
  // The lock covers fetching the list, not its later use: calls the caller makes on the returned
  // object run after the bracket has ended. The same holds for the other getters that return a
  // reference.
  return WithPKI([](IPKI& pki) { return pki.Tokens(); });
}
void TPKI::ImportCRL(const TPKIBytes& crl) {
  WithPKI([&](IPKI& pki) { pki.ImportCRL(crl); });
}
void TPKI::ImportCertificateintoStore(const std::string& certificate,
                                      TPKI_KeyringSecurity_Options options) {
  WithPKI([&](IPKI& pki) { pki.ImportCertificateintoStore(certificate, options); });
}
void TPKI::ImportCertificateintoStore(const TPKIBytes& der, TPKI_KeyringSecurity_Options options) {
  WithPKI([&](IPKI& pki) { pki.ImportCertificateintoStore(der, options); });
}
void TPKI::ImportCertificateintoStore(X509* certificate, TPKI_KeyringSecurity_Options options) {
  // The raw pointer is passed on as it is; this layer neither copies nor frees the certificate.
  WithPKI([&](IPKI& pki) { pki.ImportCertificateintoStore(certificate, options); });
}
void TPKI::ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                              TPKI_KeyringSecurity_Options options) {
  WithPKI([&](IPKI& pki) { pki.ImportP12IntoStore(derP12, password, options); });
}
void TPKI::KeyList(TKeyType keyType, TStringList& list) {
  WithPKI([&](IPKI& pki) { pki.KeyList(keyType, list); });
}
TRef<IPKIToken> TPKI::TokenByName(const std::string& commonName) {
  return WithPKI([&](IPKI& pki) { return pki.TokenByName(commonName); });
}
TRef<IPKIToken> TPKI::TokenBySerialNumber(const std::string& serialNumber) {
  return WithPKI([&](IPKI& pki) { return pki.TokenBySerialNumber(serialNumber); });
}
bool TPKI::FindCRL(const std::string& commonName) {
  return WithPKI([&](IPKI& pki) { return pki.FindCRL(commonName); });
}
TRef<IPKICertificateVerification> TPKI::VerifyCertificate(
    const TRef<IPKICertificate>& certificate) {
  return WithPKI([&](IPKI& pki) { return pki.VerifyCertificate(certificate); });
}
bool TPKI::VerifyCertificateFast(const TRef<IPKICertificate>& certificate) {
  return WithPKI([&](IPKI& pki) { return pki.VerifyCertificateFast(certificate); });
}
bool TPKI::VerifyCertificateFastAndIgnoreExpiredCRLandCert(
    const TRef<IPKICertificate>& certificate) {
  return WithPKI(
      [&](IPKI& pki) { return pki.VerifyCertificateFastAndIgnoreExpiredCRLandCert(certificate); });
}
std::string TPKI::ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                        const std::string& passPhrase) {
  return WithPKI([&](IPKI& pki) { return pki.ExportPrivateKeyAsPEM(certificate, passPhrase); });
}
bool TPKI::FindCertificates(const std::string& commonName, TCertificateType certType,
                            TRef<IPKICertificateList>& certificates) {
  // Unlike FindCertificate, which starts from null, this hands the PKI a fresh empty list to fill,
  // so results of an earlier search are not mixed in.
  certificates = MakeRef<TPKIFreeCertificates>();
  return WithPKI(
      [&](IPKI& pki) { return pki.FindCertificates(commonName, certType, certificates); });
}

// ---------------------------------------------------------------------------------------------
// Messages

std::string TPKI::DecryptMessage(const std::string& message, TStringList& attributes) {
  // Read before the PKI lock is taken, so the configuration is not queried while other threads
  // wait for the PKI.
  const TPKI_Options options = GetPKIConfig()->GetPKI_Options();
  return WithPKI([&](IPKI& pki) { return pki.DecryptMessage(message, attributes, options); });
}
std::string TPKI::DecryptString(const std::string& input, TRef<IPKIName>& signer,
                                bool requireSignature) {
  // Reset before anything can throw, since a signer left from an earlier message could be taken
  // for the signer of this one.
  signer = nullptr;
  const TPKI_Options options = GetPKIConfig()->GetPKI_Options();
  return WithPKI(
      [&](IPKI& pki) { return pki.DecryptString(input, signer, requireSignature, options); });
}
TPKIBytes TPKI::DecryptString(const TPKIBytes& input, TRef<IPKIName>& signer,
                              bool requireSignature) {
  signer = nullptr;
  const TPKI_Options options = GetPKIConfig()->GetPKI_Options();
  return WithPKI(
      [&](IPKI& pki) { return pki.DecryptString(input, signer, requireSignature, options); });
}
std::string TPKI::EncryptMessage(const std::string& message,
                                 const TRef<IPKICertificate>& recipient,
                                 const TRef<IPKICertificate>& signingCert) {
  return WithPKI([&](IPKI& pki) { return pki.EncryptMessage(message, recipient, signingCert); });
}
std::string TPKI::EncryptMessage(const std::string& message,
                                 const TRef<IPKICertificates>& recipients,
                                 const TRef<IPKICertificate>& signingCert) {
  return WithPKI([&](IPKI& pki) { return pki.EncryptMessage(message, recipients, signingCert); });
}
std::string TPKI::EncryptString(const std::string& input, const TStringList& recipients,
                                const std::string& signingKey) {
  // A list of recipients gets no directory fallback: a missing certificate is reported straight to
  // the caller.
  return WithPKI([&](IPKI& pki) { return pki.EncryptString(input, recipients, signingKey); });
}

namespace {

// One enciphering attempt under the lock; a missing recipient certificate is fetched from the
// directory (outside the lock, which the import takes itself) and the attempt made once more.
template <class T>
T EncryptWithDirectoryFallback(const T& input, const std::string& recipient,
                               const std::string& signingKey) {
  // Each attempt takes and releases the PKI lock by itself, so the lock is already free when the
  // handler below runs.
  auto attempt = [&] {
    return WithPKI([&](IPKI& pki) { return pki.EncryptString(input, recipient, signingKey); });
  };
  try {
    return attempt();
  } catch (const EPKIEncryptionCertificateNotFound&) {
    // Nothing is checked here; the second attempt shows whether the import helped. Only the
    // missing-certificate exception leads here, other failures go to the caller at once.
    LoadCertificateFromLdap(recipient);
  }
  // Stands outside the try block, so a certificate that is still missing raises the same exception
  // to the caller and there is no third attempt.
  return attempt();
}

}  // namespace

std::string TPKI::EncryptString(const std::string& input, const std::string& recipient,
                                const std::string& signingKey) {
  return EncryptWithDirectoryFallback(input, recipient, signingKey);
}
TPKIBytes TPKI::EncryptString(const TPKIBytes& input, const std::string& recipient,
                              const std::string& signingKey) {
  return EncryptWithDirectoryFallback(input, recipient, signingKey);
}
void TPKI::MimeDecode(const std::string& message, TRef<IPKIMimeResult>& result) {
  result = nullptr;
  WithPKI([&](IPKI& pki) { pki.MimeDecode(message, result); });
}
std::string TPKI::MimeEncode(const TRef<IPKIMimeMessage>& message) {
  return WithPKI([&](IPKI& pki) { return pki.MimeEncode(message); });
}
TRef<IPKIMimeMessage> TPKI::NewMimeMessage() {
  return WithPKI([](IPKI& pki) { return pki.NewMimeMessage(); });
}
void TPKI::SignatureCheck(const TPKIBytes& message, const TPKIBytes& signature,
                          TStringList& attributes) {
  WithPKI([&](IPKI& pki) { pki.SignatureCheck(message, signature, attributes); });
}
TPKIBytes TPKI::SignDetached(const TPKIBytes& message, const TRef<IPKICertificate>& certificate) {
  return WithPKI([&](IPKI& pki) { return pki.SignDetached(message, certificate); });
}
std::string TPKI::SignMessage(const std::string& message,
                              const TRef<IPKICertificate>& certificate) {
  return WithPKI([&](IPKI& pki) { return pki.SignMessage(message, certificate); });
}
bool TPKI::SignatureOK(const TPKIBytes& message, const TPKIBytes& signature,
                       TRef<IPKICertificate>& signer, double& signingTime) {
  // Both outputs are reset, so a negative answer does not come with the signer or time of an
  // earlier check.
  signer = nullptr;
  signingTime = 0;
  return WithPKI(
      [&](IPKI& pki) { return pki.SignatureOK(message, signature, signer, signingTime); });
}
void TPKI::DecryptOutLookMessage(const std::string& message, TRef<IPKIMimeResult>& result) {
  result = nullptr;
  WithPKI([&](IPKI& pki) { pki.DecryptOutLookMessage(message, result); });
}

// ---------------------------------------------------------------------------------------------
// Directory import

void TPKI::SendLdapWarning(const std::string& commonName, const std::string& text) {
  // Log and e-mail are independent: the warning is logged even when no sender is installed, and a
  // missing log does not stop the e-mail.
  if (TRef<IebLog> log = FrameworkLog())
    log->SendFmtMsg(llError, mtWarning, kLdapWarningFormat, {text, commonName});
  TRef<IEMailSender> sender = EMailSender();
  if (!sender) return;
  const std::string body = "Message: " + text + "\r\nCommon Name: " + commonName +
                           "\r\nServer: " + ExecutablePath();
  sender->SendAdminMessage(body, "", kLdapWarningSubject + commonName, nullptr, false, "");
}

bool TPKI::LoadCertificatesFromLDAP(const std::string& commonName) {
  try {
    auto storage = MakeRef<TwltMemoryCertStorage>();
    {
      // The inner scope destroys the directory object before the PKI lock is taken, so other
      // threads do not wait for the PKI during the look-up.
      THicLdap directory;
      directory.GetCertificatesForCN(commonName, storage.get());
    }
    // Certificates are accepted in pairs. A count of 2 or 4 is imported whole; 3 sends the uneven
    // warning and imports nothing; 1 sends both warnings; 0 sends none. The rejected counts are
    // logged and answer false.
    const int count = storage->Count();
    if (count == 1) SendLdapWarning(commonName, kOnlyOneCertificate);
    if (count % 2 == 1) SendLdapWarning(commonName, kUnevenCertificates);
    if (count >= 2 && count % 2 == 0) {
      TRef<IPKI> pki = GetPKI();
      TPKILockBracket lock;
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(llSecurity, kUpdatingCertificates, commonName);
      // The handles belong to the storage, which lives until the function returns and so outlasts
      // the imports. One lock covers the whole set, so other lock holders do not see half of it
      // while it is being imported.
      for (int index = 0; index < count; ++index)
        pki->ImportCertificateintoStore(storage->Certificates(index)->Handle(), 0);
      return true;
    }
    if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, kBadCertificates, commonName);
    return false;
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(llError, kErrorObtaining, commonName);
      log->SendException(e, "TPKI.LoadCertificatesFromLDAP", true);
    }
    // The call has to throw, as no return value follows it. Callers thus tell an unusable set of
    // certificates (false) from a failed look-up or import (EHL7FailedMethod carrying the original
    // message).
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), kDirectoryFailure,
                                      {e.Message()});
  }
}

// ---------------------------------------------------------------------------------------------
// Security tokens

bool TPKI::TokensEnabled() const {
  // The option is read afresh at each call, so a changed setting takes effect with the next token
  // query.
  return HasPKIOption(GetPKIConfig()->GetPKI_Options(), TPKI_OptionFlags::pkio_SecurityTokenEnabled);
}

bool TPKI::TokensAvailable(int& tokenCount) {
  // Leaves tokenCount untouched when tokens are disabled; callers have to initialise it, as
  // TokenCount does with 0.
  if (!TokensEnabled()) return false;
  tokenCount = 0;
  {
    std::lock_guard<std::mutex> guard(FTokenLock);
    // The limit is inclusive: a count 1000 ms old is still served, one 1001 ms old leads to a
    // poll.
    if (Now() - FLastTokenCheck <= kTokenCountCacheTime) {
      tokenCount = FTokenAvailable;
      return tokenCount > 0;
    }
  }
  // The main thread never waits on the PKI lock: while a worker holds it (perhaps waiting for
  // this thread to show its prompt) the cached count stands and a later call polls. The PKI lock
  // is taken before the cache's own lock, never the other way round.
  if (IsProcessMainThread()) {
    if (!TryEnterPKILock()) {
      // The time stamp is left alone, so the cached count is not made to look fresh and the next
      // query tries the lock again.
      std::lock_guard<std::mutex> guard(FTokenLock);
      tokenCount = FTokenAvailable;
      return tokenCount > 0;
    }
  } else {
    EnterPKILock();
  }
  int polled = 0;
  try {
    polled = GetPKI()->PollTokens();
  } catch (...) {
    // A failed poll keeps the old count and its time, so the next call polls again instead of
    // serving a wrong zero.
    LeavePKILock();
    throw;
  }
  LeavePKILock();
  std::lock_guard<std::mutex> guard(FTokenLock);
  FTokenAvailable = polled;
  // Stamped after the poll, not before it: with an earlier stamp, a poll lasting 3 seconds would
  // give a count that had already expired on arrival.
  FLastTokenCheck = Now();
  tokenCount = polled;
  return tokenCount > 0;
}

int TPKI::TokenCount() {
  int count = 0;
  // The return value is not needed: the count stays 0 when tokens are disabled, and otherwise
  // holds the polled or cached number.
  TokensAvailable(count);
  return count;
}

void TPKI::CheckTokenStatusInThread() {
  if (!TokensEnabled()) return;
  // Held through the hand-over, so two callers cannot both pass the tests and start a check. The
  // check reports through status events and does not refresh FTokenAvailable.
  std::lock_guard<std::mutex> guard(FTokenLock);
  if (Now() - FlastThreadedTokenCheck <= kTokenCheckInterval) return;
  if (!FTokenChecker) FTokenChecker = TTokenChecker::CreateForPKI();
  // Returns without touching the time stamp, so once a long check has ended the next call may
  // start another immediately.
  if (FTokenChecker->Active()) return;
  FlastThreadedTokenCheck = Now();
  // Set before the hand-over. Set afterwards, it could overwrite the false of a worker that had
  // already finished, and the flag would stay true for good.
  FTokenChecker->SetActive(true);
  // A refused hand-over has no worker to clear the flag, so it is cleared here. The time stamp
  // stays, which puts the next try off by the full interval.
  if (!DispatchToGlobalThreadPool(FTokenChecker)) FTokenChecker->SetActive(false);
}

// Adds the signing certificates held outside the store to the map and saves it. The names whose
// private key is available are also appended to tokenKeys, which the caller uses when the map
// gives no answer.
void TPKI::RebuildTokenMap(TStringList& tokenKeys) {
  // The PKI is asked first, without the map's lock (the PKI lock comes before it, never after).
  std::vector<std::pair<std::string, std::string>> entries;
  TRef<IPKICertificates> certificates = GetCertificates(TCertificateType::ctSigning);
  const int count = certificates ? certificates->Count() : 0;
  for (int index = 0; index < count; ++index) {
    TRef<IPKICertificate> certificate = certificates->GetCertificate(index);
    if (!certificate || SameText(certificate->Cert_Location(), "STORE")) continue;
    const std::string commonName = certificate->CommonName();
    if (certificate->IsPrivateKeyAvailable()) tokenKeys.Add(commonName);
    // Keyed by the serial number of the token that holds the key, the name the look-up asks
    // with; the location text when no token claims the name.
    TRef<IPKIToken> token = TokenByName(commonName);
    std::string key = token ? token->SerialNumber() : std::string();
    entries.emplace_back(key.empty() ? certificate->Cert_Location() : key, commonName);
  }
  std::string text;
  {
    std::lock_guard<std::mutex> guard(FMapLock);
    // Entries are merged into the map without clearing it, so names of tokens that are not plugged
    // in now are kept.
    for (const auto& [key, commonName] : entries) FLocationCache.SetValue(key, commonName);
    // The text is taken under the lock and written after its release, so look-ups do not wait for
    // the disk.
    text = FLocationCache.Text();
  }
  TAtomicFileWriter writer(DataFolder() + kPKITokenMapFileName);
  writer.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  writer.Commit();
}

bool TPKI::MappedName(const std::string& tokenSerialNumber, std::string& commonName) {
  std::lock_guard<std::mutex> guard(FMapLock);
  // Tests for the name itself, so a serial number mapped to an empty value still counts as found.
  // When there is no entry, commonName is left as it was.
  if (FLocationCache.IndexOfName(tokenSerialNumber) < 0) return false;
  commonName = FLocationCache.Values(tokenSerialNumber);
  return true;
}

std::string TPKI::TokenLabeltoCommonName(const std::string& label,
                                         const std::string& tokenSerialNumber) {
  if (!TokensEnabled()) return "";
  std::string commonName;
  // The quick path: a known serial number needs neither the PKI lock nor a rewrite of the map
  // file.
  if (MappedName(tokenSerialNumber, commonName)) return commonName;
  TStringList tokenKeys;
  RebuildTokenMap(tokenKeys);
  if (MappedName(tokenSerialNumber, commonName)) return commonName;
  // With exactly one private key at hand the name is unambiguous; with none or several, the name
  // is derived from the label instead.
  if (tokenKeys.Count() == 1) return tokenKeys[0];
  const std::size_t reader = label.find(kReaderMarker);
  // The character before the marker is taken as the separating space: "Card (Reader=1)" has the
  // marker at 5 and gives "Card". A marker at position 0 is handled apart, because 0 - 1 would
  // wrap round and return the whole label.
  if (reader != std::string::npos) return reader == 0 ? std::string() : label.substr(0, reader - 1);
  // A label with a colon is used as it stands; others get kTokenKeyNamePrefix in front. The reader
  // test comes first, so "A:B (Reader=1)" gives "A:B".
  if (label.find(':') != std::string::npos) return label;
  return kTokenKeyNamePrefix + label;
}

void TPKI::ChangeTokenPassword(int tokenIndex) {
  // Throws where the token queries quietly answer nothing, since the user has asked for a change
  // and must learn that it did not happen.
  if (!TokensEnabled()) throw EPKIException(kTokenFunctionalityDisabled);
  if (!IsProcessMainThread()) AssertionFailed(kMainThreadOnly, __FILE__, __LINE__);
  // On the main thread the lock is only tried: a worker holding it may be waiting for this
  // thread to answer its own prompt.
  if (!TryEnterPKILock()) throw EPKIException(kPKIBusy);
  // Made only after the lock was obtained, so it never releases a lock this call does not hold. It
  // covers the cancelled form and exceptions too, and workers wait for the PKI until the form has
  // closed.
  struct TUnlock {
    ~TUnlock() { LeavePKILock(); }
  } unlock;
  TChangePassPhraseForm form;
  {
    std::lock_guard<std::mutex> guard(FormsLock());
    form = ChangePassPhraseForm();
  }
  if (!form) throw Exception(kNoPassPhrasePrompt);
  std::string oldPassPhrase;
  std::string newPassPhrase;
  // Declared after the strings, so the wipers run while the strings still exist, and before the
  // lock is released.
  TWipeOnExit wipeOld(oldPassPhrase);
  TWipeOnExit wipeNew(newPassPhrase);
  // Cancelling the form is not an error: the token is left alone and the caller gets no exception.
  if (!form(oldPassPhrase, newPassPhrase)) return;
  TRef<IPKI> pki = GetPKI();
  // A PKI that also implements IPKITokenPassPhrase receives both phrases from the form; another
  // one is given just the token index.
  if (auto* changer = dynamic_cast<IPKITokenPassPhrase*>(pki.get()))
    changer->ChangeTokenPassPhrase(tokenIndex, oldPassPhrase, newPassPhrase);
  else
    pki->ChangeTokenPassword(tokenIndex);
}

}  // namespace halyard
