// The PKI encryption engines.
#include "PKI/PKIEncryptionEngine.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>
#include <utility>

#include "PKI/PKICalls.h"
#include "PKI/PKIComponent.h"
#include "PKI/PKIGlobal.h"
#include "PKI/RadixArmour.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "encrypt/AdminIntf.h"
#include "encrypt/ebEncrypt.h"
#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "hl7/IZDLGen.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "util/ebMailUtils.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "PKIIntf";
constexpr std::int32_t kPKIIntfPriority = 20;
constexpr const char* kSMimeNoBatch = "S/MIME No Batch";
constexpr const char* kSMimeBatch = "S/MIME Batch";
constexpr const char* kEmailServerType = "EMAIL";
constexpr const char* kNotAsAttachment = "N";
// The PKI service signs with its default key under this name.
constexpr const char* kDefaultSigningKey = "Default";
constexpr const char* kFailedToGetKey = "Failed to get Encryption key for: \"%s\"";
constexpr const char* kCheckKeyLocation = "TPKIEncryptionEngine.CheckEncryptionKeyExists";
constexpr const char* kNoEncryptionCertificateFor = "Could not find Encryption Certificate \"%s\"";
constexpr const char* kNoSigningCertificateFor = "Could not find Signing Certificate \"%s\"";
constexpr const char* kSubjectHead = "Quandrel PKI Secured ";
constexpr const char* kImplausibleOwnAddress = "This servers ZDL Email Address is invalid: \"%s\"";
constexpr const char* kXSPDecrypt = "Method XSP_Decrypt not implemented on TPKIEncryptionEngine";
constexpr const char* kXSPEncrypt =
    "Method XSP_EncryptAndSign not implemented on TPKIEncryptionEngine";

// Holds the replaceable directory lookup; an empty Loader means that the LDAP lookup of TPKI is
// used.
struct TLoaderSlot {
  std::mutex Lock;
  TPKIDirectoryLoader Loader;
};

TLoaderSlot& LoaderSlot() {
  // A function-local static is built on first use, and by one thread only, so a loader can be set
  // even while other static objects are still being initialised.
  static TLoaderSlot slot;
  return slot;
}

// Returns whether the lookup reported success. The loader is copied under the lock and called
// after its release, so a slow lookup blocks nobody and a loader may itself call
// SetPKIDirectoryLoader without deadlock.
bool LoadFromDirectory(const std::string& keyName) {
  TPKIDirectoryLoader loader;
  {
    std::lock_guard<std::mutex> guard(LoaderSlot().Lock);
    loader = LoaderSlot().Loader;
  }
  if (loader) return loader(keyName);
  TPKI component;
  return component.LoadCertificatesFromLDAP(keyName);
}

// Loading a key from the directory, as AcceptUser and CheckEncryptionKeyExists do it.
void LoadKeyFromDirectory(const std::string& keyName) {
  // Turns a false result into an exception. AcceptUser lets it through to its caller, while
  // CheckEncryptionKeyExists catches it and reports it.
  if (!LoadFromDirectory(keyName)) throw EHL7EncryptionError(kDirectoryHasNoCertificates);
}

// Copies byte for byte with no change of character set; embedded zero bytes survive, as they do in
// FromBytes.
TPKIBytes ToBytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

