/*
 * Presents one named server's key ring by turning operations into stored-procedure calls and the
 * replies back into certificates, flags or names. An operation that needs the server packs its
 * arguments as text and goes through Call, which returns the first field of each reply row;
 * certificate rows are then rebuilt from their transport strings. Other operations are answered
 * locally, with empty objects or from the certificate's own bytes, or they raise. The replaceable
 * channel check is shared by the whole process and guarded by a lock; imports that carry a
 * password or a key field must pass it before Call.
 */
#include "PKI/RemotePKIKeys.h"

#include <openssl/x509.h>

#include <array>
#include <mutex>
#include <utility>

#include "PKI/PKIExceptions.h"
#include "util/ebCommon.h"
#include "connection/ConnectionManager.h"
#include "connection/RemoteProcedure.h"
#include "core/Exception.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Entry i names the option with bit 1 << i, so the order must follow the option bits.
constexpr std::array<const char*, 3> kSecurityOptionNames = {
    "pkiso_AllowRootCA", "pkiso_AllowUnknownCA", "pkiso_allowExpired"};
// Indexed by the ordinal of TCertificateType; a kind inserted in the enumeration needs its name at
// the same place here.
constexpr std::array<const char*, 7> kCertificateTypeNames = {
    "ctAll", "ctSigning", "ctEncryption", "ctCA", "ctIntermediate", "ctSelfSigned", "ctRoot"};

// The remote key ring works on the user-interface thread, the check may be replaced by tests.
std::mutex& CheckLock() {
  static std::mutex lock;
  return lock;
}
// Hands out a reference to the shared check, so callers hold CheckLock for as long as they use it.
TRemotePKIChannelCheck& ChannelCheck() {
  static TRemotePKIChannelCheck check;
  return check;
}

// Being noreturn, it lets the methods below that have a result end without a return statement.
[[noreturn]] void RaiseNotRemote(const char* operation) {
  throw Exception(std::string(operation) + " is not implemented for remote connections");
}