std::string FromBytes(const TPKIBytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A missing coded element reads as empty text, so in EncryptHL7Message a server without an
// enveloping format matches neither S/MIME name and takes the other path.
std::string CEText(const TRef<IHL7CE>& ce) {
  return ce ? ce->GetText() : std::string();
}

// The e-mail address of the installation's own server details.
std::string OwnServerEmailAddress() {
  // Each step may yield null, and the result is then empty. EncryptHL7Message checks the address
  // for plausibility before using it.
  TRef<IZDL> own = HL7RegistrarCalls()->MyServerZDL();
  TRef<IHL7EMD> email = own ? own->GetEmail_Config() : nullptr;
  return email ? email->GetEmail_Address() : std::string();
}

// X509_get_pubkey hands out a reference that the caller must release; this deleter does so on
// every way out of SignerHoldsKey.
struct TEvpKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using TEvpKeyHeld = std::unique_ptr<EVP_PKEY, TEvpKeyFree>;

// The public key of a DER certificate; null when the bytes are no certificate.
TEvpKeyHeld PublicKeyOfDer(const std::vector<std::uint8_t>& der) {
  // d2i_X509 moves the pointer it is given past what it parsed, so it gets a copy and not the
  // vector's own.
  const unsigned char* cursor = der.data();
  X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  TEvpKeyHeld key(certificate ? X509_get_pubkey(certificate) : nullptr);
  // The key carries its own reference and outlives the certificate. Freeing a null certificate
  // does nothing.
  X509_free(certificate);
  // A failed parse leaves entries in the thread's OpenSSL error queue, where a later, unrelated
  // call could take them for its own.
  ERR_clear_error();
  return key;
}

}  // namespace

// Picks the HL7 text out of a decoded MIME message. A null result counts as zero parts and is
// refused like three or more. A single part is returned whatever it starts with; of two, the first
// that begins with MSH is taken, so a covering note followed by a message yields index 1. The
// signer is the common name of the first signature, or empty when there is none.
std::string HL7PartOfMimeResult(IPKIMimeResult* result, std::string& signer) {
  signer.clear();
  const int parts = result ? result->PartCount() : 0;
  if (parts != 1 && parts != 2) throw EHL7EncryptionError(kNoSingleMimeMessage);
  if (result->SignatureCount() > 0) {
    if (TRef<IPKIName> first = result->GetSignature(0)) signer = first->CommonName();
  }
  auto text = [&](int index) { return DecodeText(result->GetPart(index).Part, teWindows1252); };
  if (parts == 1) return text(0);
  // The test runs on the undecoded bytes, which is enough because MSH is plain ASCII and reads the
  // same in Windows-1252.
  for (int index = 0; index < 2; ++index)
    if (result->GetPart(index).Part.rfind("MSH", 0) == 0) return text(index);
  throw EHL7EncryptionError(kNoHL7MimePayload);
}

// Passing an empty loader brings back the LDAP lookup. A lookup already under way goes on with the
// copy it took.
void SetPKIDirectoryLoader(TPKIDirectoryLoader loader) {
  std::lock_guard<std::mutex> guard(LoaderSlot().Lock);
  LoaderSlot().Loader = std::move(loader);
}

// ---------------------------------------------------------------------------------------------
// TPKIEncryptionEngine

TPKIEncryptionEngine::TPKIEncryptionEngine() = default;
TPKIEncryptionEngine::~TPKIEncryptionEngine() = default;

void TPKIEncryptionEngine::Initialize(const TRef<IFramework>& framework) {
  FFramework = framework;
  // The answer is stored here and Guard tests only the stored value, so a later change in
  // availability goes unnoticed until Initialize runs again.
  FPKIAvailable = PKIAvailable();
}

// The decrypt methods that take an encryptionKey run this before they clear their out parameters,
// so a refusal leaves the caller's strings untouched.
void TPKIEncryptionEngine::Guard() {
  if (!FPKIAvailable)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7EncryptionError>(), kPKIUnavailable);
}

// Uses the process framework when the engine has none of its own. Without a framework or a status
// manager the text is dropped silently, so callers must not rely on it to report an error.
void TPKIEncryptionEngine::ShowStatus(const std::string& fmt, const TArgs& args) {
  TRef<IFramework> framework = FFramework ? FFramework : Framework();
  if (TRef<IStatusManager> status = framework ? framework->StatusManager() : nullptr)
    status->SetStatusText(fmt, args, 0);
}

// Takes Base64 and returns text decoded from Windows-1252. The encryptionKey parameter is only
// emptied, here and in the sibling methods; no key name comes back through it. The signer's
// certificate is kept in FLastSignerCertificate for SignerHoldsKey.
std::string TPKIEncryptionEngine::DecryptString(const std::string& input, std::string& signer,
                                                std::string& encryptionKey,
                                                bool requireSignature) {
  Guard();
  encryptionKey.clear();
  // The input is copied before signer is cleared, so a caller that passes one string as both still
  // gets its data decrypted.
  const TPKIBytes bytes = Base64DecodeBytes(input);
  signer.clear();
  return DecodeText(
      FromBytes(PKIDecryptBytes(bytes, signer, requireSignature, &FLastSignerCertificate)),
      teWindows1252);
}

// Unlike DecryptString, this expects enciphered data that is not in Base64 and passes it on
// unchanged.
std::string TPKIEncryptionEngine::DecryptBinaryString(const std::string& input,
                                                      std::string& signer,
                                                      std::string& encryptionKey,
                                                      bool requireSignature) {
  Guard();
  encryptionKey.clear();
  signer.clear();
  return PKIDecryptString(input, signer, requireSignature, &FLastSignerCertificate);
}

// Raw bytes in and raw bytes out: neither Base64 nor a character set is applied.
std::string TPKIEncryptionEngine::DecryptBytes(const std::string& input, std::string& signer,
                                               std::string& encryptionKey,
                                               bool requireSignature) {
  Guard();
  encryptionKey.clear();
  const TPKIBytes bytes = ToBytes(input);
  signer.clear();
  return FromBytes(PKIDecryptBytes(bytes, signer, requireSignature, &FLastSignerCertificate));
}

std::string TPKIEncryptionEngine::DecryptBytesFromBase64(const std::string& input,
                                                         std::string& signer,
                                                         std::string& encryptionKey,
                                                         bool requireSignature) {
  // DecryptBytes checks again, but checking here too reports unavailable PKI before any Base64
  // decoding is tried.
  Guard();
  return DecryptBytes(Base64DecodeAnsi(input), signer, encryptionKey, requireSignature);
}

std::string TPKIEncryptionEngine::DecryptToRawByteString(const std::string& input,
                                                         std::string& signer,
                                                         std::string& encryptionKey,
                                                         bool requireSignature) {
  return DecryptBytesFromBase64(input, signer, encryptionKey, requireSignature);
}

// Returns true or throws, never false. A name already among the public keys is accepted at once;
// another must be found in the directory, or EHL7EncryptionError reaches the caller. The second
// argument is ignored.
bool TPKIEncryptionEngine::AcceptUser(const std::string& username, const std::string&) {
  Guard();
  TStringList keys;
  KeyList(TKeyType::ktPublic, keys, std::string());
  if (keys.IndexOf(username) < 0) LoadKeyFromDirectory(username);
  return true;
}

void TPKIEncryptionEngine::AddPublicKey(const std::string& keyName, const std::string&) {
  LoadFromDirectory(keyName);
}

// Makes sure that the key for a server is at hand, fetching it from the directory if the key ring
// lacks it. Guard stands outside the try block, so unavailable PKI does reach the caller, while an
// Exception from the lookup ends as a status text and a log entry.
void TPKIEncryptionEngine::CheckEncryptionKeyExists(const TRef<IZDL>& zdl) {
  Guard();
  TPKILockBracket lock;
  // Declared outside the try block so that the handler can name the key; it is still empty if
  // reading the server details failed.
  std::string keyName;
  try {
    TRef<IHL7CE> serverType = zdl->GetServer_Type();
    // Servers of type EMAIL keep their key name in the e-mail settings, others in the entry
    // itself.
    if (serverType && serverType->GetIdentifier() == kEmailServerType) {
      TRef<IHL7EMD> email = zdl->GetEmail_Config();
      keyName = email ? email->GetPublic_Key_Name() : std::string();
    } else {
      keyName = zdl->GetKey_name();
    }
    TRef<IPKICertificate> certificate;
    if (!GetPKI()->FindCertificate(keyName, TCertificateType::ctEncryption, certificate))
      LoadKeyFromDirectory(keyName);
  } catch (const Exception& e) {
    ShowStatus(kFailedToGetKey, {keyName});
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kCheckKeyLocation, true);
  }
}