// Given a null pointer, i2d_X509 allocates the output buffer itself. It belongs to this function,
// which copies the bytes out and frees it with OPENSSL_free.
std::string DerOf(X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  if (length <= 0) throw EPKIException::CreateForPKI(kPKICodeUnableToLoad, "Unable to encode certificate");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// A new free list of the certificates of the rows' transport strings; empty rows are skipped.
TRef<TPKIFreeCertificates> CertificateList(const std::vector<std::string>& rows) {
  // A row that cannot be decoded raises out of the loop, so the caller gets either the whole list
  // or none of it.
  auto list = MakeRef<TPKIFreeCertificates>();
  for (const auto& row : rows)
    if (!row.empty()) list->AddCertificate(TransportStringToCertificate(row));
  return list;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Transport strings and wire forms

TRemotePKICertificate::TRemotePKICertificate(X509* certificate, bool isPrivateKeyAvailable)
    : TPKIX509Certificate(certificate, isPrivateKeyAvailable) {}

// Splits the text at the first ";", which cannot occur in base64. With a private key the separator
// stands at position 11, after "HAS_PRIVATE"; without one it stands at 0 and the flags are empty.
TRef<TRemotePKICertificate> TRemotePKICertificate::CreateFromTransportString(
    const std::string& transport) {
  const auto separator = transport.find(';');
  if (separator == std::string::npos) throw Exception(kInvalidCertificateBuffer);
  const std::string flags = transport.substr(0, separator);
  const std::vector<std::uint8_t> der = Base64DecodeBytes(transport.substr(separator + 1));
  // d2i_X509 moves the pointer it is given, so it works on a copy. Empty data never reaches it,
  // and the size limit keeps the cast valid where long has 32 bits.
  const unsigned char* cursor = der.data();
  X509* loaded = der.empty() || der.size() > 0x7FFFFFFF
                     ? nullptr
                     : d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  if (!loaded)
    throw EPKIException::CreateForPKI(kPKICodeUnableToLoad, "Unable to load certificate(no certificate data)");
  // The certificate object takes its own reference; the loaded one is released here.
  auto certificate =
      MakeRef<TRemotePKICertificate>(loaded, flags.find(kRemotePKIHasPrivate) != std::string::npos);
  X509_free(loaded);
  return certificate;
}

// The ";" is written even when nothing precedes it, because CreateFromTransportString refuses a
// text without one.
std::string CertificateToTransportString(const TRef<IPKICertificate>& certificate) {
  const std::vector<std::uint8_t> der = certificate->EncodedBytes();
  return std::string(certificate->IsPrivateKeyAvailable() ? kRemotePKIHasPrivate : "") + ";" +
         Base64EncodeBytes(der);
}

TRef<IPKICertificate> TransportStringToCertificate(const std::string& transport) {
  return TRemotePKICertificate::CreateFromTransportString(transport);
}

// Tests the bits from the lowest up. Options 5, bits 0 and 2, give
// "pkiso_AllowRootCA,pkiso_allowExpired"; 0 gives an empty text, and bits beyond the table are
// left out.
std::string KeyringSecurityOptionsText(TPKI_KeyringSecurity_Options options) {
  std::string text;
  for (std::size_t i = 0; i < kSecurityOptionNames.size(); ++i) {
    if ((options & (TPKI_KeyringSecurity_Options{1} << i)) == 0) continue;
    if (!text.empty()) text += ",";
    text += kSecurityOptionNames[i];
  }
  return text;
}

// A value outside the table becomes "ctAll"; a negative one turns into a huge index through the
// cast and ends there too.
std::string CertificateTypeName(TCertificateType certType) {
  const auto index = static_cast<std::size_t>(certType);
  return index < kCertificateTypeNames.size() ? kCertificateTypeNames[index] : "ctAll";
}

// An empty function is stored like any other; RequireConfidentialChannel sees that it is empty and
// uses the default.
void SetRemotePKIChannelCheck(TRemotePKIChannelCheck check) {
  std::lock_guard<std::mutex> guard(CheckLock());
  ChannelCheck() = std::move(check);
}

// ---------------------------------------------------------------------------------------------
// Inert store, tokens and modules

TRemotePKIStore::TRemotePKIStore() = default;
TRemotePKIStore::~TRemotePKIStore() = default;

// FValueList is made on first use and nothing in this class puts entries in it, so the caller's
// list is assigned an empty one.
void TRemotePKIStore::ValueList(TStringList& list) {
  if (!FValueList) FValueList = std::make_unique<TStringList>();
  list.Assign(*FValueList);
}

// Raises for every index, in keeping with Count, which is 0: a loop over the tokens never gets
// here.
TRef<IPKIToken> TRemotePKITokens::GetToken(int) {
  throw Exception("TRemotePKITokens.GetToken is not implemented for remote connections");
}

TRef<IPKIModule> TRemotePKIModules::GetModule(int) {
  throw Exception("TRemotePKIModules.GetModule is not implemented for remote connections");
}

// ---------------------------------------------------------------------------------------------
// The remote key ring

TRemotePKIKeys::TRemotePKIKeys(std::string serverName) : FServerName(std::move(serverName)) {}
TRemotePKIKeys::~TRemotePKIKeys() = default;

// Sends each parameter as text to FServerName and waits for the result. Nothing is caught here, so
// an exception from the client reaches the caller of the key ring operation.
std::vector<std::string> TRemotePKIKeys::Call(
    const std::string& procedure, const std::vector<std::pair<std::string, std::string>>& params) {
  std::vector<TStoredProcedureParam> input;
  input.reserve(params.size());
  for (const auto& [name, value] : params) input.push_back(TStoredProcedureParam::Text(name, value));
  const TStoredProcedureResult result =
      StoredProcedureClient()->Execute(THL7MessageType::mtORU_W, FServerName,
                                       kRemotePKITriggerEvent, kRemotePKIQueryTag, procedure, input);
  std::vector<std::string> firstFields;
  firstFields.reserve(result.Rows.size());
  // A null row becomes an empty string instead of being dropped, so the result has one entry per
  // reply row and the callers can test rows[0] for "nothing found".
  for (const auto& row : result.Rows) firstFields.push_back(row ? row->GetField_Value(0) : "");
  return firstFields;
}

void TRemotePKIKeys::RequireConfidentialChannel() const {
  TRemotePKIChannelCheck check;
  {
    // The check is copied under the lock and run after its release, so a slow check blocks nobody
    // and one that calls SetRemotePKIChannelCheck does not deadlock.
    std::lock_guard<std::mutex> guard(CheckLock());
    check = ChannelCheck();
  }
  const bool confidential =
      check ? check(FServerName) : ServerConnectionIsConfidential(FServerName);
  if (!confidential) throw EHL7ConfigError(kRemotePasswordNeedsConfidentialChannel);
}

// Both exports to plain certificate bytes use what the object already holds; the server is not
// asked.
std::vector<std::uint8_t> TRemotePKIKeys::ExportCertificate(
    const TRef<IPKICertificate>& certificate) {
  return certificate->EncodedBytes();
}

void TRemotePKIKeys::ExportCertificate(const TRef<IPKICertificate>& certificate,
                                       const std::string& fileName) {
  SaveBytesToFile(fileName, certificate->EncodedBytes());
}

std::vector<std::uint8_t> TRemotePKIKeys::ExportP12(const TRef<IPKICertificate>&,
                                                    const std::string&) {
  RaiseNotRemote("ExportP12");
}

TRef<IPKICertificates> TRemotePKIKeys::GetCertificates(TCertificateType certType) {
  return CertificateList(Call("GetCertificates", {{"CertType", CertificateTypeName(certType)}}));
}

void TRemotePKIKeys::OpenStore(const std::string&, const std::string&) {
  throw Exception("TRemotePKICertificate.OpenStore cannot be called remotely");
}

// Makes a new object on each call without asking the server for its revocation lists.
TRef<IPKICRLs> TRemotePKIKeys::CRLs() { return MakeRef<TPKICRLs>(); }

bool TRemotePKIKeys::TokensAvailable(int& tokenCount) {
  tokenCount = 0;
  return false;
}

// The certificate goes out as a whole transport string, not by name. The reply rows are ignored,
// so only an exception tells of a failure.
void TRemotePKIKeys::DeleteCertificate(const TRef<IPKICertificate>& certificate) {
  Call("DeleteCertificate", {{"Certificate", CertificateToTransportString(certificate)}});
}

bool TRemotePKIKeys::FindCertificate(const std::string& commonName, TCertificateType certType,
                                     TRef<IPKICertificate>& certificate) {
  // Cleared before the call, so the caller is not left with an earlier certificate when nothing is
  // found or Call raises.
  certificate = nullptr;
  const auto rows = Call("FindCertificate",
                         {{"CommonName", commonName}, {"CertType", CertificateTypeName(certType)}});
  // No rows and an empty first row both mean that the server found nothing.
  if (rows.empty() || rows[0].empty()) return false;
  certificate = TransportStringToCertificate(rows[0]);
  return true;
}

bool TRemotePKIKeys::FindCertificates(const std::string& commonName, TCertificateType certType,
                                      TRef<IPKICertificateList>& certificates) {
  // Set before the call, so the caller has a list, not null, even when the result is false.
  certificates = MakeRef<TPKIFreeCertificates>();
  const auto rows = Call("FindCertificates",
                         {{"CommonName", commonName}, {"CertType", CertificateTypeName(certType)}});
  // The first row decides between found and not found; empty rows after it are merely skipped by
  // CertificateList.
  if (rows.empty() || rows[0].empty()) return false;
  certificates = CertificateList(rows);
  return true;
}

bool TRemotePKIKeys::FindCRL(const std::string& commonName) {
  const auto rows = Call("FindCRL", {{"CommonName", commonName}});
  // A reply without rows counts as false, and rows[0] is read only after that test.
  return !rows.empty() && IsTrueText(rows[0]);
}

std::string TRemotePKIKeys::GetDefaultKeyName() {
  const auto rows = Call("GetDefaultKeyName", {});
  return rows.empty() ? std::string() : rows[0];
}

void TRemotePKIKeys::SetDefaultKeyName(const std::string& value) {
  Call("SetDefaultKeyName", {{"DefaultKeyName", value}});
}

// These three return a new object on each call, so nothing kept in one is seen through the next.
TRef<IPKIModules> TRemotePKIKeys::GetModules() { return MakeRef<TRemotePKIModules>(); }
TRef<IPKITokens> TRemotePKIKeys::GetTokens() { return MakeRef<TRemotePKITokens>(); }
TRef<IPKIStore> TRemotePKIKeys::GetStore() { return MakeRef<TRemotePKIStore>(); }

TRef<IPKISession> TRemotePKIKeys::GetSession() { RaiseNotRemote("GetSession"); }

void TRemotePKIKeys::ImportCRL(const TPKIBytes& crl) {
  Call("ImportCRL", {{"CRL", Base64EncodeBytes(crl)}});
}

// Only the text form is refused; the overloads for DER bytes and for an X509 object do reach the
// server.
void TRemotePKIKeys::ImportCertificateintoStore(const std::string&,
                                                TPKI_KeyringSecurity_Options) {
  RaiseNotRemote("ImportCertificateIntoStore (string)");
}

// The bytes are sent as they come, without being parsed here, so data that is no certificate is
// noticed by the server at the earliest.
void TRemotePKIKeys::ImportCertificateintoStore(const TPKIBytes& der,
                                                TPKI_KeyringSecurity_Options options) {
  Call("ImportCertificateIntoStore",
       {{"Certificate", Base64EncodeBytes(der)}, {"Options", KeyringSecurityOptionsText(options)}});
}

void TRemotePKIKeys::ImportCertificateintoStore(X509* certificate,
                                                TPKI_KeyringSecurity_Options options) {
  // Comes before the encoding and the call, so on a refused channel the method raises with nothing
  // sent.
  RequireConfidentialChannel();
  const std::string der = DerOf(certificate);
  Call("ImportCertificateIntoStore2", {{"Certificate", Base64EncodeAnsi(der)},
                                       {"Key", ""},
                                       {"Options", KeyringSecurityOptionsText(options)}});
}

void TRemotePKIKeys::ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                                        TPKI_KeyringSecurity_Options options) {
  // The password travels as an ordinary text parameter next to the P12 data, so this check has to
  // stay ahead of Call.
  RequireConfidentialChannel();
  Call("ImportP12IntoStore", {{"Certificate", Base64EncodeBytes(derP12)},
                              {"Password", password},
                              {"Options", KeyringSecurityOptionsText(options)}});
}

bool TRemotePKIKeys::LoadCertificatesFromLDAP(const std::string& commonName) {
  const auto rows = Call("LoadCertificatesFromLDAP", {{"CommonName", commonName}});
  return !rows.empty() && IsTrueText(rows[0]);
}

// From here on the operations ignore their arguments and raise with their own name in the message,
// as in "KeyList is not implemented for remote connections".
void TRemotePKIKeys::KeyList(TKeyType, TStringList&) { RaiseNotRemote("KeyList"); }
TRef<IPKIToken> TRemotePKIKeys::TokenByName(const std::string&) { RaiseNotRemote("TokenByName"); }
void TRemotePKIKeys::ChangeTokenPassword(int) { RaiseNotRemote("ChangeTokenPassword"); }
TRef<IPKICertificateVerification> TRemotePKIKeys::VerifyCertificate(
    const TRef<IPKICertificate>&) {
  RaiseNotRemote("VerifyCertificate");
}
// Raises instead of returning false, which a caller would take for a certificate that failed
// verification.
bool TRemotePKIKeys::VerifyCertificateFast(const TRef<IPKICertificate>&) {
  RaiseNotRemote("VerifyCertificateFast");
}
std::string TRemotePKIKeys::ExportPrivateKeyAsPEM(const TRef<IPKICertificate>&,
                                                  const std::string&) {
  RaiseNotRemote("ExportPrivateKeyAsPEM");
}
TRef<IPKIToken> TRemotePKIKeys::TokenBySerialNumber(const std::string&) {
  RaiseNotRemote("TokenBySerialNumber");
}
std::string TRemotePKIKeys::TokenLabeltoCommonName(const std::string&, const std::string&) {
  RaiseNotRemote("TokenLabeltoCommonName");
}
// As with VerifyCertificateFast, either result would claim a check that did not take place, so it
// raises.
bool TRemotePKIKeys::VerifyCertificateFastAndIgnoreExpiredCRLandCert(
    const TRef<IPKICertificate>&) {
  RaiseNotRemote("VerifyCertificateFastAndIgnoreExpiredCRLandCert");
}

}  // namespace halyard