// Tells whether the last signer is the holder of keyName, by equal name or else by equal public
// key. The key comparison rests on the certificate left by an earlier decrypt call on this same
// engine, so call it after that and before the next one. Comparing keys and not whole certificates
// lets a certificate renewed for the same key pair still match.
bool TPKIEncryptionEngine::SignerHoldsKey(const std::string& signer, const std::string& keyName) {
  // The test for empty keeps two empty names from counting as a match. Equal names are answered
  // before Guard, without needing PKI.
  if (!signer.empty() && signer == keyName) return true;
  if (FLastSignerCertificate.empty() || keyName.empty()) return false;
  Guard();
  const TEvpKeyHeld signerKey = PublicKeyOfDer(FLastSignerCertificate);
  if (!signerKey) return false;
  TPKILockBracket lock;
  auto named = MakeRef<TPKIFreeCertificates>();
  // All certificate types are searched, since one name can stand for several certificates and any
  // one with the signer's key is enough.
  if (!GetPKI()->FindCertificates(keyName, TCertificateType::ctAll, named)) return false;
  for (int index = 0; index < named->Count(); ++index) {
    const TEvpKeyHeld key = PublicKeyOfDer(named->GetCertificate(index)->EncodedBytes());
    // EVP_PKEY_eq gives 1 for equal keys, 0 for different ones and negative values for keys it
    // cannot compare. Testing it as a plain truth value would count -1 as a match. A certificate
    // that does not parse is passed over.
    if (key && EVP_PKEY_eq(key.get(), signerKey.get()) == 1) return true;
  }
  return false;
}

std::string TPKIEncryptionEngine::DefaultKeyName() {
  Guard();
  TPKILockBracket lock;
  return GetPKI()->DefaultKeyName();
}

void TPKIEncryptionEngine::EditKeys() {
  Guard();
  // The editor opens on this engine's own framework, or on the process framework if Initialize set
  // none.
  TRef<IFramework> framework = FFramework ? FFramework : Framework();
  if (!EditConfigListAvailable()) throw EHL7MethodNotImplemented(kConfigurationEditorMissing);
  EditConfigTabbed(kPKISetupFrame, kPKISetupCaption, nullptr, framework);
}

// Chooses the wrapping from the recipient's server details. Either S/MIME format gives a signed
// and enciphered mail. Otherwise the message is enciphered directly, and the result is armoured as
// text when it must travel in the mail body, or left as 8-bit bytes when it goes as an attachment.
// The PKI lock is held throughout, so the certificates found and the encoding use the same state
// of the key ring.
std::string TPKIEncryptionEngine::EncryptHL7Message(const std::string& hl7Message,
                                                    const TRef<IZDL>& zdl,
                                                    const std::string& filename) {
  Guard();
  TPKILockBracket lock;
  TRef<IPKI> pki = GetPKI();
  const std::string envelope = CEText(zdl->GetEMAIL_Enveloping_Format());
  TRef<IHL7EMD> email = zdl->GetEmail_Config();
  const std::string recipient = email ? email->GetPublic_Key_Name() : std::string();
  const std::string asAttachment = email ? email->GetAsAttachment() : std::string();
  if (envelope == kSMimeNoBatch || envelope == kSMimeBatch) {
    TRef<IPKICertificate> encryption;
    if (!pki->FindCertificate(recipient, TCertificateType::ctEncryption, encryption)) {
      ShowStatus(kNoEncryptionCertificateFor, {recipient});
      throw EHL7EncryptionError(kNoEncryptionCertificate);
    }
    const std::string defaultKey = pki->DefaultKeyName();
    TRef<IPKICertificate> signing;
    // A blank default key stops at the first test, so no lookup is made with an empty name.
    if (Trim(defaultKey).empty() || !pki->FindCertificate(defaultKey, TCertificateType::ctSigning, signing)) {
      ShowStatus(kNoSigningCertificateFor, {defaultKey});
      throw EHL7EncryptionError(kNoSigningCertificate);
    }
    std::string format = CEText(zdl->GetData_Format());
    if (format.empty()) format = "HL7";
    std::string sender = OwnServerEmailAddress();
    // An implausible own address is not fatal: it is shown as status, and the From address of the
    // e-mail settings takes its place.
    if (!IsPlausibleEmailAddress(sender)) {
      ShowStatus(kImplausibleOwnAddress, {sender});
      sender = FrameworkConfig(FFramework)->EmailConfig()->GetFromAddress();
    }
    TRef<IPKIMimeMessage> mail = pki->NewMimeMessage();
    mail->SetSubject(kSubjectHead + format);
    mail->SetFrom(sender);
    mail->SetAddressedTo(email ? email->GetEmail_Address() : std::string());
    mail->AddRecipient(encryption);
    mail->SetSigningKey(signing);
    // Only an exact "N" puts the message in the body. An empty value, as when there are no e-mail
    // settings, means attachment, giving two parts: a covering text and the message.
    // HL7PartOfMimeResult accepts both shapes.
    if (asAttachment != kNotAsAttachment) {
      mail->AddAttachment("Quandrel " + format + " attached", "", "");
      mail->AddAttachment(hl7Message, filename, "");
    } else {
      mail->AddAttachment(hl7Message, "", "");
    }
    return pki->MimeEncode(mail);
  }
  std::string result = pki->EncryptString(hl7Message, recipient, kDefaultSigningKey);
  // The armour holds the enciphered text's own 8-bit bytes.
  if (asAttachment == kNotAsAttachment)
    result = RadixEncode(EncodeText(result, teANSI), kPKIEncryptedHeader);
  return result;
}

// The bytes are enciphered as given, then put in Base64, with no character set conversion.
std::string TPKIEncryptionEngine::EncryptString(const std::string& input,
                                                const std::string& recipient,
                                                const std::string& signingKey) {
  Guard();
  return Base64EncodeBytes(PKIEncryptBytes(ToBytes(input), recipient, signingKey));
}

// The form for several recipients takes its input as Windows-1252 and decodes it before
// enciphering, unlike the form for a single recipient.
std::string TPKIEncryptionEngine::EncryptString(const std::string& input,
                                                const TStringList& recipients,
                                                const std::string& signingKey) {
  Guard();
  std::string enciphered;
  {
    // The lock covers only the work on the key ring; the Base64 step needs no shared state and
    // runs after its release.
    TPKILockBracket lock;
    enciphered = GetPKI()->EncryptString(DecodeText(input, teWindows1252), recipients, signingKey);
  }
  return Base64EncodeAnsi(enciphered);
}

std::string TPKIEncryptionEngine::EncryptBytes(const std::string& input,
                                               const std::string& recipient,
                                               const std::string& signingKey) {
  Guard();
  return FromBytes(PKIEncryptBytes(ToBytes(input), recipient, signingKey));
}

std::string TPKIEncryptionEngine::EncryptBytesToBase64(const std::string& input,
                                                       const std::string& recipient,
                                                       const std::string& signingKey) {
  // The check for available PKI happens inside EncryptBytes, before anything is encoded.
  return Base64EncodeAnsi(EncryptBytes(input, recipient, signingKey));
}

void TPKIEncryptionEngine::KeyList(TKeyType keyType, TStringList& list, const std::string&) {
  Guard();
  TPKILockBracket lock;
  GetPKI()->KeyList(keyType, list);
}

void TPKIEncryptionEngine::KeyProperties(const std::string& keyName, TStringList& list) {
  Guard();
  TPKILockBracket lock;
  TRef<IPKICertificate> certificate;
  // For an unknown key the list is left as it was, so a missing FINGERPRINT entry is the sign that
  // no encryption certificate was found.
  if (GetPKI()->FindCertificate(keyName, TCertificateType::ctEncryption, certificate))
    list.SetValue("FINGERPRINT", certificate->MD5_Fingerprint());
}

// The result says only whether the connection named a key. On false, keyName has been overwritten
// with the empty string.
bool TPKIEncryptionEngine::ObtainHTTPServerKey(const TRef<IAdminInterface>& connection,
                                               std::string& keyName) {
  Guard();
  keyName = connection->PublicKeyName_PKI();
  if (keyName.empty()) return false;
  LoadFromDirectory(keyName);  // what it found does not change the answer
  return true;
}

std::string TPKIEncryptionEngine::PublicKeyArmoured() {
  return DefaultKeyName();
}

// The signer is cleared first, so a failure in MimeDecode leaves it empty. The lock is released
// before the parts are examined, and a result still null by then is refused by
// HL7PartOfMimeResult.
std::string TPKIEncryptionEngine::SMIME_Decrypt(const std::string& smimeMessage,
                                                std::string& signer) {
  signer.clear();
  TRef<IPKIMimeResult> result;
  {
    TPKILockBracket lock;
    GetPKI()->MimeDecode(smimeMessage, result);
  }
  return HL7PartOfMimeResult(result.get(), signer);
}

// Builds the same kind of mail as EncryptHL7Message, but the keys, addresses and format all come
// from the caller: nothing is looked up in server details, an empty format is not replaced, and a
// missing certificate throws without a status text. The mail has two parts, the covering text
// first and the message second.
std::string TPKIEncryptionEngine::SMIME_EncryptAndSign(
    const std::string& message, const std::string& publicKey, const std::string& signingKey,
    const std::string& fromAddress, const std::string& toAddress, const std::string& fileName,
    const std::string& dataFormat) {
  TPKILockBracket lock;
  TRef<IPKI> pki = GetPKI();
  TRef<IPKICertificate> encryption;
  if (!pki->FindCertificate(publicKey, TCertificateType::ctEncryption, encryption))
    throw EHL7EncryptionError(kNoEncryptionCertificate);
  TRef<IPKICertificate> signing;
  if (!pki->FindCertificate(signingKey, TCertificateType::ctSigning, signing))
    throw EHL7EncryptionError(kNoSigningCertificate);
  TRef<IPKIMimeMessage> mail = pki->NewMimeMessage();
  mail->SetSubject(kSubjectHead + dataFormat);
  mail->SetFrom(fromAddress);
  mail->SetAddressedTo(toAddress);
  mail->AddRecipient(encryption);
  mail->SetSigningKey(signing);
  mail->AddAttachment(kSubjectHead + dataFormat + " attached", "", "");
  mail->AddAttachment(message, fileName, "");
  return pki->MimeEncode(mail);
}

std::string TPKIEncryptionEngine::XSP_Decrypt(const std::string&, std::string& signer) {
  signer.clear();
  throw Exception(kXSPDecrypt);
}

std::string TPKIEncryptionEngine::XSP_EncryptAndSign(const std::string&, const std::string&,
                                                     const std::string&) {
  throw Exception(kXSPEncrypt);
}

// ---------------------------------------------------------------------------------------------

void RegisterPKIEnginesWithManager() {
  // Makes both engines known under their ids; RegisterPKIEncryptionEngines arranges for this to
  // run at startup or runs it at once.
  TRef<IEncryptionManager> manager = GetEncryptionManager();
  manager->RegisterEngine(etPKI, "PKI", EncryptionEngineClass<TPKIEncryptionEngine>());
  manager->RegisterEngine(etPKICA, "PKICA", EncryptionEngineClass<TPKICAEncryptionEngine>());
}

// Can be called repeatedly and from several threads: call_once lets one call through and makes the
// others wait for it. If an exception leaves the body, the flag stays unset and the next call
// tries again.
void RegisterPKIEncryptionEngines() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      // A framework that is already running refuses new startup procedures, so the handler below
      // registers the engines directly. No shutdown step is given.
      FrameworkReg().RegisterStartupShutDownProcedure(
          kPKIIntfPriority, kUnitName, [] { RegisterPKIEnginesWithManager(); }, nullptr);
    } catch (const EFrameworkAlreadyRunning&) {
      RegisterPKIEnginesWithManager();
    }
  });
}

}  // namespace halyard
